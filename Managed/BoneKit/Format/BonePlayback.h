#pragma once
// Which clip of a character plays, where in it, and what follows it: the clock side of the kit's
// animation component, kept apart from the engine so that it can be driven by any frame step.

#include "Managed/BoneKit/Format/BoneCharacter.h"

#include <functional>
#include <string>
#include <vector>

namespace bonekit
{
// One clip's state: its wrap mode (the clip's own until set) and its time.
struct ClipState
{
    WrapMode wrapMode = WrapMode::Once;
    // Seconds into the current pass.
    float time = 0;
    // A time set while the clip was not playing: the next Play starts there.
    bool timeSet = false;
};

class BonePlayback
{
public:
    // Called for each trigger passed, with the clip it belongs to; it may call back into the
    // playback (Play, Stop), which ends the rest of that step.
    using TriggerHandler = std::function<void(const BoneClip& clip, const ClipTrigger& trigger)>;

    // The character must outlive the playback; one without clips makes every call do nothing.
    explicit BonePlayback(const BoneCharacter& character);

    // Starts the clip from the time set while it was stopped, else from its start; the playing
    // clip restarts. Clips queued before are dropped. False for a clip of no such name.
    bool Play(const std::string& name);
    // Starts the clip when the playing one ends (at once when none plays).
    bool PlayQueued(const std::string& name);
    bool IsPlaying(const std::string& name) const;
    bool IsPlayingAny() const { return m_Playing >= 0; }
    // Stops every clip and drops the queue; each keeps its time for normalizedTime to read.
    void Stop();

    int32_t ClipCount() const { return static_cast<int32_t>(m_States.size()); }
    // The state of the clip, or null for no such name.
    ClipState* State(const std::string& name);
    float NormalizedTime(int32_t clip) const;
    void SetNormalizedTime(int32_t clip, float normalized);

    // Moves the playing clip on by seconds: triggers passed go to the handler once per pass (every
    // pass a long step covers), a Once clip that ends stops there and hands the rest of the step to
    // the clip queued after it, a Loop clip keeps the remainder.
    void Advance(float seconds, const TriggerHandler& onTrigger);

    // The playing clip (the last one played once nothing plays) and the frame to sample, or -1.
    int32_t PoseClip() const { return m_PoseClip; }
    float PoseFrame() const;
    // Counts the changes to the pose, for the mesh to be rewritten only when it moved.
    uint64_t PoseVersion() const { return m_PoseVersion; }

private:
    void Start(int32_t clip, float time);

    const BoneCharacter& m_Character;
    std::vector<ClipState> m_States;
    std::vector<int32_t> m_Queue;
    int32_t m_Playing = -1;
    int32_t m_PoseClip = -1;
    uint64_t m_PoseVersion = 0;
    // Bumped by every Play and Stop, so that a handler's call ends the step it was called from.
    uint64_t m_Generation = 0;
};
}
