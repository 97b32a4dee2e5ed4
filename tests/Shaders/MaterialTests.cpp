// Materials: queues, saved and sheet values, linear colours against the sRGB formula, keywords,
// hashes, the default shader in place of a dead one, the written order of saved entries, a read
// back equal with its type tree, and setting a pass with the material's keywords.

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Shaders/ObjectBytes.h"
#include "tests/Shaders/PassTestDevice.h"
#include "tests/Shaders/ShaderDeviceTest.h"
#include "tests/Support/DefaultShaderLoaded.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Fragmora::PropertyID;

// Builds materials from a small shader text on a device that logs its calls, then checks what the
// materials store, derive and send. A setter's value goes to the live sheet that drawing reads
// and, for declared properties, to the saved sheet that is serialized; AfterLoad() builds the live
// sheet again from the saved one. The state hash follows from the values and is the key under
// which passes keep their state objects. The fixture parses the lit shader afresh for each test,
// and TearDown deletes whatever material was put in m_Materials, so tests list there what they do
// not delete themselves.
constexpr char kLitText[] =
    "Shader \"Material/Lit\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) _Tint (\"t\", Vector) = (0.5, 0.5, "
    "0.5, 0.5) _Cutoff (\"cut\", Range (0, 1)) = 0.5 _ColorMask (\"m\", Float) = 15 _MainTex (\"tex\", 2D) = "
    "\"white\" { } _ZT (\"z\", Float) = 4 } SubShader { Tags { \"Queue\" = \"Transparent\" \"RenderType\" = "
    "\"Glass\" } Pass { ZTest [_ZT] } } }";

// The query installed in SetUp reads this variable when it is called, so a test switches the
// colour space by assigning it: 0 keeps colours as given, 1 converts them to linear.
int g_ColorSpace = 0;

class MaterialTest : public ShaderDeviceTest<ovrintest::ApplyLogDevice>
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        ShaderDeviceTest::SetUp();
        SetColorSpaceQuery([] { return g_ColorSpace; });
        // The linear colour test leaves this at 1 after its last case, so it is put back before a
        // shader or material is made.
        g_ColorSpace = 0;
        m_Shader = CreateObjectFromCode<Shader>();
        m_Shader->SetScript(kLitText);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // shader that did not parse; TearDown still runs.
        ASSERT_TRUE(m_Shader->IsSupported());
    }
    // Materials go first, then the shader they point to, and the colour space query is dropped
    // before the device fixture is taken down.
    void TearDown() override
    {
        // Each pointer in the list must still be live and be listed once. A test that destroys a
        // material itself must therefore leave it out.
        for (Material* material : m_Materials)
            Object::DeleteObject(material);
        // Null when the test has already deleted the shader, which would otherwise be deleted
        // twice.
        if (m_Shader != nullptr)
            Object::DeleteObject(m_Shader);
        SetColorSpaceQuery(nullptr);
        ShaderDeviceTest::TearDown();
    }
    // Gives a material of the lit shader with the shader's defaults. The list keeps it for
    // TearDown, so the caller must not delete it.
    Material* Make()
    {
        Material* material = Material::CreateMaterialForShader(m_Shader, 0);
        m_Materials.push_back(material);
        return material;
    }

    // A test that deletes the shader must also set this to null, because TearDown tests it.
    Shader* m_Shader = nullptr;
    // Also takes instances, copies and built-in materials that tests obtain by other ways than
    // Make().
    std::vector<Material*> m_Materials;
};

TEST_F(MaterialTest, TheQueueIsTheShadersUnlessTheMaterialSetsOne)
{
    Material* material = Make();
    // A new material takes its name from the shader's name in the text.
    EXPECT_STREQ(material->GetName(), "Material/Lit");
    // 3000 comes from the shader's "Queue" = "Transparent" tag, as the material has set no queue
    // of its own yet.
    EXPECT_EQ(material->GetRenderQueue(), 3000);
    material->SetCustomRenderQueue(3100);
    EXPECT_EQ(material->GetRenderQueue(), 3100);
    // -1 stands for no custom queue, so the answer falls back from 3100 to the shader's 3000.
    material->SetCustomRenderQueue(-1);
    EXPECT_EQ(material->GetRenderQueue(), 3000);
    EXPECT_EQ(material->GetPassCount(), 1);
    // The third argument is returned only when the tag is not found: "Glass" is found here, while
    // "Missing" gives "none".
    EXPECT_EQ(material->GetTag("RenderType", true, "none"), "Glass");
    EXPECT_EQ(material->GetTag("Missing", false, "none"), "none");
}

