// A procedural material's inputs: the value rules of each kind of input, what counts as a change,
// the constant size and seed, "$time" following the clock, and the two passes that send values and
// hints to a kit engine handle (here one linked from a package of the content tool).

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "tests/Procedural/ProceduralTestFixture.h"
#include "tools/ProceduralPackage/PackageDescription.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
class ProceduralInputTest : public ovrintest::ProceduralEngineTest
{
protected:
    void SetUp() override
    {
        ProceduralEngineTest::SetUp();
        m_Material = Make<ProceduralMaterial>();
        m_Material->SetFlags(0); // made without a package it is broken, and a broken one takes no input
        m_Material->GetInputs().reserve(16); // the tests keep references to the inputs they add
    }
    SubstanceInput& AddInput(const std::string& name, int32_t internalType, uint32_t flags = 0)
    {
        SubstanceInput input;
        input.name = name;
        input.internalType = internalType;
        input.flags = flags;
        m_Material->GetInputs().push_back(input);
        return m_Material->GetInputs().back();
    }
    static SubstanceValue Value(float a, float b = 0, float c = 0, float d = 0)
    {
        SubstanceValue value;
        value.scalar[0] = a, value.scalar[1] = b, value.scalar[2] = c, value.scalar[3] = d;
        return value;
    }
    std::vector<float> Stored(const std::string& name)
    {
        const SubstanceInput* input = m_Material->FindInput(name);
        return {input->value.scalar, input->value.scalar + 4};
    }

    ProceduralMaterial* m_Material = nullptr;
};

