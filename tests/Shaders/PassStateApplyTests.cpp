// Applying a pass state: the device calls in their order, the variants for the enabled keywords with
// their fog variant made once and their values from the sheet, the state key of undeclared
// properties, the stencil switch, and the error shader's programs for a lone fragment GLSL program.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/Fragmora/PassState.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Shaders/PassTestDevice.h"
#include "tests/Shaders/ShaderDeviceTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace Fragmora;
using ovrintest::ApplyLogDevice;
using ovrintest::MakeProgram;

// Applies pass states to a device that logs its calls as text, and compares the log with the order
// and values expected. A test fills a parsed state, turns it into a pass state with Build(), hands
// it programs with Attach() and then calls Apply() with a sheet. Build() clears the log, so calls
// made while building do not count. Keywords, fog mode, stencil switch, error state and reset list
// are global to the process, which is why SetUp and TearDown put them back.
class PassStateApplyTest : public ShaderDeviceTest<ApplyLogDevice>
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        ShaderDeviceTest::SetUp();
        // Keywords choose the program variant, so one left on by another test would change which
        // program is logged.
        GlobalShaderKeywords().Reset();
        SetGlobalFogMode(kFogOff);
        SetShaderStencilStateEnabled(true);
        ClearShaderResetList();
    }
    void TearDown() override
    {
        // One test turns the stencil state off and leaves it so, even when it stops early.
        SetShaderStencilStateEnabled(true);
        // The error state registered by a test is a local variable of that test, so the pointer
        // must not remain for the next one.
        SetErrorShaderPassState(nullptr);
        ClearShaderResetList();
        ShaderDeviceTest::TearDown();
    }
    // A state built from the parse with its key-0 block; the log starts after it.
    PassState Build(const ParserPassState& parsed)
    {
        PassState state;
        state.CopyFromParsed(parsed, m_SubShaderProperties, m_Use);
        // Building creates state objects on the device; clearing here lets tests index the log
        // from the first call of Apply().
        m_Device.log.clear();
        return state;
    }
    // The program's own type picks its slot. The test's reference is released only after the state
    // has taken the program, which is still needed for drawing.
    void Attach(PassState& state, Program* program)
    {
        state.AttachProgram(program->GetProgramType(), program);
        program->Release();
    }

    std::vector<int32_t> m_SubShaderProperties;
    PropertyUse m_Use;
    PropertySheet m_Sheet;
};

TEST_F(PassStateApplyTest, DeviceCallsComeInTheirOrderAndTheFogVariantIsMadeOnce)
{
    ParserPassState parsed = MakeRootPassState();
    parsed.fogMode = kFogLinear;
    parsed.fogStart = FloatOrProperty::Literal(2);
    parsed.fogEnd = FloatOrProperty::Literal(8);
    parsed.fogDensity = FloatOrProperty::Literal(0.5f);
    parsed.fogColor = ColorOrProperty::Literal(1, 1, 1, 1);
    parsed.lighting = true;
    // Stencil references are whole numbers, so 3.9 must reach the device as 3 and not be rounded
    // to 4.
    parsed.stencilRef = FloatOrProperty::Literal(3.9f);
    parsed.color = ColorOrProperty::Literal(0.5f, 0.25f, 1, 1);
    PassState state = Build(parsed);
    Attach(state, MakeProgram(kGpuProgramVertex, kGpuProgramCombinedGLSL, "_ApplyTint", 0, true));
    const int32_t tint = PropertyID("_ApplyTint");
    m_Sheet.SetVectorComponents(tint, 0.25f, 0.5f, 0.75f, 1);

    // The first apply turns fog on before the programs are set, so they get the linear variant.
    const VertexChannelAssigns* channels = state.Apply(0, m_Sheet, nullptr);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->channelForTarget[1], 0) << "the vertex variant's bindings";
    // Fog comes before the programs because it selects their variant, and the fixed-function state
    // follows them. The second entry of the shader call carries the four tint components taken
    // from the sheet.
    const std::vector<std::string> expected = {
        "EnableFog 1 1,1,1,1 2 8 0.5",
        "CreateProgramForVariant 1 1",
        "SetShadersThreadable -9/;6/0.25,0.5,0.75,1;-9/;-9/;-9/;-9/;",
        "SetLightingFlags 1 0 0",
        "SetMaterial",
        "SetColor 0.5,0.25,1,1",
        "SetBlendState",
        "SetDepthState",
        "SetRasterState",
        "SetStencilState",
    };
    // State objects are named by what the logging device made them from.
    std::vector<std::string> calls = m_Device.log;
    // The loop below indexes both lists together, so a difference in length has to end the test
    // first.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i)
    {
        // The name is the text up to the first space. "SetMaterial" has none, and substr() then
        // takes the whole string.
        const std::string name = expected[i].substr(0, expected[i].find(' '));
        EXPECT_EQ(calls[i].substr(0, calls[i].find(' ')), name) << i;
        // Calls that pass state objects or material colours are compared by name alone, the others
        // with their arguments.
        if (name != "SetMaterial" && name.find("State") == std::string::npos)
        {
            EXPECT_EQ(calls[i], expected[i]);
        }
    }
    // The space belongs to the comparison: it makes " 3" match the whole last argument, where "3"
    // would also match the end of 13.
    EXPECT_EQ(calls.back().substr(calls.back().rfind(' ')), " 3") << "the stencil reference truncated";

    // Resolved names are not made again; the values follow the sheet.
    m_Device.log.clear();
    m_Sheet.SetVectorComponents(tint, 1, 0, 0, 1);
    state.Apply(0, m_Sheet, nullptr);
    calls = m_Device.log;
    ASSERT_GE(calls.size(), 2u);
    // The shader call now follows directly on the fog call at index 0, with no variant made
    // between them, and it carries the new tint.
    EXPECT_EQ(calls[1], "SetShadersThreadable -9/;6/1,0,0,1;-9/;-9/;-9/;-9/;");
}

