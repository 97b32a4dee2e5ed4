// The terrain engine's shader texts on the OpenGL ES 3.0 device on Mesa: each builds its programs
// and declares the tags, properties and dependencies the splat materials read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tools/ContentWriter/ContentShaders.h"

namespace
{
// Loads the engine's terrain, tree and detail shader texts into Shader objects on a GL device and
// checks the name, tag, properties and dependencies they report. The fixture puts a script mapper
// into its manager slot; AddShader parses a text, records the object for deletion and registers it
// under its declared name, which is what the later lookups by name rely on. A shader must
// therefore be added before a test asks for it by name. Shaders and materials share one list,
// which TearDown deletes before the mapper and the base fixture's state.
class TerrainShaderGL : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        // The class types have to be registered before CreateObjectFromCode can make the mapper.
        ovrintest::StartEngineForTests();
        GLES30SceneTest::SetUp();
        Fragmora::InitializeGlobals();
        mapper = CreateObjectFromCode<ScriptMapper>();
        SetGameManagerSlot(kScriptMapperSlot, mapper);
    }
    void TearDown() override
    {
        // Runs in creation order, so a shader goes before the material made from it, and the
        // mapper is still in its slot meanwhile.
        for (Object* object : objects)
            Object::DeleteObject(object);
        // Emptied before the mapper is deleted, so the slot never holds a dead pointer.
        SetGameManagerSlot(kScriptMapperSlot, nullptr);
        Object::DeleteObject(mapper);
        GLES30SceneTest::TearDown();
    }
    Shader* AddShader(const char* file)
    {
        const char* text = FindContentShaderText(file);
        EXPECT_NE(text, nullptr) << file;
        Shader* shader = CreateObjectFromCode<Shader>();
        // Recorded before the text is parsed, so a shader whose text is refused is still deleted.
        objects.push_back(shader);
        // The null check above records a failure and runs on, so a missing text must not reach
        // SetScript as a null pointer.
        EXPECT_TRUE(shader->SetScript(text != nullptr ? text : "")) << file;
        // The key is the name declared in the text, not the file name, so this has to follow
        // SetScript.
        mapper->AddShader(shader, shader->GetName());
        return shader;
    }

    ScriptMapper* mapper = nullptr;
    std::vector<Object*> objects;
};
} // namespace

