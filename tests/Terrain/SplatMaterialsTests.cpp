// The splat materials: the shaders chosen from the template or by name with their fallbacks, one
// pass per four splats bound to its alphamap and splat textures with their tiling, the base-map
// material, and the materials made again when the template changes.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Terrain/TerrainTestSupport.h"

namespace
{
using terraintest::kSplatTextures;
using terraintest::ShaderText;

// Builds a small terrain asset on a fake device, asks a SplatMaterials object for its splat passes
// or base-map material, and reads back the shaders, textures, tiling and queues it set. Shaders
// are registered with a ScriptMapper first, because resolving shaders finds them there by name.
// The SplatMaterials object is made on first use, so a test sets up its shaders and splats before
// it. What the helpers make goes into one deletion list, while the pass and base-map materials
// belong to the SplatMaterials object and stay out of it.
int32_t ID(const char* name)
{
    return Fragmora::PropertyID(name);
}

// Each test gets a fresh mapper that knows just the shaders the test adds, and an asset with a
// built base map but no splats yet.
class SplatMaterialsTest : public terraintest::FakeDeviceTest
{
protected:
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        mapper = CreateObjectFromCode<ScriptMapper>();
        SetGameManagerSlot(kScriptMapperSlot, mapper);
        data = CreateObjectFromCode<TerrainData>();
        data->GetHeightmap().ResetFlat(5);
        // 512 cells of 1000/512 units make the terrain 1000 units wide on x and z, the size that
        // the tiling test divides by.
        data->GetHeightmap().SetScale(Vector3f(1000.0f / 512.0f, 50.0f, 1000.0f / 512.0f));
        data->GetSplatDatabase().SetBaseMapResolution(16);
        // Built here so that the later comparisons of _MainTex with GetBaseMap() have a real
        // texture to match.
        data->GetSplatDatabase().RebuildBaseMap(true);
    }
    // The order matters: the materials go before the asset and shaders they were made from, and
    // the manager slot is emptied before the mapper dies so that it never points at a deleted
    // object. The base fixture closes last.
    void TearDown() override
    {
        materials.reset();
        Object::DeleteObject(data);
        for (Object* object : objects)
            Object::DeleteObject(object);
        SetGameManagerSlot(kScriptMapperSlot, nullptr);
        Object::DeleteObject(mapper);
        FakeDeviceTest::TearDown();
    }

    // The script is set before the name is read, since the shader's name comes from its text. A
    // mappedName registers the shader under another name than its own: "Test/FirstPass" is looked
    // up by its Hidden/ name, yet GetName() still answers "Test/FirstPass", which lets a test see
    // which shader was picked.
    Shader* AddShader(const std::string& text, const char* mappedName = nullptr)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        objects.push_back(shader);
        shader->SetScript(text);
        mapper->AddShader(shader, mappedName != nullptr ? mappedName : shader->GetName());
        return shader;
    }
    // The terrain engine's shaders and "Diffuse" under their names.
    void AddEngineShaders()
    {
        diffuse = AddShader(ShaderText("Diffuse", {"_MainTex"}, "\"Queue\" = \"Geometry\""));
        // Geometry is queue 2000, so this shader sits at 1900 and the add pass at 1901. The queue
        // checks start from these two numbers.
        firstPass = AddShader(ShaderText("Test/FirstPass", kSplatTextures, "\"SplatCount\" = \"4\" \"Queue\" = \"Geometry-100\""),
                              "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
        addPass = AddShader(ShaderText("Test/AddPass", kSplatTextures, "\"SplatCount\" = \"4\" \"Queue\" = \"Geometry-99\""),
                            "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    }
    // Every call gives a distinct object, so comparing pointers is enough to tell which texture
    // landed in which channel.
    Texture2D* NewTexture()
    {
        Texture2D* texture = NewTexture2DObject(0, kMemTexture);
        texture->Resize(4, 4, kTexFormatRGBA32, false);
        objects.push_back(texture);
        return texture;
    }
    // The alphamaps are collected after AfterLoad, when the database has them for the new splats.
    // The loop walks the whole alphamap list, so a second call must be preceded by clearing that
    // list, or textures still in it would be tracked, and later deleted, twice.
    void AddSplats(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            SplatPrototype splat;
            splat.texture = PPtr<Texture2D>(NewTexture());
            splat.normalMap = PPtr<Texture2D>(NewTexture());
            data->GetSplatDatabase().GetSplatPrototypes().push_back(splat);
        }
        data->GetSplatDatabase().AfterLoad(1);
        for (PPtr<Texture2D>& alphamap : data->GetSplatDatabase().GetAlphaTextures())
            objects.push_back(alphamap.Resolve());
    }
    // After materials.reset() the next call makes a new object, which is how a test drops all
    // earlier materials and shader choices between cases.
    SplatMaterials& Materials()
    {
        if (!materials)
            materials = std::make_unique<SplatMaterials>(PPtr<TerrainData>(data));
        return *materials;
    }
    Material* NewTemplate(Shader* shader)
    {
        Material* material = Material::CreateMaterialForShader(shader, 0);
        objects.push_back(material);
        return material;
    }

    ScriptMapper* mapper = nullptr;
    TerrainData* data = nullptr;
    Shader* diffuse = nullptr;
    Shader* firstPass = nullptr;
    Shader* addPass = nullptr;
    // Deleted one by one in TearDown, so an object must be in here once at most, and a test that
    // deletes the contents itself has to clear the list.
    std::vector<Object*> objects;
    std::unique_ptr<SplatMaterials> materials;
};
} // namespace

