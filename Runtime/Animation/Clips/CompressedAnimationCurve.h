#pragma once
// A rotation curve record packed for storage: key times in hundredths of a second as differences,
// rotations in 32 bits each, slopes in 6 bits each over their common range. Packing loses
// precision; in memory a clip always holds its rotation curves expanded.

#include "Runtime/Animation/Clips/AnimationCurveRecords.h"
#include "Runtime/Animation/Clips/PackedBitVector.h"

#include <string>

struct CompressedAnimationCurve
{
    std::string m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = kInternalWrapModeClamp;
    int32_t m_PostInfinity = kInternalWrapModeClamp;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Path);
        transfer.Align();
        TRANSFER(m_Times);
        TRANSFER(m_Values);
        TRANSFER(m_Slopes);
        TRANSFER(m_PreInfinity);
        TRANSFER(m_PostInfinity);
    }
};

inline constexpr uint32_t kCompressedSlopeBitSize = 6;

void CompressQuaternionCurve(CompressedAnimationCurve& compressed, const QuaternionCurveRecord& source);
// Expands the record's keys. False, and an empty curve, when a bit size is above 32, the values or
// slopes disagree with the key count, or a vector's "m_Data" holds fewer items than it claims.
bool DecompressQuaternionCurve(const CompressedAnimationCurve& compressed, QuaternionCurveRecord& destination);
