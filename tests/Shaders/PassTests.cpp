// Passes: mesh channels, the support test and its lines, light modes, grab passes (one grab per name
// per camera, the size and the projection) and the value hashes.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Fragmora/Pass.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TexEnv.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Shaders/PassTestDevice.h"
#include "tests/Shaders/ShaderDeviceTest.h"
#include "tests/Shaders/ShaderTestTexture.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Fragmora;
using ovrintest::MakeProgram;

// Runs passes against a device that logs its calls and checks the channel masks, support results,
// light modes, grabs, hashes and reference counts that come out. MakePass copies a parsed state
// into a pass, and AddStage and Attach give it texture stages and programs before a test queries
// or applies it. Texture environments live in the fixture's sheet, so that sheet has to be passed
// to the calls. Capabilities and shader keywords are global, so the fixture saves the former and
// resets the latter. Grab passes reach cameras and textures through service functions, which
// GrabPassTest points at its own GrabWorld.
constexpr uint32_t kVertexBit = 1u << kSourceVertex, kNormalBit = 1u << kSourceNormal,
                   kColorBit = 1u << kSourceColor, kUVBit = 1u << kSourceFirstUV;

// Releases a pass at the end of a test.
struct PassDeleter
{
    // A pass starts with one reference, which the handle owns. Release gives it back through the
    // count, so a pass retained elsewhere survives the handle.
    void operator()(Pass* pass) const { pass->Release(); }
};
using PassHandle = std::unique_ptr<Pass, PassDeleter>;

class PassTest : public ShaderDeviceTest<ovrintest::ApplyLogDevice>
{
protected:
    void SetUp() override
    {
        ShaderDeviceTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        GlobalShaderKeywords().Reset();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        ShaderDeviceTest::TearDown();
    }
    PassHandle MakePass(const ParserPassState& parsed = MakeRootPassState(), int kind = kPassNormal)
    {
        PassHandle pass(new Pass(kind));
        pass->state.CopyFromParsed(parsed, m_SubShaderProperties, pass->propertyUse);
        pass->name = "MAIN";
        return pass;
    }
    // A stage sampling the named texture, whose environment in the sheet generates texGen.
    void AddStage(Pass& pass, const char* texture, int texGen)
    {
        const int32_t id = PropertyID(texture);
        // A negative texGen leaves the sheet without an entry for this id, which is how a stage
        // without a texture is made.
        if (texGen >= 0)
            m_Sheet.GetOrCreateTexEnvEntry(id).environment->SetTexGen(texGen);
        TexEnvDescription stage{};
        stage.textureProperty = id;
        stage.textureDimension = kTexDim2D;
        pass.textureStages.push_back(stage);
    }
    static void Attach(Pass& pass, Program* program)
    {
        // The program's channels join the mask at this moment, so a test that edits a variant's
        // channels does it before attaching. The pass state holds a reference of its own, so the
        // Release below leaves the pass as the sole owner.
        pass.programChannelMask |= pass.state.AttachProgram(program->GetProgramType(), program);
        program->Release();
    }

    GraphicsCaps m_SavedCaps;
    std::vector<int32_t> m_SubShaderProperties;
    PropertySheet m_Sheet;
};