TEST_F(TerrainShaderGL, TheEngineShaderTextsDeclareWhatTheMaterialsBind)
{
    struct Case
    {
        const char* file;
        const char* name;
        const char* splatCount;
        std::vector<std::string> properties;
    };
    const Case cases[] = {
        {"TerrainEngine-FirstPass.shader", "Nature/Terrain/Diffuse", "4",
         {"_Control", "_Splat0", "_Splat1", "_Splat2", "_Splat3", "_MainTex"}},
        {"TerrainEngine-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "4",
         {"_Control", "_Splat0", "_Splat1", "_Splat2", "_Splat3", "_MainTex"}},
        {"TerrainEngine-BaseMap.shader", "Hidden/TerrainEngine/Splatmap/BaseMap", "", {"_MainTex", "_Color"}},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the printed console text to the shader under test.
        ovrintest::LogCapture log;
        Shader* shader = AddShader(c.file);
        EXPECT_STREQ(shader->GetName(), c.name) << c.file << log.ConsoleText();
        const Fragmora::Shader* form = shader->GetShaderLabShader();
        // Stops the test here because the next line reads through the pointer.
        ASSERT_NE(form, nullptr) << c.file << log.ConsoleText();
        const Fragmora::ShaderTagID tag = form->GetTagValue(Fragmora::GetShaderTagID("SplatCount"), false);
        // A negative id means the tag was not found and must not be turned into a string; it
        // compares as empty text, as the base map's row expects.
        EXPECT_EQ(std::string(tag >= 0 ? Fragmora::GetShaderTagString(tag) : ""), c.splatCount) << c.file;
        Material* material = Material::CreateMaterialForShader(shader, 0);
        objects.push_back(material);
        for (const std::string& property : c.properties)
            EXPECT_TRUE(material->HasProperty(Fragmora::PropertyID(property.c_str()))) << c.file << " " << property;
    }
    // The first pass names the other two, which the materials find through it.
    AddShader("TerrainEngine-AddPass.shader");
    // The loop has already registered these names once. This round adds fresh objects under the
    // same names, the first pass last, so both shaders it depends on are in the mapper before it.
    AddShader("TerrainEngine-BaseMap.shader");
    Shader* first = AddShader("TerrainEngine-FirstPass.shader");
    Shader* add = first->GetDependencyShader("AddPassShader");
    Shader* base = first->GetDependencyShader("BaseMapShader");
    ASSERT_NE(add, nullptr);
    ASSERT_NE(base, nullptr);
    // Compared by name, not by pointer, since two objects of each name have been registered by
    // now.
    EXPECT_STREQ(add->GetName(), "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    EXPECT_STREQ(base->GetName(), "Hidden/TerrainEngine/Splatmap/BaseMap");
    // The old first-pass name reaches the first pass.
    Shader* byOldName = mapper->FindShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    // No case declares this name, so a hit means the mapper itself leads from the old name to the
    // current one.
    ASSERT_NE(byOldName, nullptr);
    EXPECT_STREQ(byOldName->GetName(), "Nature/Terrain/Diffuse");
}

TEST_F(TerrainShaderGL, TheTreeAndDetailShaderTextsBuildAndTheTreesNameTheirImposterShaders)
{
    struct Case
    {
        const char* file;
        const char* name;
        std::vector<std::string> properties;
    };
    const Case cases[] = {
        {"TerrainEngine-BillboardTree.shader", "Hidden/TerrainEngine/BillboardTree", {"_MainTex"}},
        {"Nature-SoftOcclusionLeavesImposter.shader", "Hidden/Nature/Soft Occlusion Leaves Imposter",
         {"_MainTex", "_Color", "_HalfOverCutoff"}},
        {"Nature-SoftOcclusionBarkImposter.shader", "Hidden/Nature/Soft Occlusion Bark Imposter",
         {"_MainTex", "_Color", "_HalfOverCutoff"}},
        {"Nature-SoftOcclusionLeaves.shader", "Nature/Soft Occlusion Leaves", {"_MainTex", "_Color", "_Cutoff"}},
        {"Nature-SoftOcclusionBark.shader", "Nature/Soft Occlusion Bark", {"_MainTex", "_Color", "_Cutoff"}},
        {"TerrainEngine-DetailBillboardWavingDoublePass.shader",
         "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", {"_MainTex", "_Cutoff"}},
        {"TerrainEngine-DetailVertexlit.shader", "Hidden/TerrainEngine/Details/Vertexlit", {"_MainTex", "_Cutoff"}},
        {"TerrainEngine-DetailWavingDoublePass.shader", "Hidden/TerrainEngine/Details/WavingDoublePass",
         {"_MainTex", "_Cutoff"}},
    };
    for (const Case& c : cases)
    {
        ovrintest::LogCapture log;
        Shader* shader = AddShader(c.file);
        EXPECT_STREQ(shader->GetName(), c.name) << c.file << log.ConsoleText();
        EXPECT_NE(shader->GetShaderLabShader(), nullptr) << c.file << log.ConsoleText();
        Material* material = Material::CreateMaterialForShader(shader, 0);
        objects.push_back(material);
        for (const std::string& property : c.properties)
            EXPECT_TRUE(material->HasProperty(Fragmora::PropertyID(property.c_str()))) << c.file << " " << property;
        // The pass's programs compile and link on the device.
        EXPECT_NE(material->SetPass(0), nullptr) << c.file << log.ConsoleText();
        // Asked after SetPass, so messages from parsing, from making the material and from
        // building the programs are all in the capture. One that mentions the shader's name fails
        // the case.
        EXPECT_FALSE(log.HasMessageContaining(c.name)) << c.file << log.ConsoleText();
        // The stem matches "compile", "compiler" and "compilation" alike.
        EXPECT_FALSE(log.HasMessageContaining("compil")) << c.file << log.ConsoleText();
    }
    // The planted trees' shaders lead the tree database to their imposter pictures.
    for (const char* name : {"Nature/Soft Occlusion Leaves", "Nature/Soft Occlusion Bark"})
    {
        // Finds the objects the loop registered, which stay alive until TearDown.
        Shader* tree = mapper->FindShader(name);
        ASSERT_NE(tree, nullptr) << name;
        Shader* imposter = tree->GetDependencyShader("BillboardShader");
        ASSERT_NE(imposter, nullptr) << name;
        EXPECT_NE(std::string(imposter->GetName()).find("Imposter"), std::string::npos) << name;
    }
}