TEST_F(MaterialTest, SavedValuesHoldOnlyDeclaredPropertiesAndSheetValuesAreLostOnAwake)
{
    Material* material = Make();
    // Kept as a reference, so the checks further down see what the setters have changed in the
    // material since.
    const OvrinPropertySheet& saved = material->GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.count(PropertyID("_Cutoff")), 1u);
    EXPECT_EQ(saved.m_Colors.count(PropertyID("_Color")), 1u);
    EXPECT_EQ(saved.m_TexEnvs.count(PropertyID("_MainTex")), 1u);
    EXPECT_EQ(saved.m_Colors.count(PropertyID("_MainTex_ST")), 0u) << "no texture companions";
    EXPECT_EQ(saved.m_Colors.count(PropertyID("_MainTex_TexelSize")), 0u);

    // The lit shader does not declare this property, so a value set for it has a place in the live
    // sheet but none in the saved one.
    const int32_t undeclared = PropertyID("_MaterialUndeclared");
    material->SetFloat(undeclared, 7);
    EXPECT_EQ(material->GetFloat(undeclared), 7.0f);
    EXPECT_EQ(saved.m_Floats.count(undeclared), 0u);
    // A declared property is written to both sheets: the saved entry moves from the default 0.5 to
    // 0.25 at once.
    material->SetFloat(PropertyID("_Cutoff"), 0.25f);
    EXPECT_EQ(saved.m_Floats.at(PropertyID("_Cutoff")), 0.25f);
    // The live sheet is built again from the shader's defaults and the saved values. The
    // undeclared 7 was saved nowhere and reads as 0 afterwards, while the saved 0.25 comes back.
    material->AfterLoad(0);
    EXPECT_EQ(material->GetFloat(undeclared), 0.0f);
    EXPECT_EQ(material->GetFloat(PropertyID("_Cutoff")), 0.25f);
    EXPECT_TRUE(material->HasProperty(PropertyID("_MainTex")));
    EXPECT_EQ(material->GetTextureScale(PropertyID("_MainTex")).x, 1.0f);
    // The offset is stored in the texture's own saved entry, not as a separate colour such as
    // _MainTex_ST, which the saved sheet does not hold.
    material->SetTextureOffset(PropertyID("_MainTex"), Vector2f(0.25f, 0.5f));
    EXPECT_EQ(material->GetTextureOffset(PropertyID("_MainTex")).y, 0.5f);
    EXPECT_EQ(saved.m_TexEnvs.at(PropertyID("_MainTex")).m_Offset.x, 0.25f);
}