TEST_F(PassTest, ChannelMasksFollowTheFixedFunctionRulesAndThePrograms)
{
    {
        // Lighting on and a sphere-mapped stage: the vertex and the normal, no coordinates.
        ParserPassState parsed = MakeRootPassState();
        parsed.lighting = true;
        PassHandle pass = MakePass(parsed);
        AddStage(*pass, "_PassSphere", 1);
        EXPECT_EQ(pass->GetChannelMask(m_Sheet), kVertexBit | kNormalBit);
    }
    {
        // Colour material, a plain stage, an object-linear one and one without a texture.
        ParserPassState parsed = MakeRootPassState();
        parsed.colorMaterial = kColorMaterialEmission;
        PassHandle pass = MakePass(parsed);
        AddStage(*pass, "_PassPlain", 0);
        AddStage(*pass, "_PassObjectLinear", 2);
        AddStage(*pass, "_PassMissing", -1);
        // The call also fills in the channel bindings, so the targets are checked after it. 0xFF
        // marks an unbound target: stage 1 generates its coordinates, while stage 2, with no
        // environment in the sheet, counts as generating none and takes the first UV.
        EXPECT_EQ(pass->GetChannelMask(m_Sheet), kVertexBit | kColorBit | kUVBit);
        EXPECT_EQ(pass->channels.channelForTarget[kTargetTexCoord0], kSourceFirstUV);
        EXPECT_EQ(pass->channels.channelForTarget[kTargetTexCoord0 + 1], 0xFF);
        EXPECT_EQ(pass->channels.channelForTarget[kTargetTexCoord0 + 2], kSourceFirstUV);
    }
    {
        // A bound TexCoord target with a vertex program ends unbound; the program's channels join.
        PassHandle pass = MakePass();
        pass->channels.Bind(kSourceFirstUV, kTargetTexCoordAll);
        Program* program = MakeProgram(kGpuProgramVertex, kGpuProgramCombinedGLSL, nullptr);
        // Replaces the mask that MakeProgram's Bind left. The program now names only the normal,
        // so the vertex bit in the result comes from the pass itself.
        program->GetVariant(0)->channels.sourceMask = kNormalBit;
        Attach(*pass, program);
        // Unbinding a target keeps the channel in the source mask, as the device's assignments do.
        EXPECT_EQ(pass->GetChannelMask(m_Sheet), kVertexBit | kNormalBit | kUVBit);
        EXPECT_EQ(pass->channels.channelForTarget[kTargetTexCoordAll], 0xFF);
        EXPECT_EQ(pass->channels.channelForTarget[kTargetVertex], kSourceVertex);
    }
    {
        // Without a vertex program the TexCoord binding goes to each stage that generates none.
        PassHandle pass = MakePass();
        // The expected mask holds channel 4 because stages 0 and 2 generate no coordinates; the
        // eye-linear stage 1 stays unbound. Once handed out, the all-stages target is unbound too.
        pass->channels.Bind(4, kTargetTexCoordAll);
        AddStage(*pass, "_PassPlain", 0);
        AddStage(*pass, "_PassEyeLinear", 3);
        AddStage(*pass, "_PassPlainToo", 0);
        EXPECT_EQ(pass->GetChannelMask(m_Sheet), kVertexBit | (1u << 4));
        EXPECT_EQ(pass->channels.channelForTarget[kTargetTexCoord0], 4);
        EXPECT_EQ(pass->channels.channelForTarget[kTargetTexCoord0 + 1], 0xFF);
        EXPECT_EQ(pass->channels.channelForTarget[kTargetTexCoord0 + 2], 4);
        EXPECT_EQ(pass->channels.channelForTarget[kTargetTexCoordAll], 0xFF);
    }
}

