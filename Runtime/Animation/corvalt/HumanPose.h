/*
 * Holds plain records that nest by value, so a Transfer of the whole pose walks down through its
 * goals and hands. The order of the TRANSFER lines is the order of the values in the stream, and
 * the size checks at the end pin the memory layout.
 */
#pragma once
// A human pose as the clip's muscle form stores it: root, look-at, the four IK goals, both hands
// and the body's muscle values.

#include "Runtime/Animation/StateMachine/BlobShapes.h"
#include "Runtime/Animation/corvalt/Math.h"

namespace corvalt
{
struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;

    // A 48-byte transform and two 4-byte weights make 56; in memory, 16-byte alignment rounds the
    // record up to 64.
    static constexpr size_t kMinimumStreamSize = 56;
    static const char* GetTypeString() { return "HumanGoal"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_WeightT);
        TRANSFER(m_WeightR);
    }
};

struct HandPose
{
    // Five fingers with four muscles each, as kFingerCount and kFingerMuscleCount count them.
    static constexpr uint32_t kDoFCount = 20;

    xform m_GrabX;
    staticvector<float, kDoFCount> m_DoFArray{};
    float m_Override = 0;
    float m_CloseOpen = 0;
    float m_InOut = 0;
    float m_Grab = 0;

    static const char* GetTypeString() { return "HandPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GrabX);
        TRANSFER(m_DoFArray);
        TRANSFER(m_Override);
        TRANSFER(m_CloseOpen);
        TRANSFER(m_InOut);
        TRANSFER(m_Grab);
    }
};

struct HumanPose
{
    static constexpr uint32_t kGoalCount = 4;
    static constexpr uint32_t kDoFCount = 52;

    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    staticvector<HumanGoal, kGoalCount> m_GoalArray;
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    staticvector<float, kDoFCount> m_DoFArray{};

    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_RootX);
        TRANSFER(m_LookAtPosition);
        TRANSFER(m_LookAtWeight);
        TRANSFER(m_GoalArray);
        TRANSFER(m_LeftHandPose);
        TRANSFER(m_RightHandPose);
        TRANSFER(m_DoFArray);
    }
};

static_assert(sizeof(HumanGoal) == 64 && alignof(HumanGoal) == 16);
static_assert(sizeof(HandPose) == 144 && alignof(HandPose) == 16);
// 48 for the root, 32 for look-at, 4 × 64 for goals, 2 × 144 for hands and 52 × 4 for muscles:
// 832, with no padding.
static_assert(sizeof(HumanPose) == 832 && alignof(HumanPose) == 16);
} // namespace corvalt
