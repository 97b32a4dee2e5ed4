#include "Game/UI/StandInCalls.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <deque>
#include <memory>
#include <mutex>

namespace gameui
{
namespace
{
// The latest calls only: built screens record too, and the player runs for hours. A test that
// spins frames while it waits records a call a frame, tens of thousands under load, and still
// counts its first calls.
constexpr uint64_t kKeptCalls = 1000000;
// A literal's call is kept by its address, a built one by its text, which the slot owns: an empty
// slot is two null pointers, so a chunk constructs no strings.
struct KeptCall
{
    const char* literal = nullptr;
    std::unique_ptr<const std::string> built;
    std::string Text() const { return literal != nullptr ? std::string(literal) : *built; }
};

// One writer (the main thread) and readers on any thread, without a lock on the writer's way: the
// calls go into chunks, and a call once counted is never changed, so a reader copies every call
// below the count it read while the writer fills the slots above it. The mutex guards only the
// list of chunks, which the writer changes once a chunk; a reader holds its chunks while it copies,
// so dropping old ones never pulls a chunk from under it.
constexpr uint64_t kChunkCalls = 4096;
struct Chunk
{
    explicit Chunk(uint64_t start) : first(start) {}
    const uint64_t first; // the number of its first call
    std::array<KeptCall, kChunkCalls> calls;
};
std::mutex s_ChunksLock;
std::deque<std::shared_ptr<Chunk>> s_Chunks; // oldest first; under the lock
uint64_t s_FirstKept = 0;                    // the calls before it were cleared; under the lock
// Calls made so far; stored (release) after the call is in its slot.
std::atomic<uint64_t> s_CallCount{0};
std::shared_ptr<Chunk> s_Writing; // the writer's own

constexpr const char* kStandInScreens[] = {
    "UIGuide",
};

// The first call a reader may see of those made so far: neither cleared nor beyond the kept.
uint64_t FirstShown(uint64_t made)
{
    return std::max(s_FirstKept, made > kKeptCalls ? made - kKeptCalls : 0);
}

// Under the lock: drops the chunks that hold no call a reader may see.
void DropUnshownChunks(uint64_t made)
{
    const uint64_t shown = FirstShown(made);
    while (!s_Chunks.empty() && s_Chunks.front()->first + kChunkCalls <= shown)
        s_Chunks.pop_front();
}

void StartChunk(uint64_t number)
{
    auto chunk = std::make_shared<Chunk>(number);
    std::lock_guard hold(s_ChunksLock);
    DropUnshownChunks(number);
    s_Chunks.push_back(chunk);
    s_Writing = std::move(chunk);
}

// fill(slot) writes the next call into its fresh slot, which is then counted.
template <class Fill>
void Keep(Fill fill)
{
    const uint64_t number = s_CallCount.load(std::memory_order_relaxed);
    if (number % kChunkCalls == 0)
        StartChunk(number);
    fill(s_Writing->calls[number - s_Writing->first]);
    s_CallCount.store(number + 1, std::memory_order_release);
}

// The texts of the calls from <from> on that are kept; <made> becomes the number of calls made.
std::vector<std::string> TextsFrom(uint64_t from, uint64_t& made)
{
    std::vector<std::shared_ptr<const Chunk>> chunks;
    uint64_t first = 0;
    {
        std::lock_guard hold(s_ChunksLock);
        made = s_CallCount.load(std::memory_order_acquire);
        first = std::max(from, FirstShown(made));
        for (const std::shared_ptr<Chunk>& chunk : s_Chunks)
            if (chunk->first + kChunkCalls > first && chunk->first < made)
                chunks.push_back(chunk);
    }
    std::vector<std::string> texts;
    if (first >= made)
        return texts;
    texts.reserve(size_t(made - first));
    for (const std::shared_ptr<const Chunk>& chunk : chunks)
        for (uint64_t number = std::max(first, chunk->first); number < std::min(made, chunk->first + kChunkCalls); ++number)
            texts.push_back(chunk->calls[number - chunk->first].Text());
    return texts;
}
}

void RecordCall(CallName call)
{
    Keep([&](KeptCall& slot) { slot.literal = call.text; });
}

void RecordBuiltCall(std::string call)
{
    Keep([&](KeptCall& slot) { slot.built = std::make_unique<const std::string>(std::move(call)); });
}

std::vector<std::string> RecordedCalls()
{
    uint64_t made = 0;
    return TextsFrom(0, made);
}

std::vector<std::string> RecordedCallsFrom(uint64_t first, uint64_t& count)
{
    return TextsFrom(first, count);
}

uint64_t RecordedCallCount()
{
    return s_CallCount.load(std::memory_order_acquire);
}

void ClearRecordedCalls()
{
    std::lock_guard hold(s_ChunksLock);
    const uint64_t made = s_CallCount.load(std::memory_order_acquire);
    s_FirstKept = made;
    DropUnshownChunks(made);
}

std::string CallText(const char* member, std::initializer_list<std::string> arguments)
{
    // Built in one allocation: refreshes record a call every second.
    size_t length = std::char_traits<char>::length(member) + 2 + arguments.size();
    for (const std::string& argument : arguments)
        length += argument.size();
    std::string text;
    text.reserve(length);
    text.append(member).push_back('(');
    for (const std::string& argument : arguments)
    {
        if (&argument != arguments.begin())
            text.push_back(',');
        text.append(argument);
    }
    text.push_back(')');
    return text;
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
