// The shader asset: the default shader in place of texts that cannot run, shadow passes, tags, the
// global LOD, baked lookups, resets, the written baked flag, and the script mapper's names.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Fragmora/Pass.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Shaders/MaterialDrawSupport.h"
#include "tests/Shaders/ObjectBytes.h"
#include "tests/Shaders/PassTestDevice.h"
#include "tests/Shaders/ShaderDeviceTest.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Checks the shader asset from its text to the runtime form it draws with: SetScript parses, and a
// shader that cannot run shares the default shader's form, which IsSupported reports as false. The
// fixture installs a loader that builds the default shader from the content folder, then puts a
// script mapper in the manager slot, where parsing looks up other shaders by name. Make parses a
// text, keeps the shader for deletion and can add it to the mapper. The last two tests run outside
// the fixture, and the final one requires that no device exists.
std::string ErrorShaderText()
{
    std::ifstream file(ovrintest::SourceDir() + "/tools/ContentWriter/Shaders/Internal-ErrorShader.shader");
    std::stringstream text;
    // A file that cannot be opened gives an empty text and no error here; it would show up later,
    // in the default shader.
    text << file.rdbuf();
    return text.str();
}

// The default resources' shaders, made from the content folder's texts.
Shader* LoadBuiltinShader(const char* name)
{
    if (std::string(name) != "Internal-ErrorShader.shader")
        return nullptr;
    Shader* shader = CreateObjectFromCode<Shader>();
    shader->SetScript(ErrorShaderText());
    return shader;
}

class ShaderAssetTest : public ShaderDeviceTest<ovrintest::ApplyLogDevice>
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        ShaderDeviceTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        // Must be in place before GetDefault, which gets the error shader through it.
        SetBuiltinShaderLoader(&LoadBuiltinShader);
        m_Default = Shader::GetDefault();
        ASSERT_NE(m_Default, nullptr);
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetGameManagerSlot(kScriptMapperSlot, m_Mapper);
        // TearDown does not restore this limit, and the shadow and LOD test ends at 50, so the
        // set-up gives each test a fresh one.
        Shader::SetGlobalMaximumLOD(1000);
    }
    void TearDown() override
    {
        // Cleared first, so the slot never points at a deleted mapper. The test's shaders then go
        // before the default one, whose form the unsupported ones share.
        SetGameManagerSlot(kScriptMapperSlot, nullptr);
        Object::DeleteObject(m_Mapper);
        for (Shader* shader : m_Shaders)
            Object::DeleteObject(shader);
        // The default shader's passes hold this test's device objects: it goes with the device.
        Shader::CleanupShaderSystem();
        Object::DeleteObject(m_Default);
        SetBuiltinShaderLoader(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        ShaderDeviceTest::TearDown();
    }
    Shader* Make(const std::string& text, const char* mappedName = nullptr)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        m_Shaders.push_back(shader);
        shader->SetScript(text);
        // A shader without a mapped name cannot be found through this mapper, so UsePass and
        // Fallback in other texts do not see it.
        if (mappedName != nullptr)
            m_Mapper->AddShader(shader, mappedName);
        return shader;
    }

    GraphicsCaps m_SavedCaps;
    Shader* m_Default = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
};

TEST_F(ShaderAssetTest, TextsThatCannotRunDrawAsTheDefaultShader)
{
    Shader* fine = Make("Shader \"Asset/Fine\" { SubShader { Pass { } } }");
    EXPECT_TRUE(fine->IsSupported());
    EXPECT_STREQ(fine->GetName(), "Asset/Fine");
    EXPECT_NE(fine->GetShaderLabShader(), Shader::GetDefault()->GetShaderLabShader());

    ovrintest::LogCapture capture;
    Shader* broken = Make("Shader \"Asset/Broken\" { SubShader { Pass { ZTest Sideways } } }");
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_EQ(broken->GetShaderLabShader(), Shader::GetDefault()->GetShaderLabShader());
    EXPECT_NE(capture.ConsoleText().find("WARNING: Shader Unsupported: 'Asset/Broken' - Setting to default shader.\n"),
              std::string::npos);
    EXPECT_TRUE(capture.HasMessageContaining("Shader error in 'Asset/Broken'"));

    capture.Clear();
    // No syntax error is needed: a shader without a subshader has nothing to run and ends the same
    // way.
    Shader* empty = Make("Shader \"Asset/Empty\" { }");
    EXPECT_FALSE(empty->IsSupported());
    EXPECT_NE(capture.ConsoleText().find("WARNING: Shader Unsupported: 'Asset/Empty' - Setting to default shader.\n"),
              std::string::npos);
    EXPECT_TRUE(Shader::GetDefault()->IsSupported() == false) << "the default shader's form is the shared one";
}