TEST_F(PassStateApplyTest, FogFollowsThePassOrTheGlobalModeAndOnlyGLESRenderersUseFogVariants)
{
    // One pairing of pass fog, global fog and renderer. The global mode counts only where the pass
    // says kFogGlobal: the first row stays without fog although the global mode is exponential. In
    // the Metal row fog is turned on but the variant made is still the one for no fog.
    struct Case
    {
        int passFog, globalFog, renderer;
        const char* fogCall;
        int variantMade; // the fog mode whose variant is made
    } cases[] = {
        {kFogOff, kFogExp, kRendererGLES30, "DisableFog", 0},
        {kFogGlobal, kFogOff, kRendererGLES30, "DisableFog", 0},
        {kFogGlobal, kFogExp2, kRendererGLES20, "EnableFog 3", 3},
        {kFogExp, kFogOff, kRendererGLES30, "EnableFog 2", 2},
        {kFogExp, kFogOff, kRendererMetal, "EnableFog 2", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fogCall + std::string(" renderer ") + std::to_string(c.renderer));
        // The device is shared by the rounds, so fog from the round before is switched off;
        // Build() then clears this call from the log.
        m_Device.DisableFog();
        SetGlobalFogMode(c.globalFog);
        ParserPassState parsed = MakeRootPassState();
        parsed.fogMode = c.passFog;
        PassState state = Build(parsed);
        Attach(state, MakeProgram(kGpuProgramVertex, kGpuProgramCombinedGLSL, nullptr, 0, true));
        m_Device.SetRenderer(c.renderer);
        state.Apply(0, m_Sheet, nullptr);
        const std::vector<std::string> calls = m_Device.log;
        ASSERT_GE(calls.size(), 2u);
        // Only the start is compared, as the colour and distances follow the mode in the logged
        // call.
        EXPECT_EQ(calls[0].substr(0, std::string(c.fogCall).size()), c.fogCall);
        EXPECT_EQ(calls[1], "CreateProgramForVariant 1 " + std::to_string(c.variantMade));
    }
}

TEST_F(PassStateApplyTest, TheEnabledKeywordsChooseTheVariant)
{
    const int keyword = ShaderKeywordMap::GetOrCreate("APPLY_TEST_ON");
    // The two variants read differently named properties, so the values in the log tell which of
    // them was drawn.
    auto* program = MakeProgram(kGpuProgramVertex, kGpuProgramCombinedGLSL, "_ApplyOff");
    auto* on = new SubProgram();
    on->program = new ovrintest::StageProgram(kGpuProgramCombinedGLSL);
    // All four entries point to one parameters object, so the vector added through the first is
    // seen through the others as well.
    on->parameters[0] = on->parameters[1] = on->parameters[2] = on->parameters[3] = new GpuProgramParameters();
    on->parameters[0]->AddVectorParam(0, 0, 4, "_ApplyOn", -1, nullptr);
    // The variant is filed under a mask with the keyword's bit set; index 3, for example, gives 8.
    // The shift is done in 64 bits because shifting a plain int by 32 or more is undefined.
    program->AddSubProgram(on, uint64_t(1) << keyword);
    PassState state = Build(MakeRootPassState());
    Attach(state, program);
    m_Sheet.SetVectorComponents(PropertyID("_ApplyOff"), 1, 1, 1, 1);
    m_Sheet.SetVectorComponents(PropertyID("_ApplyOn"), 2, 2, 2, 2);

    // Applies the state again and returns its first shader call, or an empty string if there was
    // none, which fails the comparison.
    const auto shaderCall = [&] {
        m_Device.log.clear();
        state.Apply(0, m_Sheet, nullptr);
        for (const std::string& call : m_Device.log)
            if (call.rfind("SetShadersThreadable", 0) == 0)
                return call;
        return std::string();
    };
    EXPECT_EQ(shaderCall(), "SetShadersThreadable -9/;6/1,1,1,1;-9/;-9/;-9/;-9/;");
    GlobalShaderKeywords().Enable(keyword);
    EXPECT_EQ(shaderCall(), "SetShadersThreadable -9/;6/2,2,2,2;-9/;-9/;-9/;-9/;");
    GlobalShaderKeywords().Disable(keyword);
}

