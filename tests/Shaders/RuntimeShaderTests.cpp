// Runtime shaders: the active subshader under the LOD limit, render paths, queues, the support
// filter's lines and removals (an unsupported shadow pass moves behind the counted passes),
// fallbacks and dependencies.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "tests/Shaders/PassTestDevice.h"
#include "tests/Shaders/ShaderDeviceTest.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using namespace Fragmora;
using Fragmora::Shader;
using ovrintest::MakeProgram;

// Builds passes, subshaders and shaders in code, with no shader text, and checks what the runtime
// form derives from them. MakePass returns a pass with one reference, MakeSubShader hands that
// reference to a subshader, and a Shader then owns the subshaders added to it. A test sets the
// caps, the LOD limits or fields and then calls PostLoad, Setup or the support check, which work
// out the derived values. The caps and the global limit are process-wide, so the fixture saves and
// restores them.
class NamedShaders final : public ShaderNameLookup
{
public:
    // A name the map lacks gives null, which the fallback and dependency checks report as not
    // found. The map does not own its shaders, so they must live as long as the lookup is used.
    const Shader* Find(const std::string& name) const override
    {
        const auto found = shaders.find(name);
        return found != shaders.end() ? found->second : nullptr;
    }
    std::map<std::string, const Shader*> shaders;
};

class RuntimeShaderTest : public ShaderDeviceTest<ovrintest::ApplyLogDevice>
{
protected:
    void SetUp() override
    {
        ShaderDeviceTest::SetUp();
        // Saved after the base set-up has run, so the copy holds the state the tests start from;
        // MakePass and the fixed-function test write to the live caps.
        m_SavedCaps = GetGraphicsCaps();
        m_SavedLOD = GetGlobalMaximumShaderLOD();
        SetGlobalMaximumShaderLOD(1000);
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        SetGlobalMaximumShaderLOD(m_SavedLOD);
        ShaderDeviceTest::TearDown();
    }
    // A pass named name with a LIGHTMODE tag (none when null); unsupported passes ask for a logical
    // blend operation, which the device lacks; programmed ones have a vertex and a fragment program.
    Pass* MakePass(const char* name, const char* lightMode, bool supported = true, bool programmed = false)
    {
        GetGraphicsCaps().hasBlendLogicOps = false;
        ParserPassState parsed = MakeRootPassState();
        if (!supported)
            parsed.blendOp = FloatOrProperty::Literal(15);
        auto* pass = new Pass(kPassNormal);
        pass->state.CopyFromParsed(parsed, m_SubShaderProperties, pass->propertyUse);
        pass->name = name;
        if (lightMode != nullptr)
            pass->tags[GetShaderTagID("LIGHTMODE")] = GetShaderTagID(lightMode);
        if (programmed)
            for (int type : {kGpuProgramVertex, kGpuProgramFragment})
            {
                Program* program = MakeProgram(type, type, nullptr);
                pass->state.AttachProgram(type, program);
                // The pass state keeps its own reference from AttachProgram, so the one from
                // MakeProgram is dropped here; otherwise the program would leak.
                program->Release();
            }
        return pass;
    }
    // Passes keep the order of the list, so a pass's place in it is the index the tests expect
    // later. The default LOD of 0 is within every limit used here.
    static SubShader* MakeSubShader(std::initializer_list<Pass*> passes, int lod = 0)
    {
        auto* subShader = new SubShader();
        subShader->lod = lod;
        for (Pass* pass : passes)
        {
            subShader->AddPass(pass);
            // The subshader now holds the pass and the creator's reference goes. A raw pointer a
            // test keeps, such as litPass or reading, stays valid only while some subshader holds
            // the pass.
            pass->Release();
        }
        return subShader;
    }
    // Goes up to GetPassCount, which still includes unsupported shadow passes standing behind the
    // counted ones, so the whole order can be checked.
    static std::vector<std::string> PassNames(const SubShader& subShader)
    {
        std::vector<std::string> names;
        for (int i = 0; i < subShader.GetPassCount(); ++i)
            names.push_back(subShader.GetPass(i)->name);
        return names;
    }

