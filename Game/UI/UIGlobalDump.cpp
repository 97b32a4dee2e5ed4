/*
 * Turns UIGlobal's holders into one JSON text and logs it. UIGlobalStateJson opens an outer object
 * and passes each holder to JsonRecord or Array, which call a small writer for the fields of each
 * record. All of them append to the same string, so the order of the calls is the order of the
 * text, and a nested value must be finished before the next key is written. Nothing in UIGlobal is
 * changed on the way.
 */
#include "Game/UI/UIGlobalDump.h"

#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/Email.tav.h"
#include "Game/Msg/Classes/EmailData.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/Liveness.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/CollectionAliases.h"
#include "Managed/Engine/Application/Debug.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace gameui
{
namespace
{
// A JSON object written field by field.
class Fields
{
public:
    // The braces follow the writer's lifetime: the opening one is written here and the closing one
    // by the destructor. The text is therefore valid JSON only after the writer's scope has ended.
    explicit Fields(std::string& out) : m_Out(out) { m_Out += '{'; }
    ~Fields() { m_Out += '}'; }
    // A copy would have a destructor of its own and append a second closing brace.
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;

    // Writes the comma, if one is due, and the name, then returns the shared buffer, to which the
    // caller must append exactly one value. Number("Id", 3) and then Number("Lv", 5) give
    // {"Id":3,"Lv":5}. The name is not escaped, so it must hold no quote, backslash or control
    // character.
    std::string& Key(const char* name)
    {
        if (!m_First)
            m_Out += ',';
        m_First = false;
        m_Out += '"';
        m_Out += name;
        m_Out += "\":";
        return m_Out;
    }
    // The value is unsigned: a negative number passed here would be written wrapped, -1 as
    // 4294967295.
    void Number(const char* name, uint32_t value) { Key(name) += std::to_string(value); }
    void Text(const char* name, StringRef value);

private:
    // Not owned: the string must outlive the writer, whose destructor still appends to it.
    std::string& m_Out;
    bool m_First = true;
};

void Quoted(std::string& out, const std::string& text)
{
    out += '"';
    // Unsigned matters: where char is signed, UTF-8 bytes from 0x80 up would be negative and fall
    // into the control character branch.
    for (const unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += char(c);
        }
        else if (c < 0x20)
        {
            // The escape takes six characters and the terminating zero, seven of the eight bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        }
        else
            out += char(c);
    }
    out += '"';
}

// A null string is written as null and an empty one as "", so the two can be told apart in the
// output.
void Fields::Text(const char* name, StringRef value)
{
    std::string& out = Key(name);
    if (value.Get() == nullptr)
        out += "null";
    else
        Quoted(out, tavrec::vm::String::ToUtf8(value.Get()));
}

// A record as a JSON object written by write, or null before it is held.
template <class Record, class Write> void JsonRecord(std::string& out, Ref<Record> record, Write write)
{
    // Tested before the Fields exists, as its constructor would already write a brace. The write
    // functions can thus use the record without a null test of their own.
    if (record.Get() == nullptr)
    {
        out += "null";
        return;
    }
    Fields fields(out);
    write(fields, record);
}

// A list of records as a JSON array, each written by write; a missing list is empty.
template <class Element, class Write> void Array(std::string& out, ListOf<Element> list, Write write)
{
    // A null element is written as null and keeps its place, so positions in the array match those
    // in the list. The count is read once, so write must not change the list.
    out += '[';
    const int32_t count = list.Get() != nullptr ? list->Count() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
            out += ',';
        JsonRecord(out, Ref<Element>(list->Get(i)), write);
    }
    out += ']';
}

void WritePlayer(Fields& fields, Ref<msg::PlayerData> player)
{
    fields.Number("Accid", player->get_Accid());
    fields.Text("Nickname", player->get_Nickname());
    fields.Number("Lv", player->get_Lv());
    fields.Number("Silver", player->get_Silver());
    fields.Number("Gold", player->get_Gold());
    fields.Number("Power", player->get_Power());
    fields.Number("Exp", player->get_Exp());
    fields.Number("FightCapability", player->get_FightCapability());
    fields.Number("BagNum", player->get_BagNum());
}

void WriteLiveness(Fields& fields, Ref<msg::Liveness> liveness)
{
    fields.Number("Score", liveness->get_Score());
    fields.Number("Prize", liveness->get_Prize());
}

void WriteFormation(Fields& fields, Ref<msg::Formation> formation)
{
    fields.Number("Id", formation->get_Id());
    Array<msg::FormatSlot>(fields.Key("Slot"), formation->get_Slot(),
                           [](Fields& slot, Ref<msg::FormatSlot> data)
                           {
                               slot.Number("Slot", data->get_Slot());
                               slot.Number("Id", data->get_Id());
                           });
}

void WriteTeam(Fields& fields, Ref<msg::HeroTeam> team)
{
    Array<msg::TeamData>(fields.Key("Team"), team->get_Team(),
                         [](Fields& slot, Ref<msg::TeamData> data)
                         {
                             slot.Number("Slot", data->get_Slot());
                             slot.Number("HeroId", data->get_HeroId());
                             slot.Number("Lock", data->get_Lock());
                             slot.Number("Leader", data->get_Leader());
                         });
    // A team without a formation gets "Formation":null, while its missing slot list would be an
    // empty array.
    JsonRecord(fields.Key("Formation"), team->get_Formation(), WriteFormation);
}

void WriteChat(Fields& fields, Ref<msg::Chat> line)
{
    fields.Number("Type", line->get_Type());
    fields.Text("Name", line->get_Name());
    fields.Number("Id", line->get_Id());
    fields.Text("Content", line->get_Content());
}
}

