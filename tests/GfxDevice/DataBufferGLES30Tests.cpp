/*
 * Runs a pool of GL buffer objects against a live GLES context and checks what a kind number turns
 * into, when a returned buffer may be handed out again, when it is deleted and which GL calls an
 * upload costs. The tests step the pool's frame counter by hand. The distance between that counter
 * and the frame of a buffer's last use moves the buffer from waiting to free to deleted. GL
 * traffic is measured as the difference between two readings of running call counters.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/ObjectModel/Memory/AllocationTracker.h"
#include "tests/GfxDevice/GLCallCounters.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/LogCapture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ovrintest
{
namespace
{
class DataBufferGLES30Test : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Context.IsCurrent()) << m_Context.Error(); }
    // The flag lives in the global caps, so a test that switches it on would otherwise change how
    // uploads are written in the tests after it.
    void TearDown() override { GetGraphicsCaps().glesBuffersWrittenByMapping = false; }

    void RunFramesTo(uint32_t frame)
    {
        // The counter only goes forward: a frame already reached or passed leaves the pool as it
        // is.
        while (m_Pool.GetFrame() < frame)
            m_Pool.OnFrame();
    }
    // A buffer last used in the current frame, given back.
    DataBufferGLES30* GiveUsed(int size, int kind)
    {
        DataBufferGLES30* buffer = m_Pool.GetBuffer(size, kind);
        // Marking before giving back matters: the use in the current frame is what sends the
        // buffer to the waiting list instead of straight to reuse.
        buffer->MarkUsed();
        m_Pool.Give(buffer);
        return buffer;
    }
    std::vector<uint8_t> Contents(DataBufferGLES30& buffer)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(buffer.GetSize()));
        // Needs a buffer that has storage and a size above zero, since GL refuses to map an empty
        // range. If mapping fails, the test is marked failed but goes on with zero bytes. The call
        // also counts as a glMapBufferRange call, so read that counter before coming here.
        void* mapped = buffer.Map(0, buffer.GetSize(), GL_MAP_READ_BIT);
        EXPECT_NE(mapped, nullptr);
        if (mapped != nullptr)
            std::memcpy(bytes.data(), mapped, bytes.size());
        buffer.Unmap();
        return bytes;
    }

    // Members are destroyed in reverse order, so with the context declared first, GL calls made
    // while the pool is destroyed still find it current.
    GLESTestContext m_Context;
    DataBufferPoolGLES30 m_Pool;
};

TEST_F(DataBufferGLES30Test, KindsGiveTheirTargetAndUsage)
{
    const struct
    {
        int kind;
        GLenum target, usage;
    } cases[] = {{0, GL_ARRAY_BUFFER, GL_STATIC_DRAW},
                 {1, GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
                 {2, GL_TRANSFORM_FEEDBACK_BUFFER, GL_STATIC_COPY},
                 {3, GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
                 {4, GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
                 {5, GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
                 {6, GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW}};
    for (const auto& c : cases)
    {
        // Built directly rather than through GetBuffer, so no free list is involved. Construction
        // makes only the GL name; storage waits for a first allocation or upload.
        DataBufferGLES30 buffer(m_Pool, 16, c.kind);
        EXPECT_NE(buffer.GetName(), 0u);
        EXPECT_EQ(buffer.GetTarget(), c.target) << c.kind;
        EXPECT_EQ(buffer.GetUsage(), c.usage) << c.kind;
        EXPECT_FALSE(buffer.HasStorage());
    }
}

TEST_F(DataBufferGLES30Test, AnInvalidKindIsLoggedAndNeverPooled)
{
    // Valid kinds run from 0 to 6, so 7 and -1 are the nearest values outside on either side.
    for (int kind : {7, -1})
    {
        LogCapture log;
        DataBufferGLES30* buffer = m_Pool.GetBuffer(64, kind);
        EXPECT_NE(log.ConsoleText().find("ERROR: Invalid DataBufferGLES30 binding: " + std::to_string(kind)),
                  std::string::npos);
        EXPECT_NE(log.ConsoleText().find("ERROR: Invalid DataBufferGLES30 usage: " + std::to_string(kind)),
                  std::string::npos);
        EXPECT_EQ(buffer->GetTarget(), GLenum(GL_COPY_WRITE_BUFFER));
        EXPECT_EQ(buffer->GetUsage(), GLenum(GL_DYNAMIC_DRAW));
        buffer->Upload(64, nullptr);
        EXPECT_TRUE(buffer->HasStorage()) << "the fallback target still works";
        buffer->Release();
        EXPECT_EQ(m_Pool.GetWaitingCount(), 0u);
    }
}

TEST_F(DataBufferGLES30Test, AFreeBufferIsReusedUnlessItIsTwiceTheRequest)
{
    RunFramesTo(5);
    // Used in frame 5, so it is free from frame 7. A request for 1000 accepts sizes below 2000:
    // 1999 is taken, while the 2000 byte buffer further down is passed over and stays in its free
    // list.
    DataBufferGLES30* large = GiveUsed(1999, kDataBufferVertexDynamic);
    RunFramesTo(7);
    ASSERT_EQ(m_Pool.GetFreeCount(kDataBufferVertexDynamic), 1u);
    DataBufferGLES30* otherKind = m_Pool.GetBuffer(1000, kDataBufferVertexStatic);
    EXPECT_NE(otherKind, large) << "free lists are per kind";
    delete otherKind;
    DataBufferGLES30* taken = m_Pool.GetBuffer(1000, kDataBufferVertexDynamic);
    EXPECT_EQ(taken, large);
    EXPECT_EQ(taken->GetSize(), 1999) << "taken with its storage as it is";

    taken->Release();
    RunFramesTo(9);
    DataBufferGLES30* tooLarge = GiveUsed(2000, kDataBufferIndexStatic);
    (void)tooLarge;
    RunFramesTo(12);
    DataBufferGLES30* made = m_Pool.GetBuffer(1000, kDataBufferIndexStatic);
    EXPECT_EQ(made->GetSize(), 1000);
    EXPECT_FALSE(made->HasStorage());
    EXPECT_EQ(m_Pool.GetFreeCount(kDataBufferIndexStatic), 1u);
    delete made;
}

TEST_F(DataBufferGLES30Test, ABufferGivenBackInFlightWaitsTwoFrames)
{
    RunFramesTo(3);
    GiveUsed(256, kDataBufferUniformDynamic);
    EXPECT_EQ(m_Pool.GetWaitingCount(), 1u);
    m_Pool.OnFrame();
    EXPECT_EQ(m_Pool.GetWaitingCount(), 1u) << "one frame after its use it may still be read";
    m_Pool.OnFrame();
    EXPECT_EQ(m_Pool.GetWaitingCount(), 0u);
    EXPECT_EQ(m_Pool.GetFreeCount(kDataBufferUniformDynamic), 1u);
}

TEST_F(DataBufferGLES30Test, UnusedFreeBuffersAgeOutSoonerTheLargerTheyAre)
{
    // The two buffers are last used in frames 1 and 2. At frame 60 the first has been unused for
    // 59 frames and goes, the second for 58 and stays. It is not looked at again until frame 70,
    // although it passes 59 in between.
    RunFramesTo(1);
    GiveUsed(0, kDataBufferVertexStatic);
    RunFramesTo(2);
    GiveUsed(0, kDataBufferVertexStatic);
    RunFramesTo(59);
    EXPECT_EQ(m_Pool.GetFreeCount(kDataBufferVertexStatic), 2u) << "ageing runs at multiples of 10 only";
    m_Pool.OnFrame();
    EXPECT_EQ(m_Pool.GetFreeCount(kDataBufferVertexStatic), 1u) << "59 frames unused: deleted";
    RunFramesTo(69);
    EXPECT_EQ(m_Pool.GetFreeCount(kDataBufferVertexStatic), 1u);
    m_Pool.OnFrame();
    EXPECT_EQ(m_Pool.GetFreeCount(kDataBufferVertexStatic), 0u);

    // A big buffer weighs 50 frames: 9 unused frames are enough.
    RunFramesTo(71);
    // At frame 80 the buffer from frame 71 has 9 unused frames, and 9 + 50 reaches the same 59.
    // The one from frame 72 has 8, so it lasts until frame 90.
    GiveUsed(600000, kDataBufferIndexDynamic);
    RunFramesTo(72);
    GiveUsed(600000, kDataBufferIndexDynamic);
    RunFramesTo(80);
    EXPECT_EQ(m_Pool.GetFreeCount(kDataBufferIndexDynamic), 1u);
    RunFramesTo(90);
    EXPECT_EQ(m_Pool.GetFreeCount(kDataBufferIndexDynamic), 0u);
}

TEST_F(DataBufferGLES30Test, UploadsWriteTheBytesWithTheFewestCalls)
{
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
    DataBufferGLES30 buffer(m_Pool, 8, kDataBufferVertexDynamic);
    int bufferData = GLBufferCalls(kGLBufferData);
    int subData = GLBufferCalls(kGLBufferSubData);
    buffer.UploadRange(0, 8, data.data());
    EXPECT_EQ(GLBufferCalls(kGLBufferData), bufferData + 1) << "the whole buffer without storage: one glBufferData";
    EXPECT_EQ(GLBufferCalls(kGLBufferSubData), subData);
    EXPECT_EQ(Contents(buffer), data);

    bufferData = GLBufferCalls(kGLBufferData);
    buffer.EnsureStorage(4);
    buffer.EnsureStorage(8);
    EXPECT_EQ(GLBufferCalls(kGLBufferData), bufferData) << "storage large enough: no GL call";
    // Growing replaces the storage, so the eight bytes uploaded before can't be relied on
    // afterwards. The checks below therefore read only bytes written since.
    buffer.EnsureStorage(16);
    EXPECT_EQ(GLBufferCalls(kGLBufferData), bufferData + 1);
    EXPECT_EQ(buffer.GetSize(), 16);

    const uint8_t part[2] = {9, 9};
    subData = GLBufferCalls(kGLBufferSubData);
    buffer.UploadRange(2, 2, part);
    EXPECT_EQ(GLBufferCalls(kGLBufferSubData), subData + 1);
    EXPECT_EQ(Contents(buffer)[2], 9);

    // Written by mapping: the mapping invalidates the rest of the buffer.
    GetGraphicsCaps().glesBuffersWrittenByMapping = true;
    // Read before the upload and compared before Contents, which maps the buffer once more itself.
    const int maps = GLBufferCalls(kGLMapBufferRange);
    buffer.UploadRange(4, 2, part);
    EXPECT_EQ(GLBufferCalls(kGLMapBufferRange), maps + 1);
    EXPECT_EQ(Contents(buffer)[5], 9);
}

TEST_F(DataBufferGLES30Test, ARangeOutsideTheBufferIsRefused)
{
    DataBufferGLES30 buffer(m_Pool, 8, kDataBufferVertexDynamic);
    // With storage in place, an accepted range would go through glBufferSubData, so an unchanged
    // counter shows that the range was refused.
    buffer.Allocate(8);
    const uint8_t data[16] = {};
    const struct
    {
        // One byte too many, a start at the very end, a negative offset, a negative length, and an
        // offset whose sum with the length exceeds the int range, so that the plain sum can't be
        // used to test the fit.
        int offset, length;
    } cases[] = {{0, 9}, {8, 1}, {-1, 2}, {4, -1}, {0x7FFFFFFF, 2}};
    for (const auto& c : cases)
    {
        LogCapture log;
        const int subData = GLBufferCalls(kGLBufferSubData);
        buffer.UploadRange(c.offset, c.length, data);
        EXPECT_EQ(GLBufferCalls(kGLBufferSubData), subData) << c.offset << "+" << c.length;
        EXPECT_TRUE(log.HasMessageContaining("does not fit a buffer of 8 bytes")) << c.offset << "+" << c.length;
    }
}

TEST_F(DataBufferGLES30Test, StorageIsAccountedUnderTheBufferName)
{
    auto* buffer = new DataBufferGLES30(m_Pool, 0, kDataBufferUniformStatic);
    // The tracker's key is no real address but the GL name with its top two bits set. It is worked
    // out here because the name can't be asked for once the buffer is deleted.
    const void* key = reinterpret_cast<const void*>(static_cast<uintptr_t>(buffer->GetName() | 0xC0000000u));
    buffer->Allocate(100);
    // The second allocation replaces the first in the record: 300 bytes are expected, not 400.
    buffer->Allocate(300);
    AllocationRecord record;
    ASSERT_TRUE(AllocationTracker::Find(key, &record));
    EXPECT_EQ(record.size, 300u);
    EXPECT_EQ(buffer->GetAllocationFrame(), m_Pool.GetFrame());
    delete buffer;
    EXPECT_FALSE(AllocationTracker::Find(key, &record));
}

TEST_F(DataBufferGLES30Test, ReleasingAllFreesTheRecordsWithoutGLCalls)
{
    RunFramesTo(4);
    // By frame 6 this buffer is free while the next one still waits, so ReleaseAll has to empty
    // both kinds of list.
    GiveUsed(32, kDataBufferVertexStatic);
    RunFramesTo(6);
    GiveUsed(64, kDataBufferVertexDynamic);
    ASSERT_EQ(m_Pool.GetWaitingCount(), 1u);
    const int deletes = GLBufferCalls(kGLDeleteBuffers);
    m_Pool.ReleaseAll();
    EXPECT_EQ(GLBufferCalls(kGLDeleteBuffers), deletes);
    EXPECT_EQ(m_Pool.GetWaitingCount(), 0u);
    EXPECT_EQ(m_Pool.GetFreeCount(kDataBufferVertexStatic), 0u);
    EXPECT_EQ(m_Pool.GetFrame(), 6u) << "the frame counter keeps its value";
}
}
}