    GraphicsCaps m_SavedCaps;
    int m_SavedLOD = 0;
    std::vector<int32_t> m_SubShaderProperties;
    PropertySheet m_Sheet;
};

TEST_F(RuntimeShaderTest, TheFirstSubShaderWithinTheLODLimitIsActive)
{
    Shader shader;
    shader.AddSubShader(MakeSubShader({MakePass("A", nullptr)}, 300));
    shader.AddSubShader(MakeSubShader({MakePass("B", nullptr)}, 200));
    struct Case
    {
        // A shader LOD of -1 means no limit of its own; the other values here replace the global
        // limit, even with a higher one. With 250 and -1, LOD 300 is out and 200 fits: index 1.
        // With 100 and -1 neither fits, so the active index falls back to 0 while the forward path
        // gets -1. With 100 and 300 the shader's 300 wins: index 0.
        int globalLOD, shaderLOD, active, forward;
    } cases[] = {{250, -1, 1, 1}, {1000, -1, 0, 0}, {100, -1, 0, -1}, {1000, 250, 1, 1}, {100, 300, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.globalLOD) + " " + std::to_string(c.shaderLOD));
        SetGlobalMaximumShaderLOD(c.globalLOD);
        shader.maximumLOD = c.shaderLOD;
        // One shader serves all the cases, so PostLoad has to work out the entries afresh: the
        // third case leaves the forward path at -1 and the fourth must bring it back to 1.
        shader.PostLoad();
        EXPECT_EQ(shader.GetActiveSubShaderIndex(), c.active);
        EXPECT_EQ(shader.GetRenderPathSubShader(kPathForward), c.forward);
        EXPECT_EQ(shader.GetRenderPathSubShader(kPathVertexLit), c.forward) << "only ALWAYS passes: paths 5";
        EXPECT_EQ(shader.GetRenderPathSubShader(kPathLightPrePass), -1);
    }
    EXPECT_EQ(shader.GetSubShader(0).supportedPaths, 5u);
}

TEST_F(RuntimeShaderTest, RenderPathsNeverPointBehindASimplerPath)
{
    Shader shader;
    shader.AddSubShader(MakeSubShader({MakePass("V", "Vertex")}));
    shader.AddSubShader(MakeSubShader({MakePass("F", "ForwardBase"), MakePass("FA", "ForwardAdd")}));
    shader.AddSubShader(MakeSubShader({MakePass("L", "VertexLMRGBM"), MakePass("P", "PrepassFinal")}));
    shader.PostLoad();
    EXPECT_EQ(shader.GetRenderPathSubShader(kPathVertexLit), 0);
    EXPECT_EQ(shader.GetRenderPathSubShader(kPathForward), -1) << "the vertex-lit entry 0 is smaller";
    EXPECT_EQ(shader.GetRenderPathSubShader(kPathVertexLitLightmapped), 2) << "never cleared";
    // Subshader 2 has a PrepassFinal pass, but an entry of 2 would lie behind the vertex-lit entry
    // 0, just as forward's 1 does.
    EXPECT_EQ(shader.GetRenderPathSubShader(kPathLightPrePass), -1);
    EXPECT_TRUE(shader.GetSubShader(1).hasForwardAdd);
    EXPECT_FALSE(shader.GetSubShader(1).forwardAddShadows);

    // A lit pass without a tag is vertex-lit; shadow passes are found among the counted ones.
    Pass* litPass = MakePass("LIT", nullptr);
    // Set before Setup, which derives the paths from it: an unlit pass without a tag gives mask 5
    // in the LOD test, a lit one gives a single bit.
    litPass->state.lighting = true;
    SubShader* subShader = MakeSubShader({litPass, MakePass("CASTER", "ShadowCaster")});
    subShader->tags[GetShaderTagID("ForceNoShadowCasting")] = GetShaderTagID("True");
    subShader->Setup();
    EXPECT_EQ(subShader->supportedPaths, 1u << kPathVertexLit);
    EXPECT_EQ(subShader->shadowCasterPass, 1);
    EXPECT_EQ(subShader->shadowCollectorPass, -1);
    // The tag turns casting off even though a caster pass was found at index 1.
    EXPECT_FALSE(subShader->castsShadows);
    delete subShader;
}