TEST_F(PassTest, UnsupportedPassesPrintWhyAndSupportedOnesKeepTheirCombinerSet)
{
    ovrintest::LogCapture capture;
    GetGraphicsCaps().hasFixedFunction = false;
    PassHandle fragmentOnly = MakePass();
    Attach(*fragmentOnly, MakeProgram(kGpuProgramFragment, kGpuProgramFragment, nullptr));
    EXPECT_FALSE(fragmentOnly->IsSupported(m_Sheet, "Custom/Lit"));
    EXPECT_EQ(capture.ConsoleText(), "WARNING: Shader Unsupported: 'Custom/Lit' - Pass 'MAIN' has no shader programs "
                                     "(Fixed-Function not supported)\n");

    // The text is compared whole, so each step starts empty. Fixed function goes back on so that
    // the check gets past the program test and reaches the blend state.
    capture.Clear();
    GetGraphicsCaps().hasFixedFunction = true;
    GetGraphicsCaps().hasBlendLogicOps = false;
    ParserPassState logical = MakeRootPassState();
    logical.blendOp = FloatOrProperty::Literal(15);
    EXPECT_FALSE(MakePass(logical)->IsSupported(m_Sheet, "Custom/Lit"));
    EXPECT_EQ(capture.ConsoleText(), "WARNING: Shader Unsupported: 'Custom/Lit' - Pass 'MAIN' shader state not supported\n");

    capture.Clear();
    // Logic operations stay off, but this pass keeps the root state's blend operation, which needs
    // none. The refusing device logs the creation before it returns null, so the log has to be
    // cleared before calls are counted below.
    m_Device.refuseCombiners = true;
    PassHandle refused = MakePass();
    AddStage(*refused, "_PassPlain", 0);
    EXPECT_FALSE(refused->IsSupported(m_Sheet, "Custom/Lit"));
    EXPECT_EQ(capture.ConsoleText(), "WARNING: Shader Unsupported: 'Custom/Lit' - Invalid texture combiner\n");

    capture.Clear();
    m_Device.refuseCombiners = false;
    ParserPassState lit = MakeRootPassState();
    lit.lighting = true;
    PassHandle pass = MakePass(lit);
    AddStage(*pass, "_PassPlain", 0);
    m_Device.log.clear();
    EXPECT_TRUE(pass->IsSupported(m_Sheet, "Custom/Lit"));
    EXPECT_TRUE(pass->IsSupported(m_Sheet, "Custom/Lit"));
    // Two support tests, one logged call: the first keeps its combiner set in the pass for the
    // second and for Apply. The ASSERT also guards the log[0] below against an empty log.
    ASSERT_EQ(m_Device.log.size(), 1u) << "the set is made once";
    EXPECT_EQ(m_Device.log[0].substr(m_Device.log[0].size() - 4), " 1 0") << "lighting uses the primary colour";

    // Applying binds the set while no fragment program is active; releasing deletes it.
    m_Device.log.clear();
    EXPECT_EQ(pass->Apply(0, m_Sheet, nullptr), &pass->channels);
    EXPECT_EQ(std::count_if(m_Device.log.begin(), m_Device.log.end(),
                            [](const std::string& call) { return call.rfind("SetTextureCombinersThreadable", 0) == 0; }),
              1);
    m_Device.log.clear();
    pass->ReleaseDeviceResources();
    EXPECT_EQ(m_Device.log, (std::vector<std::string>{"DeleteTextureCombiners 1"}));
    EXPECT_EQ(pass->GetTextureCombiners(), nullptr);
    EXPECT_EQ(capture.ConsoleText(), "");
}

TEST_F(PassTest, GrabPassesNeedRenderTexturesAndUsePassesNeverRun)
{
    struct Case
    {
        bool renderToTexture;
        int npot;
        bool frameBufferCopy;
        bool supported;
    } cases[] = {{true, 2, true, true}, {false, 2, true, false}, {true, 0, true, false}, {true, 1, false, false}};
    // The capabilities are globals read when IsSupported runs, so they are set before each call.
    // The second and third rows each take one capability away from the first, and either loss is
    // enough to refuse the pass.
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasRenderToTexture = c.renderToTexture;
        GetGraphicsCaps().npotRenderTextures = c.npot;
        GetGraphicsCaps().hasFrameBufferCopy = c.frameBufferCopy;
        EXPECT_EQ(PassHandle(new Pass(kPassGrab))->IsSupported(m_Sheet, "Grab"), c.supported);
    }
    EXPECT_FALSE(PassHandle(new Pass(kPassUse))->IsSupported(m_Sheet, "Use"));
}

