// Programs: adding variants, usability, the keyword choice and its cache, shadow variants.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Fragmora/PassState.h"
#include "Runtime/Shaders/Fragmora/Program.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Shaders/ShaderDeviceTest.h"

#include <gtest/gtest.h>

namespace
{
using namespace Fragmora;

class TestGpuProgram final : public GpuProgram
{
public:
    // The base class keeps the opposite flag, so MakeVariant(false) sets m_NotSupported to true
    // and AddSubProgram then refuses the variant.
    explicit TestGpuProgram(bool supported) { m_NotSupported = !supported; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// Frees variants as a real device does, counting them.
class VariantDestroyingDevice final : public NullGfxDevice
{
public:
    void DestroySubProgram(SubProgram* program) override
    {
        // Destroy has to run while the object is still alive, since it is a member call that gets
        // the device; only then is the memory freed.
        ++destroyed;
        program->Destroy(*this);
        delete program;
    }
    int destroyed = 0;
};

// The caller owns the result until AddSubProgram takes it. A variant that is never added must be
// ended by hand with Destroy and then delete.
SubProgram* MakeVariant(bool supported = true, uint32_t channels = 0)
{
    auto* variant = new SubProgram();
    variant->program = new TestGpuProgram(supported);
    // Both slots point at one parameter object, so a texture parameter added through parameters[0]
    // is also seen through parameters[1].
    variant->parameters[0] = variant->parameters[1] = new GpuProgramParameters();
    variant->channels.sourceMask = channels;
    return variant;
}

// A keyword set is a 64-bit mask with one bit per keyword, here 1 and 2; combining keywords is a
// plain OR.
constexpr uint64_t kA = 1u << 0, kB = 1u << 1;

using ProgramTest = ShaderDeviceTest<VariantDestroyingDevice>;

// A variant scores one for each requested keyword it has and minus sixteen for each keyword nobody
// asked for. With kA requested, the variants {0, kA, kA | kB} score 0, 1 and 1 - 16 = -15, so
// index 1 wins. On equal scores the first variant stays, and an empty list gives -1.
TEST(ProgramChoiceTest, RequestedKeywordsCountOneAndExtraKeywordsCostSixteen)
{
    struct Case
    {
        std::vector<uint64_t> variants;
        uint64_t requested;
        int chosen;
    };
    // Seventeen is the fewest matches that outweigh one extra keyword: 17 - 16 = 1 beats the 0 of
    // the empty variant, while sixteen would only tie and lose to the earlier one. The shifted
    // case repeats the sum with the matches in bits 1 to 17, and bit 63 is the extra keyword in
    // both.
    const uint64_t seventeen = (uint64_t(1) << 17) - 1;
    const Case cases[] = {
        {{0, kA, kA | kB}, kA, 1},
        {{kA, kB}, 0, 0},
        {{0, kA}, kB, 0},
        {{}, kA, -1},
        {{0, seventeen | (uint64_t(1) << 63)}, seventeen, 1},
        {{0, seventeen << 1 | (uint64_t(1) << 63)}, seventeen << 1, 1},
        {{kA, kA}, kA, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseVariant(c.variants.data(), static_cast<int>(c.variants.size()), c.requested), c.chosen)
            << c.requested;
}

TEST_F(ProgramTest, SelectionsAreCachedPerRequestedSet)
{
    // Made with new because Release at the end drops the only reference, and the program then goes
    // together with its variants.
    auto* program = new Program(3, 1);
    SubProgram* none = MakeVariant();
    SubProgram* withA = MakeVariant();
    program->AddSubProgram(none, 0);
    program->AddSubProgram(withA, kA);
    // Starts as true so that the check below proves FindSubProgram writes the flag.
    bool outNew = true;
    EXPECT_EQ(program->FindSubProgram(kA, outNew), withA);
    EXPECT_FALSE(outNew);
    EXPECT_EQ(program->FindSubProgram(kA, outNew), withA);
    // For kB the empty variant scores 0 and withA scores -16, so the empty one is chosen. This is
    // the second selection worked out.
    EXPECT_EQ(program->FindSubProgram(kB, outNew), none);
    EXPECT_EQ(program->FindSubProgram(kA, outNew), withA) << "back to the set asked before the last";
    // Four lookups but two computations, one for kA and one for kB: the repeat of kA and the later
    // return to it both come from the cache.
    EXPECT_EQ(program->GetSelectionsComputed(), 2);
    EXPECT_TRUE(program->IsUsable());
    // A variant added after a selection wins the set it was asked for last.
    EXPECT_EQ(program->FindSubProgram(kB, outNew), none);
    SubProgram* withB = MakeVariant();
    // Adding a variant has to invalidate what was chosen before. Without that, kB would keep
    // returning the empty variant; instead it is worked out again, which raises the count to 3.
    program->AddSubProgram(withB, kB);
    EXPECT_EQ(program->FindSubProgram(kB, outNew), withB);
    EXPECT_EQ(program->GetSelectionsComputed(), 3);
    program->Release();
    EXPECT_EQ(m_Device.destroyed, 3);
}

TEST_F(ProgramTest, AFailedVariantIsDroppedAndMakesTheProgramUnusable)
{
    Program program(1, 2);
    EXPECT_FALSE(program.IsUsable()) << "nothing added yet";
    // A null variant is accepted as input but does not count as one, so the program stays
    // unusable.
    program.AddSubProgram(nullptr, 0);
    EXPECT_FALSE(program.IsUsable());
    // An unsupported variant is destroyed through the device during the add, so a pointer to it
    // must not be used afterwards.
    program.AddSubProgram(MakeVariant(false), 0);
    EXPECT_EQ(m_Device.destroyed, 1);
    EXPECT_EQ(program.GetVariantCount(), 0);
    EXPECT_FALSE(program.IsUsable());
    bool outNew = false;
    EXPECT_EQ(program.FindSubProgram(0, outNew), nullptr);

    // A program without variants is usable once it has a GPU program ID. Lookups on it still
    // return null, so callers can't take usability as a promise of a variant.
    Program fixedFunction(0, 1);
    fixedFunction.SetGpuProgramID(3);
    EXPECT_TRUE(fixedFunction.IsUsable());
    EXPECT_EQ(fixedFunction.FindSubProgram(kA, outNew), nullptr);

    SubProgram* noGpuProgram = MakeVariant();
    // Freed by hand because the pointer is cleared next, after which the variant can no longer
    // reach it.
    delete noGpuProgram->program;
    noGpuProgram->program = nullptr;
    // The ID alone no longer suffices: one variant without a GPU program makes the whole program
    // unusable.
    fixedFunction.AddSubProgram(noGpuProgram, 0);
    EXPECT_FALSE(fixedFunction.IsUsable());
}

TEST_F(ProgramTest, ChannelMasksJoinAndShadowVariantsAreFound)
{
    // The map gives a keyword its bit index, not its mask, hence the shift.
    const uint64_t cube = uint64_t(1) << ShaderKeywordMap::GetOrCreate("SHADOWS_CUBE");
    Program program(2, 1);
    program.AddSubProgram(MakeVariant(true, 0x1), 0);
    program.AddSubProgram(MakeVariant(true, 0x6), cube);
    // Shadow variants are only found as part of GetChannelMask, so the answer is false until that
    // has run. The mask itself is the OR of the variants' masks: 0x1 | 0x6 = 0x7.
    EXPECT_FALSE(program.HasShadowVariants());
    EXPECT_EQ(program.GetChannelMask(), 0x7u);
    EXPECT_TRUE(program.HasShadowVariants());
    Program plain(1, 1);
    plain.AddSubProgram(MakeVariant(true, 0x1), kA);
    // Called for its side effect: without it the check below would pass for any program, whatever
    // its keywords.
    plain.GetChannelMask();
    EXPECT_FALSE(plain.HasShadowVariants());
}
}

namespace
{
using namespace Fragmora;

using ProgramAttachmentTest = ShaderDeviceTest<VariantDestroyingDevice>;

TEST_F(ProgramAttachmentTest, PassStatesHoldReferencesToUsableProgramsOnly)
{
    // The test holds the first reference, so each count below is one plus the number of pass
    // states attached.
    auto* program = new Program(1, 2);
    const uint64_t depth = uint64_t(1) << ShaderKeywordMap::GetOrCreate("SHADOWS_DEPTH");
    program->AddSubProgram(MakeVariant(true, 0x9), depth);
    auto* failed = new Program(1, 1);
    failed->AddSubProgram(MakeVariant(false), 0);
    {
        PassState state;
        // Attaching an unusable program yields an empty channel mask, leaves the slot null and
        // records the failure in the state.
        EXPECT_EQ(state.AttachProgram(1, failed), 0u);
        EXPECT_TRUE(state.hasUnusableProgram);
        EXPECT_EQ(state.GetProgram(1), nullptr);
        // A usable program returns its channel mask and is referenced by the state, which takes
        // the count from 1 to 2.
        EXPECT_EQ(state.AttachProgram(2, program), 0x9u);
        EXPECT_EQ(program->GetRefCount(), 2);
        EXPECT_TRUE(state.HasShadowProgram());
        // Copying a pass state must take a reference of its own. Otherwise the release below would
        // leave the copy with a program it has no claim on.
        const PassState copy = state;
        EXPECT_EQ(program->GetRefCount(), 3);
        state.ReleasePrograms();
        EXPECT_FALSE(state.HasShadowProgram());
        EXPECT_EQ(copy.GetProgram(2), program);
    }
    EXPECT_EQ(program->GetRefCount(), 1) << "the states' references are dropped with them";
    program->Release();
    failed->Release();
}

TEST_F(ProgramAttachmentTest, TextureParametersBindTheChannelsTheirGenerationNeeds)
{
    PropertySheet sheet;
    const char* names[] = {"_BindPlain", "_BindSphere", "_BindObjectLinear", "_BindCube"};
    // The generation modes pair up with the names above by index, and each index is also the
    // texture unit the parameter is bound to.
    const int texGens[] = {0, 1, 2, 4};
    SubProgram* variant = MakeVariant();
    for (int i = 0; i < 4; ++i)
    {
        // The entry is created without a texture; the generation mode alone decides which channel
        // is bound.
        sheet.GetOrCreateTexEnvEntry(PropertyID(names[i])).environment->SetTexGen(texGens[i]);
        variant->parameters[0]->AddTextureParam(i, i, names[i], kTexDim2D, nullptr);
    }
    VertexChannelAssigns channels;
    BindSubProgramTextureChannels(*variant, channels, sheet);
    // Targets 5 to 8 are the texture coordinates of units 0 to 3, and 0xFF marks a target left
    // unbound. Only unit 0 reads a uv; the sphere and cube units share the normal at target 3.
    EXPECT_EQ(channels.channelForTarget[5], 3) << "texcoord0 from the first uv";
    EXPECT_EQ(channels.channelForTarget[3], 1) << "the normal for sphere and cube maps";
    EXPECT_EQ(channels.channelForTarget[6], 0xFF);
    EXPECT_EQ(channels.channelForTarget[7], 0xFF) << "object-linear binds nothing";
    EXPECT_EQ(channels.channelForTarget[8], 0xFF);
    // No program ever took this variant, so the test destroys it, in the same order as the device
    // class above.
    variant->Destroy(m_Device);
    delete variant;
}
}