TEST_F(MaterialTest, LinearProjectsConvertColourPropertiesByTheSRGBFormula)
{
    // The expected values are computed apart from the engine's own conversion, in three ranges:
    // linear up to 0.04045, the offset power curve below 1, and a plain power of 2.4 from 1 up. So
    // 0.04045 gives about 0.00313, 0.5 gives about 0.21404 and 2.0 gives about 5.278.
    const auto srgbToLinear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : (c < 1 ? std::pow((c + 0.055) / 1.055, 2.4) : std::pow(c, 2.4));
    };
    // One colour set in one colour space. The rows cover the three ranges of the formula, space 0
    // where nothing is converted, and _Tint, which is declared as a Vector and so stays 0.5 even
    // in space 1.
    struct Case
    {
        int colorSpace;
        const char* property;
        float in;
        double sheet; // the value the sheet holds for red
    } cases[] = {
        {1, "_Color", 0.5f, srgbToLinear(0.5)},     {1, "_Color", 0.04045f, 0.04045 / 12.92},
        {1, "_Color", 2.0f, std::pow(2.0, 2.4)},    {0, "_Color", 0.5f, 0.5},
        {1, "_Tint", 0.5f, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.property) + " space " + std::to_string(c.colorSpace) + " " + std::to_string(c.in));
        // Assigned before the material is made, so that its sheet is built and its colour set
        // under the same colour space.
        g_ColorSpace = c.colorSpace;
        Material* material = Make();
        const int32_t id = PropertyID(c.property);
        // Alpha gets 0.5 as well, so in the first row red becomes about 0.214 while an equal alpha
        // must stay exactly 0.5.
        material->SetColor(id, ColorRGBAf(c.in, c.in, c.in, 0.5f));
        const float* sheet = material->GetProperties()->GetVectorOrDefault(id);
        EXPECT_NEAR(sheet[0], c.sheet, 1e-5);
        EXPECT_EQ(sheet[3], 0.5f) << "alpha is never converted";
        // Conversion happens on the way into the live sheet only. If the saved value were
        // converted too, a rebuild would convert it a second time.
        EXPECT_EQ(material->GetSavedProperties().m_Colors.at(id).r, c.in) << "saved as given";
        // The way back through GetColor() is compared for inputs up to 1; for 2.0 just the stored
        // values are checked.
        if (c.in <= 1.0f)
        {
            // GetColor() undoes the conversion, so about 0.214 in the sheet reads as 0.5 again.
            // The tolerance is wider here because two conversions add their errors.
            EXPECT_NEAR(material->GetColor(id).r, c.in, 1e-3);
        }
        // A rebuild applies the saved value the same way.
        material->AfterLoad(0);
        EXPECT_NEAR(material->GetProperties()->GetVectorOrDefault(id)[0], c.sheet, 1e-5);
    }
    // The free conversion functions are checked on the same point of the curve, once in each
    // direction.
    EXPECT_NEAR(GammaToLinearSpace(0.5f), 0.21404f, 1e-4);
    EXPECT_NEAR(LinearToGammaSpace(0.21404f), 0.5f, 1e-3);
}

TEST_F(MaterialTest, KeywordsAndHashes)
{
    Material* first = Make();
    Material* second = Make();
    first->EnableKeyword("MATERIAL_A");
    // Enabling a keyword twice must not list it twice, as the comparison with a list of one name
    // shows.
    first->EnableKeyword("MATERIAL_A");
    EXPECT_EQ(first->GetShaderKeywords(), std::vector<std::string>{"MATERIAL_A"});
    // The list of names and the keyword set must agree, since either can be asked for the
    // material's keywords.
    EXPECT_TRUE(first->GetKeywordSet().IsEnabled(ShaderKeywordMap::GetOrCreate("MATERIAL_A")));
    // Replacing the whole list must end in the same state as enabling the keyword, so the two
    // materials now have equal hashes.
    second->SetShaderKeywords({"MATERIAL_A"});
    EXPECT_EQ(first->GetStateHash(), second->GetStateHash());
    EXPECT_NE(first->GetStateHash(), 0u) << "the shader's ZTest reads a property";

    const uint32_t before = first->GetStateHash();
    // _ZT feeds the ZTest of the pass, so going from the default 4 to 8 has to change the state
    // hash.
    first->SetFloat(PropertyID("_ZT"), 8);
    EXPECT_NE(first->GetStateHash(), before);
    // The hash is the lookup key of a pass's state blocks, converted to a signed integer.
    // SetFloat() must have had the block made already, or a draw with this key would find none.
    EXPECT_NE(m_Shader->GetShaderLabShader()->GetSubShader(0).GetPass(0)->state.FindBlock(
                  static_cast<int32_t>(first->GetStateHash())),
              nullptr)
        << "the passes hold state objects for the new key";
    // Equal values give equal hashes whichever material holds them, so both can use the same state
    // block.
    second->SetFloat(PropertyID("_ZT"), 8);
    EXPECT_EQ(first->GetStateHash(), second->GetStateHash());
    first->DisableKeyword("MATERIAL_A");
    EXPECT_TRUE(first->GetShaderKeywords().empty());
}

TEST_F(MaterialTest, ADeadShaderDrawsAsTheDefaultAndHasNoTags)
{
    Material* material = Make();
    // The material outlives its shader here and must cope with a reference that no longer leads
    // anywhere.
    Object::DeleteObject(m_Shader);
    m_Shader = nullptr;
    // Compared with whatever GetDefault() returns, so the check also holds if no default shader is
    // loaded and both are null.
    EXPECT_EQ(material->GetShader(), Shader::GetDefault());
    // The lit shader would have answered "Glass"; with it gone the caller's fallback comes back.
    EXPECT_EQ(material->GetTag("RenderType", false, "fallback"), "fallback");
    EXPECT_EQ(material->GetStateHash(), material->GetStateHash());
    // Computes the hashes again now that the shader is gone; with no lit pass left to read _ZT,
    // the result is 0.
    material->UpdateHashes();
    EXPECT_EQ(material->GetStateHash(), 0u);
}