TEST_F(SplatMaterialsTest, OnePassPerFourSplatsEachBoundToItsAlphamapAndSplats)
{
    AddEngineShaders();
    struct Case
    {
        int splats;
        int passes;
    };
    // The pass count is the splats divided by four, rounded up, but at least one: 5 splats need 2
    // passes, 9 need 3, and 0 still give 1.
    const Case cases[] = {{0, 1}, {1, 1}, {4, 1}, {5, 2}, {9, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.splats);
        // Materials from the previous case go first, then both lists are emptied, so that
        // AddSplats starts from nothing. The old textures stay alive in the deletion list until
        // TearDown.
        materials.reset();
        data->GetSplatDatabase().GetSplatPrototypes().clear();
        data->GetSplatDatabase().GetAlphaTextures().clear();
        AddSplats(c.splats);
        int count = 0;
        Material* const* passes = Materials().GetSplatMaterials(nullptr, count);
        ASSERT_EQ(count, c.passes);
        const auto& splats = data->GetSplatDatabase().GetSplatPrototypes();
        // With 9 splats the queues come out as 1900, 1902 and 1903, which keeps the add passes
        // drawing after the first pass and in their own order.
        for (int pass = 0; pass < count; ++pass)
        {
            Material& material = *passes[pass];
            EXPECT_EQ(material.GetShader(), pass == 0 ? firstPass : addPass) << pass;
            EXPECT_EQ(material.GetHideFlags(), unsigned{kHideAndDontSave});
            // Each further pass one above its shader's queue per pass.
            EXPECT_EQ(material.GetRenderQueue(), (pass == 0 ? 1900 : 1901) + pass) << pass;
            EXPECT_EQ(material.GetTexture(ID("_MainTex")), data->GetSplatDatabase().GetBaseMap());
            // Without splats there is no alphamap to ask for, so the one pass must have an empty
            // _Control.
            EXPECT_EQ(material.GetTexture(ID("_Control")),
                      c.splats > 0 ? data->GetSplatDatabase().GetAlphamapTexture(pass) : nullptr);
            for (int channel = 0; channel < 4; ++channel)
            {
                // Splats are numbered through the passes: pass 2, channel 0 is splat 8, the last
                // of nine. Channels 1 to 3 of that pass would be 9 to 11, which don't exist, and
                // nothing is checked for them here.
                const int splat = pass * 4 + channel;
                const std::string index = std::to_string(channel);
                Texture* texture = material.GetTexture(ID(("_Splat" + index).c_str()));
                Texture* normal = material.GetTexture(ID(("_Normal" + index).c_str()));
                if (splat < c.splats)
                {
                    EXPECT_EQ(texture, splats[splat].texture.Resolve()) << splat;
                    EXPECT_EQ(normal, splats[splat].normalMap.Resolve()) << splat;
                }
                else if (splat == 0)
                {
                    // A terrain without splats clears channel 0 of its one pass.
                    EXPECT_EQ(texture, nullptr);
                    EXPECT_EQ(normal, nullptr);
                }
            }
        }
    }
}

TEST_F(SplatMaterialsTest, ChannelsPastTheLastSplatOfALaterPassAreLeftAsTheyWere)
{
    AddEngineShaders();
    AddSplats(5);
    int count = 0;
    Material* const* passes = Materials().GetSplatMaterials(nullptr, count);
    ASSERT_EQ(count, 2);
    Material* second = passes[1];
    // The second pass covers splats 4 to 7 but just splat 4 exists, so _Splat1 has no owner. The
    // marker put there shows whether the next call writes to it.
    Texture2D* marker = NewTexture();
    second->SetTexture(ID("_Splat1"), marker);
    // The same null template gives back the same material, and its textures are bound again on
    // this call. Channel 0 gets splat 4 while the marker stays.
    passes = Materials().GetSplatMaterials(nullptr, count);
    EXPECT_EQ(passes[1], second);
    EXPECT_EQ(second->GetTexture(ID("_Splat0")), data->GetSplatDatabase().GetSplatPrototypes()[4].texture.Resolve());
    EXPECT_EQ(second->GetTexture(ID("_Splat1")), marker);
}

