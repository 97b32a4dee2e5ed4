#pragma once
// What the screens' recording stand-ins were asked to do, for the tests and the headless player:
// one line a call ("UIBackSack.ItemChange(7/1001/5)"), in order. The calls come from one thread
// (the main one); the record may be read on any thread meanwhile. Only the latest million are kept.
// A call named by a literal is kept by its address: the refreshes the HUD makes on every change
// record without allocating.

#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Managed/ClassLibrary/CollectionAliases.h"

#include <concepts>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace gameui
{
using tavrec::vm::ArrayRef;
using tavrec::vm::ListOf;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

// A call named by a literal: a constant expression, so its text outlives the record.
struct CallName
{
    consteval CallName(const char* literal) : text(literal) {}
    const char* text;
};

void RecordCall(CallName call);
void RecordBuiltCall(std::string call);
// A call whose text was built for it ("UIBag.Use(3)").
template <std::same_as<std::string> Text>
void RecordCall(Text call)
{
    RecordBuiltCall(std::move(call));
}
// The kept calls, oldest first.
std::vector<std::string> RecordedCalls();
// The kept calls from the one numbered <first> (the calls are numbered from 0 as they come,
// a clear notwithstanding); <count> becomes the number of calls made so far.
std::vector<std::string> RecordedCallsFrom(uint64_t first, uint64_t& count);
uint64_t RecordedCallCount();
// Empties the kept calls; the numbering goes on.
void ClearRecordedCalls();
// "Class.Member(a,b)".
std::string CallText(const char* member, std::initializer_list<std::string> arguments);
std::string ArgText(uint32_t value);
std::string ArgText(int32_t value);
std::string ArgText(bool value);
// Shortest text that reads back the same (0.3, 1).
std::string ArgText(float value);
std::string ArgText(StringRef value);
// "NetId/ItemId/Num".
std::string ArgText(Ref<msg::Item> item);
std::string ArgText(Ref<msg::ItemData> data);
// "Slot/equipment Id/Lv".
std::string ArgText(Ref<msg::EqSlot> slot);
// "SectionId".
std::string ArgText(Ref<msg::Section> section);
// "Cid/ActorId".
std::string ArgText(Ref<msg::Hero> hero);
std::string ArgText(ListOf<msg::Item> items);
std::string ArgText(ArrayRef<TavrecString> values);
// The screen classes that are still recording stand-ins, by name.
std::span<const char* const> StandInScreens();
}
