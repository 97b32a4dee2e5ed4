#pragma once
// The fixture of the tests that need the audio manager: a manager booted into its slot on an output
// a test chooses (by default one that mixes when the test renders), and the kit's seam reset around
// each test.

#include "Platform/AudioKit/AudioKit.h"
#include "tests/Support/ManagerTestSupport.h"

#include <vector>

class AudioManager;

namespace ovrintest
{
class AudioManagerFixture : public ManagerTest
{
protected:
    explicit AudioManagerFixture(int output = audiokit::kOutputNoSoundManual) : m_Output(output) {}
    void SetUp() override;
    void TearDown() override;
    // A fresh manager, booted by its creation as a load boots it, in the audio manager's slot.
    void CreateManager();
    // frameCount stereo frames of the manager's mix (the manual output's).
    std::vector<float> Render(unsigned frameCount);

    AudioManager* m_Manager = nullptr;

private:
    int m_Output;
};
}
