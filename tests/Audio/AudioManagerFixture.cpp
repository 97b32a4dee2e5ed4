/*
 * Boots a manager on the chosen output for each test and renders its mix as interleaved stereo;
 * the seam is reset before the output is chosen, since a later reset could drop that choice, and
 * again after the base teardown.
 */
#include "tests/Audio/AudioManagerFixture.h"

#include "Runtime/Audio/AudioManager.h"

#include <gtest/gtest.h>

namespace ovrintest
{
void AudioManagerFixture::SetUp()
{
    ManagerTest::SetUp();
    audiokit::testing::Reset();
    audiokit::testing::SetDefaultOutput(m_Output);
    CreateManager();
}

void AudioManagerFixture::TearDown()
{
    ManagerTest::TearDown();
    audiokit::testing::Reset();
}

void AudioManagerFixture::CreateManager()
{
    DestroyAllGameManagers();
    m_Manager = CreateObjectFromCode<AudioManager>();
    SetGameManagerSlot(kAudioManagerSlot, m_Manager);
}

std::vector<float> AudioManagerFixture::Render(unsigned frameCount)
{
    std::vector<float> out(static_cast<size_t>(frameCount) * 2);
    EXPECT_EQ(m_Manager->GetAudioKitSystem()->Render(out.data(), frameCount), audiokit::kOK);
    return out;
}
}
