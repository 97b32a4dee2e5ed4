/*
 * Feeds the listener's position, velocity and orientation to the audio manager and puts the
 * filters of its game object on the manager's effects channel group. Enabling registers the node
 * and builds the filter chain, and a component added later triggers ApplyFilters again through a
 * message. Movement is sent from either Update or FixedUpdate, depending on the update mode. The
 * last position is shared between enabling and updating, as velocity is the difference between two
 * positions.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioListener)

namespace
{
void OnListenerDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}

void InitializeAudioListenerClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(AudioListener::kClassID, kMsgOnDidAddComponent, &OnListenerDidAddComponent, 0);
}

Transform* TransformOf(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
}
}

AudioListener::AudioListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

AudioListener::~AudioListener()
{
    // Unlinks the node even when RemoveFromManager has not run, so no list keeps a pointer into a
    // destroyed listener.
    m_Node.RemoveFromList();
}

void AudioListener::AddToManager()
{
    Transform* transform = TransformOf(*this);
    // Without this start value, a listener enabled at x = 100 would report a jump from its old
    // position as velocity in its first update.
    m_LastPosition = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    if (AudioManager* manager = PeekAudioManager())
        manager->AddListener(m_Node);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = PeekAudioManager())
        manager->RemoveListener(m_Node);
    m_Node.RemoveFromList();
}

void AudioListener::Update()
{
    // Mode 0 means not yet chosen. Once the manager has answered, 2 works here and 1 in
    // FixedUpdate, so a listener is not updated by both.
    if (m_UpdateMode == 0)
        m_UpdateMode = AudioManager::GetUpdateMode(GetGameObjectPtr());
    if (m_UpdateMode == 2)
        Update3D();
}

void AudioListener::FixedUpdate()
{
    if (m_UpdateMode == 0)
        m_UpdateMode = AudioManager::GetUpdateMode(GetGameObjectPtr());
    if (m_UpdateMode == 1)
        Update3D();
}

void AudioListener::Update3D()
{
    Transform* transform = TransformOf(*this);
    Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    // Turns movement into units per second: 0.5 units in a 0.02 s step is 0.5 × 50 = 25. With no
    // time manager the velocity is zero.
    float inverse = PeekTimeManager() != nullptr ? PeekTimeManager()->GetInvDeltaTime() : 0.0f;
    Vector3f velocity((position.x - m_LastPosition.x) * inverse, (position.y - m_LastPosition.y) * inverse,
                      (position.z - m_LastPosition.z) * inverse);
    Vector3f up = transform != nullptr ? NormalizeSafe(transform->TransformDirection(Vector3f(0, 1, 0))) : Vector3f(0, 0, 0);
    Vector3f forward = transform != nullptr ? NormalizeSafe(transform->TransformDirection(Vector3f(0, 0, 1))) : Vector3f(0, 0, 0);
    if (AudioManager* manager = PeekAudioManager())
        manager->SetListenerAttributes(&position.x, &velocity.x, &forward.x, &up.x);
    // Saved only after the velocity has been taken from the old value.
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = PeekAudioManager();
    if (manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    for (int i = 0; gameObject != nullptr && i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentAtIndex(i);
        audiokit::DSP* dsp = nullptr;
        // AudioFilter is tested first because it is a Behaviour too and would otherwise go to the
        // script hook.
        if (component != nullptr && component->IsDerivedFrom<AudioFilter>())
            dsp = static_cast<AudioFilter*>(component)->GetOrCreateDSP();
        else if (component != nullptr && component->IsDerivedFrom<Behaviour>())
            dsp = ScriptBehaviourFilterDSP(static_cast<Behaviour&>(*component), true);
        // Making a script filter may run script code: look the game object up again.
        gameObject = GetGameObjectPtr();
        if (dsp == nullptr)
            continue;
        // Taken out of its present place first, so that applying the filters again moves a unit
        // and does not add it twice.
        if (audiokit::Result result = dsp->Remove(); result != audiokit::kOK)
            ErrorString(audiokit::ResultText(result));
        // Fetched again for the same reason as the game object: script code may have run since the
        // last check.
        manager = PeekAudioManager();
        if (manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
            return;
        if (audiokit::Result result = manager->GetChannelGroup_FX_IgnoreVolume()->AddDSP(dsp); result != audiokit::kOK)
            ErrorString(audiokit::ResultText(result));
    }
}

// Covers the built-in filters only; the DSPs of script filters belong to their AudioCustomFilter
// records.
void AudioListener::ReleaseFilterDSPs()
{
    GameObject* gameObject = GetGameObjectPtr();
    for (int i = 0; gameObject != nullptr && i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom<AudioFilter>())
            static_cast<AudioFilter*>(component)->ReleaseDSP();
    }
}

void RegisterClassCallbacks_AudioListener()
{
    // The initialiser passed here installs the handler that reacts to added components.
    RegisterClassCallbacks(AudioListener::kClassID, &AudioListener::RegisterClass, &InitializeAudioListenerClass, nullptr, nullptr);
}
