// The walk of what holds the managed heap (ManagedHeapWalk.h). With the world stopped a thread
// may be stopped inside malloc, so everything the walk keeps while it runs lives in pages of its
// own; names are made once the world runs again.

#include "bench/Support/ManagedHeapWalk.h"

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/gc/HeapInspection.h"
#include "libtavrec/gc/PagedArray.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/DefaultClasses.h"
#include "libtavrec/vm/Metadata.h"
#include "libtavrec/vm/Object.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

extern "C" char __executable_start;

namespace
{
namespace gc = tavrec::gc;

using gc::PagedArray;

enum class HolderKind : uint8_t
{
    Statics,       // key: the class
    Handles,       // key: null
    NativeRoots,   // key: null
    ProgramData,   // key: the word's address
    ThisStack,     // key: null
    Uncollectable, // key: null
    AwaitingFinalizer, // key: the class of the object whose finalizer is due
    OtherThreads,  // key: the class of the block held, null for blocks that only hold each other
};

struct Holder
{
    HolderKind kind;
    const void* key;
};

constexpr uint32_t kNoParent = ~uint32_t{0};

struct Block
{
    gc::HeapBlock block;
    uint32_t holder; // 0 while no holder reached it, else the index of its holder + 1
    uint32_t parent = kNoParent; // the block whose word reached it first, for the path to it
    bool referredTo = true; // by another block, for those no walked range reaches
};

// Bytes by holder and class of the objects held; class null: the runtime's own records.
struct Tally
{
    uint32_t holder;
    const TavrecClass* klass;
    int64_t bytes;
    int64_t blocks;
    uint32_t block; // the block counted, for the path to the largest of a holder's
};

// Copies size bytes from where a word that may be no object's class points (a free block's link,
// a region's tail): false where the address is not mapped, where a plain read would fault.
bool ReadSafely(const void* from, void* to, size_t size)
{
    iovec local{to, size};
    iovec remote{const_cast<void*>(from), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

struct Walk
{
    PagedArray<Block> blocks; // by address once sorted
    PagedArray<Holder> holders;
    PagedArray<size_t> pending;
    PagedArray<Tally> tallies;
    bool interior = true;
    const TavrecClass* stringClass = nullptr;
    uint32_t current = 0; // the holder being walked, as its index + 1
    const Block* referrer = nullptr;
    uint32_t scanning = kNoParent; // the block whose words are being followed

    Block* Find(const void* address)
    {
        auto* at = std::upper_bound(blocks.begin(), blocks.end(), reinterpret_cast<const char*>(address),
                                    [](const char* a, const Block& b) { return a < b.block.base; });
        if (at == blocks.begin())
            return nullptr;
        Block* block = at - 1;
        const char* base = block->block.base;
        const auto* target = reinterpret_cast<const char*>(address);
        if (interior ? target < base + block->block.size : target == base)
            return block;
        return nullptr;
    }

    uint32_t NewHolder(HolderKind kind, const void* key)
    {
        holders.Push({kind, key});
        return static_cast<uint32_t>(holders.Size());
    }

    // Claims the block for the current holder and queues it for its words.
    void Claim(Block* block)
    {
        if (block->holder != 0)
            return;
        block->holder = current;
        block->parent = scanning;
        pending.Push(static_cast<size_t>(block - blocks.begin()));
    }

    void FollowWord(void* const* word)
    {
        if (Block* block = Find(*word))
            Claim(block);
    }

    void Drain()
    {
        while (!pending.Empty())
        {
            const size_t index = pending.Pop();
            scanning = static_cast<uint32_t>(index);
            gc::ForEachScannedWord(blocks[index].block, [](void* const* word, void* walk) { static_cast<Walk*>(walk)->FollowWord(word); }, this);
        }
        scanning = kNoParent;
    }

    // Walks the words of a range for holder, which claims what they reach first.
    void FromRange(uint32_t holder, void* const* begin, void* const* end)
    {
        current = holder;
        for (void* const* word = begin; word < end; ++word)
            FollowWord(word);
        Drain();
    }

    // As FromRange, with a holder of its own for each word that reaches a block not yet held.
    void FromEachWord(HolderKind kind, void* const* begin, void* const* end)
    {
        for (void* const* word = begin; word < end; ++word)
        {
            Block* block = Find(*word);
            if (block == nullptr || block->holder != 0)
                continue;
            current = NewHolder(kind, word);
            Claim(block);
            Drain();
        }
    }

    // Summed by holder and class once the world runs again.
    void Add(const Block& entry, const TavrecClass* klass, int64_t bytes)
    {
        tallies.Push({entry.holder, klass, bytes, 1, static_cast<uint32_t>(&entry - blocks.begin())});
    }

    // A managed block's bytes to its class. A thread's region (a block of small objects carved one
    // after another) counts each object to its class and the rest as unused.
    void Count(const Block& entry);

    struct ClassCheck
    {
        const TavrecClass* address;
        uint8_t state; // 0 unchecked, 1 a class, 2 not one
    };
    std::array<ClassCheck, 8192> classChecks{};
    const TavrecClass* ClassAt(const char* word);
};

// Whether a C string of at most 256 bytes can be read at text.
bool ReadableName(const char* text)
{
    char copy[256];
    for (size_t at = 0; at < sizeof copy; at += 32)
    {
        if (!ReadSafely(text + at, copy + at, 32))
            return false;
        for (size_t i = at; i < at + 32; ++i)
            if (copy[i] == 0)
                return true;
    }
    return false;
}

// A block's first word is its class only for an object: a free object a stale word reached (the
// collector marks it all the same) starts with its free list's link, a region's tail with anything.
bool LooksLikeClass(const TavrecClass* address)
{
    TavrecClass klass{};
    return address != nullptr && reinterpret_cast<uintptr_t>(address) % alignof(TavrecClass) == 0 && ReadSafely(address, &klass, sizeof klass) &&
           klass.name != nullptr && ReadableName(klass.name) && (klass.nameSpace == nullptr || ReadableName(klass.nameSpace)) &&
           klass.rank <= 32 && klass.instanceSize < (1u << 24) && (klass.rank == 0 || klass.elementClass != nullptr);
}

// The class a block's word names, or kNotAnObject.
const TavrecClass* const kNotAnObject = reinterpret_cast<const TavrecClass*>(uintptr_t{2});
const TavrecClass* const kUnusedRegion = reinterpret_cast<const TavrecClass*>(uintptr_t{1});

// The size of an object carved from a region (the words read lie inside its block): a vector or a
// fixed-size object, rounded as carved; 0 where the words are no object.
size_t CarvedSize(const TavrecClass& klass, const char* object, const char* blockEnd)
{
    size_t size = klass.instanceSize;
    if (klass.rank > 0)
    {
        if (object + sizeof(TavrecArray) > blockEnd)
            return 0;
        const auto* header = reinterpret_cast<const TavrecArray*>(object);
        if (header->maxLength < 0)
            return 0;
        size = tavrec::vm::kArrayDataOffset + static_cast<size_t>(header->maxLength) * klass.elementSize;
    }
    return (size + gc::kRegionAlignment - 1) & ~(gc::kRegionAlignment - 1);
}

const TavrecClass* Walk::ClassAt(const char* word)
{
    const auto* address = *reinterpret_cast<const TavrecClass* const*>(word);
    // Class records live for the process: each is checked once.
    const size_t slots = classChecks.size();
    size_t at = (reinterpret_cast<uintptr_t>(address) >> 4) % slots;
    for (size_t probe = 0; probe < 64; ++probe, at = (at + 1) % slots)
    {
        ClassCheck& check = classChecks[at];
        if (check.address == address && check.state != 0)
            return check.state == 1 ? address : kNotAnObject;
        if (check.state == 0)
        {
            const bool valid = LooksLikeClass(address);
            check = {address, uint8_t(valid ? 1 : 2)};
            return valid ? address : kNotAnObject;
        }
    }
    return LooksLikeClass(address) ? address : kNotAnObject;
}

void Walk::Count(const Block& entry)
{
    constexpr size_t kCollectorPageBytes = 4096;
    const gc::HeapBlock& block = entry.block;
    if (block.kind == gc::HeapBlockKind::Uncollectable)
    {
        Add(entry, nullptr, static_cast<int64_t>(block.size));
        return;
    }
    const char* end = block.base + block.size;
    size_t offset = 0;
    while (offset + sizeof(TavrecObjectHeader) <= block.size)
    {
        const TavrecClass* klass = ClassAt(block.base + offset);
        const size_t size = klass == kNotAnObject ? 0 : CarvedSize(*klass, block.base + offset, end);
        // One object, not a region: its block is its own (with the collector's rounding). A region
        // is a block of kRegionBytes (rounded up to the collector's pages) whose first object is
        // one a region takes; a string never comes from one.
        const bool region = block.size >= gc::kRegionBytes && block.size <= gc::kRegionBytes + kCollectorPageBytes && size != 0 &&
                            size <= gc::kRegionVectorMaxBytes && klass != stringClass;
        if (offset == 0 && !region)
        {
            Add(entry, klass, static_cast<int64_t>(block.size));
            return;
        }
        if (size == 0 || offset + size > block.size)
            break;
        Add(entry, klass, static_cast<int64_t>(size));
        offset += size;
    }
    if (offset < block.size)
        Add(entry, kUnusedRegion, static_cast<int64_t>(block.size - offset));
}

void* const* StackEnd()
{
    pthread_attr_t attributes;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return nullptr;
    pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    return reinterpret_cast<void* const*>(static_cast<char*>(low) + size);
}

std::string ClassName(const TavrecClass* klass)
{
    if (klass == nullptr)
        return "(runtime block)";
    if (klass == kUnusedRegion)
        return "(unused part of thread regions)";
    if (klass == kNotAnObject)
        return "(free memory a stale word reaches)";
    std::string name = klass->nameSpace != nullptr && *klass->nameSpace != 0 ? std::string(klass->nameSpace) + "." : std::string();
    name += klass->name != nullptr ? klass->name : "?";
    if (klass->rank > 0 && klass->elementClass != nullptr && klass->elementClass != klass)
        name = ClassName(klass->elementClass) + "[]";
    return name;
}

std::string HolderName(const Holder& holder)
{
    switch (holder.kind)
    {
    case HolderKind::Statics:
        return "statics of " + ClassName(static_cast<const TavrecClass*>(holder.key));
    case HolderKind::Handles:
        return "strong handles";
    case HolderKind::NativeRoots:
        return "native roots";
    case HolderKind::ProgramData:
    {
        Dl_info info{};
        char text[160];
        const auto offset = static_cast<const char*>(holder.key) - &__executable_start;
        if (dladdr(holder.key, &info) != 0 && info.dli_sname != nullptr)
            std::snprintf(text, sizeof text, "program data at %s+%td (image offset 0x%tx)", info.dli_sname,
                          static_cast<const char*>(holder.key) - static_cast<const char*>(info.dli_saddr), offset);
        else
            std::snprintf(text, sizeof text, "program data at image offset 0x%tx", offset);
        return text;
    }
    case HolderKind::ThisStack:
        return "this thread's stack";
    case HolderKind::Uncollectable:
        return "the runtime's other uncollectable blocks";
    case HolderKind::AwaitingFinalizer:
        return "the collector's queue of due finalizers, to a " + ClassName(static_cast<const TavrecClass*>(holder.key));
    case HolderKind::OtherThreads:
        // Outside the walked ranges: another thread's stack, a register, or a word of the
        // collector's own frames that the collection read.
        if (holder.key == nullptr)
            return "blocks outside the walked ranges hold, holding only each other";
        return "a word outside the walked ranges (another thread's stack, a register) to a " +
               ClassName(static_cast<const TavrecClass*>(holder.key));
    }
    return "?";
}

std::vector<std::pair<std::string, int64_t>> Grown(const std::vector<ManagedHeapHolding>& before, const std::vector<ManagedHeapHolding>& after,
                                                   bool byHolder)
{
    std::map<std::string, int64_t> growth;
    for (const ManagedHeapHolding& holding : after)
        growth[byHolder ? holding.holder : holding.className] += holding.bytes;
    for (const ManagedHeapHolding& holding : before)
        growth[byHolder ? holding.holder : holding.className] -= holding.bytes;
    std::vector<std::pair<std::string, int64_t>> grown(growth.begin(), growth.end());
    std::sort(grown.begin(), grown.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return grown;
}
}

__attribute__((noinline)) std::vector<ManagedHeapHolding> WalkManagedHeap(bool collect)
{
    if (!gc::IsInitialized())
        return {};
    // This frame and its callers' are the stack's words that count; the walk's own are below.
    auto* const* stackBegin = static_cast<void* const*>(__builtin_frame_address(0));
    void* const* stackEnd = StackEnd();
    const std::vector<TavrecClass*> classesWithStatics = tavrec::vm::Class::GetClassesWithStatics();
    if (collect)
        gc::Collect(gc::GetMaxGeneration());

    Walk walk;
    gc::StopWorld();
    walk.interior = gc::TakesInteriorAddresses();
    walk.stringClass = tavrec::vm::g_DefaultClasses.stringClass;
    gc::ForEachReachableBlock([](const gc::HeapBlock& block, void* into) { static_cast<Walk*>(into)->blocks.Push({block, 0}); }, &walk);
    std::sort(walk.blocks.begin(), walk.blocks.end(), [](const Block& a, const Block& b) { return a.block.base < b.block.base; });

    for (TavrecClass* klass : classesWithStatics)
    {
        if (klass == nullptr || klass->staticFields == nullptr)
            continue;
        auto* const* begin = static_cast<void* const*>(klass->staticFields);
        const uint32_t holder = walk.NewHolder(HolderKind::Statics, klass);
        if (Block* own = walk.Find(begin); own != nullptr && own->holder == 0)
            own->holder = holder; // the statics' own block, read below as the range it is
        walk.FromRange(holder, begin, begin + klass->staticFieldsSize / sizeof(void*));
    }
    struct Ranges
    {
        Walk* walk;
        uint32_t handles;
        uint32_t natives;
    } ranges{&walk, walk.NewHolder(HolderKind::Handles, nullptr), walk.NewHolder(HolderKind::NativeRoots, nullptr)};
    // Handles and native roots first, the program's data after them: a global that holds a native
    // root is named by the root.
    for (const gc::RootRangeKind pass : {gc::RootRangeKind::StrongHandles, gc::RootRangeKind::NativeRoot, gc::RootRangeKind::ProgramData})
    {
        struct Pass
        {
            Ranges* ranges;
            gc::RootRangeKind kind;
        } visit{&ranges, pass};
        gc::ForEachRootRange(
            [](gc::RootRangeKind kind, void* const* begin, void* const* end, void* data) {
                const auto* on = static_cast<const Pass*>(data);
                if (kind != on->kind)
                    return;
                Walk& w = *on->ranges->walk;
                if (kind == gc::RootRangeKind::ProgramData)
                    return w.FromEachWord(HolderKind::ProgramData, begin, end);
                const uint32_t holder = kind == gc::RootRangeKind::StrongHandles ? on->ranges->handles : on->ranges->natives;
                if (Block* own = w.Find(begin); own != nullptr && own->holder == 0)
                    own->holder = holder;
                w.FromRange(holder, begin, end);
            },
            &visit);
    }
    if (stackEnd != nullptr && stackBegin < stackEnd)
        walk.FromRange(walk.NewHolder(HolderKind::ThisStack, nullptr), stackBegin, stackEnd);
    const uint32_t uncollectable = walk.NewHolder(HolderKind::Uncollectable, nullptr);
    for (Block& block : walk.blocks)
        if (block.block.kind == gc::HeapBlockKind::Uncollectable && block.holder == 0)
        {
            walk.current = uncollectable;
            walk.Claim(&block);
            walk.Drain();
        }
    // What is left is held from outside the walked ranges. Its blocks that no block refers to are
    // held directly; each is named by its class, and claims what it reaches.
    for (Block& block : walk.blocks)
        if (block.holder == 0)
            block.referredTo = false;
    for (Block& block : walk.blocks)
    {
        walk.referrer = &block;
        gc::ForEachScannedWord(
            block.block,
            [](void* const* word, void* into) {
                auto& w = *static_cast<Walk*>(into);
                if (Block* target = w.Find(*word); target != nullptr && target != w.referrer && target->holder == 0)
                    target->referredTo = true;
            },
            &walk);
    }
    for (Block& block : walk.blocks)
        if (block.holder == 0 && !block.referredTo)
        {
            const TavrecClass* klass = walk.ClassAt(block.block.base);
            // No object: a record of the collector's own in its heap. The one of an object whose
            // finalizer is due holds it plainly, from the collector's queue, until its finalizer ran.
            const Block* waiting = klass == kNotAnObject && block.block.kind == gc::HeapBlockKind::Scanned
                                       ? walk.Find(*reinterpret_cast<void* const*>(block.block.base))
                                       : nullptr;
            const TavrecClass* waitingClass = waiting != nullptr ? walk.ClassAt(waiting->block.base) : kNotAnObject;
            if (waitingClass != kNotAnObject && waitingClass->hasFinalizer)
                walk.current = walk.NewHolder(HolderKind::AwaitingFinalizer, waitingClass);
            else
                walk.current = walk.NewHolder(HolderKind::OtherThreads, klass);
            walk.Claim(&block);
            walk.Drain();
        }
    const uint32_t cycles = walk.NewHolder(HolderKind::OtherThreads, nullptr);
    for (Block& block : walk.blocks)
    {
        if (block.holder == 0)
            block.holder = cycles;
        walk.Count(block);
    }
    // For each holder, the classes on the way from it to its largest block (read while stopped:
    // after, the blocks may be freed and reused).
    constexpr size_t kPathSteps = 10;
    struct Largest
    {
        uint32_t holder;
        size_t bytes;
        const TavrecClass* path[kPathSteps];
        size_t sizes[kPathSteps];
        size_t steps;
    };
    PagedArray<Largest> largest; // by holder
    for (size_t i = 0; i < walk.holders.Size(); ++i)
        largest.Push({static_cast<uint32_t>(i + 1), 0, {}, {}, 0});
    for (const Tally& tally : walk.tallies)
    {
        Largest& own = largest[tally.holder - 1];
        const size_t size = walk.blocks[tally.block].block.size;
        if (own.bytes >= size)
            continue;
        own.bytes = size;
        own.steps = 0;
        for (uint32_t at = tally.block; at != kNoParent && own.steps < kPathSteps; at = walk.blocks[at].parent, ++own.steps)
        {
            const gc::HeapBlock& step = walk.blocks[at].block;
            own.path[own.steps] = step.kind == gc::HeapBlockKind::Uncollectable ? nullptr : walk.ClassAt(step.base);
            own.sizes[own.steps] = step.size;
        }
    }
    gc::StartWorld();

    std::map<uint32_t, std::string> paths;
    for (Largest& entry : largest)
    {
        if (entry.steps == 0)
            continue;
        std::string path;
        // A block's size beside its class: a region (many objects) or a large one shows by it.
        for (size_t i = entry.steps; i-- > 0;)
            path += (path.empty() ? "" : " -> ") + ClassName(entry.path[i]) + " (" + std::to_string(entry.sizes[i]) + " B)";
        paths[entry.holder] = path;
    }
    std::map<std::pair<uint32_t, const TavrecClass*>, std::pair<int64_t, int64_t>> sums;
    for (const Tally& tally : walk.tallies)
    {
        auto& sum = sums[{tally.holder, tally.klass}];
        sum.first += tally.bytes;
        sum.second += tally.blocks;
    }
    std::vector<ManagedHeapHolding> holdings;
    for (const auto& [key, sum] : sums)
        holdings.push_back({HolderName(walk.holders[key.first - 1]), ClassName(key.second), sum.first, sum.second, paths[key.first]});
    return holdings;
}

void PrintManagedHeapGrowth(const char* title, const std::vector<ManagedHeapHolding>& before,
                            const std::vector<ManagedHeapHolding>& after)
{
    constexpr size_t kShown = 8;
    constexpr int64_t kShownFrom = int64_t{64} << 10;
    std::fprintf(stderr, "census: %s\n", title);
    for (const bool byHolder : {true, false})
    {
        const auto grown = Grown(before, after, byHolder);
        for (size_t i = 0; i < grown.size() && i < kShown && grown[i].second >= kShownFrom; ++i)
        {
            std::fprintf(stderr, "census:   %s %+.2f MB  %s\n", byHolder ? "held by" : "of class", double(grown[i].second) / (1 << 20),
                         grown[i].first.c_str());
            if (byHolder)
                for (const ManagedHeapHolding& holding : after)
                    if (holding.holder == grown[i].first && !holding.largestPath.empty())
                    {
                        std::fprintf(stderr, "census:     its largest: %s\n", holding.largestPath.c_str());
                        break;
                    }
        }
    }
}
