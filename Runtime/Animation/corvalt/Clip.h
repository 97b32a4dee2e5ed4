#pragma once
// The sampled curves of a muscle clip in their three storage forms, and the description of the
// values they produce. Their decoding belongs to the evaluation.

#include "Runtime/Animation/StateMachine/BlobShapes.h"
#include "Runtime/Animation/corvalt/ValueArray.h"

namespace corvalt
{
// A stored curve count sizes the clip's per-curve records when it is bound (a five-float key cache
// per streamed curve, an output float per curve), so a count above what its own stored words could
// hold, one word per curve at the least, is reported as damaged and reads as 0: what binding makes
// stays within a few times the stream's size.
inline void CheckStoredCurveCount(uint32_t& count, uint64_t most, const char* fieldName)
{
    if (count <= most)
        return;
    if (BlobTransferScope* scope = BlobTransferScope::Current())
        scope->ReportDamagedCount(fieldName, count);
    count = 0;
}

struct StreamedClip
{
    BlobArray<uint32_t> data;
    uint32_t curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(data);
        TRANSFER(curveCount);
        if constexpr (TransferFunction::IsReading())
            CheckStoredCurveCount(curveCount, data.Size(), "curveCount");
    }
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    BlobArray<float> m_SampleArray;

    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FrameCount);
        TRANSFER(m_CurveCount);
        TRANSFER(m_SampleRate);
        TRANSFER(m_BeginTime);
        TRANSFER(m_SampleArray);
        // Every dense curve has a sample in each frame.
        if constexpr (TransferFunction::IsReading())
            CheckStoredCurveCount(m_CurveCount, m_SampleArray.Size(), "m_CurveCount");
    }
};

struct ConstantClip
{
    BlobArray<float> data;

    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(data);
    }
};

struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;

    static constexpr bool kTransfersItsBytes = true;
    static constexpr size_t kMinimumStreamSize = 8;
    static const char* GetTypeString() { return "ValueDelta"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Start);
        TRANSFER(m_Stop);
    }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StreamedClip);
        TRANSFER(m_DenseClip);
        TRANSFER(m_ConstantClip);
        TRANSFER(m_Binding);
    }
};

static_assert(sizeof(StreamedClip) == 16 && sizeof(DenseClip) == 28 && sizeof(ConstantClip) == 12);
static_assert(sizeof(ValueDelta) == 8);
static_assert(sizeof(Clip) == 64 && alignof(Clip) == 4);
} // namespace corvalt