TEST_F(PassStateApplyTest, UndeclaredStatePropertiesMakeTheirOwnKeyAndStencilCanBeSwitchedOff)
{
    const int32_t test = PropertyID("_ApplyZTest");
    ParserPassState parsed = MakeRootPassState();
    parsed.zTest = FloatOrProperty::Property(test);
    PassState state = Build(parsed);
    std::vector<int32_t> shaderStateProperties;
    // Collected against an empty sheet, so _ApplyZTest counts as undeclared and the pass has to
    // work out its own key when it is applied.
    state.CollectStateProperties(PropertySheet(), shaderStateProperties);
    ASSERT_TRUE(state.dependsOnUndeclaredProperty);
    const std::vector<int32_t> ids = {test};
    for (int value : {kFuncLess, kFuncGreater})
    {
        m_Sheet.SetFloat(test, static_cast<float>(value));
        m_Device.log.clear();
        state.Apply(0, m_Sheet, nullptr);
        // Apply() was given key 0, yet the block must be found under the hash of the sheet's
        // current value, which shows that the pass computed the key itself.
        EXPECT_NE(state.FindBlock(static_cast<int32_t>(ComputeStateValuesHash(ids, m_Sheet))), nullptr);
        EXPECT_NE(std::find(m_Device.log.begin(), m_Device.log.end(),
                            "SetDepthState " + std::to_string(value)),
                  m_Device.log.end())
            << "the depth state of the sheet's value, whatever key was given";
    }
    // The block made in Build() plus one for each of the two depth functions.
    EXPECT_EQ(state.GetBlocks().size(), 3u);

    // A key without a block draws with the first; the light pre-pass keeps its own stencil.
    PassState plain = Build(MakeRootPassState());
    SetShaderStencilStateEnabled(false);
    // No block was made for this key, and the log still has to show a complete set of state calls.
    plain.Apply(12345, m_Sheet, nullptr);
    const std::vector<std::string> calls = m_Device.log;
    // The stencil call normally comes last; with it switched off the raster state ends the log.
    EXPECT_EQ(calls.back().rfind("SetRasterState", 0), 0u);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("SetStencilState", 0) == 0; }),
              0);
}

TEST_F(PassStateApplyTest, ALoneFragmentGLSLProgramDrawsWithTheErrorShadersPrograms)
{
    PassState error = Build(MakeRootPassState());
    Attach(error, MakeProgram(kGpuProgramVertex, kGpuProgramCombinedGLSL, "_ApplyErrorColor"));
    // Registered by address, so this state has to live as long as the draws below.
    SetErrorShaderPassState(&error);
    m_Sheet.SetVectorComponents(PropertyID("_ApplyErrorColor"), 1, 0, 1, 1);

    ::Shader* shader = CreateObjectFromCode<::Shader>();
    PassState broken = Build(MakeRootPassState());
    // The same kind of GLSL program, but in the fragment slot with nothing in the vertex slot,
    // which is what makes the pass fall back.
    Attach(broken, MakeProgram(kGpuProgramFragment, kGpuProgramCombinedGLSL, nullptr));
    // Two draws, because the second must draw with the error programs again without listing the
    // shader a second time.
    for (int draw = 0; draw < 2; ++draw)
    {
        m_Device.log.clear();
        EXPECT_NE(broken.Apply(0, m_Sheet, shader), nullptr) << "the error shader's vertex bindings";
        const std::vector<std::string> calls = m_Device.log;
        // The values 1,0,1,1 are those of _ApplyErrorColor, which only the error state's program
        // reads, so they prove whose program was set.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetShadersThreadable -9/;6/1,0,1,1;-9/;-9/;-9/;-9/;"),
                  calls.end());
    }
    EXPECT_EQ(GetShaderResetList(), std::vector<int32_t>{shader->GetInstanceID()}) << "once per shader";

    // A GLSL program in the vertex slot is whole and draws itself.
    ClearShaderResetList();
    PassState whole = Build(MakeRootPassState());
    Attach(whole, MakeProgram(kGpuProgramVertex, kGpuProgramCombinedGLSL, nullptr));
    whole.Apply(0, m_Sheet, shader);
    // An empty list shows that the fallback was not taken, although the shader passed in is the
    // same.
    EXPECT_TRUE(GetShaderResetList().empty());
    Object::DeleteObject(shader);
}
}
