#pragma once
// AudioFilter: the base of the six built-in filters. Each owns one kit DSP unit of its type and
// keeps the unit's parameters in serialized fields; the source or listener on the same game object
// puts the unit in its chain. Enabling and disabling only switches the unit's bypass.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

#include <initializer_list>
#include <utility>

class AudioFilter : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioFilter, Behaviour, 181)
public:
    AudioFilter(MemoryLabel label, ObjectCreationMode mode, int dspType = 0);
    ~AudioFilter() override;

    void AfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Makes the unit when there is none (bypassed when the component is disabled); without a kit
    // system the handle stays null.
    void CreateDSP();
    audiokit::DSP* GetOrCreateDSP();
    void ReleaseDSP();
    audiokit::DSP* GetDSP() const { return m_DSP; }
    int GetDSPType() const { return m_DSPType; }

protected:
    // Sets the unit's parameters in the order given (ascending index); results are ignored.
    void SetParameters(std::initializer_list<std::pair<int, float>> parameters);

private:
    int m_DSPType;
    audiokit::DSP* m_DSP = nullptr;
};

// Clamps a stored value into [min, max]; a NaN, which passes every comparison and would silence
// the mix, becomes the default.
float ClampFilterValue(float value, float min, float max, float defaultValue);

void RegisterClassCallbacks_AudioFilter();
