/*
 * Replays recorded command streams on the calling thread and compares what reaches a fake device
 * with what is expected. Commands are written to a growable buffer, then read through a second
 * buffer set over the same bytes, one per RunCommand call; Start gets false, so no render thread
 * takes part. Well-formed streams must match the direct calls. Malformed ones must call nothing,
 * fail the worker and report the break. Display lists are built the same way and run through
 * ExecuteDisplayListNow, with references that the tests must release.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "tests/GfxDevice/GfxCommandWriter.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// One comparison: write puts commands in a stream, and direct makes the calls those commands stand
// for. Both must leave the same log.
struct ReplayCase
{
    const char* name;
    std::function<void(CommandRingBuffer&)> write;
    std::function<void(GfxDevice&)> direct;
};

// Records the commands, then replays them over a view of the recording as a display list is read.
std::vector<std::string> Replay(const std::function<void(CommandRingBuffer&)>& write, int commandCount,
                                bool& allRan)
{
    CommandRingBuffer recording;
    recording.CreateStorage(kRingGrowable, 0);
    write(recording);
    CommandRingBuffer view;
    // Only the size in use is handed over, so reading past the last command counts as running out
    // of data. The recording is declared first and therefore outlives the view.
    view.InitOverMemory(recording.GetBuffer(), recording.CurrentSize());
    FakeGfxDevice device;
    device.log.clear();
    GfxDeviceWorker worker(4, &view);
    worker.Start(&device, false);
    allRan = true;
    // RunCommand stands on the left of the && so that it runs in every round. The other way round,
    // the first failure would skip the remaining calls.
    for (int i = 0; i < commandCount; ++i)
        allRan = worker.RunCommand(view) && allRan;
    // The cursor must end exactly at the end of the recording. A handler that reads too few or too
    // many payload bytes is caught here even if its device call looks right.
    allRan = allRan && view.ReadCursor().pos == recording.CurrentSize();
    return device.log;
}

// All sixteen values differ, so a swapped or transposed element can be told apart.
const float kMatrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const float kColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
} // namespace

TEST(GfxDeviceWorker, EachCommandCallsTheDeviceAsTheDirectCallDoes)
{
    // These local structs spell out the payload as it lies in the stream, so the order and width
    // of their fields matter.
    struct TextureItem
    {
        int32_t stage, unit, sampler, texture, dimension;
        float bias;
    };
    struct NameItem
    {
        int32_t texture;
        uint32_t length;
    };
    // The flag takes one byte and the named padding fills the struct to 8, so the bytes written
    // are all initialized.
    struct NormalizationItem
    {
        int32_t mode;
        uint8_t backface, padding[3];
    };
    const ReplayCase cases[] = {
        {"InvalidateState", [](CommandRingBuffer& s) { WriteCommand(s, 10001); },
         [](GfxDevice& d) { d.InvalidateState(); }},
        {"SetViewport", [](CommandRingBuffer& s) { WriteCommand(s, 10025, Ints4Item{{1, 2, 3, 4}}); },
         [](GfxDevice& d) { d.SetViewport(1, 2, 3, 4); }},
        {"Clear",
         [](CommandRingBuffer& s) {
             // The casts fix the width of each field. The payload is 28 bytes: 4 for the flags, 16
             // for the color, 4 for the depth and 4 for the stencil.
             WriteCommand(s, 10004, uint32_t(7), Floats4Item{{0.25f, 0.5f, 0.75f, 1}}, 1.0f, int32_t(3));
         },
         [](GfxDevice& d) { d.Clear(7, kColor, 1.0f, 3); }},
        {"SetTexture",
         [](CommandRingBuffer& s) { WriteCommand(s, 10031, TextureItem{1, 2, 3, 44, 2, 0.5f}); },
         [](GfxDevice& d) { d.SetTexture(1, 2, 3, 44, 2, 0.5f); }},
        {"SetNormalizationBackface",
         [](CommandRingBuffer& s) { WriteCommand(s, 10021, NormalizationItem{2, 1, {}}); },
         [](GfxDevice& d) { d.SetNormalizationBackface(2, true); }},
        {"Matrices",
         [](CommandRingBuffer& s) {
             Floats16Item m;
             memcpy(m.values, kMatrix, sizeof(kMatrix));
             WriteCommand(s, 10017, m);
             WriteCommand(s, 10018, m);
             WriteCommand(s, 10019, m);
         },
         [](GfxDevice& d) {
             d.SetWorldMatrix(kMatrix);
             d.SetViewMatrix(kMatrix);
             d.SetProjectionMatrix(Matrix4x4f(kMatrix));
         }},
        {"SetTextureName",
         [](CommandRingBuffer& s) {
             // The length counts the terminator: five letters and a zero make 6.
             WriteCommand(s, 10034, NameItem{5, 6});
             // The name is raw bytes with alignment 1. With the id at 0 and the item at 4, it
             // fills 12 to 17, so the next id moves from 18 up to 20.
             memcpy(s.GetWriteDataPointer(6, 1), "Brick", 6);
             WriteCommand(s, 10027); // the next id is aligned again after the raw block
         },
         [](GfxDevice& d) {
             d.SetTextureName(5, "Brick");
             d.DisableScissor();
         }},
        {"Immediate",
         [](CommandRingBuffer& s) {
             WriteCommand(s, 10084, int32_t(0));
             WriteCommand(s, 10079, 1.0f, 2.0f, 3.0f);
             WriteCommand(s, 10085);
         },
         [](GfxDevice& d) {
             d.ImmediateBegin(0);
             d.ImmediateVertex(1, 2, 3);
             d.ImmediateEnd();
         }},
        {"Frame",
         [](CommandRingBuffer& s) {
             WriteCommand(s, 10073);
             WriteCommand(s, 10090);
             WriteCommand(s, 10074);
         },
         [](GfxDevice& d) {
             d.BeginFrame();
             d.ResetFrameStats();
             d.EndFrame();
         }},
    };
    for (const ReplayCase& replayCase : cases)
    {
        SCOPED_TRACE(replayCase.name);
        FakeGfxDevice direct;
        direct.log.clear();
        replayCase.direct(direct);
        bool allRan = false;
        // The number of commands to replay is taken from the direct log, so a new case needs
        // exactly one log entry for each command it writes.
        const std::vector<std::string> replayed =
            Replay(replayCase.write, static_cast<int>(direct.log.size()), allRan);
        EXPECT_TRUE(allRan);
        EXPECT_EQ(replayed, direct.log);
    }
}

TEST(GfxDeviceWorker, UnhandledIdStopsReplayingAndIsReportedOnce)
{
    // 9999 and 20000 lie outside the command numbers, while 10002 and 10161 lie among them but
    // have no replay handler.
    for (int32_t id : {10002, 20000, 9999, 10161})
    {
        SCOPED_TRACE(id);
        LogCapture log;
        CommandRingBuffer recording;
        recording.CreateStorage(kRingGrowable, 0);
        WriteCommand(recording, 10001);
        WriteCommand(recording, id);
        WriteCommand(recording, 10001);
        WriteCommand(recording, 10001);
        CommandRingBuffer view;
        view.InitOverMemory(recording.GetBuffer(), recording.CurrentSize());
        FakeGfxDevice device;
        device.log.clear();
        GfxDeviceWorker worker(4, &view);
        worker.Start(&device, false);
        EXPECT_TRUE(worker.RunCommand(view));
        // The second command is the bad id. The third would be a good one, but a failed worker
        // stays failed and refuses it too.
        EXPECT_FALSE(worker.RunCommand(view));
        EXPECT_FALSE(worker.RunCommand(view));
        EXPECT_FALSE(worker.IsDeviceValid());
        EXPECT_EQ(device.log, std::vector<std::string>{"InvalidateState"});
        // The report names the bad id and the last command that ran before it. One entry in all
        // shows that the later refusal stays silent.
        EXPECT_EQ(log.CountMessagesContaining("Gfx command not handled: " + std::to_string(id) +
                                              " (Last command: 10001)"),
                  1u);
        EXPECT_EQ(log.EntryCount(), 1u);
    }
}

TEST(GfxDeviceWorker, PayloadCutShortOrUnterminatedNameCallsNothing)
{
    struct NameItem
    {
        int32_t texture;
        uint32_t length;
    };
    // In turn: a clear with 8 of its 28 payload bytes; a name of 3 bytes with no terminator; a
    // length of 0, which leaves no room for one; and a length so large that adding almost anything
    // to it wraps in 32 bits.
    const std::function<void(CommandRingBuffer&)> streams[] = {
        [](CommandRingBuffer& s) { WriteCommand(s, 10004, uint32_t(7), 1.0f); },
        [](CommandRingBuffer& s) {
            WriteCommand(s, 10034, NameItem{5, 3});
            memcpy(s.GetWriteDataPointer(3, 1), "abc", 3);
        },
        [](CommandRingBuffer& s) { WriteCommand(s, 10034, NameItem{5, 0}); },
        [](CommandRingBuffer& s) { WriteCommand(s, 10034, NameItem{5, 0xFFFFFFFFu}); },
    };
    for (const auto& write : streams)
    {
        LogCapture log;
        bool allRan = true;
        // An empty log matters as much as the failure: the payload has to be checked before the
        // device is called.
        EXPECT_EQ(Replay(write, 1, allRan), std::vector<std::string>{});
        EXPECT_FALSE(allRan);
        EXPECT_TRUE(log.HasMessageContaining("Gfx command stream broken"));
    }
}
} // namespace ovrintest

namespace ovrintest
{
TEST(GfxDeviceWorker, BatchingCountsFromTheStreamWrapInsteadOfOverflowing)
{
    CommandRingBuffer recording;
    recording.CreateStorage(kRingGrowable, 0);
    // The lowest int is written as a subtraction because 2147483648 does not fit in an int, so
    // negating it would give a wider type.
    for (int i = 0; i < 2; ++i)
        WriteCommand(recording, 10056, int32_t(2147483647), int32_t(2147483647), int32_t(-2147483647 - 1));
    CommandRingBuffer view;
    view.InitOverMemory(recording.GetBuffer(), recording.CurrentSize());
    FakeGfxDevice device;
    GfxDeviceWorker worker(4, &view);
    worker.Start(&device, false);
    ASSERT_TRUE(worker.RunCommand(view));
    ASSERT_TRUE(worker.RunCommand(view));
    // Twice 2147483647 is 4294967294, which reads as -2 in 32 bits. Twice the lowest int is
    // -4294967296, which wraps to 0.
    EXPECT_EQ(device.GetFrameStats().batchedPrimitives, -2);
    EXPECT_EQ(device.GetFrameStats().batchedDrawCalls, 0);
}
} // namespace ovrintest

#include "Runtime/GfxDevice/Threaded/GfxCommandItems.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

namespace ovrintest
{
namespace
{
// A list of the given commands followed by the end of the list, holding the lists it calls.
ThreadedDisplayList* MakeList(const std::function<void(CommandRingBuffer&)>& write,
                              std::vector<ThreadedDisplayList*> calledLists = {})
{
    CommandRingBuffer recording;
    recording.CreateStorage(kRingGrowable, 0);
    write(recording);
    // Every list has to close with this command, which tells the replay where to return to the
    // caller.
    WriteCommand(recording, kGfxCmdEndDisplayList);
    // The new list takes over the references in calledLists, and the caller owns the one returned
    // and must release it.
    return new ThreadedDisplayList(recording.GetBuffer(), recording.CurrentSize(), std::move(calledLists));
}

// depth lists, each calling the next and then disabling the scissor; the innermost sets a viewport.
std::vector<ThreadedDisplayList*> MakeNestedLists(int depth)
{
    // Needs a depth of at least 1, since the innermost list is stored at depth - 1.
    std::vector<ThreadedDisplayList*> lists(static_cast<size_t>(depth));
    lists[depth - 1] = MakeList([](CommandRingBuffer& s) { WriteCommand(s, 10025, Ints4Item{{1, 2, 3, 4}}); });
    // Built from the inside out, because each call command carries the address of the next list,
    // which must exist by then.
    for (int i = depth - 2; i >= 0; --i)
    {
        // The outer list takes over the reference to the inner one.
        ThreadedDisplayList* inner = lists[i + 1];
        // The inner list is passed twice: the stream holds its bare address for the replay, and
        // the list beside it holds the reference that keeps that address valid.
        lists[i] = MakeList(
            [inner](CommandRingBuffer& s) {
                WriteCommand(s, kGfxCmdCallDisplayList, inner);
                WriteCommand(s, 10027);
            },
            {inner});
    }
    return lists;
}
} // namespace

TEST(GfxDeviceWorker, DisplayListsNestToTheDepthLimitAndNoDeeper)
{
    for (int depth : {4, 5})
    {
        SCOPED_TRACE(depth);
        LogCapture log;
        std::vector<ThreadedDisplayList*> lists = MakeNestedLists(depth);
        // The worker needs a stream to be constructed, but this one stays empty: the commands come
        // from the lists.
        CommandRingBuffer unused;
        FakeGfxDevice device;
        device.log.clear();
        {
            // The scope ends the worker before the lists are released.
            GfxDeviceWorker worker(4, &unused);
            worker.Start(&device, false);
            // Twice: a list replayed again finds the lists it calls alive.
            for (int round = 0; round < 2; ++round)
                EXPECT_EQ(worker.ExecuteDisplayListNow(*lists[0]), depth <= 4);
            EXPECT_EQ(worker.IsDeviceValid(), depth <= 4);
        }
        if (depth <= 4)
        {
            // The viewport comes first, as each outer list calls inward before its own command.
            // With depth 4, the three outer lists then disable the scissor on the way back.
            const std::vector<std::string> once = {"SetViewport", "DisableScissor", "DisableScissor",
                                                   "DisableScissor"};
            std::vector<std::string> twice = once;
            twice.insert(twice.end(), once.begin(), once.end());
            EXPECT_EQ(device.log, twice);
        }
        else
        {
            // At depth 5 the call to the innermost list is refused, so no viewport is set. The
            // outer lists stop as well, so their scissor commands never run.
            EXPECT_EQ(device.log, std::vector<std::string>{});
            // The second round fails without another report.
            EXPECT_EQ(log.CountMessagesContaining("Gfx command stream broken"), 1u);
        }
        // The outermost list holds the others: under ASan a reference lost or dropped twice shows.
        lists[0]->Release();
    }
}

TEST(GfxDeviceWorker, EndOfAListOutsideAListOversizedComputeArraysAndAWrongChunkStrideAreRefused)
{
    const std::function<void(CommandRingBuffer&)> streams[] = {
        [](CommandRingBuffer& s) { WriteCommand(s, kGfxCmdEndDisplayList); },
        [](CommandRingBuffer& s) {
            // All 17 pointers really follow, so it is the count that is refused and not a payload
            // cut short.
            WriteCommand(s, 10146, int32_t(17));
            for (int i = 0; i < 17; ++i)
                s.WriteValue(static_cast<void*>(nullptr));
        },
        [](CommandRingBuffer& s) { WriteCommand(s, 10147, int32_t(-1)); },
        [](CommandRingBuffer& s) { WriteCommand(s, 10150, int32_t(17), uint32_t(0)); },
        [](CommandRingBuffer& s) { WriteCommand(s, 10151, int32_t(2), int32_t(1), int32_t(2), int32_t(17)); },
        [](CommandRingBuffer& s) { WriteCommand(s, 10151, int32_t(1), int32_t(1), int32_t(2), int32_t(1)); },
        // A dynamic chunk whose stride is not its channels' (position: 12 bytes).
        [](CommandRingBuffer& s) {
            WriteCommand(s, 10116, uint32_t(1), uint32_t(0), uint32_t(0x10000000), uint32_t(0), int32_t(0));
        },
    };
    for (const auto& write : streams)
    {
        LogCapture log;
        bool allRan = true;
        EXPECT_EQ(Replay(write, 1, allRan), std::vector<std::string>{});
        EXPECT_FALSE(allRan);
        EXPECT_TRUE(log.HasMessageContaining("Gfx command stream broken"));
    }
}

TEST(GfxDeviceWorker, AStreamThatMayNotCarryAddressesRefusesEveryRecordAddress)
{
    ClientBlendState record;
    CommandRingBuffer recording;
    recording.CreateStorage(kRingGrowable, 0);
    // The stream holds the bare address of record, which means something only inside this process
    // and while record is alive.
    WriteCommand(recording, 10008, static_cast<void*>(&record));
    for (bool accepts : {true, false})
    {
        SCOPED_TRACE(accepts);
        LogCapture log;
        CommandRingBuffer view;
        // A new view and worker for each round, since reading moves the cursor and a refusal
        // leaves the worker failed.
        view.InitOverMemory(recording.GetBuffer(), recording.CurrentSize());
        FakeGfxDevice device;
        device.log.clear();
        GfxDeviceWorker worker(4, &view);
        worker.Start(&device, false);
        // Has to be set before the command runs. The same bytes are then accepted in one round and
        // refused in the other, so only this switch decides.
        worker.SetAcceptsAddresses(accepts);
        EXPECT_EQ(worker.RunCommand(view), accepts);
        // A refusal must come before the device is called, so CreateBlendState is counted once or
        // not at all.
        EXPECT_EQ(device.Count("CreateBlendState"), accepts ? 1 : 0);
    }
}
} // namespace ovrintest
