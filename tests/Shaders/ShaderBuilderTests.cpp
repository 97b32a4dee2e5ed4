// Building runtime shaders: program variants per keyword set, parameter tables, use passes,
// fallbacks to oneself, property defaults, and whole texts through ParseShader.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderNames/ShaderErrors.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Shaders/FragmoraTestSupport.h"
#include "tests/Shaders/PassTestDevice.h"
#include "tests/Shaders/ShaderDeviceTest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Fragmora;
using Fragmora::Shader;

// Shaders by name, each built from its text on first use, as the asset's lookup loads them.
class TextShaders final : public ShaderNameLookup
{
public:
    // Find hands out plain pointers into the map, so the shaders live until here. A text that
    // failed to parse left a null entry, and deleting null does nothing.
    ~TextShaders()
    {
        for (auto& [name, shader] : built)
            delete shader;
    }
    // Null means either that no text has the name or that its text gave no shader. Both outcomes
    // of a parse are stored in the map, so each text is parsed once and later calls return the
    // same pointer. The tests rely on that when they compare passes by address.
    const Shader* Find(const std::string& name) const override
    {
        const auto known = built.find(name);
        if (known != built.end())
            return known->second;
        const auto text = texts.find(name);
        if (text == texts.end())
            return nullptr;
        // Errors of a looked-up text end with this call. They do not reach the m_Errors of the
        // test whose shader asked for it.
        ShaderErrors errors;
        std::unique_ptr<ParserShader> tree;
        // Passing *this lets the looked-up text find its own used shaders through the same map.
        Shader* shader = ParseShader(text->second.data(), text->second.size(), *this, tree, errors, kRendererGLES30);
        built[name] = shader;
        return shader;
    }
    std::map<std::string, std::string> texts;
    mutable std::map<std::string, Shader*> built;
};

class ShaderBuilderTest : public ShaderDeviceTest<ovrintest::ApplyLogDevice>
{
protected:
    void SetUp() override
    {
        ShaderDeviceTest::SetUp();
        // A copy by value, taken because the tests write through the reference GetGraphicsCaps
        // returns.
        m_SavedCaps = GetGraphicsCaps();
        // A limit above the highest LOD that the texts here declare, which is 200.
        SetGlobalMaximumShaderLOD(1000);
    }
    void TearDown() override
    {
        // Undoes the changes to shadow maps, texture units and render textures, so that no test
        // sees the caps another one set.
        GetGraphicsCaps() = m_SavedCaps;
        ShaderDeviceTest::TearDown();
    }
    // The keywords are a bit mask with one bit for each keyword index; the default 0 is the
    // variant for no keyword at all.
    static std::unique_ptr<ParserSubProgram> Variant(const char* text, uint64_t keywords = 0)
    {
        auto variant = std::make_unique<ParserSubProgram>();
        variant->text = text;
        variant->keywords = keywords;
        return variant;
    }
    // The shader of a text, or null; the errors stay in m_Errors.
    std::unique_ptr<Shader> Parse(const std::string& text)
    {
        // The parse tree is freed on return, so whatever a test reads afterwards must be held by
        // the shader itself.
        std::unique_ptr<ParserShader> tree;
        return std::unique_ptr<Shader>(ParseShader(text.data(), text.size(), m_Lookup, tree, m_Errors, kRendererGLES30));
    }

    GraphicsCaps m_SavedCaps;
    // Adds up over the builds of one test that share it; a test that wants the count of a single
    // build passes a fresh one.
    PropertyUse m_Use;
    ShaderErrors m_Errors;
    TextShaders m_Lookup;
};