// A shader made from code has no text to parse until it is given one: it logs nothing and draws as
// the default shader meanwhile. A loaded shader whose text is empty still reports it.
TEST_F(ShaderAssetTest, AShaderMadeFromCodeParsesOnlyTheTextItIsGiven)
{
    ovrintest::LogCapture capture;
    Shader* shader = CreateObjectFromCode<Shader>();
    m_Shaders.push_back(shader);
    EXPECT_EQ(capture.ConsoleText(), "");
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_TRUE(shader->SetScript("Shader \"Asset/Later\" { SubShader { Pass { } } }"));
    EXPECT_EQ(capture.ConsoleText(), "");

    Shader* loaded = CreateObjectFromCode<Shader>();
    m_Shaders.push_back(loaded);
    loaded->AfterLoad(kAfterLoadReadOnMainThread);
    EXPECT_FALSE(loaded->IsSupported());
    EXPECT_TRUE(capture.HasMessageContaining("Parse error"));
}

TEST_F(ShaderAssetTest, ShadowPassesTagsAndTheGlobalLOD)
{
    // Subshaders 0, 1 and 2 have LOD 300, 200 and 100, and only the last has shadow passes.
    Shader* shader = Make("Shader \"Asset/Shadows\" { "
                          "SubShader { LOD 300 Tags { \"RenderType\" = \"Opaque\" } Pass { } } "
                          "SubShader { LOD 200 Tags { \"ForceNoShadowCasting\" = \"True\" } Pass { } } "
                          "SubShader { LOD 100 Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } "
                          "Pass { Tags { \"LightMode\" = \"ShadowCollector\" } } } }");
    ASSERT_TRUE(shader->IsSupported());
    Fragmora::Pass* caster = shader->GetShadowCasterPass(2);
    ASSERT_NE(caster, nullptr);
    EXPECT_EQ(shader->GetShadowCasterPass(0), caster) << "the shader-wide caster for a subshader without one";
    EXPECT_EQ(shader->GetShadowCasterPass(1), nullptr) << "a subshader that casts no shadows";
    EXPECT_EQ(shader->GetShadowCollectorPass(0), shader->GetShadowCollectorPass(2));
    // Without this the comparison above would also hold for two nulls.
    EXPECT_NE(shader->GetShadowCollectorPass(0), nullptr);
    EXPECT_EQ(shader->FindSubShaderWithTag(Fragmora::GetShaderTagID("RenderType"), Fragmora::GetShaderTagID("Opaque")), 0);
    EXPECT_EQ(shader->FindSubShaderWithTag(Fragmora::GetShaderTagID("RenderType"), Fragmora::GetShaderTagID("Cutout")), -1);

    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
    // The setter updates shaders that already exist, with no call on the shader itself: 250 shuts
    // out LOD 300 and admits 200, so index 1. Setting the same value again must leave that as it
    // is.
    Shader::SetGlobalMaximumLOD(250);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);
    Shader::SetGlobalMaximumLOD(250);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);
    Shader::SetGlobalMaximumLOD(50);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0) << "none eligible: the first";
}

