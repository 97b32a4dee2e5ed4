// The stored forms of the audio classes as their type trees give them: root type, field names in
// transfer order, meta flags and versions; and each filter's binary form read back into a fresh one.

#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "tests/Audio/AudioManagerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
class AudioTypeTreeTest : public AudioManagerFixture
{
};

// What one class's type tree must show. The object is made through a function so that one loop can
// handle unrelated classes.
struct TreeRow
{
    const char* type;
    std::function<Object*()> make;
    std::vector<std::string> fields; // after the base class's
    // How many leading children come from base classes. They count towards the expected total, but
    // their names are not compared: 2 for the filters, 1 for the clip.
    size_t baseFields;
    int version;
};

// Hides T behind a common signature. Each call creates a new object that the caller must destroy
// with Object::DeleteObject.
template <class T>
std::function<Object*()> Maker()
{
    return [] { return static_cast<Object*>(CreateObjectFromCode<T>()); };
}

TEST_F(AudioTypeTreeTest, EachClassStoresItsFieldsInTransferOrder)
{
    const TreeRow rows[] = {
        {"AudioLowPassFilter", Maker<AudioLowPassFilter>(), {"m_CutoffFrequency", "m_LowpassResonanceQ", "lowpassLevelCustomCurve"}, 2, 3},
        {"AudioHighPassFilter", Maker<AudioHighPassFilter>(), {"m_CutoffFrequency", "m_HighpassResonanceQ"}, 2, 1},
        {"AudioEchoFilter", Maker<AudioEchoFilter>(), {"m_Delay", "m_DecayRatio", "m_WetMix", "m_DryMix"}, 2, 1},
        {"AudioDistortionFilter", Maker<AudioDistortionFilter>(), {"m_DistortionLevel"}, 2, 1},
        {"AudioChorusFilter", Maker<AudioChorusFilter>(),
         {"m_DryMix", "m_WetMix1", "m_WetMix2", "m_WetMix3", "m_Delay", "m_Rate", "m_Depth"}, 2, 1},
        {"AudioReverbFilter", Maker<AudioReverbFilter>(),
         {"m_DryLevel", "m_Room", "m_RoomHF", "m_RoomRolloff", "m_DecayTime", "m_DecayHFRatio", "m_ReflectionsLevel",
          "m_ReverbLevel", "m_ReverbDelay", "m_Diffusion", "m_Density", "m_HFReference", "m_RoomLF", "m_LFReference",
          "m_ReflectionsDelay", "m_ReverbPreset"},
         2, 1},
        {"AudioClip", Maker<AudioClip>(), {"m_Format", "m_Type", "m_3D", "m_UseHardware", "m_Stream", "m_AudioData"}, 1, 1},
    };
    for (const TreeRow& row : rows)
    {
        Object* object = row.make();
        TypeTreeNode tree;
        GenerateObjectTypeTree(*object, tree, 0);
        EXPECT_EQ(tree.m_Type, row.type);
        EXPECT_EQ(tree.m_Version, row.version) << row.type;
        std::vector<std::string> names;
        for (const TypeTreeNode& child : tree.m_Children)
            names.push_back(child.m_Name);
        // This must be an ASSERT: with fewer children than baseFields, the iterator arithmetic
        // below would step past the end of names. For the low-pass filter the total is 2 + 3 = 5.
        ASSERT_EQ(names.size(), row.baseFields + row.fields.size()) << row.type;
        EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<long>(row.baseFields), names.end()), row.fields) << row.type;
        // Only plain 4-byte scalars are checked for size; curves, arrays and other compound fields
        // are passed over.
        for (const TypeTreeNode& child : tree.m_Children)
            if (child.m_Type == "float" || child.m_Type == "int" || child.m_Type == "unsigned int")
                EXPECT_EQ(child.m_ByteSize, 4) << row.type << " " << child.m_Name;
        Object::DeleteObject(object);
    }
}

TEST_F(AudioTypeTreeTest, TheClipsFirstFiveFieldsAndTheManagersVolumeCarryTheirMetaFlags)
{
    AudioClip* clip = CreateObjectFromCode<AudioClip>();
    TypeTreeNode tree;
    GenerateObjectTypeTree(*clip, tree, 0);
    // Child 0 is the base class's field, so children 1 to 5 are m_Format to m_Stream and child 6
    // is m_AudioData, which must not have the bit. The mask looks at bit 16 alone, so other flags
    // on these fields do not matter here.
    for (size_t i = 1; i < tree.m_Children.size(); ++i)
        EXPECT_EQ(tree.m_Children[i].m_MetaFlags & 16u, i <= 5 ? 16u : 0u) << tree.m_Children[i].m_Name;
    Object::DeleteObject(clip);

    TypeTreeNode manager;
    GenerateObjectTypeTree(*m_Manager, manager, 0);
    const char* names[] = {"m_Volume", "Rolloff Scale", "m_SpeedOfSound", "Doppler Factor", "Default Speaker Mode",
                           "m_DSPBufferSize", "m_DisableAudio"};
    ASSERT_EQ(manager.m_Children.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(manager.m_Children[i].m_Name, names[i]);
        // Here the whole flag word is compared, so an additional flag on any of the manager's
        // fields fails the test.
        EXPECT_EQ(manager.m_Children[i].m_MetaFlags, i == 0 ? 2048u : 0u) << names[i];
    }
}

// Comparing the second save with the first covers every stored field without needing a getter for
// each. A field left out of the transfer altogether would go unnoticed here; the test of field
// names catches that for the classes in its table.
TEST_F(AudioTypeTreeTest, EveryFiltersBinaryFormReadsBackIntoAFreshOne)
{
    auto* reverb = CreateObjectFromCode<AudioReverbFilter>();
    reverb->SetRoom(-1234);
    reverb->SetReverbPreset(13);
    reverb->SetReflectionsDelay(0.25f);
    // As a load leaves it: checked (the room rolloff's default of 10 becomes 0) and the preset applied.
    reverb->CheckConsistency();
    // The original has to be settled before it is saved: values that loading would still adjust
    // would make the copy's bytes differ from the original's.
    reverb->Update();
    auto* chorus = CreateObjectFromCode<AudioChorusFilter>();
    chorus->SetRate(3.5f);
    auto* lowPass = CreateObjectFromCode<AudioLowPassFilter>();
    lowPass->SetCutoffFrequency(777);
    // An added key gives the curve content that a freshly made filter does not have, so the copy
    // can match only if the curve itself was read.
    lowPass->GetCustomLowpassCurve().AddKey(Keyframe(1.0f, 0.25f));
    const std::pair<Object*, Object*> pairs[] = {
        {reverb, CreateObjectFromCode<AudioReverbFilter>()},
        {chorus, CreateObjectFromCode<AudioChorusFilter>()},
        {lowPass, CreateObjectFromCode<AudioLowPassFilter>()},
    };
    // The pairs hold plain pointers, so both objects are destroyed at the end of their own round
    // and nothing is left for the fixture.
    for (auto [original, copy] : pairs)
    {
        std::vector<uint8_t> bytes = SaveToBytes(*original);
        LoadFromBytes(*copy, bytes);
        EXPECT_EQ(SaveToBytes(*copy), bytes) << original->GetClassName() << " " << bytes.size();
        Object::DeleteObject(original);
        Object::DeleteObject(copy);
    }
}
}
}
