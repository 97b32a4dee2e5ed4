// The collector's state for heap diagnostics: the reachable blocks, the words it reads in them and
// the ranges it marks from, each seen holding what it holds.

#include "libtavrec/gc/GCHandle.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/gc/HeapInspection.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Managed.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <array>

using namespace tavrec;
using namespace tavrec::vm;

namespace
{
// Keeps three animals alive by three different means (a global, a strong handle and a native root)
// and checks that the heap walks report each where it is held. MakeHeld creates them, a collection
// runs, and two walks over blocks and root ranges then fill one Seen through their void* argument.
// The results are judged after the world runs again, since a failing expectation may allocate.
zoo::Animal* g_HeldByAGlobal = nullptr;

// What one stopped-world pass saw (fixed storage: nothing may allocate while the world is stopped).
struct Seen
{
    const void* globalAnimal;
    const void* handledAnimal;
    const void* rootedAnimal;
    const void* nameField; // the global animal's name field
    bool globalBlockReachable = false;
    bool nameFieldScanned = false;
    bool globalInProgramData = false;
    bool handleInHandles = false;
    bool rootInNativeRoots = false;
};

// Not inlined, so the raw pointers that New returns live in a frame that has ended before the
// collection.
__attribute__((noinline)) void MakeHeld(uint32_t& handle, gc::Root<zoo::Animal>& root)
{
    g_HeldByAGlobal = New<zoo::Animal>();
    g_HeldByAGlobal->name = String::New("held by a global");
    handle = gc::GCHandle::New(New<zoo::Animal>(), false);
    root = New<zoo::Animal>();
}

TEST(CollectorHeapInspection, EachRootRangeAndBlockShowsWhatItHolds)
{
    uint32_t handle = 0;
    gc::Root<zoo::Animal> root;
    MakeHeld(handle, root);
    // Sets the four addresses to look for; the flags keep their false defaults until a walk finds
    // a match.
    Seen seen{g_HeldByAGlobal, gc::GCHandle::GetTarget(handle), root.Get(), &g_HeldByAGlobal->name};
    gc::Collect(gc::GetMaxGeneration());
    gc::StopWorld();
    gc::ForEachReachableBlock(
        [](const gc::HeapBlock& block, void* data) {
            auto& s = *static_cast<Seen*>(data);
            if (block.base != s.globalAnimal)
                return;
            // At least the object's size, as a block may be larger than the object in it. A
            // pointer-free kind would be wrong for an animal, which has a name reference.
            s.globalBlockReachable = block.kind != gc::HeapBlockKind::PointerFree && block.size >= sizeof(zoo::Animal);
            gc::ForEachScannedWord(
                block,
                [](void* const* word, void* into) {
                    auto& t = *static_cast<Seen*>(into);
                    // Compares the word's address, not its content, and uses |= so that later
                    // words can't undo a match.
                    t.nameFieldScanned |= word == t.nameField;
                },
                &s);
        },
        &seen);
    gc::ForEachRootRange(
        [](gc::RootRangeKind kind, void* const* begin, void* const* end, void* data) {
            auto& s = *static_cast<Seen*>(data);
            for (void* const* word = begin; word < end; ++word)
            {
                // The global is recognised by where the word lies, the handle and the root by the
                // object the word points to.
                s.globalInProgramData |= kind == gc::RootRangeKind::ProgramData && word == reinterpret_cast<void* const*>(&g_HeldByAGlobal);
                s.handleInHandles |= kind == gc::RootRangeKind::StrongHandles && *word == s.handledAnimal;
                s.rootInNativeRoots |= kind == gc::RootRangeKind::NativeRoot && *word == s.rootedAnimal;
            }
        },
        &seen);
    gc::StartWorld();
    EXPECT_TRUE(seen.globalBlockReachable);
    EXPECT_TRUE(seen.nameFieldScanned) << "the typed object's reference field is among its scanned words";
    EXPECT_TRUE(seen.globalInProgramData);
    EXPECT_TRUE(seen.handleInHandles);
    EXPECT_TRUE(seen.rootInNativeRoots);
    // Drops the handle and the global so that neither animal stays held after this test.
    gc::GCHandle::Free(handle);
    g_HeldByAGlobal = nullptr;
}
}