TEST_F(MaterialTest, SavedEntriesAreWrittenByNameAndReadBackEqual)
{
    Material* material = Make();
    material->SetColor(PropertyID("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    material->SetFloat(PropertyID("_Cutoff"), 0.125f);
    // Two keywords and a queue other than the shader's, so that a field skipped by the transfer
    // would show in the comparison after reading.
    material->SetShaderKeywords({"MATERIAL_B", "MATERIAL_C"});
    material->SetCustomRenderQueue(2500);
    const std::vector<uint8_t> bytes = ovrintest::WriteObjectBytes(*material);
    // Built from the byte range and not as a C string, so zero bytes among the data do not end the
    // text and find() searches the whole of it.
    const std::string text(bytes.begin(), bytes.end());
    // Both are Float entries of the same map. By name "_ColorMask" sorts before "_Cutoff", since
    // 'o' comes before 'u' in the third letter.
    EXPECT_LT(text.find("_ColorMask"), text.find("_Cutoff")) << "by name, whatever the ids";
    const auto sorted = material->GetSavedProperties().SortedColors();
    ASSERT_GE(sorted.size(), 2u);
    // The sorted entries pair an id with a value, so the id is turned back into its name; "_Color"
    // comes before "_Tint".
    EXPECT_STREQ(Fragmora::FastPropertyName{sorted[0].first}.GetName(), "_Color");

    // Starts with the shader's defaults, so the values found in it later can only have come from
    // the bytes.
    Material* read = Make();
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    read->VirtualTransfer(transfer);
    // The reader must stop exactly at the last byte. Reading any field with another size than it
    // was written with would leave it short of the end or past it.
    EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
    // The transfer fills the saved fields; this step builds the live sheet from them, which the
    // hash comparison below depends on.
    read->AfterLoad(0);
    EXPECT_EQ(read->GetShaderKeywords(), material->GetShaderKeywords());
    EXPECT_EQ(read->GetCustomRenderQueue(), 2500);
    EXPECT_EQ(read->GetSavedProperties().m_Floats, material->GetSavedProperties().m_Floats);
    EXPECT_EQ(read->GetSavedProperties().m_Colors.at(PropertyID("_Color")), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(read->GetStateHash(), material->GetStateHash());

    TypeTreeNode tree;
    // The same VirtualTransfer() that wrote and read the bytes now describes its fields to the
    // builder, so the tree follows the serialized layout without a second list of fields.
    TypeTreeBuilder builder(tree, 0, material, sizeof(Material));
    material->VirtualTransfer(builder);
    const std::string dump = tree.Dump();
    // Both field names and type names are looked for, down to the property sheet and the entries
    // nested in it.
    for (const char* field : {"m_Shader", "m_ShaderKeywords", "m_CustomRenderQueue", "m_SavedProperties",
                              "OvrinPropertySheet", "m_TexEnvs", "OvrinTexEnv", "FastPropertyName", "m_Colors"})
        EXPECT_NE(dump.find(field), std::string::npos) << field;
}

TEST_F(MaterialTest, SetPassAppliesThePassWithTheMaterialsKeywordsForItsDuration)
{
    Material* material = Make();
    material->EnableKeyword("MATERIAL_PASS");
    // Starts from an empty global set, so the keyword could be found there afterwards only if
    // SetPass() had left it behind.
    GlobalShaderKeywords().Reset();
    // Making the material may have logged calls; what is found below must come from SetPass().
    m_Device.log.clear();
    material->SetPass(0, 0);
    // rfind() with position 0 matches only at the start of the string, which makes it a test for a
    // prefix.
    EXPECT_TRUE(std::any_of(m_Device.log.begin(), m_Device.log.end(),
                            [](const std::string& call) { return call.rfind("SetDepthState", 0) == 0; }));
    EXPECT_FALSE(GlobalShaderKeywords().IsEnabled(ShaderKeywordMap::GetOrCreate("MATERIAL_PASS")))
        << "the global set comes back";
    // Enabling the keyword changed the material, and no change may be left pending once the pass
    // has been set.
    EXPECT_FALSE(material->ArePropertiesChanged());
}
}

namespace
{
// A renderer's copy of a shared material: made once, with the shared material's values, keywords,
// queue and hashes in a sheet of its own; the shared material is its own copy for no renderer.
TEST_F(MaterialTest, AnInstanceForARendererCopiesTheSharedMaterialOnce)
{
    Material* shared = Make();
    shared->SetName("Glass");
    const int32_t color = PropertyID("_Color");
    shared->SetColor(color, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    shared->SetCustomRenderQueue(3100);
    shared->EnableKeyword("FANCY");
    Material* renderer = Make(); // any object stands for the renderer: only its instance ID counts

    Material* copy = Material::GetInstantiatedMaterial(shared, renderer, false);
    // Not made by Make(), so it is listed by hand for TearDown to delete.
    m_Materials.push_back(copy);
    ASSERT_NE(copy, shared);
    // The suffix marks an instance, and it is added once: asking again with the instance itself
    // leaves the name as it is.
    EXPECT_STREQ(copy->GetName(), "Glass (Instance)");
    EXPECT_EQ(copy->GetOwnerInstanceID(), renderer->GetInstanceID());
    // An owner ID of 0 means that no renderer owns the material; making an instance must not mark
    // the shared one.
    EXPECT_EQ(shared->GetOwnerInstanceID(), 0);
    EXPECT_EQ(copy->GetShader(), m_Shader);
    // The custom 3100 is copied; an instance that had only the shader would answer 3000.
    EXPECT_EQ(copy->GetRenderQueue(), 3100);
    EXPECT_EQ(copy->GetShaderKeywords(), shared->GetShaderKeywords());
    EXPECT_EQ(copy->GetKeywordSet().GetMask(), shared->GetKeywordSet().GetMask());
    EXPECT_EQ(copy->GetStateHash(), shared->GetStateHash());
    EXPECT_EQ(copy->GetShadowCasterHash(), shared->GetShadowCasterHash());
    EXPECT_EQ(copy->GetColor(color).b, 0.75f);
    // A sheet of its own is what lets a renderer change its copy without touching the shared
    // material, and the sheet must name the copy as its owner, not the source.
    EXPECT_NE(copy->GetProperties(), shared->GetProperties());
    EXPECT_EQ(copy->GetProperties()->GetOwner(), copy);

    copy->SetColor(color, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(shared->GetColor(color).b, 0.75f) << "the copy's values are its own";
    // The owner ID already matches this renderer, so the material is handed back and no copy of a
    // copy is made.
    EXPECT_EQ(Material::GetInstantiatedMaterial(copy, renderer, false), copy) << "already the renderer's";
    EXPECT_STREQ(copy->GetName(), "Glass (Instance)");
    EXPECT_EQ(Material::GetInstantiatedMaterial(shared, nullptr, false), shared);
}

// Without a material a renderer's copy is of the default diffuse material, which is made once and
// again after it was destroyed.
TEST_F(MaterialTest, ANullMaterialInstantiatesTheDefaultDiffuseMaterial)
{
    Material* diffuse = Material::GetDefaultDiffuseMaterial();
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(Material::GetDefaultDiffuseMaterial(), diffuse);
    EXPECT_EQ(diffuse->GetHideFlags(), 13u);
    Material* renderer = Make();
    Material* copy = Material::GetInstantiatedMaterial(nullptr, renderer, true);
    m_Materials.push_back(copy);
    EXPECT_NE(copy, diffuse);
    EXPECT_EQ(copy->GetOwnerInstanceID(), renderer->GetInstanceID());
    EXPECT_EQ(std::string(copy->GetName()), std::string(diffuse->GetName()) + " (Instance)");
    // Taken before the delete, as the pointer may not be read afterwards. IDs are compared because
    // a new object may be placed at the old address, so that unequal pointers could not be relied
    // on.
    const int32_t destroyedID = diffuse->GetInstanceID();
    Object::DeleteObject(diffuse);
    Material* again = Material::GetDefaultDiffuseMaterial();
    // The second material is still alive at the end and needs deleting; the first was deleted
    // above and must stay off the list.
    m_Materials.push_back(again);
    EXPECT_NE(again->GetInstanceID(), destroyedID);
}
}

namespace
{
// A second shader sharing _Color and _MainTex with the lit one and declaring _Glow and _Fade of its own.
constexpr char kGlowText[] =
    "Shader \"Material/Glow\" { Properties { _Color (\"c\", Color) = (0, 0, 1, 1) _Glow (\"g\", Float) = 3 _Fade "
    "(\"f\", Range (0, 1)) = 0.75 _MainTex (\"tex\", 2D) = \"white\" { } } SubShader { Pass { } } }";
}

TEST_F(MaterialTest, CopyingFromAnotherShadersMaterialTakesOnlyTheSharedPropertiesAndKeepsItsOwn)
{
    // Not known to the fixture, so the test deletes it itself at the end.
    Shader* glow = CreateObjectFromCode<Shader>();
    glow->SetScript(kGlowText);
    ASSERT_TRUE(glow->IsSupported());
    Material* source = Make();
    source->SetColor(PropertyID("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    source->SetFloat(PropertyID("_Cutoff"), 0.125f); // the lit shader's alone
    source->SetTextureOffset(PropertyID("_MainTex"), Vector2f(0.5f, 0.25f));
    Material* copy = Material::CreateMaterialForShader(glow, 0);
    m_Materials.push_back(copy);
    // Differs from the shader's default of 3, so a copy that reset the material's own properties
    // would be noticed as well as one that cleared them.
    copy->SetFloat(PropertyID("_Glow"), 5);

    copy->CopyPropertiesFromMaterial(*source);
    EXPECT_EQ(copy->GetShader(), glow) << "the shader stays";
    // Shared: the source's values. The copy's own: its values, never 0. The source's own: not taken.
    EXPECT_EQ(copy->GetColor(PropertyID("_Color")).g, 0.5f);
    EXPECT_EQ(copy->GetTextureOffset(PropertyID("_MainTex")).x, 0.5f);
    EXPECT_EQ(copy->GetFloat(PropertyID("_Glow")), 5.0f);
    // Never set on the copy, so this is still the glow shader's default.
    EXPECT_EQ(copy->GetFloat(PropertyID("_Fade")), 0.75f);
    EXPECT_FALSE(copy->HasProperty(PropertyID("_Cutoff")));
    // The saved sheet must not gain entries the glow shader does not declare, or they would be
    // serialized with the material.
    EXPECT_EQ(copy->GetSavedProperties().m_Floats.count(PropertyID("_Cutoff")), 0u);
    EXPECT_EQ(copy->GetSavedProperties().m_Floats.count(PropertyID("_ZT")), 0u);
    // The source is unchanged.
    EXPECT_EQ(source->GetFloat(PropertyID("_Cutoff")), 0.125f);
    EXPECT_FALSE(source->HasProperty(PropertyID("_Glow")));

    // With the same shader the copy takes the whole of the other's values.
    Material* twin = Make();
    twin->CopyPropertiesFromMaterial(*source);
    EXPECT_EQ(twin->GetFloat(PropertyID("_Cutoff")), 0.125f);
    EXPECT_EQ(twin->GetColor(PropertyID("_Color")).b, 0.75f);
    // The copy still refers to this shader and is deleted later in TearDown; a material may
    // outlive its shader.
    Object::DeleteObject(glow);
}

// The built-in material has no shader of its own: it draws with the default shader while there is
// one and with nothing without. It is kept, and made again after it was destroyed.
TEST_F(MaterialTest, TheBuiltinMaterialDrawsWithTheDefaultShaderAndIsMadeAgainWhenDestroyed)
{
    Material* builtin = Material::GetBuiltinMaterial();
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(Material::GetBuiltinMaterial(), builtin);
    EXPECT_EQ(builtin->GetHideFlags(), 13u);
    // The reference itself leads to no shader. What GetShader() returns below is the fallback,
    // looked up when asked, so it can differ from one round to the next.
    EXPECT_EQ(builtin->GetShaderPPtr().Resolve(), nullptr);
    for (const bool loaded : {true, false})
    {
        SCOPED_TRACE(loaded ? "with the default shader" : "without it");
        // Lives for one round of the loop, so the default shader loaded in the first round is gone
        // again in the second.
        std::optional<ovrintest::DefaultShaderLoaded> defaultShader;
        if (loaded)
            defaultShader.emplace(ovrintest::kPlainErrorShader);
        EXPECT_EQ(builtin->GetShader(), Shader::GetDefault());
        // SetPass() answers null when there is no shader to draw with, so its result must follow
        // the loaded flag.
        EXPECT_EQ(builtin->SetPass(0) != nullptr, loaded);
    }
    // IDs are compared and not pointers, since the new material may reuse the memory of the
    // destroyed one.
    const int32_t destroyedID = builtin->GetInstanceID();
    Object::DeleteObject(builtin);
    Material* again = Material::GetBuiltinMaterial();
    m_Materials.push_back(again);
    EXPECT_NE(again->GetInstanceID(), destroyedID);
}

// A copy holds what a material built afresh with the source's values holds: its values, its saved
// entries and its hashes, whether it takes the source's built sheet (no keywords) or is built
// itself (the source's keywords, which it does not take); changing the copy leaves the source.
TEST_F(MaterialTest, ACopyHoldsTheSourcesValuesAndTheHashesABuildOfThemGives)
{
    for (const bool keyworded : {false, true})
    {
        SCOPED_TRACE(keyworded ? "a source with a keyword" : "a source without keywords");
        Material* source = Make();
        // Enabled on the source alone, which forces the copy to be built by itself, while the
        // comparison material stays without keywords in both rounds.
        if (keyworded)
            source->EnableKeyword("MATERIAL_A");
        source->SetColor(PropertyID("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
        source->SetFloat(PropertyID("_ZT"), 2);
        source->SetTextureOffset(PropertyID("_MainTex"), Vector2f(0.5f, 0.25f));
        Material* copy = Material::CreateMaterialCopy(*source, 0);
        m_Materials.push_back(copy);
        // The reference for the copy: a new material given the same three values through the
        // setters, with no copying involved.
        Material* built = Make();
        built->SetColor(PropertyID("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
        built->SetFloat(PropertyID("_ZT"), 2);
        built->SetTextureOffset(PropertyID("_MainTex"), Vector2f(0.5f, 0.25f));

        EXPECT_EQ(copy->GetShader(), m_Shader);
        EXPECT_EQ(copy->GetColor(PropertyID("_Color")).g, 0.5f);
        EXPECT_EQ(copy->GetFloat(PropertyID("_ZT")), 2.0f);
        // _Cutoff was never set on the source, so the copy must show the 0.5 from the shader text.
        EXPECT_EQ(copy->GetFloat(PropertyID("_Cutoff")), 0.5f) << "a default of the shader";
        EXPECT_EQ(copy->GetTextureOffset(PropertyID("_MainTex")).x, 0.5f);
        EXPECT_EQ(copy->GetSavedProperties().m_Floats, built->GetSavedProperties().m_Floats);
        EXPECT_EQ(copy->GetStateHash(), built->GetStateHash());
        EXPECT_EQ(copy->GetShadowCasterHash(), built->GetShadowCasterHash());
        EXPECT_EQ(copy->GetShadowCollectorHash(), built->GetShadowCollectorHash());
        EXPECT_TRUE(copy->GetShaderKeywords().empty());
        // A copy that took over the source's sheet has to leave the pass with a block for its key
        // too, or drawing it would not find its depth state.
        EXPECT_NE(m_Shader->GetShaderLabShader()->GetSubShader(0).GetPass(0)->state.FindBlock(
                      static_cast<int32_t>(copy->GetStateHash())),
                  nullptr)
            << "the passes hold state objects for the copy's key";

        // 8 replaces the 2 that source, copy and reference shared, so the copy's hash must now
        // leave the reference's while the source keeps its 2.
        copy->SetFloat(PropertyID("_ZT"), 8);
        copy->SetColor(PropertyID("_Color"), ColorRGBAf(1, 0, 0, 1));
        EXPECT_EQ(source->GetFloat(PropertyID("_ZT")), 2.0f);
        EXPECT_EQ(source->GetColor(PropertyID("_Color")).g, 0.5f);
        EXPECT_NE(copy->GetStateHash(), built->GetStateHash());
    }
}
