#pragma once
// Animation: the legacy animation component. It holds clip references and a default clip, makes
// one AnimationState per legacy clip (lazily, on the first operation that needs them), plays,
// cross-fades, blends and queues them, and once per animation update advances them and samples
// the blend of their curves into the transforms and properties of its hierarchy. Event receivers
// run inside the update and may change or destroy anything: the walks look states up again after
// each step that may run one. Main thread only.

#include "Runtime/Animation/Binding/LegacyBinding.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

#include <cstdint>
#include <string>
#include <vector>

class AnimationClip;
class Renderer;
class Transform;

enum AnimationPlayMode : int32_t
{
    kStopSameLayer = 0,
    kPlayQueued = 1, // Play's own value: queue instead
    kStopAll = 4,
};

enum AnimationQueueMode : int32_t
{
    kCompleteOthers = 0,
    kPlayNow = 2,
};

enum AnimationCullingType : int32_t
{
    kAlwaysAnimate = 0,
    kBasedOnRenderers = 1,
};

struct QueuedAnimation
{
    int32_t playMode = 0;
    int32_t unused = 0;
    float fadeLength = 0;
    AnimationState* state = nullptr;
};

class Animation : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Animation, Behaviour, 111)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr int kMaxActiveStates = 32;
    static constexpr int32_t kWholeClipFirstFrame = INT32_MIN;
    static constexpr int32_t kWholeClipLastFrame = INT32_MAX;
    enum DirtyBits : uint32_t
    {
        kRebind = 1,
        kResort = 2,
    };

    Animation(MemoryLabel label, ObjectCreationMode mode);
    ~Animation() override;

    void AfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Properties.
    PPtr<AnimationClip> GetClip() const { return m_Animation; }
    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);
    bool IsVisible() const { return m_Visible; }

    // Clips and states.
    void AddClip(AnimationClip* clip, const std::string& name, int32_t firstFrame = kWholeClipFirstFrame,
                 int32_t lastFrame = kWholeClipLastFrame, bool addLoopFrame = false);
    void RemoveClip(AnimationClip* clip);
    int GetClipCount() const { return int(m_Animations.size()); }
    const std::vector<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    void SetClips(const std::vector<PPtr<AnimationClip>>& clips) { m_Animations = clips; }
    void BuildAnimationStates();
    AnimationState* GetState(const std::string& name);
    AnimationState* FindStateWithClip(AnimationClip* clip);
    int GetStateCount();
    // Null out of range.
    AnimationState* GetStateAtIndex(int index);
    // The state this component still holds under the serial; null when it is gone.
    AnimationState* FindStateBySerial(uint64_t serial) const;
    bool HasState(const AnimationState* state) const;

    // Playback.
    bool Play(const std::string& name, int mode);
    bool PlayState(AnimationState& state, int mode);
    bool PlayDefaultAnimation(int mode);
    void CrossFadeByName(const std::string& name, float fadeLength, int playMode);
    void CrossFade(AnimationState& target, float fadeLength, int playMode, bool clearQueue);
    void BlendByName(const std::string& name, float targetWeight, float fadeLength);
    void Blend(AnimationState& target, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFadeByName(const std::string& name, float fadeLength, int queueMode, int playMode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode);
    void Stop();
    void StopByName(const std::string& name);
    void StopState(AnimationState& state) { state.Stop(); }
    void Rewind();
    void RewindByName(const std::string& name);
    bool IsPlaying();
    bool IsPlayingByName(const std::string& name);
    void SyncLayer(int layer);
    size_t GetQueueLength() const { return m_Queue.size(); }

    // Update and sampling.
    void UpdateAnimation(double time);
    void Sample();

    // What the sampling wrote to, after the last rebind.
    const std::vector<LegacyBoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }
    uint32_t GetTransformChangeMask() const { return m_TransformChangeMask; }
    bool IsInManagerList() const { return m_ManagerNode.IsLinked(); }

    // The clip-changed callback of the clips (null clip: it is being destroyed).
    static void OnClipChanged(AnimationClip* clip, ClipStateListNode& states);
    static void OnRendererEvent(void* userData, Object* sender, int eventCode);

private:
    void UpdateAnimationStates(double time);
    void UpdateQueuedAnimations(bool& needSample);
    void ApplyLayerSync(int layer);
    void SampleInternal();
    void ValidateBoundCurves();
    void RebuildBindings();
    void SortStates();
    bool CollectActiveStates();
    // False when code of others that a write ran changed what the sample walks (or destroyed it).
    bool BlendActiveStates();
    bool BlendAllStates();
    void BuildCurveStateLists();
    static bool SampleIntact(const Animation* self, int32_t selfID, size_t boundCount, int activeCount);
    void ApplyAdditiveStates();
    void SendTransformChanged();
    void FreeBoundCurves();

    AnimationState* NewState(const std::string& name, AnimationClip* clip, bool isClone);
    AnimationState* CreateQueuedClone(AnimationState& source);
    void DestroyStateAt(size_t index);
    int ChooseWrapMode(const AnimationClip& clip) const { return clip.m_WrapMode != 0 ? clip.m_WrapMode : m_WrapMode; }
    bool WarnIfNotLegacy(AnimationClip& clip) const;
    void ReportNotFound(const std::string& name) const;
    void ReportNotAttached(const AnimationState& state) const;

    void RefreshCachedRenderers();
    void ReleaseCachedRenderers();
    void UpdateVisibility();
    void SetVisible(bool visible);

    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    int32_t m_CullingType = kAlwaysAnimate;
    std::vector<Transform*> m_AffectedTransforms;
    uint32_t m_TransformChangeMask = 0;
    std::vector<Renderer*> m_CachedRenderers;
    std::vector<LegacyBoundCurve> m_BoundCurves;
    std::vector<AnimationState*> m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int32_t m_ActiveStateCount = 0;
    // Per bound curve: bit k set when active state k drives it.
    std::vector<uint32_t> m_ActiveMasks;
    // For the general path: the states with a curve for bound curve b are
    // m_CurveStates[m_CurveStateStarts[b] .. m_CurveStateStarts[b + 1]), rebuilt after any change of
    // the bindings or the state list.
    std::vector<uint32_t> m_CurveStateStarts;
    std::vector<uint32_t> m_CurveStates;
    bool m_CurveStatesValid = false;
    uint32_t m_DirtyBits = 0;
    AnimationManagerNode m_ManagerNode{this};
    std::vector<int32_t> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    std::vector<QueuedAnimation> m_Queue;
};

void RegisterClassCallbacks_Animation();