// A failed variant is left out as long as its keyword set has another that works. Where all of a
// set fail, the program ends up unusable instead of merely empty.
TEST_F(ShaderBuilderTest, EachKeywordSetOffersItsUsableVariantsElseItsFailedOnes)
{
    // The keyword's index becomes its bit, so this holds for indices 0 to 63 only.
    const uint64_t a = uint64_t(1) << ShaderKeywordMap::GetOrCreate("BUILDER_A");
    ParserProgram parsed;
    parsed.subPrograms.push_back(Variant("!!GLES3 FAIL first", a));
    parsed.subPrograms.push_back(Variant("!!GLES3 second", a));
    parsed.subPrograms.push_back(Variant("!!GLES3 plain"));
    parsed.subPrograms.push_back(Variant("!!GLES only ES 2.0"));
    parsed.subPrograms.push_back(Variant("metal_vs only Metal"));
    Program* program = BuildProgram(parsed, kGpuProgramVertex, -1, m_Errors, m_Use);
    EXPECT_TRUE(program->IsUsable());
    // Of the five texts, the FAIL one loses to its working sibling and the ES 2.0 and Metal ones
    // belong to other renderers, which leaves "second" and "plain".
    ASSERT_EQ(program->GetVariantCount(), 2) << "the failed one of BUILDER_A is not offered; other renderers' texts are not built";
    bool computed = false;
    // Variant 0 is "second": the failed text ahead of it takes up no index.
    EXPECT_EQ(program->FindSubProgram(a, computed), program->GetVariant(0));
    program->Release();

    ParserProgram failing;
    failing.subPrograms.push_back(Variant("!!GLES3 FAIL one", a));
    failing.subPrograms.push_back(Variant("!!GLES3 FAIL two", a));
    Program* failed = BuildProgram(failing, kGpuProgramVertex, -1, m_Errors, m_Use);
    // A count of 0 alone does not mean failure. The shadow rows below also reach 0 yet stay
    // usable, because they carry a program id.
    EXPECT_EQ(failed->GetVariantCount(), 0);
    EXPECT_FALSE(failed->IsUsable()) << "both were offered and refused";
    failed->Release();

    // Native shadow variants need the capability or the unknown renderer.
    const uint64_t native = uint64_t(1) << ShaderKeywordMap::GetOrCreate("SHADOWS_NATIVE");
    // One parsed program serves all three rows, so building must leave the parsed texts as they
    // were.
    ParserProgram shadows;
    shadows.subPrograms.push_back(Variant("!!GLES3 native", native));
    for (const auto& [hasNative, renderer, built] : {std::tuple{false, int(kRendererGLES30), 0},
                                                    std::tuple{true, int(kRendererGLES30), 1},
                                                    std::tuple{false, int(kRendererUnknown), 1}})
    {
        GetGraphicsCaps().hasNativeShadowMap = hasNative;
        m_Device.SetRenderer(renderer);
        // The 7 is the program id, expected back unchanged; the builds above pass -1 and so have
        // only their variants to make them usable.
        Program* shadowProgram = BuildProgram(shadows, kGpuProgramVertex, 7, m_Errors, m_Use);
        EXPECT_EQ(shadowProgram->GetVariantCount(), built);
        EXPECT_EQ(shadowProgram->GetGpuProgramID(), 7);
        EXPECT_TRUE(shadowProgram->IsUsable()) << "a program id counts as usable";
        shadowProgram->Release();
    }
}