TEST_F(RuntimeShaderTest, QueueTagsGiveTheSubShaderAndDefaultQueues)
{
    struct Case
    {
        // An offset is added to the named queue: Transparent+1 is 3000 + 1 and Background-10 is
        // 1000 - 10. Lower-case geometry is still found. The unknown Foo falls back to 2000, and
        // its message has appeared twice by the time both queues are read.
        const char* text;
        int32_t queue;
        size_t errors;
    } cases[] = {{"Transparent+1", 3001, 0}, {"geometry", 2000, 0}, {"Background-10", 990, 0}, {"Foo", 2000, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Shader shader;
        SubShader* subShader = MakeSubShader({MakePass("A", nullptr)});
        subShader->tags[GetShaderTagID("QUEUE")] = GetShaderTagID(c.text);
        shader.AddSubShader(subShader);
        ovrintest::LogCapture capture;
        shader.PostLoad();
        EXPECT_EQ(shader.GetDefaultRenderQueue(), c.queue);
        EXPECT_EQ(shader.GetSubShaderRenderQueue(0), c.queue);
        EXPECT_EQ(capture.CountMessagesContaining(std::string("Undefined Queue: '") + c.text + "'"), c.errors);
    }
}

TEST_F(RuntimeShaderTest, WithoutFixedFunctionUnsupportedPassesGoWithALine)
{
    GetGraphicsCaps().hasFixedFunction = false;
    const std::string noPrograms =
        "WARNING: Shader Unsupported: 'Test/S' - Pass 'MAIN' has no shader programs (Fixed-Function not supported)\n";
    {
        ovrintest::LogCapture capture;
        SubShader* subShader = MakeSubShader({MakePass("MAIN", nullptr), MakePass("CASTER", "SHADOWCASTER", true, true)});
        // IsSupported also edits the subshader: MAIN is taken out of the pass list. What remains
        // is a shadow caster with programs, so the subshader still counts as supported and is
        // flagged as having only shadow passes.
        EXPECT_TRUE(subShader->IsSupported(m_Sheet, "Test/S"));
        EXPECT_TRUE(subShader->onlyShadowPasses);
        EXPECT_EQ(PassNames(*subShader), std::vector<std::string>{"CASTER"});
        EXPECT_EQ(capture.ConsoleText(), noPrograms + "WARNING: Shader Unsupported: 'Test/S' - Pass 'MAIN' removed.\n");
        delete subShader;
    }
    {
        ovrintest::LogCapture capture;
        SubShader* subShader = MakeSubShader({MakePass("MAIN", nullptr), MakePass("CASTER", "SHADOWCASTER", true, true),
                                              MakePass("OTHER", nullptr, true, true)});
        // An ordinary pass survives here, and with MAIN gone beside it the whole subshader fails,
        // although OTHER has its programs.
        EXPECT_FALSE(subShader->IsSupported(m_Sheet, "Test/S"));
        EXPECT_EQ(capture.ConsoleText(), noPrograms + "WARNING: Shader Unsupported: 'Test/S' - Pass 'MAIN' removed.\n" +
                                             "WARNING: Shader Unsupported: 'Test/S' - Has unsupported passes\n");
        delete subShader;
    }
    {
        ovrintest::LogCapture capture;
        SubShader* subShader = MakeSubShader({MakePass("MAIN", nullptr)});
        EXPECT_FALSE(subShader->IsSupported(m_Sheet, "Test/S"));
        EXPECT_EQ(subShader->GetPassCount(), 0);
        EXPECT_EQ(capture.ConsoleText(), noPrograms + "WARNING: Shader Unsupported: 'Test/S' - Pass 'MAIN' removed.\n" +
                                             "WARNING: Shader Unsupported: 'Test/S' - All passes removed\n");
        delete subShader;
    }
}

TEST_F(RuntimeShaderTest, AnUnsupportedShadowPassMovesBehindTheCountedPasses)
{
    ovrintest::LogCapture capture;
    // Not last: it moves behind the others, which all stay counted.
    SubShader* first = MakeSubShader({MakePass("CASTER", "ShadowCaster", false), MakePass("A", nullptr),
                                      MakePass("B", "ForwardBase")});
    EXPECT_TRUE(first->IsSupported(m_Sheet, "Test/S"));
    EXPECT_EQ(PassNames(*first), (std::vector<std::string>{"A", "B", "CASTER"}));
    EXPECT_EQ(first->GetCountedPasses(), 2);
    // Setup comes after the support check because pass indices change there: B, built at index 2,
    // is found at 1.
    first->Setup();
    EXPECT_EQ(first->shadowCasterPass, -1) << "light-mode searches see the counted passes only";
    EXPECT_EQ(first->FindPassWithLightMode(kLightModeForwardBase), 1);

    // Last: it stays where it is, outside the count; two of them keep their order.
    SubShader* last = MakeSubShader({MakePass("A", nullptr), MakePass("COLLECTOR", "ShadowCollector", false),
                                     MakePass("CASTER", "ShadowCaster", false)});
    EXPECT_TRUE(last->IsSupported(m_Sheet, "Test/S"));
    EXPECT_EQ(PassNames(*last), (std::vector<std::string>{"A", "COLLECTOR", "CASTER"}));
    EXPECT_EQ(last->GetCountedPasses(), 1);

    // With fixed function an unsupported VertexLMRGBM pass goes silently, any other fails the subshader.
    SubShader* rgbm = MakeSubShader({MakePass("RGBM", "VertexLMRGBM", false), MakePass("A", nullptr)});
    EXPECT_TRUE(rgbm->IsSupported(m_Sheet, "Test/S"));
    EXPECT_EQ(PassNames(*rgbm), std::vector<std::string>{"A"});
    SubShader* failing = MakeSubShader({MakePass("A", nullptr), MakePass("BAD", nullptr, false)});
    EXPECT_FALSE(failing->IsSupported(m_Sheet, "Test/S"));
    const auto line = [](const char* pass) {
        return std::string("WARNING: Shader Unsupported: 'Test/S' - Pass '") + pass + "' shader state not supported\n";
    };
    // One capture covers all four subshaders, and the lines come in the order the passes were
    // checked. The comparison is exact, so it also shows that the removed RGBM pass gets its state
    // line but no separate line about its removal.
    EXPECT_EQ(capture.ConsoleText(), line("CASTER") + line("COLLECTOR") + line("CASTER") + line("RGBM") + line("BAD"));
    delete first;
    delete last;
    delete rgbm;
    delete failing;
}

TEST_F(RuntimeShaderTest, FallbacksAppendClonesAndMissingShadersArePrinted)
{
    Shader fallback;
    Pass* shared = MakePass("SHARED", "ForwardBase");
    SubShader* fallbackSub = MakeSubShader({shared}, 150);
    fallbackSub->tags[GetShaderTagID("QUEUE")] = GetShaderTagID("Transparent");
    fallback.AddSubShader(fallbackSub);
    NamedShaders lookup;
    lookup.shaders["Test/Fallback"] = &fallback;

    ovrintest::LogCapture capture;
    Shader shader;
    shader.AddSubShader(MakeSubShader({MakePass("OWN", nullptr)}, 300));
    shader.fallbackName = "Test/Missing";
    shader.ResolveFallback(lookup, "Test/Main");
    EXPECT_EQ(shader.GetSubShaderCount(), 1);
    EXPECT_EQ(capture.ConsoleText(), "Shader 'Test/Main': fallback shader 'Test/Missing' not found\n");

    capture.Clear();
    shader.fallbackName = "Test/Fallback";
    // The shader's own subshader keeps index 0 and the fallback's clone is appended as index 1.
    // Success prints nothing, which the exact comparison further down relies on.
    shader.ResolveFallback(lookup, "Test/Main");
    ASSERT_EQ(shader.GetSubShaderCount(), 2);
    EXPECT_EQ(shader.GetSubShader(1).GetPass(0), shared) << "the passes are shared";
    EXPECT_EQ(shared->GetRefCount(), 2);
    EXPECT_EQ(shader.GetSubShader(1).lod, 150);
    EXPECT_EQ(shader.GetSubShader(1).tags, fallbackSub->tags);

    shader.dependencies = {{"BaseShader", "Test/Fallback"}, {"AddShader", "Test/Nowhere"}};
    shader.CheckDependenciesAndSupport(lookup, "Test/Main");
    EXPECT_EQ(capture.ConsoleText(), "Shader 'Test/Main': dependency 'AddShader' shader 'Test/Nowhere' not found\n");
    // A missing dependency is only reported: its entry stays and can be looked up. The key is
    // matched by exact letter case, and an unknown key gives null.
    EXPECT_STREQ(shader.FindDependency("AddShader"), "Test/Nowhere");
    EXPECT_EQ(shader.FindDependency("addshader"), nullptr);

    // 200 shuts out the shader's own LOD 300 subshader and admits the clone of 150, so the queue
    // and tags now come from the fallback.
    SetGlobalMaximumShaderLOD(200);
    shader.PostLoad();
    EXPECT_EQ(shader.GetActiveSubShaderIndex(), 1);
    EXPECT_EQ(shader.GetDefaultRenderQueue(), 3000);
    EXPECT_EQ(shader.GetTagValue(GetShaderTagID("QUEUE"), true), GetShaderTagID("Transparent"));
    EXPECT_EQ(shader.GetTagValue(GetShaderTagID("QUEUE"), false), GetShaderTagID("Transparent"));
    EXPECT_EQ(shader.GetTagValue(GetShaderTagID("RenderType"), false), -1);
}

TEST_F(RuntimeShaderTest, TheSupportCheckDropsSubShadersAndGathersStateProperties)
{
    const int32_t zTest = PropertyID("_RuntimeZTest");
    Shader shader;
    auto* defaults = new PropertySheet();
    defaults->SetFloat(PropertyID("_RuntimeDeclared"), 1);
    shader.SetDefaultProperties(defaults);
    Pass* reading = MakePass("READING", nullptr);
    reading->state.zTest = FloatOrProperty::Property(zTest);
    shader.AddSubShader(MakeSubShader({MakePass("BAD", nullptr, false)}));
    shader.AddSubShader(MakeSubShader({reading}));
    shader.AddSubShader(MakeSubShader({MakePass("BAD", nullptr, false)}));
    ovrintest::LogCapture capture;
    // The empty lookup is enough, as this shader has neither fallback nor dependencies. The two
    // bad subshaders stand before and after the good one, which moves from index 1 to 0.
    shader.CheckDependenciesAndSupport(NamedShaders(), "Test/Main");
    ASSERT_EQ(shader.GetSubShaderCount(), 1);
    EXPECT_EQ(shader.GetSubShader(0).GetPass(0), reading);
    EXPECT_EQ(shader.GetStateProperties(), std::vector<int32_t>{zTest});
    // _RuntimeZTest is missing from the default sheet, which holds only _RuntimeDeclared, so the
    // state is marked.
    EXPECT_TRUE(reading->state.dependsOnUndeclaredProperty);
    EXPECT_EQ(shader.GetSubShader(0).channelMask, 1u) << "the vertex channel";

    PropertySheet* copy = shader.CreatePropertySheet();
    EXPECT_EQ(copy->GetFloatOrDefault(PropertyID("_RuntimeDeclared")), 1.0f);
    copy->Release();
    // 77 is the key the prepared block is stored under; FindBlock must be asked with the same one.
    shader.PrepareRenderStates(77, m_Sheet);
    EXPECT_NE(reading->state.FindBlock(77), nullptr);
}
}