TEST_F(SplatMaterialsTest, EachSplatIsTiledOverTheTerrain)
{
    AddEngineShaders();
    AddSplats(1);
    // The reference points into the prototype vector, so no splat may be added while it is in use.
    // The tiling is set before the materials are first asked for.
    SplatPrototype& splat = data->GetSplatDatabase().GetSplatPrototypes()[0];
    splat.tileSize = Vector2f(15.0f, 15.0f);
    splat.tileOffset = Vector2f(5.0f, 0.0f);
    int count = 0;
    Material& pass = *Materials().GetSplatMaterials(nullptr, count)[0];
    const Vector2f scale = pass.GetTextureScale(ID("_Splat0"));
    const Vector2f offset = pass.GetTextureOffset(ID("_Splat0"));
    EXPECT_FLOAT_EQ(scale.x, 1000.0f / 15.0f);
    EXPECT_FLOAT_EQ(scale.y, 1000.0f / 15.0f);
    // The offset is the tile offset as a share of the terrain, times the scale: 5 / 1000 * 66.67
    // is about 0.333, the same as 5 / 15 of one tile.
    EXPECT_FLOAT_EQ(offset.x, (5.0f / 1000.0f) * (1000.0f / 15.0f));
    EXPECT_FLOAT_EQ(offset.y, 0.0f);
}

TEST_F(SplatMaterialsTest, ShadersFallBackByNameAndThenToDiffuse)
{
    struct Case
    {
        const char* what;
        bool engineShaders, diffuseShader;
        const char* firstPass; // expected shader names; "" for none
        const char* addPass;
        const char* baseMap;
        bool error;
    };
    const Case cases[] = {
        {"engine shaders", true, true, "Test/FirstPass", "Test/AddPass", "Diffuse", false},
        {"only Diffuse", false, true, "Diffuse", "Diffuse", "Diffuse", true},
        {"nothing at all", false, false, "", "", "", true},
    };
    for (const Case& c : cases)
    {
        // The materials go before the shaders they use. The mapper is kept from case to case, and
        // the empty names expected in the last case also show that it gives out no deleted shader.
        materials.reset();
        for (Object* object : objects)
            Object::DeleteObject(object);
        objects.clear();
        if (c.engineShaders)
            AddEngineShaders();
        else if (c.diffuseShader)
            AddShader(ShaderText("Diffuse", {"_MainTex"}, ""));
        // Capturing starts after the shaders are added, so the count covers what resolving them
        // logs.
        ovrintest::LogCapture log;
        Materials().ResolveShaders(nullptr);
        // A missing shader becomes "", matching the table and keeping GetName() from being called
        // on null.
        auto name = [](Shader* shader) { return std::string(shader != nullptr ? shader->GetName() : ""); };
        EXPECT_EQ(name(Materials().GetFirstPassShader()), c.firstPass) << c.what;
        EXPECT_EQ(name(Materials().GetAddPassShader()), c.addPass) << c.what;
        EXPECT_EQ(name(Materials().GetBaseMapShader()), c.baseMap) << c.what;
        // The message comes once per resolve, even when both passes fall back, and it comes
        // whether or not Diffuse was there to fall back on.
        EXPECT_EQ(log.CountMessagesContaining("Unable to find shaders used for the terrain engine. Please include "
                                              "Nature/Terrain/Diffuse shader in Graphics settings."),
                  c.error ? 1u : 0u)
            << c.what << log.ConsoleText();
    }
}