TEST_F(ShaderAssetTest, BakedShadersFindOnlyTheirDependencies)
{
    Make("Shader \"Asset/Base\" { SubShader { Pass { Name \"Shared\" } } }", "Asset/Base");
    // The pass is named Shared and asked for as SHARED, so letter case does not matter here.
    Shader* user = Make("Shader \"Asset/User\" { SubShader { UsePass \"Asset/Base/SHARED\" } }");
    EXPECT_TRUE(user->IsSupported());
    ASSERT_EQ(user->GetDependencies().size(), 1u) << "the lookup recorded the shader it found";

    ovrintest::LogCapture capture;
    Shader* baked = CreateObjectFromCode<Shader>();
    m_Shaders.push_back(baked);
    // Set before the text, as the lookups happen while SetScript parses. Asset/Base is in the
    // mapper all along, so the missing fallback shows that a baked shader does not find others
    // there.
    baked->SetBaked(true);
    baked->SetScript("Shader \"Asset/Baked\" { SubShader { Pass { } } Fallback \"Asset/Base\" }");
    EXPECT_EQ(baked->GetShaderLabShader()->GetSubShaderCount(), 1) << "the fallback is not among its dependencies";
    EXPECT_NE(capture.ConsoleText().find("Shader 'Asset/Baked': fallback shader 'Asset/Base' not found"),
              std::string::npos);

    // The user's list holds Asset/Base. Parsing the same text again now finds the fallback, so its
    // one subshader joins the shader's own: 1 + 1 = 2.
    baked->GetDependencies() = user->GetDependencies();
    baked->SetScript(baked->GetScriptText());
    EXPECT_EQ(baked->GetShaderLabShader()->GetSubShaderCount(), 2);
}

TEST_F(ShaderAssetTest, ListedShadersResetToTheDefaultAndRecreatedOnesParseAgain)
{
    Shader* shader = Make("Shader \"Asset/Reset\" { SubShader { Pass { } } }");
    Shader* other = Make("Shader \"Asset/Other\" { SubShader { Pass { } } }");
    Shader::DeleteAllParsedShaders();
    EXPECT_TRUE(shader->IsSupported()) << "an empty list changes nothing";
    Shader::AddToResetList(shader);
    Shader::AddToResetList(shader);
    Shader::DeleteAllParsedShaders();
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_TRUE(other->IsSupported());
    EXPECT_TRUE(Fragmora::GetShaderResetList().empty());

    const Fragmora::Shader* defaultForm = Shader::GetDefault()->GetShaderLabShader();
    // Shaders are parsed again from their kept text, so the reset one gets a form of its own back.
    // The default is the exception: its pointer, saved above, must stay the same, since
    // unsupported shaders share that form.
    Shader::RecreateAllGpuPrograms();
    EXPECT_TRUE(other->IsSupported());
    EXPECT_FALSE(other->NeedsParse());
    EXPECT_NE(other->GetShaderLabShader(), nullptr);
    EXPECT_EQ(Shader::GetDefault()->GetShaderLabShader(), defaultForm) << "the default keeps its form";
    EXPECT_TRUE(shader->IsSupported()) << "parsed again from its text";
}

TEST_F(ShaderAssetTest, AWrittenShaderIsAlwaysBaked)
{
    Shader* shader = Make("Shader \"Asset/Written\" { SubShader { Pass { } } }");
    ASSERT_FALSE(shader->IsBaked());
    const std::vector<uint8_t> bytes = ovrintest::WriteObjectBytes(*shader);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.size() % 4, 0u);
    // The flag is 1 although the object in memory is not baked. If there were 100 bytes, the flag
    // would be at 96 with padding in 97 to 99, and the dependency count would start at 92.
    EXPECT_EQ(bytes[bytes.size() - 4], 1) << "the baked byte, then padding";
    EXPECT_EQ(bytes[bytes.size() - 8], 0) << "no dependencies";

    Shader* read = CreateObjectFromCode<Shader>();
    m_Shaders.push_back(read);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    read->VirtualTransfer(transfer);
    // The reader stops exactly at the end, so reading takes up the same fields and padding that
    // writing put out.
    EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
    EXPECT_EQ(read->GetScriptText(), shader->GetScriptText());
    EXPECT_TRUE(read->IsBaked());
    // The transfer only fills in the fields; AfterLoad does the parsing, so the name is asked for
    // after it.
    read->AfterLoad(0);
    EXPECT_STREQ(read->GetName(), "Asset/Written");
}