TEST_F(PassTest, LightModesComeFromTheTagOrTheLightingSwitch)
{
    const ShaderTagID lightMode = GetShaderTagID("LIGHTMODE");
    // Tag values match without regard to case. A tag that matches no mode logs and gives Always
    // even with lighting on; the lighting switch decides only when there is no tag, giving Vertex
    // when on and Always when off.
    struct Case
    {
        const char* tag; // null: no LIGHTMODE tag
        bool lighting;
        int expected;
        bool logged;
    } cases[] = {
        {"forwardbase", false, kLightModeForwardBase, false}, {"ShadowCaster", false, kLightModeShadowCaster, false},
        {"ForwardBase2", true, kLightModeAlways, true},       {nullptr, true, kLightModeVertex, false},
        {nullptr, false, kLightModeAlways, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag != nullptr ? c.tag : "(none)");
        ovrintest::LogCapture capture;
        ParserPassState parsed = MakeRootPassState();
        parsed.lighting = c.lighting;
        PassHandle pass = MakePass(parsed);
        if (c.tag != nullptr)
            pass->tags[lightMode] = GetShaderTagID(c.tag);
        EXPECT_EQ(pass->ComputeLightMode(), c.expected);
        EXPECT_EQ(pass->GetLightMode(), c.expected);
        EXPECT_EQ(capture.HasMessageContaining(std::string("Invalid lightMode: ") + (c.tag ? c.tag : "")), c.logged);
    }
    PassHandle vegetation = MakePass();
    // The tag holds a comma-separated list, which ComputeLightMode also parses, so it has to run
    // before the options are read. Two options are named, yet the result has a single bit set.
    vegetation->tags[GetShaderTagID("REQUIREOPTIONS")] = GetShaderTagID("wind,softvegetation");
    vegetation->ComputeLightMode();
    EXPECT_EQ(vegetation->GetRequiredOptions(), 1u);
}

// The render loops' side of a grab pass: one camera, a pool of test textures, the copies made.
struct GrabWorld
{
    GrabPassCamera camera;
    bool hasCamera = true;
    std::vector<std::unique_ptr<ShaderTestTexture>> textures;
    std::vector<ShaderTestTexture*> released;
    std::vector<std::string> copies;

    // The services are static functions and carry no object, so they find the running test's world
    // through this pointer. GrabPassTest sets it in SetUp and clears it in TearDown; calling a
    // service outside that span would dereference null.
    static GrabWorld*& Current()
    {
        static GrabWorld* world = nullptr;
        return world;
    }
    static bool FindCamera(GrabPassCamera& out)
    {
        out = Current()->camera;
        return Current()->hasCamera;
    }
    static TexEnvTexture* GetTemporary(int width, int height, bool)
    {
        auto& textures = Current()->textures;
        // Ids count up from 100 in order of creation, so the first texture is 100 and the third
        // 102. The world owns the textures until the test ends, and the unique_ptrs keep their
        // addresses valid as the vector grows.
        textures.push_back(std::make_unique<ShaderTestTexture>(static_cast<TextureID>(100 + textures.size()),
                                                               kTexDim2D, width, height));
        return textures.back().get();
    }
    // Only records the return; the texture stays alive, so tests can still read its id. The cast
    // holds because GetTemporary makes nothing but ShaderTestTextures.
    static void Release(TexEnvTexture* texture) { Current()->released.push_back(static_cast<ShaderTestTexture*>(texture)); }
    static void Copy(TexEnvTexture* texture, int x, int y, int width, int height)
    {
        Current()->copies.push_back(std::to_string(texture->GetTextureID()) + " " + std::to_string(x) + "," +
                                    std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height));
    }
};

class GrabPassTest : public PassTest
{
protected:
    void SetUp() override
    {
        PassTest::SetUp();
        GrabWorld::Current() = &m_World;
        GrabPassServices services;
        services.findCurrentCamera = &GrabWorld::FindCamera;
        services.getTemporaryTexture = &GrabWorld::GetTemporary;
        services.releaseTemporaryTexture = &GrabWorld::Release;
        services.copyFrameBuffer = &GrabWorld::Copy;
        SetGrabPassServices(services);
        // Fractions on both sides of a half show rounding: 99.6 gives 100 and 50.2 gives 50, and
        // the target's corner 10.4, 20.6 gives 10, 21. The pixel rectangle sizes the texture, the
        // target rectangle the copy.
        m_World.camera.pixelRect[2] = 99.6f;
        m_World.camera.pixelRect[3] = 50.2f;
        m_World.camera.targetRect[0] = 10.4f;
        m_World.camera.targetRect[1] = 20.6f;
        m_World.camera.targetRect[2] = 99.6f;
        m_World.camera.targetRect[3] = 50.2f;
        m_World.camera.projection.SetIdentity();
    }
    void TearDown() override
    {
        // Runs while the services and the world are still in place, so that anything it returns
        // through them still has somewhere to go; only then are both taken away.
        ResetCachedPassState();
        SetGrabPassServices(GrabPassServices());
        GrabWorld::Current() = nullptr;
        PassTest::TearDown();
    }
    PassHandle MakeGrab(const char* textureName)
    {
        PassHandle pass(new Pass(kPassGrab));
        pass->grabTextureName = textureName != nullptr ? PropertyID(textureName) : -1;
        return pass;
    }