TEST_F(SplatMaterialsTest, ATemplateNamesTheShadersAndCarriesItsProperties)
{
    AddEngineShaders();
    AddShader(ShaderText("Custom/Add", kSplatTextures, "\"SplatCount\" = \"4\""));
    AddShader(ShaderText("Custom/Far", {"_MainTex", "_Extra"}, ""));
    // The template's shader serves as the first pass, and its Dependency entries name the other
    // two by the names they have in the mapper. The engine's shaders are registered as well, so
    // the names checked below prove that the dependencies win.
    Shader* custom = AddShader(ShaderText("Custom/Terrain", {"_Control", "_Splat0", "_MainTex", "_Extra"},
                                          "\"SplatCount\" = \"4\"",
                                          "Dependency \"AddPassShader\" = \"Custom/Add\" "
                                          "Dependency \"BaseMapShader\" = \"Custom/Far\""));
    Material* templateMaterial = NewTemplate(custom);
    Texture2D* extra = NewTexture();
    templateMaterial->SetTexture(ID("_Extra"), extra);
    templateMaterial->SetShaderKeywords({"TERRAIN_TEST"});
    // Five splats force a second pass, without which the AddPassShader dependency would not show.
    AddSplats(5);

    int count = 0;
    Material* const* passes = Materials().GetSplatMaterials(templateMaterial, count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(passes[0]->GetShader()->GetName(), "Custom/Terrain");
    EXPECT_STREQ(passes[1]->GetShader()->GetName(), "Custom/Add");
    EXPECT_EQ(passes[0]->GetTexture(ID("_Extra")), extra);
    EXPECT_EQ(passes[0]->GetShaderKeywords(), std::vector<std::string>{"TERRAIN_TEST"});
    Material* far = Materials().GetBaseMapMaterial(templateMaterial);
    EXPECT_STREQ(far->GetShader()->GetName(), "Custom/Far");
    // Custom/Far declares _Extra too, so the template's texture can be read back from it. _MainTex
    // is the exception: the base map replaces whatever the template has.
    EXPECT_EQ(far->GetTexture(ID("_Extra")), extra);
    EXPECT_EQ(far->GetTexture(ID("_MainTex")), data->GetSplatDatabase().GetBaseMap());
}

TEST_F(SplatMaterialsTest, AShaderWithoutFourSplatsAPassDrawsOnePassWithoutSplats)
{
    AddEngineShaders();
    AddSplats(5);
    for (const char* tags : {"", "\"SplatCount\" = \"3\""})
    {
        SCOPED_TRACE(tags);
        // The tag text's length makes the names differ, Custom/Plain0 and Custom/Plain18, so that
        // the second shader doesn't share a mapped name with the first.
        Shader* shader = AddShader(ShaderText(std::string("Custom/Plain") + std::to_string(std::strlen(tags)), kSplatTextures, tags));
        Material* templateMaterial = NewTemplate(shader);
        Texture2D* control = NewTexture();
        templateMaterial->SetTexture(ID("_Control"), control);
        int count = 0;
        Material& pass = *Materials().GetSplatMaterials(templateMaterial, count)[0];
        // Five splats would take two passes with a SplatCount of 4. Here the count stays at one,
        // whatever the number of splats.
        EXPECT_EQ(count, 1);
        // The template's values and the base map only.
        EXPECT_EQ(pass.GetTexture(ID("_Control")), control);
        EXPECT_EQ(pass.GetTexture(ID("_MainTex")), data->GetSplatDatabase().GetBaseMap());
        EXPECT_NE(pass.GetTexture(ID("_Splat0")), data->GetSplatDatabase().GetSplatPrototypes()[0].texture.Resolve());
    }
}

TEST_F(SplatMaterialsTest, AnotherTemplateOrALostBaseMapMakesTheMaterialsAgain)
{
    AddEngineShaders();
    AddSplats(5);
    int count = 0;
    Material* firstPassMaterial = Materials().GetSplatMaterials(nullptr, count)[0];
    Material* far = Materials().GetBaseMapMaterial(nullptr);
    // The instance IDs are kept because the pointers dangle once the materials are deleted. A
    // lookup by ID can still tell a dead object from a living one.
    const int passID = firstPassMaterial->GetInstanceID();
    const int farID = far->GetInstanceID();
    // The same template keeps them.
    EXPECT_EQ(Materials().GetSplatMaterials(nullptr, count)[0], firstPassMaterial);
    EXPECT_EQ(Materials().GetBaseMapMaterial(nullptr), far);

    // A base map gone from the material: a new base-map material, the passes kept.
    far->SetTexture(ID("_MainTex"), nullptr);
    Material* again = Materials().GetBaseMapMaterial(nullptr);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(farID), nullptr);
    EXPECT_EQ(again->GetTexture(ID("_MainTex")), data->GetSplatDatabase().GetBaseMap());
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(passID), firstPassMaterial);

    // Another template: every material made for the previous one is deleted.
    const int againID = again->GetInstanceID();
    // The template uses the very shader the null template resolved to, so it is the change of
    // template material, not of shader, that must drop the old materials.
    Material* templateMaterial = NewTemplate(firstPass);
    Materials().GetSplatMaterials(templateMaterial, count);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(passID), nullptr);
    // Asking for the splat passes alone is enough to delete the base-map material as well.
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(againID), nullptr);

    // A pass material destroyed from outside is made again, not used dead.
    Material* pass = Materials().GetSplatMaterials(templateMaterial, count)[0];
    Object::DeleteObject(pass);
    EXPECT_NE(Materials().GetSplatMaterials(templateMaterial, count)[0], nullptr);
}
