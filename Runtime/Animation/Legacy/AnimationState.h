#pragma once
// AnimationState: the play state of one clip inside one legacy Animation component: its time, speed,
// weight, layer, wrap and blend modes, fades, the transforms it mixes, and the cursor of the clip's
// events. A plain heap object owned by its component; the clip reaches it through its state list.
// Main thread only.

#include "Runtime/Animation/AnimationClip.h"

#include <cstdint>
#include <map>
#include <string>

class Animation;
class Transform;

enum WrapModeValue : int32_t
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

enum AnimationBlendModeValue : int32_t
{
    kBlendModeBlend = 0,
    kBlendModeAdditive = 1,
};

// The clip time a state samples at t. A range of length 0 holds at its start under Loop and
// PingPong (their arithmetic divides by the length).
float WrapAnimationTime(float t, float start, float end, int wrapMode);

// What one AdvanceTime did.
enum class AdvanceResult
{
    kPlaying,
    // A fade-out with the stop flag arrived: the state stopped in this update.
    kStopped,
    // An event receiver destroyed this state or its component: neither may be touched again.
    kDestroyed,
};

class AnimationState : public ClipStateListNode
{
public:
    enum Flags : uint16_t
    {
        kFading = 1 << 0,
        kEnabled = 1 << 1,
        kStopWhenFadedOut = 1 << 2,
        kAutoCleanup = 1 << 3,
        kOwnsCurves = 1 << 4,
        kAutoFadeStarted = 1 << 5,
        kRemovalPending = 1 << 6,
        kHasEvents = 1 << 7,
        kIsClone = 1 << 8,
    };
    enum CursorState : uint16_t
    {
        kCursorValid = 0,
        kCursorNeedsSearch = 1,
        kCursorExhausted = 2,
        kCursorPausedOnEvent = 3,
    };
    enum DirtyBits : uint32_t
    {
        kDirtyRebind = 1,
        kDirtyResort = 2,
    };
    static constexpr float kActiveWeight = 0.0001f;
    static constexpr float kStoppedPoseWeight = 0.0001001f;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // The owner of a list node that is a state's (the clip's head is not one).
    static AnimationState* FromListNode(ClipStateListNode* node) { return static_cast<AnimationState*>(node); }

    void Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);
    AdvanceResult AdvanceTime(double globalTime, Animation& owner);

    void SetTime(float t);
    void SetSpeed(float s);
    void ApplySpeed(float s);
    void SetWrapMode(int mode);
    void SetEnabled(bool enabled);
    void Stop();

    void FadeTo(float target, float length, bool stopWhenFadedOut);
    void SetWeightAndStopFlag(float weight, bool stopWhenFadedOut);
    void SetAutoFadeLength(float length) { m_AutoFadeLength = length; }
    // True when the fade arrived and stopped the state.
    bool StepFade(float dt, bool forceComplete);

    void AddMixingTransform(Transform* transform, bool recursive);
    void RemoveMixingTransform(Transform* transform);
    bool ShouldMixTransform(Transform& transform) const;

    // One slot per bound curve of the owner: the clip curve driving it for this state, or null.
    void AllocateCurves(int count);
    void FreeCurves();
    void ShareCurvesWith(const AnimationState& source);
    bool SharesCurves() const { return m_Curves != nullptr && !HasFlag(kOwnsCurves); }
    const void* GetCurve(int index) const { return m_Curves != nullptr ? m_Curves[index] : nullptr; }
    void SetCurve(int index, const void* curve) { m_Curves[index] = curve; }

    void BeginStoppedPoseSample();
    void EndStoppedPoseSample();

    // The clip changed (its range and events) or, with null, is being destroyed.
    void ClipChanged(AnimationClip* clip);

    // Whether the state contributes to sampling.
    bool IsActive() const { return m_Clip != nullptr && GetEnabled() && m_Weight > kActiveWeight; }

    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool HasFlag(uint16_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint16_t flag, bool on) { m_Flags = on ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag); }
    CursorState GetCursorState() const { return CursorState((m_Flags >> 9) & 3); }
    int GetEventCursor() const { return m_EventCursor; }

    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetWrappedTime() const { return m_WrappedTime; }
    double GetTime() const { return m_Time; }
    float GetSpeed() const { return m_Speed; }
    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }
    void SetEffectiveSpeed(float speed) { m_EffectiveSpeed = speed; }
    // Speed and effective speed alone: the stop time and the event cursor stay as they are.
    void SetSpeedOnly(float speed) { m_Speed = m_EffectiveSpeed = speed; }
    float GetStopTime() const { return m_StopTime; }
    int GetLayer() const { return m_Layer; }
    // Sets the re-sort bit on a change.
    void SetLayer(int layer);
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    float GetLength() const { return m_Range.second; }
    std::pair<float, float> GetRange() const { return m_Range; }
    AnimationClip* GetClip() const { return m_Clip; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    // The name queued clones answer to: their source's.
    const std::string& GetComparisonName() const { return HasFlag(kIsClone) ? m_ParentName : m_Name; }
    uint32_t TakeDirtyBits()
    {
        const uint32_t bits = m_DirtyBits;
        m_DirtyBits = 0;
        return bits;
    }
    void ClearDirtyBits() { m_DirtyBits = 0; }
    // Distinct for every state made in the process: what the walks that run event receivers look
    // states up by, since an address may be reused by a state made meanwhile.
    uint64_t GetSerial() const { return m_Serial; }

    // The managed wrapper's collector handle (0 when none), kept by the script layer.
    uintptr_t GetScriptHandle() const { return m_ScriptHandle; }
    void SetScriptHandle(uintptr_t handle) { m_ScriptHandle = handle; }
    // Set by the script layer: detaches a wrapper when its state goes.
    using WrapperReleaseFunction = void (*)(AnimationState& state);
    static void SetWrapperReleaseFunction(WrapperReleaseFunction release);

private:
    void SetCursorState(CursorState state) { m_Flags = uint16_t((m_Flags & ~(3u << 9)) | (uint32_t(state) << 9)); }
    void RecomputeStopTime();
    // The half-cycle number of a ping-pong time.
    int PingPongHalfCycle(double time) const;
    // Walks the clip's events from the cursor up to endTime; false when a receiver interrupted the
    // walk (or destroyed the state: destroyed is then set).
    bool FireEventsUpTo(float endTime, bool forward, Animation& owner, float wrapOrigin, float timeOrigin,
                        bool reversed, bool& destroyed);
    bool UpdateAutoFadeAndFading(float dt);

    const void** m_Curves = nullptr;
    float m_Weight = 0;
    float m_WrappedTime = 0;
    double m_Time = 0;
    double m_LastGlobalTime = 0;
    int32_t m_Layer = 0;
    float m_Speed = 0;
    float m_EffectiveSpeed = 0;
    float m_StopTime = 0;
    float m_AutoFadeLength = 0;
    float m_FadeTarget = 0;
    uint16_t m_Flags = 0;
    int32_t m_EventCursor = 0;
    uint32_t m_DirtyBits = 0;
    int32_t m_WrapMode = 0;
    int32_t m_BlendMode = 0;
    float m_FadeSpeed = 0;
    float m_TimeAtStop = 0;
    float m_SavedWeight = 0;
    std::pair<float, float> m_Range{0.0f, 0.0f};
    AnimationClip* m_Clip = nullptr;
    std::string m_Name;
    std::string m_ParentName;
    // Transform instance ID to its recursive flag.
    std::map<int32_t, bool> m_MixingTransforms;
    uintptr_t m_ScriptHandle = 0;
    uint64_t m_Serial;
};