    GrabWorld m_World;
};

TEST_F(GrabPassTest, ANamedTextureIsGrabbedOncePerCameraAndUnnamedOnesEachTime)
{
    PassHandle first = MakeGrab("_PassRefraction"), second = MakeGrab("_PassRefraction");
    EXPECT_EQ(first->Apply(0, m_Sheet, nullptr), nullptr);
    // A different pass, but the same name: the grab is remembered by name, so no second texture is
    // taken.
    EXPECT_EQ(second->Apply(0, m_Sheet, nullptr), nullptr);
    EXPECT_EQ(m_World.textures.size(), 1u);
    EXPECT_EQ(m_World.copies, (std::vector<std::string>{"100 10,21 100x50"})) << "the target rectangle, rounded";
    EXPECT_EQ(m_World.textures[0]->width, 100) << "the camera's pixel size, rounded";
    EXPECT_EQ(m_World.textures[0]->height, 50);
    // The result goes to the global sheet and not to the m_Sheet passed to Apply, so later passes
    // can find it under the name.
    const TexEnv* published = PropertySheet::GetGlobal()->GetTexEnv(PropertyID("_PassRefraction"));
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(published->GetTextureID(), 100);
    EXPECT_EQ(published->GetTexGen(), 3) << "eye linear";

    PassHandle unnamed = MakeGrab(nullptr), again = MakeGrab(nullptr);
    unnamed->Apply(0, m_Sheet, nullptr);
    EXPECT_TRUE(m_World.released.empty());
    // Unnamed grabs share the name _GrabTexture. The first took texture 101; this one gives 101
    // back and publishes 102, making three copies with the named one.
    again->Apply(0, m_Sheet, nullptr);
    EXPECT_EQ(m_World.copies.size(), 3u);
    ASSERT_EQ(m_World.released.size(), 1u) << "the first unnamed texture goes back at the second grab";
    EXPECT_EQ(m_World.released[0]->id, 101);
    EXPECT_EQ(PropertySheet::GetGlobal()->GetTexEnv(PropertyID("_GrabTexture"))->GetTextureID(), 102);

    // The end of the camera returns the rest; the next camera grabs the name again.
    ReleaseGrabPassTextures();
    // 101 was already back; the named 100 and the unnamed 102 join it, making three.
    EXPECT_EQ(m_World.released.size(), 3u);
    first->Apply(0, m_Sheet, nullptr);
    EXPECT_EQ(m_World.copies.size(), 4u);
}

TEST_F(GrabPassTest, TheGrabTakesTheRenderTargetsSizeAndMapsClipSpaceToTheTexture)
{
    // A render target's size wins over the camera's pixel rectangle, so the texture is 256x128 and
    // not 100x50.
    m_World.camera.activeTextureWidth = 256;
    m_World.camera.activeTextureHeight = 128;
    m_World.camera.projection.Get(0, 0) = 2.0f;
    struct Case
    {
        bool openGLCoordinates, invertProjection;
        // Scale 0.5 and offset 0.5 map clip -1..1 to 0..1. A scale of -0.5 flips that: y = 1 gives
        // 0 and y = -1 gives 1. Of these cases only the first, with neither switch on, flips.
        float verticalScale;
    } cases[] = {{false, false, -0.5f}, {true, false, 0.5f}, {false, true, 0.5f}};
    for (const Case& c : cases)
    {
        m_Device.SetTextureCoordinates(c.openGLCoordinates, c.invertProjection);
        MakeGrab(nullptr)->Apply(0, m_Sheet, nullptr);
        const ShaderTestTexture& texture = *m_World.textures.back();
        EXPECT_EQ(texture.width, 256);
        EXPECT_EQ(texture.height, 128);
        const float* matrix = PropertySheet::GetGlobal()->GetTexEnv(PropertyID("_GrabTexture"))->GetMatrix();
        // Column-major: bias times projection.
        EXPECT_FLOAT_EQ(matrix[0], 1.0f) << "0.5 times the projection's 2";
        EXPECT_FLOAT_EQ(matrix[5], c.verticalScale);
        EXPECT_FLOAT_EQ(matrix[10], 0.5f);
        EXPECT_FLOAT_EQ(matrix[13], 0.5f);
    }

    // Without a camera nothing is taken.
    m_World.hasCamera = false;
    const size_t taken = m_World.textures.size();
    EXPECT_EQ(MakeGrab(nullptr)->Apply(0, m_Sheet, nullptr), nullptr);
    EXPECT_EQ(m_World.textures.size(), taken);
}

