#pragma once
// The answers of the dispatcher (NetworkMgr::AnsNetWork) by message id, one file a group, and the
// rules many of them share: which screens are open or in front, the gain tip, the obtained-items
// popup. Every handler decodes its whole body before it changes any holder, so a body that does
// not decode leaves the client's state as it was.

#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/CollectionAliases.h"

#include <cstdint>
#include <span>
#include <string>

namespace gamenet::answers
{
using Handler = void (*)(Ref<NetworkMgr> manager, Ref<corlib::Stream> body);
struct Answer
{
    int32_t id;
    Handler handle;
};

// Each group's answers.
std::span<const Answer> AccountAnswers();
std::span<const Answer> HeroAnswers();
std::span<const Answer> FormationAnswers();
std::span<const Answer> MailAnswers();
std::span<const Answer> BossAnswers();
std::span<const Answer> CampFightAnswers();
std::span<const Answer> FriendAnswers();
std::span<const Answer> ActivityAnswers();

// The handler of an id; null for an id the dispatcher ignores.
Handler FindAnswer(int32_t id);
// Every handled id, in value order.
std::span<const int32_t> HandledIds();

// A log line through the game's log switch; nothing is built while the switch is off.
void Log(const std::string& text);
// The same for a text fixed in the program (a literal), whose managed string is made once.
void Log(const char* literal);
// The managed string of a fixed text, made once and kept (as the managed language interns its
// literals), so a line an answer logs each time costs no conversion. The dispatcher's thread only.
StringRef FixedText(const char* literal);
bool IsOpen(gameui::UI screen);
bool InFront(gameui::UI screen);
// The request the latest answer is taken to belong to (the last one queued).
int32_t LastRequest();
// "[00ff66]获得<gain><unit>" unless the screen in front or the last request hides gain tips.
void GainTip(uint32_t before, uint32_t after, const char* unit);
// The obtained-items popup, under its rules.
void ShowObtainedItems(ListOf<msg::Item> items);
// A tip from a text, and from a row of the tips table with parameters.
void Tip(const std::string& text);
void Tip(uint32_t row, const std::string& value);

// The team screen's red dots, and the formation refresh after a bag or hero change.
void TeamSigns(Ref<gameui::UITeamManager> team);
void FormationRefresh();
// A battle of the kind starts: the screen to reopen after it is kept, the battle scene entered.
void EnterBattle(int32_t warType, int32_t backUI);

// The holder's record, created new when the answer that brings it has not come yet.
template <class Record, class Field>
Ref<Record> RecordOrNew(const Field& holder)
{
    Ref<Record> record = holder;
    if (record.Get() == nullptr)
    {
        record = New<Record>();
        holder = record;
    }
    return record;
}

// The held record an answer merges into; null, logged, before its whole answer came.
template <class Holder>
Ref<Holder> Held(Ref<Holder> held, const char* answer)
{
    if (held.Get() == nullptr)
        Log(std::string(answer) + " before its data set: skipped");
    return held;
}

// The owner's list, created empty when the answer that brings it has not come yet.
template <class Element, class Owner, class Getter, class Setter>
ListOf<Element> ListOrEmpty(Ref<Owner> owner, Getter get, Setter set)
{
    if ((owner.Get()->*get)().Get() == nullptr)
        (owner.Get()->*set)(New<corlib::List<Ref<Element>>>());
    return (owner.Get()->*get)();
}

// Ascending by the key, in place and stable (the lists are short).
template <class Element, class Key>
void SortBy(ListOf<Element> list, Key key)
{
    for (int32_t i = 1; i < list->Count(); ++i)
    {
        Ref<Element> moving = list->Get(i);
        int32_t j = i - 1;
        for (; j >= 0 && key(Ref<Element>(list->Get(j))) > key(moving); --j)
            list->Set(j + 1, list->Get(j));
        list->Set(j + 1, moving);
    }
}

// The screen's instance while it exists (null otherwise): a screen destroyed with its instance
// left set gets no answer.
template <class Screen>
Ref<Screen> Instance()
{
    Ref<Screen> screen = Screen::instance.Get();
    return ovrinengine::Object::op_Implicit(screen) ? screen : Ref<Screen>();
}

// The screen's instance when it is listed as open and exists.
template <class Screen>
Ref<Screen> OpenScreen(gameui::UI screen)
{
    return IsOpen(screen) ? Instance<Screen>() : Ref<Screen>();
}
}
