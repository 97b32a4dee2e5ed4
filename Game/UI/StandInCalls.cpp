#include "Game/UI/StandInCalls.h"

#include "Runtime/ObjectModel/Threads/SpinLock.h"

#include <charconv>
#include <deque>

namespace gameui
{
namespace
{
// Taken for a push on every call; a reader copying the kept calls holds it longer, rarely.
SpinLock s_Lock;
// The latest calls only: built screens record too, and the player runs for hours. A test that
// spins frames while it waits records a call a frame, tens of thousands under load, and still
// counts its first calls.
constexpr size_t kKeptCalls = 1000000;
// A literal's call is kept by its address, a built one by its text.
struct KeptCall
{
    explicit KeptCall(const char* name, std::string built = {}) : literal(name), text(std::move(built)) {}
    const char* literal;
    std::string text;
    std::string Text() const { return literal != nullptr ? std::string(literal) : text; }
};
std::deque<KeptCall> s_Calls;
uint64_t s_CallCount = 0;

constexpr const char* kStandInScreens[] = {
    "UIGuide",
};

std::vector<std::string> TextsOf(std::deque<KeptCall>::const_iterator first, std::deque<KeptCall>::const_iterator last)
{
    std::vector<std::string> texts;
    texts.reserve(size_t(last - first));
    for (; first != last; ++first)
        texts.push_back(first->Text());
    return texts;
}

template <class... Parts>
void Keep(Parts&&... parts)
{
    SpinLockHold hold(s_Lock);
    if (s_Calls.size() == kKeptCalls)
        s_Calls.pop_front();
    s_Calls.emplace_back(std::forward<Parts>(parts)...);
    ++s_CallCount;
}
}

void RecordCall(CallName call)
{
    Keep(call.text);
}

void RecordBuiltCall(std::string call)
{
    Keep(nullptr, std::move(call));
}

std::vector<std::string> RecordedCalls()
{
    SpinLockHold hold(s_Lock);
    return TextsOf(s_Calls.begin(), s_Calls.end());
}

std::vector<std::string> RecordedCallsFrom(uint64_t first, uint64_t& count)
{
    SpinLockHold hold(s_Lock);
    count = s_CallCount;
    const uint64_t oldestKept = s_CallCount - s_Calls.size();
    const size_t skip = first > oldestKept ? size_t(std::min<uint64_t>(first - oldestKept, s_Calls.size())) : 0;
    return TextsOf(s_Calls.begin() + ptrdiff_t(skip), s_Calls.end());
}

uint64_t RecordedCallCount()
{
    SpinLockHold hold(s_Lock);
    return s_CallCount;
}

void ClearRecordedCalls()
{
    SpinLockHold hold(s_Lock);
    s_Calls.clear();
}

std::string CallText(const char* member, std::initializer_list<std::string> arguments)
{
    std::string text = std::string(member) + "(";
    const char* separator = "";
    for (const std::string& argument : arguments)
    {
        text += separator + argument;
        separator = ",";
    }
    return text + ")";
}

std::string ArgText(uint32_t value)
{
    return std::to_string(value);
}

std::string ArgText(int32_t value)
{
    return std::to_string(value);
}

std::string ArgText(bool value)
{
    return value ? "true" : "false";
}

std::string ArgText(float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string ArgText(StringRef value)
{
    return value.Get() != nullptr ? tavrec::vm::String::ToUtf8(value.Get()) : std::string("null");
}

std::string ArgText(Ref<msg::Item> item)
{
    if (item.Get() == nullptr)
        return "null";
    return std::to_string(item->get_NetId()) + "/" + std::to_string(item->get_ItemId()) + "/" + std::to_string(item->get_Num());
}

std::string ArgText(Ref<msg::EqSlot> slot)
{
    if (slot.Get() == nullptr)
        return "null";
    Ref<msg::Equiptment> eq = slot->get_Eq();
    return std::to_string(slot->get_Slot()) + "/" +
           (eq.Get() != nullptr ? std::to_string(eq->get_Id()) + "/" + std::to_string(eq->get_Lv()) : std::string("none"));
}

std::string ArgText(Ref<msg::Section> section)
{
    return section.Get() != nullptr ? std::to_string(section->get_SectionId()) : std::string("null");
}

std::string ArgText(Ref<msg::Hero> hero)
{
    return hero.Get() != nullptr ? std::to_string(hero->get_Cid()) + "/" + std::to_string(hero->get_ActorId()) : std::string("null");
}

std::string ArgText(ListOf<msg::Item> items)
{
    if (items.Get() == nullptr)
        return "null";
    std::string text = "[";
    for (int32_t i = 0; i < items->Count(); ++i)
        text += (i > 0 ? " " : "") + ArgText(Ref<msg::Item>(items->Get(i)));
    return text + "]";
}

std::string ArgText(Ref<msg::ItemData> data)
{
    return data.Get() != nullptr ? ArgText(data->get_Items()) : std::string("null");
}

std::string ArgText(ArrayRef<TavrecString> values)
{
    if (values.Get() == nullptr)
        return "null";
    std::string text = "[";
    for (int32_t i = 0; i < values->Length(); ++i)
        text += (i > 0 ? "," : "") + ArgText(StringRef(values->Get(i)));
    return text + "]";
}

std::span<const char* const> StandInScreens()
{
    return kStandInScreens;
}
}
