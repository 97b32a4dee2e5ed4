#pragma once
// AudioListener: the ears of the scene. Hands its place and orientation to the kit's listener 0 and
// puts the filters of its game object on "FX_IgnoreVol", where they process every source that does
// not bypass listener effects.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

class AudioListener : public AudioBehaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour, 81)
public:
    AudioListener(MemoryLabel label, ObjectCreationMode mode);
    ~AudioListener() override;

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void Update3D();
    void ApplyFilters();
    void ReleaseFilterDSPs();
    Vector3f GetLastPosition() const { return m_LastPosition; }

private:
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    int m_UpdateMode = 0;
    ListNode<AudioListener> m_Node{this};
};

void RegisterClassCallbacks_AudioListener();