// One parsed variant is built three times: with the tables of its text, with parameters reported
// by the device, and with one texture too many.
TEST_F(ShaderBuilderTest, ParameterTablesTakeValuesBeforeMatricesAndRoundedConstantBuffers)
{
    ParserSubProgram parsed;
    parsed.text = "!!GLES3 tables";
    // The matrix is added first on purpose, so the order checked below must come from the builder
    // and not from the order of these calls.
    parsed.matrixParams.push_back({"_BuilderMatrix", kValueFloat, 0, 4});
    parsed.valueParams.push_back({"_BuilderVector", kValueFloat, 4, 4});
    // A size of 20 is no multiple of 16 and is expected back as 32, while the 32 of the second
    // buffer stays. Only the first buffer has a member and bindings.
    ParserConstantBuffer odd{"BuilderOdd", {}, {{"_BuilderInOdd", kValueFloat, 0, 4}}, 20};
    ParserConstantBuffer even{"BuilderEven", {}, {}, 32};
    parsed.constantBuffers = {odd, even};
    parsed.bufferBindings = {{"BuilderOdd", 1}, {"BuilderOdd", 3}};
    parsed.textureParams.push_back({"_BuilderTex", 0, 0, 2});
    SubProgram* variant = BuildSubProgram(parsed, m_Errors, m_Use);
    // A reference into the variant, so every check on it has to come before DestroySubProgram.
    const GpuProgramParameters& table = *variant->parameters[0];
    ASSERT_EQ(table.GetValueParams().Size(), 2u);
    EXPECT_EQ(table.GetValueParams()[0].nameID, PropertyID("_BuilderVector")) << "values first";
    EXPECT_EQ(table.GetValueParams()[1].nameID, PropertyID("_BuilderMatrix"));
    ASSERT_EQ(table.GetConstantBuffers().Size(), 2u);
    // Buffers keep their parsed order: entry 0 is BuilderOdd, grown from 20 to 32 bytes, and entry
    // 1 is BuilderEven.
    EXPECT_EQ(table.GetConstantBuffers()[0].size, 32);
    EXPECT_EQ(table.GetConstantBuffers()[0].bindPoint, 3) << "the later binding wins";
    EXPECT_EQ(table.GetConstantBuffers()[1].size, 32);
    // No binding names BuilderEven, and -1 is what an unbound buffer keeps.
    EXPECT_EQ(table.GetConstantBuffers()[1].bindPoint, -1);
    EXPECT_EQ(table.GetTextureParams().Size(), 1u);
    EXPECT_EQ(variant->channels.channelForTarget[1], 0) << "the vertex bound when nothing is";
    // 180 in all. The member inside BuilderOdd counts, but neither the buffer's padding nor the
    // empty BuilderEven adds anything.
    EXPECT_EQ(m_Use.byteTotal, 16 + 68 + 16 + 80) << "vector, matrix, buffer member, texture";
    EXPECT_EQ(variant->parameters[1], variant->parameters[0]) << "one table for every fog mode";
    EXPECT_TRUE(variant->program->IsSupported());
    m_Device.DestroySubProgram(variant);

    // A program that reports its own parameters keeps them, not the text's register numbers.
    m_Device.reflectedVector = "_BuilderVector";
    // A fresh use, since m_Use already holds the properties of the first build and would hide that
    // only one is added here.
    PropertyUse reflectedUse;
    SubProgram* reflected = BuildSubProgram(parsed, m_Errors, reflectedUse);
    ASSERT_EQ(reflected->parameters[0]->GetValueParams().Size(), 1u);
    // The 7 comes from the device; the text gave this vector 4. The matrix of the text is gone
    // too, hence the single value.
    EXPECT_EQ(reflected->parameters[0]->GetValueParams()[0].index, 7);
    EXPECT_EQ(reflectedUse.ids.Size(), 1u) << "its property is a use of the pass";
    m_Device.DestroySubProgram(reflected);
    // Without this the next build would again take the device's parameters in place of the text's.
    m_Device.reflectedVector = nullptr;

    // More textures than the device combines make the program unusable.
    GetGraphicsCaps().maxTextureImageUnits = 1;
    // The second texture of the parsed variant, against a limit of one. The build still returns a
    // variant that must be destroyed; only its program reports that it cannot be used.
    parsed.textureParams.push_back({"_BuilderTex2", 1, 1, 2});
    SubProgram* crowded = BuildSubProgram(parsed, m_Errors, m_Use);
    EXPECT_FALSE(crowded->program->IsSupported());
    m_Device.DestroySubProgram(crowded);
}

