#pragma once
// Per-draw constants of every program stage in one 64-byte-aligned block of a large buffer, four
// buffers in turn. Each draw's block starts as a copy of the previous one, so a draw overwrites
// only what changed while the GPU still reads the old block. A buffer is replaced, not
// overwritten, while the frame that last used it may still be on the GPU.

#include "Platform/Metal/MetalRuntime.h"

#include <atomic>
#include <cstdint>

class MetalConstantRing
{
public:
    static constexpr int kBufferCount = 4;
    static constexpr int32_t kBufferBytes = 524288;
    static constexpr int32_t kBlockAlignment = 64;
    static constexpr int kStageCount = 6;
    // The most constant bytes one program stage may have in a block.
    static constexpr int32_t kMaxStageBytes = 65536;

    // A new frame: the next buffer, an empty block.
    void SetFrame(int32_t frame);
    void NextBuffer();
    // Any thread.
    void SetCompletedFrame(int32_t frame) { m_CompletedFrame.store(frame); }
    void BeginLayout();
    void AddStage(int programType, int32_t bytes);
    // False when there is no buffer to write into (its allocation failed): the draw is skipped.
    bool EndLayout();
    // After a draw's constants are bound: the next block starts as a copy of this one.
    void Commit();
    void Bind(int programType, metal::Id encoder) const;
    void Release();

    // Where a stage's constants go in the current block; null without a buffer. Inline: every
    // constant write asks.
    uint8_t* StageData(int programType) const
    {
        if (m_Contents == nullptr || programType < 0 || programType >= kStageCount)
            return nullptr;
        return m_Contents + m_BlockOffset + m_StageOffsets[programType];
    }
    int32_t StageOffset(int programType) const { return m_StageOffsets[programType]; }
    int32_t BlockOffset() const { return m_BlockOffset; }
    int32_t BlockSize() const { return m_BlockSize; }
    metal::Id CurrentBuffer() const { return m_Buffers[m_CurrentBuffer]; }
    int CurrentSlot() const { return m_CurrentBuffer; }

private:
    int32_t m_BlockOffset = 0;
    int32_t m_StageOffsets[kStageCount] = {};
    int32_t m_BlockSize = 0;
    metal::Id m_Buffers[kBufferCount] = {};
    uint8_t* m_Contents = nullptr;
    int32_t m_CurrentBuffer = 0;
    int32_t m_CurrentFrame = 0;
    std::atomic<int32_t> m_CompletedFrame{0};
    int32_t m_FrameUsed[kBufferCount] = {};
    bool m_ReportedFailure = false;
};
