#include "Managed/BoneKit/Format/BonePlayback.h"

#include <algorithm>
#include <cmath>

namespace bonekit
{
namespace
{
// Passes of a looping clip one step fires triggers for; a longer step skips the rest whole.
constexpr int kMostPassesPerStep = 8;
}

BonePlayback::BonePlayback(const BoneCharacter& character) : m_Character(character)
{
    m_States.resize(character.clips.size());
    for (size_t i = 0; i < m_States.size(); ++i)
        m_States[i].wrapMode = character.clips[i].wrapMode;
}

void BonePlayback::Start(int32_t clip, float time)
{
    m_Playing = clip;
    m_PoseClip = clip;
    m_States[static_cast<size_t>(clip)].time = time;
    m_States[static_cast<size_t>(clip)].timeSet = false;
    ++m_PoseVersion;
}

bool BonePlayback::Play(const std::string& name)
{
    const int32_t clip = m_Character.FindClip(name);
    if (clip < 0)
        return false;
    ++m_Generation;
    m_Queue.clear();
    const ClipState& state = m_States[static_cast<size_t>(clip)];
    Start(clip, state.timeSet ? state.time : 0.0f);
    return true;
}

bool BonePlayback::PlayQueued(const std::string& name)
{
    const int32_t clip = m_Character.FindClip(name);
    if (clip < 0)
        return false;
    if (m_Playing < 0)
        return Play(name);
    m_Queue.push_back(clip);
    return true;
}

bool BonePlayback::IsPlaying(const std::string& name) const
{
    return m_Playing >= 0 && m_Character.clips[static_cast<size_t>(m_Playing)].name == name;
}

void BonePlayback::Stop()
{
    ++m_Generation;
    m_Playing = -1;
    m_Queue.clear();
}

ClipState* BonePlayback::State(const std::string& name)
{
    const int32_t clip = m_Character.FindClip(name);
    return clip < 0 ? nullptr : &m_States[static_cast<size_t>(clip)];
}

float BonePlayback::NormalizedTime(int32_t clip) const
{
    return m_States[static_cast<size_t>(clip)].time / m_Character.clips[static_cast<size_t>(clip)].Length();
}

void BonePlayback::SetNormalizedTime(int32_t clip, float normalized)
{
    if (!std::isfinite(normalized))
        return;
    ClipState& state = m_States[static_cast<size_t>(clip)];
    state.time = std::max(0.0f, normalized) * m_Character.clips[static_cast<size_t>(clip)].Length();
    state.timeSet = clip != m_Playing;
    if (clip == m_Playing)
        ++m_PoseVersion;
}

float BonePlayback::PoseFrame() const
{
    if (m_PoseClip < 0)
        return -1;
    const BoneClip& clip = m_Character.clips[static_cast<size_t>(m_PoseClip)];
    const float frame = m_States[static_cast<size_t>(m_PoseClip)].time * clip.frameRate;
    return std::clamp(frame, 0.0f, static_cast<float>(clip.frameCount - 1));
}

void BonePlayback::Advance(float seconds, const TriggerHandler& onTrigger)
{
    if (m_Playing < 0 || !(seconds > 0) || !std::isfinite(seconds))
        return;
    const uint64_t generation = m_Generation;
    ++m_PoseVersion;
    float left = seconds;
    int passes = 0;
    while (m_Playing >= 0 && left > 0)
    {
        const int32_t playing = m_Playing;
        const BoneClip& clip = m_Character.clips[static_cast<size_t>(playing)];
        const float length = clip.Length();
        const float from = m_States[static_cast<size_t>(playing)].time;
        const float to = from + left;
        const float end = std::min(to, length);
        for (const ClipTrigger& trigger : clip.triggers)
        {
            const float at = static_cast<float>(trigger.frame) / clip.frameRate;
            if (at < from || at >= end || !onTrigger)
                continue;
            onTrigger(clip, trigger);
            if (generation != m_Generation)
                return;
        }
        ClipState& state = m_States[static_cast<size_t>(playing)];
        if (to < length)
        {
            state.time = to;
            break;
        }
        left = to - length;
        if (!m_Queue.empty())
        {
            const int32_t next = m_Queue.front();
            m_Queue.erase(m_Queue.begin());
            state.time = length;
            Start(next, 0.0f);
        }
        else if (state.wrapMode == WrapMode::Loop)
        {
            state.time = 0;
            if (++passes >= kMostPassesPerStep)
                left = std::fmod(left, length);
        }
        else
        {
            state.time = length;
            m_Playing = -1;
        }
    }
}
}