TEST_F(PassTest, ValueHashesAreEqualForEqualValuesAndDifferOtherwise)
{
    EXPECT_EQ(Pass::ComputeStateValuesHash({}, m_Sheet), 0u);
    const int32_t tint = PropertyID("_PassHashTint");
    PassHandle pass = MakePass(), other = MakePass();
    Attach(*pass, MakeProgram(kGpuProgramVertex, kGpuProgramCombinedGLSL, "_PassHashTint"));
    Attach(*other, MakeProgram(kGpuProgramVertex, kGpuProgramCombinedGLSL, "_PassHashTint"));
    // Names are resolved by hand, as nothing here applies the pass first. With perFog off the fog
    // modes share this one table, so resolving the first covers them.
    pass->state.GetProgram(kGpuProgramVertex)->GetVariant(0)->parameters[0]->EnsureNamesResolved();
    other->state.GetProgram(kGpuProgramVertex)->GetVariant(0)->parameters[0]->EnsureNamesResolved();

    m_Sheet.SetVectorComponents(tint, 1, 2, 3, 4);
    const uint32_t first = pass->ComputeProgramValuesHash(0, m_Sheet);
    PropertySheet same;
    same.SetVectorComponents(tint, 1, 2, 3, 4);
    EXPECT_EQ(pass->ComputeProgramValuesHash(0, same), first) << "equal values, equal hashes";
    EXPECT_NE(pass->ComputeProgramValuesHash(1, same), first) << "the material's keywords count";
    EXPECT_NE(other->ComputeProgramValuesHash(0, same), first) << "so does the pass";
    same.SetVectorComponents(tint, 1, 2, 3, 5);
    EXPECT_NE(pass->ComputeProgramValuesHash(0, same), first);

    const std::vector<int32_t> ids = {PropertyID("_PassHashA"), PropertyID("_PassHashB")};
    m_Sheet.SetFloat(ids[0], 1);
    m_Sheet.SetFloat(ids[1], 2);
    same.SetFloat(ids[0], 1);
    same.SetFloat(ids[1], 2);
    EXPECT_EQ(Pass::ComputeStateValuesHash(ids, m_Sheet), Pass::ComputeStateValuesHash(ids, same));
    same.SetFloat(ids[1], 3);
    EXPECT_NE(Pass::ComputeStateValuesHash(ids, m_Sheet), Pass::ComputeStateValuesHash(ids, same));
}

TEST_F(PassTest, RetainedPassesLiveUntilTheLastRelease)
{
    Pass* pass = new Pass(kPassNormal);
    Program* program = MakeProgram(kGpuProgramVertex, kGpuProgramCombinedGLSL, nullptr);
    // Attached directly and not through the helper, so the test keeps its own reference. The
    // program then has two, and its count can still be read after the pass is gone.
    pass->state.AttachProgram(kGpuProgramVertex, program);
    pass->Retain();
    EXPECT_EQ(pass->GetRefCount(), 2);
    pass->Release();
    EXPECT_EQ(program->GetRefCount(), 2);
    pass->Release();
    EXPECT_EQ(program->GetRefCount(), 1) << "the pass's reference went with it";
    program->Release();
}
}