// A UsePass names a shader and a pass in one string, and takes every pass of that name by
// reference. If nothing is found, the whole subshader goes, not just the one entry.
TEST_F(ShaderBuilderTest, UsePassesShareThePassesTheyName)
{
    // Two passes share a name, so a single UsePass has to bring in both.
    m_Lookup.texts["Builder/A"] = "Shader \"Builder/A\" { SubShader { Pass { Name \"Base\" } Pass { Name \"Base\" } "
                                  "Pass { Name \"Other\" } } }";
    m_Lookup.texts["Builder/A/B"] = "Shader \"Builder/A/B\" { SubShader { Pass { Name \"C\" } } }";
    // The string is split at its last slash: "Builder/A/B/C" is pass C of "Builder/A/B", not pass
    // "B/C" of "Builder/A". Declared names match in upper case, so BASE finds the passes declared
    // as "Base" while "Base" itself finds none. "/B" has no shader part and "AB" has no slash, and
    // only these two count as errors.
    struct Case
    {
        const char* usePass;
        int passes; // -1: the subshader is dropped
        bool error;
    } cases[] = {
        {"Builder/A/BASE", 2, false}, {"Builder/A/B/C", 1, false}, {"Builder/A/Base", -1, false},
        {"Builder/Missing/BASE", -1, false}, {"/B", -1, true}, {"AB", -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.usePass);
        m_Errors = ShaderErrors();
        // The second subshader keeps the shader alive when the first is dropped, so a drop shows
        // as a count of 1 instead of a null shader.
        const std::string text = std::string("Shader \"Builder/User\" { SubShader { UsePass \"") + c.usePass +
                                 "\" } SubShader { Pass { Name \"OWN\" } } }";
        std::unique_ptr<Shader> shader = Parse(text);
        ASSERT_NE(shader, nullptr);
        ASSERT_EQ(shader->GetSubShaderCount(), c.passes < 0 ? 1 : 2);
        if (c.passes > 0)
        {
            const SubShader& used = shader->GetSubShader(0);
            ASSERT_EQ(used.GetPassCount(), c.passes);
            // Cuts the shader name at the last slash, "Builder/A/BASE" giving "Builder/A". The
            // lookup returns the shader that the parse above already built, which makes the
            // address comparison meaningful.
            const Shader* source = m_Lookup.Find(std::string(c.usePass).substr(0, std::string(c.usePass).rfind('/')));
            EXPECT_EQ(used.GetPass(0), source->GetSubShader(0).GetPass(0)) << "shared, not copied";
            // One reference from the source shader and one from this user. The user dies at the
            // end of each round, so the count does not grow from case to case.
            EXPECT_EQ(used.GetPass(0)->GetRefCount(), 2);
        }
        EXPECT_EQ(m_Errors.HasErrors(), c.error);
        if (c.error)
        {
            EXPECT_EQ(m_Errors.GetErrors()[0].message,
                      std::string("UsePass: unable to separate shader/passname part in '") + c.usePass + "'");
        }
    }

    // A shader whose only subshader is dropped fails with the warning, unless its fallback is off.
    m_Errors = ShaderErrors();
    EXPECT_EQ(Parse("Shader \"Builder/Lost\" { SubShader { UsePass \"Builder/Missing/X\" } }"), nullptr);
    EXPECT_EQ(ovrintest::ErrorLines(m_Errors),
              std::vector<std::string>{"-1: warning: No subshaders can run on this graphics card"});
    m_Errors = ShaderErrors();
    EXPECT_EQ(Parse("Shader \"Builder/Lost\" { SubShader { UsePass \"Builder/Missing/X\" } Fallback Off }"), nullptr);
    // Stricter than HasErrors: not even a warning may remain when the fallback is off.
    EXPECT_TRUE(m_Errors.IsEmpty());
}