std::string UIGlobalStateJson()
{
    std::string out;
    // The object closes as its writer goes, before the text is returned.
    {
        Fields state(out);
        JsonRecord(state.Key("playerdata"), Ref<msg::PlayerData>(UIGlobal::playerdata.Get()), WritePlayer);
        Ref<msg::ItemData> bag = UIGlobal::itemData;
        // A missing holder passes a null list, which Array writes as [], so "no bag yet" and
        // "empty bag" look the same here. The heroes, tasks and mail below work the same way.
        Array<msg::Item>(state.Key("bag"), bag.Get() != nullptr ? bag->get_Items() : ListOf<msg::Item>(),
                         [](Fields& fields, Ref<msg::Item> item)
                         {
                             fields.Number("NetId", item->get_NetId());
                             fields.Number("ItemId", item->get_ItemId());
                             fields.Number("Num", item->get_Num());
                         });
        Ref<msg::HeroData> heroes = UIGlobal::heroData;
        Array<msg::Hero>(state.Key("heroes"),
                         heroes.Get() != nullptr ? heroes->get_Hero() : ListOf<msg::Hero>(),
                         [](Fields& fields, Ref<msg::Hero> hero)
                         {
                             fields.Number("Cid", hero->get_Cid());
                             fields.Number("ActorId", hero->get_ActorId());
                             fields.Number("Lv", hero->get_Lv());
                             fields.Number("Quality", hero->get_Quality());
                             fields.Number("Exp", hero->get_Exp());
                         });
        Ref<msg::TaskData> tasks = UIGlobal::taskData;
        Array<msg::Task>(state.Key("tasks"),
                         tasks.Get() != nullptr ? tasks->get_Tasks() : ListOf<msg::Task>(),
                         [](Fields& fields, Ref<msg::Task> task)
                         {
                             fields.Number("TaskId", task->get_TaskId());
                             fields.Number("Type", task->get_Type());
                             fields.Number("Num", task->get_Num());
                             fields.Number("State", task->get_State());
                         });
        JsonRecord(state.Key("heroTeam"), Ref<msg::HeroTeam>(UIGlobal::heroTeam.Get()), WriteTeam);
        Ref<msg::EmailData> mailbox = UIGlobal::emailData;
        Array<msg::Email>(state.Key("mail"),
                          mailbox.Get() != nullptr ? mailbox->get_Emails() : ListOf<msg::Email>(),
                          [](Fields& fields, Ref<msg::Email> mail)
                          {
                              fields.Number("EmailId", mail->get_EmailId());
                              fields.Number("Fid", mail->get_Fid());
                              fields.Text("Name", mail->get_Name());
                              fields.Text("Title", mail->get_Title());
                              fields.Text("Content", mail->get_Content());
                              fields.Number("State", mail->get_State());
                          });
        JsonRecord(state.Key("liveness"), Ref<msg::Liveness>(UIGlobal::LivenessData.Get()), WriteLiveness);
        // The channels by their Type: 1 world, 2 duel, 3 private, 4 system, 5 room.
        std::string& chat = state.Key("chat");
        {
            // The name chat refers to the whole output buffer, not to a string of its own, so this
            // object must close before state writes anything more.
            Fields channels(chat);
            const ListOf<msg::Chat> histories[] = {UIGlobal::worldData, UIGlobal::pvpData,
                                                   UIGlobal::privateData, UIGlobal::systemData,
                                                   UIGlobal::roomData};
            // The key comes from the position in histories: channel 3 takes index 2, privateData.
            // Reordering the array would put histories under the wrong keys.
            for (int channel = 1; channel <= 5; ++channel)
                Array<msg::Chat>(channels.Key(std::to_string(channel).c_str()), histories[channel - 1],
                                 WriteChat);
        }
    }
    return out;
}

// Quoted escapes line breaks and zero bytes, so a mail or chat text can neither split the log line
// nor end it early at c_str.
void LogUIGlobalState()
{
    const std::string line = "UIGlobal state: " + UIGlobalStateJson();
    ovrinengine::Debug::Log(String::New(line.c_str()));
}
}