TEST_F(ShaderAssetTest, TheScriptMapperFindsLegacyNamesAndSkipsHiddenEngineShaders)
{
    Shader* specular = Make("Shader \"Specular\" { SubShader { Pass { } } }", "Specular");
    // The legacy name has a leading space and leads to the shader mapped as Specular; without the
    // space it is unknown.
    EXPECT_EQ(m_Mapper->FindShader(" Glossy"), specular);
    EXPECT_EQ(m_Mapper->FindShader("Glossy"), nullptr);

    struct Case
    {
        // Of two shaders with one name, the later wins when neither has flags. A shader with flags
        // 13 is passed over for one with 0, whichever side it is on, so {0, 13} gives the earlier
        // and {13, 0} the later.
        unsigned earlierFlags, laterFlags;
        int expected; // 0 the earlier, 1 the later
    } cases[] = {{0, 13, 0}, {13, 0, 1}, {0, 0, 1}};
    for (const Case& c : cases)
    {
        // Each case has its own mapper, so the Diffuse shaders of earlier cases, alive until
        // TearDown, are not candidates.
        ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
        Shader* earlier = Make("Shader \"Diffuse\" { SubShader { Pass { } } }");
        Shader* later = Make("Shader \"Diffuse\" { SubShader { Pass { } } }");
        if (later->GetInstanceID() < earlier->GetInstanceID())
            std::swap(earlier, later); // the name map holds them by instance ID
        earlier->SetHideFlags(c.earlierFlags);
        later->SetHideFlags(c.laterFlags);
        mapper->AddShader(earlier, "Diffuse");
        mapper->AddShader(later, "Diffuse");
        EXPECT_EQ(mapper->FindShader("Diffuse"), c.expected == 0 ? earlier : later);
        Object::DeleteObject(mapper);
    }

    // Not kept in m_Shaders, since the test deletes it itself. The test does not take the name out
    // of the mapper, and a lookup after the deletion must give null.
    Shader* gone = CreateObjectFromCode<Shader>();
    m_Mapper->AddShader(gone, "Asset/Gone");
    Object::DeleteObject(gone);
    EXPECT_EQ(m_Mapper->FindShader("Asset/Gone"), nullptr);
}
}

namespace
{
TEST(CGProgramTest, KeepsItsTextAndAnEmptyTextAssetName)
{
    // The program only has to keep its text, so the engine is started but no device is set up.
    ovrintest::StartEngineForTests();
    CGProgram* program = CreateObjectFromCode<CGProgram>();
    program->SetScript("float4 frag() : COLOR { return 1; }");
    EXPECT_EQ(program->GetScriptText(), "float4 frag() : COLOR { return 1; }");
    EXPECT_EQ(program->GetScriptClassName(), "");
    Object::DeleteObject(program);
}
}

namespace
{
// A process without a device (the content writer, the level-load benchmark) loads the UI's shaders
// as they are, each pass with its program, instead of judging their ES programs against a desktop
// renderer it does not have and logging every one unsupported.
TEST(ShaderWithoutDevice, TheUiShadersLoadAsWrittenWithNothingUnsupported)
{
    ovrintest::StartEngineForTests();
    // The test rests on this: with a device present, the programs would be judged against it.
    // Fixtures that ran earlier must have taken theirs down.
    ASSERT_EQ(CurrentGfxDevice(), nullptr);
    Fragmora::InitializeGlobals();
    for (const char* file : ovrintest::kContentUiShaderFiles)
    {
        SCOPED_TRACE(file);
        ovrintest::LogCapture capture;
        Shader* shader = CreateObjectFromCode<Shader>();
        shader->SetScript(ovrintest::ContentShaderText(file));
        EXPECT_EQ(capture.ConsoleText(), "");
        const Fragmora::Shader* form = shader->GetShaderLabShader();
        // A shader with no form or no subshader fails the expectation and skips the block below,
        // so the object is still deleted and the next file still runs.
        const bool hasSubShader = form != nullptr && form->GetSubShaderCount() > 0;
        EXPECT_TRUE(hasSubShader);
        if (hasSubShader)
        {
            const Fragmora::SubShader& subShader = form->GetActiveSubShader();
            // Without this an empty subshader would pass, since the loop would check nothing.
            EXPECT_GT(subShader.GetPassCount(), 0);
            // An ES program is one text of both stages, in the vertex slot.
            for (int pass = 0; pass < subShader.GetPassCount(); ++pass)
                EXPECT_NE(subShader.GetPass(pass)->state.GetProgram(kGpuProgramVertex), nullptr) << "pass " << pass;
        }
        Object::DeleteObject(shader);
    }
}
}
