// The collector's state for heap diagnostics (see HeapInspection.h).

#include "libtavrec/gc/HeapInspection.h"

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/gc/RootRanges.h"

#include <gc/gc_mark.h>

namespace tavrec::gc
{
namespace
{
// The library's own kind numbers (gc_priv.h's PTRFREE, UNCOLLECTABLE and AUNCOLLECTABLE, which
// its public headers do not name; the runtime makes no pointer-free uncollectable memory).
constexpr int kPointerFreeKind = 0;
constexpr int kUncollectableKind = 2;
constexpr int kPointerFreeUncollectableKind = 3;

// The library's enumeration passes one untyped pointer to its callback, so the visitor and its own
// data travel together behind it.
struct ReachableVisit
{
    void (*visit)(const HeapBlock& block, void* data);
    void* data;
};

HeapBlockKind KindOf(int kind)
{
    if (kind == kPointerFreeKind)
        return HeapBlockKind::PointerFree;
    // The library sets this kind's number at run time, so it is a variable and cannot be a case
    // label.
    if (kind == GC_gcj_kind)
        return HeapBlockKind::Typed;
    if (kind == kUncollectableKind || kind == kPointerFreeUncollectableKind)
        return HeapBlockKind::Uncollectable;
    // Whatever kind matches none of the tests is reported as scanned whole.
    return HeapBlockKind::Scanned;
}
}

void ForEachReachableBlock(void (*visit)(const HeapBlock& block, void* data), void* data)
{
    // It lives in this frame, which is long enough because the enumeration calls back only before
    // it returns.
    ReachableVisit reachable{visit, data};
    GC_enumerate_reachable_objects_inner(
        [](void* object, size_t size, void* into) {
            const auto* to = static_cast<const ReachableVisit*>(into);
            // The enumeration already gave the size, but the kind query needs somewhere to write
            // its own.
            size_t ignored = 0;
            const HeapBlock block{static_cast<char*>(object), size, KindOf(GC_get_kind_and_size(object, &ignored))};
            to->visit(block, to->data);
        },
        &reachable);
}

bool TakesInteriorAddresses()
{
    return GC_get_all_interior_pointers() != 0;
}

void ForEachScannedWord(const HeapBlock& block, void (*visit)(void* const* word, void* data), void* data)
{
    auto* const* words = reinterpret_cast<void* const*>(block.base);
    const size_t wordCount = block.size / sizeof(void*);
    size_t scannedBytes = block.size;
    switch (block.kind)
    {
    case HeapBlockKind::PointerFree:
        return;
    case HeapBlockKind::Typed:
    {
        // The class record the block's first word points to holds the descriptor in its second.
        const auto* record = static_cast<const GC_word*>(words[0]);
        // Without a class record there is no descriptor to read, so no word is reported.
        if (record == nullptr)
            return;
        const GC_word descriptor = record[1];
        // With 64-bit words, a bitmap with bits 63 and 61 set names words 0 and 2; the tag bits at
        // the low end stand for no word.
        if ((descriptor & GC_DS_TAGS) == GC_DS_BITMAP)
        {
            // The most significant bit stands for the first word.
            for (size_t i = 0; i < wordCount && i < sizeof(GC_word) * 8 - GC_DS_TAG_BITS; ++i)
                if ((descriptor >> (sizeof(GC_word) * 8 - 1 - i)) & 1)
                    visit(&words[i], data);
            return;
        }
        // A length descriptor has zero tag bits, so the word itself is the byte count: 24 in a
        // 64-byte block leaves three 8-byte words to visit. A longer length or another tag leaves
        // the whole block to be visited.
        if ((descriptor & GC_DS_TAGS) == GC_DS_LENGTH && descriptor < scannedBytes)
            scannedBytes = descriptor;
        break;
    }
    case HeapBlockKind::Scanned:
    case HeapBlockKind::Uncollectable:
        break;
    }
    for (size_t i = 0; i < scannedBytes / sizeof(void*); ++i)
        visit(&words[i], data);
}

void ForEachRootRange(void (*visit)(RootRangeKind kind, void* const* begin, void* const* end, void* data), void* data)
{
    VisitProgramDataRanges(visit, data);
    VisitNativeRoots(visit, data);
    VisitStrongHandleTables(visit, data);
}
}