TEST_F(ProceduralInputTest, EachKindOfInputTakesItsValueRule)
{
    SubstanceInput& choice = AddInput("choice", 4);
    choice.type = 7;
    choice.enumValues = {{2, "two"}, {5, "five"}, {9, "nine"}};
    SubstanceInput& bounded = AddInput("bounded", 8, SubstanceInput::kFlagClamp);
    bounded.minimum = 0, bounded.maximum = 10;
    bounded.value = Value(1, 1, 1, 1);
    AddInput("count", 4);
    SubstanceInput& level = AddInput("level", 0, SubstanceInput::kFlagClamp);
    level.minimum = 0, level.maximum = 1;
    AddInput("free", 0);

    struct Row
    {
        const char* input;
        SubstanceValue value;
        std::vector<float> stored;
    };
    const Row rows[] = {
        {"choice", Value(5.7f), {5.7f, 0, 0, 0}},  // 5 is allowed: the value stays as given
        {"choice", Value(4.0f), {2.0f, 0, 0, 0}},  // 4 is not: the first entry's
        {"bounded", Value(-3.2f, 4.4f, 12.0f, 7.0f), {0, 4, 1, 1}}, // two components only
        {"bounded", Value(10.6f, 9.5f), {10, 10, 1, 1}},
        {"count", Value(2.5f), {3, 0, 0, 0}},
        {"count", Value(-2.5f), {-2, 0, 0, 0}}, // (-2.5 + 0.5) truncated
        {"count", Value(-3.7f), {-3, 0, 0, 0}},
        {"level", Value(1.5f), {1, 0, 0, 0}},
        {"level", Value(-0.5f), {0, 0, 0, 0}},
        {"free", Value(1.5f), {1.5f, 0, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SubstanceValue value = row.value;
        m_Material->ApplyInputValue(row.input, value);
        EXPECT_EQ(Stored(row.input), row.stored) << row.input << " " << row.value.scalar[0];
    }
}

TEST_F(ProceduralInputTest, OnlyADifferentValueCountsAsAChangeAndBehaviour4LosesItsCache)
{
    for (int behavior : {1, 4, 5})
    {
        SCOPED_TRACE(behavior);
        m_Material->GetInputs().clear();
        m_Material->SetFlags(0);
        m_Material->SetLoadingBehavior(behavior);
        AddInput("tint", 2).value = Value(0.5f, 0.5f, 0.5f, 9);
        SubstanceInput& image = AddInput("mask", 5);
        image.type = 8;

        SubstanceValue same = Value(0.5f, 0.5f, 0.5f, 3); // the fourth scalar is no component
        m_Material->ApplyInputValue("tint", same);
        EXPECT_EQ(m_Material->FindInput("tint")->flags, 0u);
        EXPECT_EQ(m_Material->GetFlags(), 0u);
        EXPECT_EQ(Stored("tint")[3], 9.0f);

        SubstanceValue other = Value(0.5f, 0.25f, 0.5f);
        m_Material->ApplyInputValue("tint", other);
        EXPECT_EQ(m_Material->FindInput("tint")->flags, SubstanceInput::kFlagChanged);
        EXPECT_EQ(m_Material->GetFlags(), behavior == 1 ? 0u : uint32_t{ProceduralMaterial::kFlagInputChangedSinceLoad});

        // A texture reference changes every time, the same one included.
        SubstanceValue none;
        m_Material->ApplyInputValue("mask", none);
        EXPECT_EQ(m_Material->FindInput("mask")->flags, SubstanceInput::kFlagChanged);
    }
}

TEST_F(ProceduralInputTest, SettingByNameCarriesTheScalarsAloneAndIgnoresUnknownNames)
{
    AddInput("tint", 3);
    Texture2D* picture = Make<Texture2D>();
    SubstanceInput& mask = AddInput("mask", 5);
    mask.type = 8;
    SubstanceValue value = Value(0.1f, 0.2f, 0.3f, 0.4f);
    value.texture = PPtr<Texture2D>(picture);
    m_Material->SetInputValue("tint", value);
    EXPECT_EQ(Stored("tint"), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    m_Material->SetInputValue("mask", value);
    EXPECT_EQ(m_Material->FindInput("mask")->value.texture, PPtr<Texture2D>()); // not carried
    m_Material->SetInputValue("tin", value);
    m_Material->SetInputValue("tint ", value);
    EXPECT_EQ(m_Material->GetInputs().size(), 2u);
    EXPECT_EQ(m_Material->FindInput("$time"), nullptr);
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

// A linked record of our own: the handle of a one-input package, a binary we can check.
SubstanceLinkedData* MakeLinkedData(ProceduralKit::Context* context)
{
    using namespace ProceduralKit;
    const std::vector<uint8_t> package =
        ProceduralPackage::PackageFromDescription("input $outputsize int2 2 2\ninput $randomseed int1 3\n"
                                                  "input tint float3 0 0 0\ninput count int2 1 1\n"
                                                  "node n solid : tint.0 tint.1 tint.2 1\noutput o n\n");
    const std::vector<uint8_t> bytes = ProceduralPackage::LinkedDataOf(package);
    auto* linked = new SubstanceLinkedData;
    linked->binary = std::aligned_alloc(32, (bytes.size() + 31) / 32 * 32);
    std::memcpy(linked->binary, bytes.data(), bytes.size());
    EXPECT_EQ(HandleInit(&linked->handle, context, linked->binary, 0, nullptr), kResultOk);
    return linked;
}

TEST_F(ProceduralInputTest, AConstantSizeOrSeedUnlinksTheMaterialEvenWithTheSameValue)
{
    ProceduralKit::Context* context = nullptr;
    ProceduralKit::ContextInit(&context, nullptr, ProceduralKit::kEngineApiVersion, 0);
    for (const char* name : {"$randomseed", "$outputsize"})
    {
        SCOPED_TRACE(name);
        m_Material->GetInputs().clear();
        AddInput("$randomseed", 4).value = Value(3);
        AddInput("$outputsize", 8).value = Value(9, 9);
        AddInput("tint", 2);
        m_Material->SetFlags(ProceduralMaterial::kFlagConstantSizeAndSeed);
        m_Material->SetLinkedData(MakeLinkedData(context));
        ASSERT_NE(m_Material->GetSubstanceHandle(), nullptr);
        SubstanceValue same = Value(m_Material->FindInput(name)->value.scalar[0], m_Material->FindInput(name)->value.scalar[1]);
        m_Material->ApplyInputValue(name, same);
        EXPECT_EQ(m_Material->GetFlags(), 0u);
        EXPECT_EQ(m_Material->GetSubstanceHandle(), nullptr);
        for (const SubstanceInput& input : m_Material->GetInputs())
            EXPECT_EQ(input.flags, SubstanceInput::kFlagResend) << input.name;
    }
    // Without the constants, the seed is an ordinary input.
    m_Material->SetLinkedData(MakeLinkedData(context));
    SubstanceValue seed = Value(4);
    m_Material->ApplyInputValue("$randomseed", seed);
    EXPECT_NE(m_Material->GetSubstanceHandle(), nullptr);
    m_Material->ReleaseSubstanceHandle();
    ProceduralKit::ContextRelease(context);
}

TEST_F(ProceduralInputTest, ASharedRecordGoesWithItsLastUserAndAPackageBinaryStays)
{
    ProceduralKit::Context* context = nullptr;
    ProceduralKit::ContextInit(&context, nullptr, ProceduralKit::kEngineApiVersion, 0);
    ProceduralMaterial* other = Make<ProceduralMaterial>();
    SubstanceLinkedData* shared = MakeLinkedData(context);
    m_Material->SetLinkedData(shared);
    other->SetLinkedData(shared);
    EXPECT_EQ(shared->userCount, 2);
    m_Material->ReleaseSubstanceHandle();
    EXPECT_EQ(shared->userCount, 1);
    EXPECT_EQ(other->GetSubstanceHandle(), shared->handle);
    other->ReleaseSubstanceHandle(); // frees the record, the handle and the binary (ASan checks)

    SubstanceLinkedData* packaged = MakeLinkedData(context);
    void* binary = packaged->binary;
    packaged->ownsBinary = false;
    m_Material->SetFlags(ProceduralMaterial::kFlagPackageOwnsLinkedData);
    m_Material->SetLinkedData(packaged);
    m_Material->ReleaseSubstanceHandle();
    std::free(binary); // still ours: freed once more would be a double free
    ProceduralKit::ContextRelease(context);
}

TEST_F(ProceduralInputTest, TimeFollowsTheClockAtTheUpdateRate)
{
    AddInput("$time", 0);
    struct Row
    {
        int rate;
        float time;
        float stored; // "$time" afterwards
    };
    const Row rows[] = {
        {42, 1.02f, 1.0f}, {42, 1.04f, 1.0f}, {42, 1.05f, 1.05f}, // 1.0 + 0.042 is passed only by 1.05
        {42, 0.5f, 0.5f},                                         // the clock went back
        {42, 0.5f, 0.5f}, {0, 9.0f, 0.5f}, {-3, 9.0f, 0.5f},      // a rate below 1 never updates
        {1000, 1.4f, 0.5f}, {1000, 1.6f, 1.6f},
    };
    m_Material->SetLastAnimationTime(1.0f);
    m_Material->FindInput("$time")->value = Value(1.0f);
    for (const Row& row : rows)
    {
        m_Material->SetAnimationUpdateRate(row.rate);
        m_Material->UpdateAnimation(row.time);
        EXPECT_FLOAT_EQ(Stored("$time")[0], row.stored) << row.rate << " at " << row.time;
    }
    EXPECT_FLOAT_EQ(m_Material->GetLastAnimationTime(), 1.6f);
}

TEST_F(ProceduralInputTest, TheValuePassSendsChangesAndTheHintPassClearsThem)
{
    ProceduralKit::Context* context = nullptr;
    ProceduralKit::ContextInit(&context, nullptr, ProceduralKit::kEngineApiVersion, 0);
    // The handle's inputs: 0 "$outputsize", 1 "$randomseed", 2 "tint", 3 "count".
    SubstanceInput& tint = AddInput("tint", 2, SubstanceInput::kFlagChanged);
    tint.internalIndex = 2;
    tint.value = Value(1.0f, 0.5f, 0.25f);
    tint.alteredTexturesUID = {7};
    SubstanceInput& count = AddInput("count", 8, SubstanceInput::kFlagResend | SubstanceInput::kFlagHintPending);
    count.internalIndex = 3;
    count.value = Value(2.9f, -2.9f);
    count.alteredTexturesUID = {8, 9};
    SubstanceInput& quiet = AddInput("seed", 4, SubstanceInput::kFlagNeverHint | SubstanceInput::kFlagChanged);
    quiet.internalIndex = 1;
    SubstanceInput& odd = AddInput("odd", 6, SubstanceInput::kFlagChanged);
    odd.alteredTexturesUID = {11};
    AddInput("picture", 5, SubstanceInput::kFlagChanged).alteredTexturesUID = {12};
    SubstanceInput& idle = AddInput("idle", 0);
    idle.alteredTexturesUID = {13};
    m_Material->SetLinkedData(MakeLinkedData(context));

    bool changed = false;
    std::set<uint32_t> altered;
    m_Material->ApplyInputsToKit(0, changed, altered);
    EXPECT_FALSE(changed);
    EXPECT_EQ(altered, (std::set<uint32_t>{7, 8, 9, 11, 12}));
    EXPECT_TRUE(log.HasMessageContaining("unsupported substance input type"));
    EXPECT_TRUE(log.HasMessageContaining("failed to apply substance input image")); // no slot resolved
    EXPECT_EQ(log.CountMessagesContaining("Failed to apply substance input"), 0u);
    EXPECT_EQ(tint.flags, SubstanceInput::kFlagChanged); // the value pass clears nothing

    // The kit holds the value: its output is the tint.
    const uint32_t output = 1;
    ProceduralKit::HandlePushOutputs(m_Material->GetSubstanceHandle(), ProceduralKit::kFlagOutputs, &output, 1, nullptr);
    ASSERT_EQ(ProceduralKit::HandleStart(m_Material->GetSubstanceHandle(), 0), ProceduralKit::kResultOk);
    ProceduralKit::SubstanceTextureData data;
    ASSERT_EQ(ProceduralKit::HandleGetOutputTexture(m_Material->GetSubstanceHandle(), 2, output, 1, &data),
              ProceduralKit::kResultOk);
    const uint8_t* pixel = static_cast<const uint8_t*>(data.pixels);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{255, 128, 64, 255}));
    std::free(data.pixels);

    log.Clear();
    altered.clear();
    m_Material->ApplyInputsToKit(1, changed, altered);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(altered.empty());
    EXPECT_EQ(tint.flags, 0u);
    EXPECT_EQ(count.flags, SubstanceInput::kFlagHintPending); // 0x4 stays
    EXPECT_EQ(quiet.flags, SubstanceInput::kFlagNeverHint);
    EXPECT_EQ(idle.flags, 0u);
    // The hint of type 6 is refused by the kit (no such input index 0 of that type).
    EXPECT_EQ(log.CountMessagesContaining("Failed to apply substance input as hint"), 2u) << log.ConsoleText();

    // Nothing pending: neither pass changes anything.
    changed = false;
    m_Material->ApplyInputsToKit(0, changed, altered);
    EXPECT_TRUE(altered.empty());
    m_Material->ReleaseSubstanceHandle();
    ProceduralKit::ContextRelease(context);
}
} // namespace
