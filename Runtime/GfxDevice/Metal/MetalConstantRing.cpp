/*
 * Sub-allocates per-draw constants by moving an aligned block through a rotating set of large
 * buffers. SetFrame starts on another buffer; BeginLayout, AddStage for the stages and EndLayout
 * then fix the block's shape, the constants are written and bound, and Commit moves on to a copy.
 * The block's offset and size carry over between these calls, so their order matters.
 */
#include "Runtime/GfxDevice/Metal/MetalConstantRing.h"

#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void MetalConstantRing::SetFrame(int32_t frame)
{
    // Set before NextBuffer, which stamps the buffer it picks with this frame.
    m_CurrentFrame = frame;
    NextBuffer();
    std::fill(std::begin(m_StageOffsets), std::end(m_StageOffsets), 0);
    m_BlockSize = 0;
}

// Keeps the next slot's buffer only if the frame that last used it has completed: one stamped 7 is
// replaced while m_CompletedFrame is 6.
void MetalConstantRing::NextBuffer()
{
    m_CurrentBuffer = (m_CurrentBuffer + 1) % kBufferCount;
    metal::Id& slot = m_Buffers[m_CurrentBuffer];
    if (slot == nullptr || m_FrameUsed[m_CurrentBuffer] > m_CompletedFrame.load())
    {
        // The GPU keeps its own reference to the old buffer until its command buffer completes.
        metal::Release(slot);
        slot = metal::Send(GetMetalContext().device, "newBufferWithLength:options:", {kBufferBytes, 0});
        if (slot != nullptr)
        {
            char label[32];
            std::snprintf(label, sizeof(label), "ConstBuffer_%i", m_CurrentFrame);
            metal::Send(slot, "setLabel:", {static_cast<const char*>(label)});
        }
        else if (!m_ReportedFailure)
        {
            m_ReportedFailure = true;
            ErrorString("metal: could not allocate a constant buffer; draws are skipped until one is allocated");
        }
    }
    m_FrameUsed[m_CurrentBuffer] = m_CurrentFrame;
    m_Contents = static_cast<uint8_t*>(metal::Send(slot, "contents"));
    m_BlockOffset = 0;
}

void MetalConstantRing::BeginLayout()
{
    std::fill(std::begin(m_StageOffsets), std::end(m_StageOffsets), 0);
    m_BlockSize = 0;
}

// Stages are packed in call order without padding: 100 bytes, then 60, give offsets 0 and 100 and
// a size of 160.
void MetalConstantRing::AddStage(int programType, int32_t bytes)
{
    if (programType < 0 || programType >= kStageCount || bytes < 0 || bytes > kBufferBytes)
        return;
    m_StageOffsets[programType] = m_BlockSize;
    m_BlockSize = std::min(m_BlockSize + bytes, kBufferBytes);
}

bool MetalConstantRing::EndLayout()
{
    // Rounds up, so 160 becomes 192 and the block after this one starts aligned too.
    m_BlockSize = (m_BlockSize + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    // A missing buffer is also retried here, so drawing resumes once an allocation succeeds.
    if (m_BlockOffset + m_BlockSize > kBufferBytes || m_Contents == nullptr)
        NextBuffer();
    return m_Contents != nullptr;
}

void MetalConstantRing::Commit()
{
    if (m_BlockSize <= 0 || m_Contents == nullptr)
        return;
    // The drawn block stays as it is; the next draw writes into a copy behind it.
    const uint8_t* used = m_Contents + m_BlockOffset;
    const int32_t next = m_BlockOffset + m_BlockSize;
    // With 128-byte blocks, one at 524160 ends exactly at the buffer's end, so the copy has to go
    // to another buffer.
    if (next + m_BlockSize > kBufferBytes)
    {
        // The old buffer stays in its own slot while its block is copied to the start of the next.
        NextBuffer();
        if (m_Contents != nullptr)
            std::memcpy(m_Contents, used, static_cast<size_t>(m_BlockSize));
        return;
    }
    std::memcpy(m_Contents + next, used, static_cast<size_t>(m_BlockSize));
    m_BlockOffset = next;
}

void MetalConstantRing::Bind(int programType, metal::Id encoder) const
{
    if (programType == 1)
        metal::Send(encoder, "setVertexBuffer:offset:atIndex:", {CurrentBuffer(), m_BlockOffset + m_StageOffsets[1], 0});
    else
        metal::Send(encoder, "setFragmentBuffer:offset:atIndex:", {CurrentBuffer(), m_BlockOffset + m_StageOffsets[2], 0});
}

void MetalConstantRing::Release()
{
    for (metal::Id& buffer : m_Buffers)
        metal::Release(buffer);
    m_BlockOffset = 0;
    std::fill(std::begin(m_StageOffsets), std::end(m_StageOffsets), 0);
    m_BlockSize = 0;
    m_Contents = nullptr;
    m_CurrentBuffer = 0;
    m_CurrentFrame = 0;
    m_CompletedFrame = 0;
    std::fill(std::begin(m_FrameUsed), std::end(m_FrameUsed), 0);
}