// One text covers each kind of property default, a grab pass and a fallback to the shader's own
// name.
TEST_F(ShaderBuilderTest, TextsBecomeShadersWithTheirDefaultsAndFallbackRules)
{
    const std::string text =
        "Shader \"Builder/Self\" { Properties { _C (\"c\", Color) = (1, 0.5, 0, 1) _R (\"r\", Range (0, 2)) = 1.5 "
        "_V (\"v\", Vector) = (1, 2, 3, 4) _T (\"t\", 2D) = \"white\" { } } "
        "SubShader { Tags { \"Queue\" = \"Transparent\" } LOD 200 Pass { Name \"P\" ZTest [_R] } "
        "GrabPass { \"_BuilderGrab\" } } Fallback \"Builder/Self\" }";
    GetGraphicsCaps().hasRenderToTexture = true; // the grab pass needs render textures
    GetGraphicsCaps().npotRenderTextures = 2;
    std::unique_ptr<Shader> shader = Parse(text);
    ASSERT_NE(shader, nullptr) << ovrintest::ErrorLines(m_Errors)[0];
    // Naming itself as fallback costs only a warning; the shader is still built, with the name
    // cleared so that it never leads back to itself.
    EXPECT_EQ(ovrintest::ErrorLines(m_Errors),
              std::vector<std::string>{"0: warning: can't fallback to the same shader name 'Builder/Self'"});
    EXPECT_TRUE(shader->fallbackName.empty());
    const PropertySheet& defaults = *shader->GetDefaultProperties();
    // Colors and vectors are both read as four floats, so this flag is what tells _C from _V.
    EXPECT_TRUE(defaults.IsColorProperty(PropertyID("_C")));
    EXPECT_EQ(defaults.GetVectorOrDefault(PropertyID("_C"))[1], 0.5f);
    EXPECT_EQ(defaults.GetFloatOrDefault(PropertyID("_R")), 1.5f);
    EXPECT_FALSE(defaults.IsColorProperty(PropertyID("_V")));
    EXPECT_EQ(defaults.GetVectorOrDefault(PropertyID("_V"))[3], 4.0f);
    EXPECT_NE(defaults.GetTexEnv(PropertyID("_T")), nullptr);

    ASSERT_EQ(shader->GetSubShaderCount(), 1);
    const SubShader& subShader = shader->GetSubShader(0);
    EXPECT_EQ(subShader.lod, 200);
    ASSERT_EQ(subShader.GetPassCount(), 2);
    EXPECT_EQ(subShader.GetPass(0)->name, "P");
    EXPECT_EQ(subShader.GetPass(1)->GetKind(), kPassGrab);
    EXPECT_EQ(subShader.GetPass(1)->grabTextureName, PropertyID("_BuilderGrab"));
    // Of the four properties only _R is used in render state, through ZTest [_R], so only it is
    // listed.
    EXPECT_EQ(shader->GetStateProperties(), std::vector<int32_t>{PropertyID("_R")});
    // The queue is read after PostLoad; the Transparent tag stands for 3000.
    shader->PostLoad();
    EXPECT_EQ(shader->GetDefaultRenderQueue(), 3000);

    // A byte order mark changes nothing; a parse error gives no shader but the tree.
    m_Errors = ShaderErrors();
    // The three bytes are the UTF-8 mark, put before the same text that parsed above.
    std::unique_ptr<Shader> marked = Parse("\xEF\xBB\xBF" + text);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->GetSubShader(0).GetPassCount(), 2);
    std::unique_ptr<ParserShader> tree;
    // ZTest wants a comparison or a property in brackets, and Sideways is neither.
    const std::string broken = "Shader \"Builder/Broken\" { SubShader { Pass { ZTest Sideways } } }";
    EXPECT_EQ(ParseShader(broken.data(), broken.size(), m_Lookup, tree, m_Errors, kRendererGLES30), nullptr);
    EXPECT_TRUE(m_Errors.HasErrors());
}
}
