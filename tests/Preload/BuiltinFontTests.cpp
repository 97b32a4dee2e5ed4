// The sample data folder's built-in "Arial.ttf": a dynamic font over Liberation Sans's bytes, named
// "Arial", loaded through the built-in resource manager with its texture and material.

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "tests/Preload/PreloadTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace ovrintest
{
namespace
{
TEST(BuiltinFont, TheSampleDefaultResourcesHoldLiberationSansAsADynamicArial)
{
    StartEngineForPreloadTests();
    EnsurePersistentManagerForTests();
    TemporaryFolder bundle;
    ASSERT_TRUE(WriteSampleDataFolder(bundle.Path()));
    std::string liberation;
    ASSERT_TRUE(ReadFileToString(&liberation, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"));

    // The first remap of a name stays: drop what another test may have set.
    GetPersistentManager()->AddPathRemap("library/ovrin default resources", "");
    GetPersistentManager()->AddPathRemap("library/ovrin default resources",
                                         JoinPath(JoinPath(bundle.Path(), "Data"), kSampleDefaultResourcesFile));
    BuiltinResourceManager table;
    table.InitializeResources();
    LogCapture log;
    Font* font = ObjectCast<Font>(table.GetResource(Font::kClassID, "Arial.ttf"));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_STREQ(font->GetName(), "Arial.ttf");
    ASSERT_FALSE(font->GetFontNames().empty());
    // The face's own family name may have been put in front when the faces were opened.
    EXPECT_EQ(font->GetFontNames().back(), "Arial");
    EXPECT_EQ(std::string(font->GetFontData().begin(), font->GetFontData().end()), liberation);
    EXPECT_EQ(font->GetFontSize(), 16);
    Object* texture = table.GetResource(Texture2D::kClassID, "Arial.ttf");
    Object* material = table.GetResource(Material::kClassID, "Arial.ttf");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(font->GetTexture().GetInstanceID(), texture->GetInstanceID());
    EXPECT_EQ(font->GetMaterial().GetInstanceID(), material->GetInstanceID());
    EXPECT_FALSE(log.HasMessageContaining("Font does not contain font names!"));

    // With the dynamic texture installed, the font renders what a label asks for.
    if (GetDynamicFontServices().requestCharactersInTexture != nullptr)
    {
        const uint16_t label[] = {'A', 'g', ' ', '1'};
        EXPECT_TRUE(font->RequestCharactersInTexture(label, 0, 0));
        for (uint16_t c : label)
            EXPECT_TRUE(font->HasCharacterInTexture(c, 0, 0)) << c;
        EXPECT_GT(font->GetCharacterAdvance('A', 0, 0), 0.0f);
    }
    // What was loaded goes again, so that later tests load their own resources: the material's shader too.
    const int32_t shaderID = static_cast<Material*>(material)->GetShaderPPtr().GetInstanceID();
    for (Object* object : {static_cast<Object*>(font), texture, material})
        Object::DestroyByInstanceID(object->GetInstanceID());
    if (Object* shader = Object::FindByInstanceIDUnlocked(shaderID))
        Object::DestroyByInstanceID(shader->GetInstanceID());
    GetPersistentManager()->CloseSerializedFile("library/ovrin default resources");
}
}
}
