// OvrinEngine.Material and OvrinEngine.Shader through their stubs and bindings: property IDs,
// construction and its refusals, values by name and by ID, the queue, keywords and copies.

#include "Managed/Engine/Rendering/Material.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TexEnv.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Shaders/PassTestDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include "libtavrec/gc/Root.h"
#include <cstdlib>
#include <string>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::New;
using tavrec::vm::Ref;

// The tests lean on details of this text: the "Transparent" queue gives 3000, the single Pass
// makes pass index 1 invalid, and _Shine is a float and so no matrix.
constexpr char kText[] =
    "Shader \"Managed/Lit\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) _Shine (\"s\", Float) = 0.5 "
    "_MainTex (\"t\", 2D) = \"white\" { } } SubShader { Tags { \"Queue\" = \"Transparent\" } LOD 200 Pass { Color "
    "[_Color] } } }";

// Sets up a recording graphics device and one parsed shader for each test, with the shader's
// managed wrapper held by a root.
class ManagedMaterialTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // The device is put in place before the shader is created and parsed.
        SetCurrentGfxDevice(&m_Device);
        Fragmora::InitializeGlobals();
        m_Shader = CreateObjectFromCode<Shader>();
        m_Objects.push_back(m_Shader->GetInstanceID());
        // A fatal check: if the text does not parse, SetUp ends here and the test body is skipped.
        ASSERT_TRUE(m_Shader->SetScript(kText));
        m_ManagedShader = static_cast<engine::Shader*>(ToManagedObject(ObjectToScriptingWrapper(m_Shader)));
    }
    void TearDown() override
    {
        // The base cleans up while the test device is still current. Only then is the device
        // withdrawn, since it is a member and goes with the fixture.
        BridgeTest::TearDown();
        SetCurrentGfxDevice(nullptr);
    }
    // Gives the native material behind a wrapper and also enters its ID in m_Objects, so some
    // tests call it for the second effect alone.
    Material& Native(engine::Material* wrapper)
    {
        Object* object = ScriptingObjectGetNativePointer(ToScriptingObject(wrapper));
        EXPECT_NE(object, nullptr);
        m_Objects.push_back(object->GetInstanceID());
        return *static_cast<Material*>(object);
    }
    static Ref<TavrecString> String(const char* text) { return ScriptingStringNew(text); }

    // Keeps a log of what reaches the device, which lets a test tell a pass that was applied from
    // one that was refused.
    ApplyLogDevice m_Device;
    Shader* m_Shader = nullptr;
    tavrec::gc::Root<engine::Shader> m_ManagedShader;
};

TEST_F(ManagedMaterialTest, PropertyIDsAreInternedNames)
{
    const int32_t first = engine::Shader::PropertyToID(String("_ManagedNameA"));
    EXPECT_EQ(engine::Shader::PropertyToID(String("_ManagedNameA")), first);
    // New names get consecutive numbers, so this holds only while no other code interns a name
    // between the two calls.
    EXPECT_EQ(engine::Shader::PropertyToID(String("_ManagedNameB")), first + 1);
    // Scripts and engine share one name table, so an ID from either side works on the other.
    EXPECT_EQ(engine::Shader::PropertyToID(String("_Color")), Fragmora::PropertyID("_Color"));
    // A null name gives -1 and is not entered as a name.
    EXPECT_EQ(engine::Shader::PropertyToID(nullptr), -1);
}

// Goes through the stages of a lookup: no map, a map without the shader, then the shader added. A
// failed lookup gives null in each case and does not throw.
TEST_F(ManagedMaterialTest, ShadersAreFoundByNameAndTheGlobalLODReachesTheEngine)
{
    // The test's own name map when the player has none.
    ScriptMapper* installed = nullptr;
    if (GetScriptMapper() == nullptr)
    {
        EXPECT_EQ(engine::Shader::Find(String("Managed/Lit")).Get(), nullptr) << "no name map, no shader";
        installed = CreateObjectFromCode<ScriptMapper>();
        SetGameManagerSlot(kScriptMapperSlot, installed);
    }
    EXPECT_EQ(engine::Shader::Find(String("Managed/Lit")).Get(), nullptr) << "not in the map yet";
    GetScriptMapper()->AddShader(m_Shader, "Managed/Lit");
    // Finds the very wrapper the fixture holds, not a second one for the same shader.
    EXPECT_EQ(engine::Shader::Find(String("Managed/Lit")).Get(), m_ManagedShader.Get());
    EXPECT_EQ(engine::Shader::Find(String("Managed/Missing")).Get(), nullptr);
    EXPECT_EQ(engine::Shader::Find(nullptr).Get(), nullptr);
    if (installed != nullptr)
    {
        // The slot is emptied before the map is deleted, so it never points to a deleted object.
        SetGameManagerSlot(kScriptMapperSlot, nullptr);
        Object::DeleteObject(installed);
    }
    EXPECT_TRUE(m_ManagedShader->get_isSupported());
    EXPECT_EQ(m_ManagedShader->get_maximumLOD(), -1);
    m_ManagedShader->set_maximumLOD(100);
    EXPECT_EQ(m_ManagedShader->get_maximumLOD(), 100);
    m_ManagedShader->set_maximumLOD(-1);
    // The limit is shared by all shaders, so the old value is put back at the end.
    const int saved = Shader::GetGlobalMaximumLOD();
    engine::Shader::set_globalMaximumLOD(150);
    EXPECT_EQ(Shader::GetGlobalMaximumLOD(), 150);
    Shader::SetGlobalMaximumLOD(saved);
}

// Global values land in the global sheet every shader reads, by name or by ID.
TEST_F(ManagedMaterialTest, GlobalValuesReachTheGlobalSheet)
{
    const Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal();
    ASSERT_NE(global, nullptr);
    const int32_t tint = Fragmora::PropertyID("_ManagedGlobalTint");
    engine::Shader::SetGlobalColor(String("_ManagedGlobalTint"), engine::Color{0.25f, 0.5f, 0.75f, 1.0f});
    // Colours are kept as four floats, so index 2 is blue. The vector written next under the same
    // name replaces the colour, and its fourth element is read at index 3.
    EXPECT_EQ(global->GetVectorOrDefault(tint)[2], 0.75f);
    engine::Shader::SetGlobalVector(String("_ManagedGlobalTint"), engine::Vector4{1, 2, 3, 4});
    EXPECT_EQ(global->GetVectorOrDefault(tint)[3], 4.0f);
    engine::Shader::SetGlobalFloat(String("_ManagedGlobalAmount"), 0.5f);
    EXPECT_EQ(global->GetFloatOrDefault(Fragmora::PropertyID("_ManagedGlobalAmount")), 0.5f);
    Ref<engine::Texture2D> texture = New<engine::Texture2D>(2, 2);
    Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(texture));
    m_Objects.push_back(native->GetInstanceID());
    const int32_t map = Fragmora::PropertyID("_ManagedGlobalMap");
    engine::Shader::SetGlobalTexture(map, texture);
    const Fragmora::TexEnv* environment = global->GetTexEnv(map);
    ASSERT_NE(environment, nullptr);
    // The sheet holds the texture's view and not the texture itself, hence the conversion before
    // comparing.
    EXPECT_EQ(environment->GetTexture(), &Fragmora::TexEnvTextureOf(*static_cast<Texture*>(native)));
    // The global sheet outlives the test while the texture is listed for cleanup, so the entry is
    // cleared first.
    engine::Shader::SetGlobalTexture(map, nullptr);
}

// Writes in one form and reads in another, by name and by ID, through managed and native calls, to
// show that all of them reach the same value.
TEST_F(ManagedMaterialTest, AMaterialOfAShaderTakesValuesByNameAndByID)
{
    Ref<engine::Material> managed = New<engine::Material>(Ref<engine::Shader>(m_ManagedShader));
    Material& material = Native(managed);
    // The new material takes its name from the shader.
    EXPECT_STREQ(material.GetName(), "Managed/Lit");
    EXPECT_EQ(managed->get_shader().Get(), m_ManagedShader.Get());
    const int32_t colorID = engine::Shader::PropertyToID(String("_Color"));

    managed->SetColor(String("_Color"), engine::Color{0.25f, 0.5f, 0.75f, 1.0f});
    const engine::Color byID = managed->GetColor(colorID);
    EXPECT_EQ(byID.b, 0.75f);
    EXPECT_EQ(managed->get_color().g, 0.5f) << "color is _Color";
    engine::Vector4 vector{0.1f, 0.2f, 0.3f, 0.4f};
    // Vector and colour share their storage: the vector's 0.1 comes back as red and its 0.4 as
    // alpha.
    managed->SetVector(String("_Color"), vector);
    const engine::Color set = managed->get_color();
    EXPECT_EQ(set.r, 0.1f);
    EXPECT_EQ(set.a, 0.4f);

    // An integer is stored as a float, so 2 reads as 2.0 under the same property.
    managed->SetInt(String("_Shine"), 2);
    EXPECT_EQ(material.GetFloat(Fragmora::PropertyID("_Shine")), 2.0f);
    managed->SetFloat(Fragmora::PropertyID("_Shine"), 0.25f);
    EXPECT_EQ(material.GetFloat(Fragmora::PropertyID("_Shine")), 0.25f);
    EXPECT_TRUE(managed->HasProperty(String("_Shine")));
    EXPECT_FALSE(managed->HasProperty(String("_NotDeclared")));

    // Comes from the shader's "Transparent" tag, as the material has no queue of its own yet.
    EXPECT_EQ(managed->get_renderQueue(), 3000);
    managed->set_renderQueue(2500);
    EXPECT_EQ(managed->get_renderQueue(), 2500);
    managed->set_renderQueue(-1);
    EXPECT_EQ(managed->get_renderQueue(), 3000) << "-1 is the shader's queue again";

    managed->EnableKeyword(String("FANCY"));
    // Enabling a keyword twice lists it once.
    managed->EnableKeyword(String("FANCY"));
    auto keywords = managed->get_shaderKeywords();
    ASSERT_EQ(keywords->Length(), 1);
    EXPECT_EQ(ScriptingStringToUtf8(keywords->Get(0)), "FANCY");

    managed->set_shader(nullptr);
    EXPECT_NE(managed->get_shader().Get(), m_ManagedShader) << "the default shader draws without one";
}

TEST_F(ManagedMaterialTest, TexturesOffsetsKeywordsAndPasses)
{
    Ref<engine::Material> managed = New<engine::Material>(Ref<engine::Shader>(m_ManagedShader));
    Material& material = Native(managed);
    Ref<engine::Texture2D> texture = New<engine::Texture2D>(2, 2);
    m_Objects.push_back(ScriptingObjectGetNativePointer(ToScriptingObject(texture))->GetInstanceID());
    // The declared default "white" does not count as a texture of the material, so the getter
    // gives null.
    EXPECT_EQ(managed->get_mainTexture().Get(), nullptr);
    managed->set_mainTexture(texture);
    // The sheet shows the engine texture through its view, set directly and rebuilt from the saved value.
    Fragmora::TexEnvTexture* view =
        &Fragmora::TexEnvTextureOf(*static_cast<Texture*>(ScriptingObjectGetNativePointer(ToScriptingObject(texture))));
    // The first round reads the sheet as the setter left it. The second discards it, so
    // GetProperties has to build it anew; a setter that changed the sheet alone would fail there.
    for (bool rebuilt : {false, true})
    {
        if (rebuilt)
            material.InvalidatePropertySheet();
        const Fragmora::TexEnv* shown = material.GetProperties()->GetTexEnv(Fragmora::PropertyID("_MainTex"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetTexture(), view) << rebuilt;
    }
    EXPECT_EQ(managed->GetTexture(engine::Shader::PropertyToID(String("_MainTex"))).Get(),
              static_cast<engine::Texture*>(texture.Get()));
    managed->SetTexture(String("_MainTex"), nullptr);
    EXPECT_EQ(managed->get_mainTexture().Get(), nullptr);

    // Offset and scale can be set although the texture has just been removed; they do not depend
    // on one being present.
    managed->set_mainTextureOffset(engine::Vector2{0.25f, 0.5f});
    EXPECT_EQ(managed->get_mainTextureOffset().y, 0.5f);
    managed->set_mainTextureScale(engine::Vector2{2.0f, 3.0f});
    EXPECT_EQ(material.GetTextureScale(Fragmora::PropertyID("_MainTex")).y, 3.0f);
    EXPECT_EQ(managed->GetTextureOffset(String("_NoTexture")).x, 0.0f) << "no texture, no offset";

    // Three places but two names: index 1 stays null, and the result must close the gap.
    auto names = tavrec::vm::ArrayOf<tavrec::vm::StringRef>::New(3);
    names->Set(0, String("A"));
    names->Set(2, String("B"));
    managed->set_shaderKeywords(names);
    EXPECT_EQ(material.GetShaderKeywords(), (std::vector<std::string>{"A", "B"})) << "null names skipped";
    managed->DisableKeyword(String("A"));
    EXPECT_EQ(material.GetShaderKeywords(), (std::vector<std::string>{"B"}));
    // A null array clears the keywords and is not an error.
    managed->set_shaderKeywords(nullptr);
    EXPECT_TRUE(material.GetShaderKeywords().empty());

    EXPECT_EQ(managed->get_passCount(), 1);
    // Emptied before each attempt, so that whatever is in the log afterwards comes from that
    // attempt.
    m_Device.log.clear();
    EXPECT_TRUE(managed->SetPass(0));
    EXPECT_FALSE(m_Device.log.empty()) << "the pass reached the device";
    m_Device.log.clear();
    // With one pass the valid index is 0. Both the index past the end and the negative one return
    // false and send nothing to the device.
    EXPECT_FALSE(managed->SetPass(1));
    EXPECT_FALSE(managed->SetPass(-1));
    EXPECT_TRUE(m_Device.log.empty());
}

// The main texture's ID is kept between calls: a cleaned-up name table hands out a new ID for
// "_MainTex", which the next call must use (the old one names nothing).
TEST_F(ManagedMaterialTest, TheMainTextureFollowsTheNameTableAcrossACleanup)
{
    // In this style the child process starts the test afresh. The cleanup of the global name table
    // stays in that child and cannot upset the IDs other tests hold.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each exit code names the step that failed: 2 the first read back, 3 parsing again or an
    // unchanged ID, 4 the native texture, 5 the managed getter. The extra name interned after the
    // cleanup takes an ID first, so that "_MainTex" does not get its old number back.
    EXPECT_EXIT(
        {
            Ref<engine::Texture2D> texture = New<engine::Texture2D>(2, 2);
            Texture* native = static_cast<Texture*>(ScriptingObjectGetNativePointer(ToScriptingObject(texture)));
            Ref<engine::Material> early = New<engine::Material>(Ref<engine::Shader>(m_ManagedShader));
            early->set_mainTexture(texture);
            if (early->get_mainTexture().Get() != static_cast<engine::Texture*>(texture.Get()))
                std::exit(2);
            const int32_t before = Fragmora::PropertyID("_MainTex");
            Fragmora::FastPropertyName::Cleanup();
            Fragmora::PropertyID("_TakesAnIDFirst");
            // The shader read again declares "_MainTex" under its new ID, and so does a material made of it.
            if (!m_Shader->SetScript(kText) || Fragmora::PropertyID("_MainTex") == before)
                std::exit(3);
            Ref<engine::Material> late = New<engine::Material>(Ref<engine::Shader>(m_ManagedShader));
            late->set_mainTexture(texture);
            if (Native(late).GetTexture(Fragmora::PropertyID("_MainTex")) != native)
                std::exit(4);
            std::exit(late->get_mainTexture().Get() == static_cast<engine::Texture*>(texture.Get()) ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ManagedMaterialTest, CopiesAndRefusals)
{
    Ref<engine::Material> source = New<engine::Material>(Ref<engine::Shader>(m_ManagedShader));
    // Called only to register the material for cleanup.
    Native(source);
    source->SetFloat(String("_Shine"), 0.75f);
    Ref<engine::Material> copy = New<engine::Material>(source);
    Material& copied = Native(copy);
    EXPECT_EQ(copied.GetFloat(Fragmora::PropertyID("_Shine")), 0.75f);
    EXPECT_EQ(copy->get_shader().Get(), m_ManagedShader);

    source->SetFloat(String("_Shine"), 0.125f);
    // Brings an existing copy up to date: the change made to the source after copying, 0.125,
    // arrives with this call.
    copy->CopyPropertiesFromMaterial(source);
    EXPECT_EQ(copied.GetFloat(Fragmora::PropertyID("_Shine")), 0.125f);
    {
        LogCapture log;
        // A null source is logged and does not throw, unlike the constructors below.
        copy->CopyPropertiesFromMaterial(nullptr);
        EXPECT_TRUE(log.HasMessageContaining("Trying to copy properties from null material."));
    }

    // Counted before the refused constructions, to show that neither leaves a native material
    // behind.
    const size_t before = Object::FindObjectsOfClassID(Material::kClassID, nullptr, false);
    // The typed null selects the constructor: this one takes a shader, the next a material to
    // copy.
    EXPECT_EQ(ThrownBy([&] { New<engine::Material>(Ref<engine::Shader>(nullptr)); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { New<engine::Material>(Ref<engine::Material>(nullptr)); }), "NullReferenceException");
    EXPECT_EQ(size_t(Object::FindObjectsOfClassID(Material::kClassID, nullptr, false)), before);

    // Destroys the native half only. The wrapper is still referenced here, and using it must
    // throw.
    Object::DestroyByInstanceID(copied.GetInstanceID());
    EXPECT_EQ(ThrownBy([&] { copy->get_renderQueue(); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { copy->SetColor(0, engine::Color{}); }), "NullReferenceException");
}

// Matrices keep their column order on the way in and out; one never set reads as the identity.
TEST_F(ManagedMaterialTest, MatricesRoundTripColumnAfterColumn)
{
    Ref<engine::Material> managed = New<engine::Material>(Ref<engine::Shader>(m_ManagedShader));
    Material& material = Native(managed);
    engine::Matrix4x4 set{};
    // Walks the sixteen floats in memory order, starting at m00, and fills them with 1 to 16. As
    // columns lie one after another, element 4 is m01 and holds 5.
    float* elements = &set.m00;
    for (int i = 0; i < 16; ++i)
        elements[i] = float(i + 1);
    managed->SetMatrix(String("_ManagedTransform"), set);
    int count = 0;
    // Reads the native sheet directly, so a transposition on the way in cannot be hidden by the
    // opposite one on the way out.
    const float* stored = material.GetProperties()->FindFloatArray(Fragmora::PropertyID("_ManagedTransform"), count);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(count, 16);
    EXPECT_EQ(stored[4], set.m01) << "row 0, column 1 at storage index 4";
    engine::Matrix4x4 read = managed->GetMatrix(String("_ManagedTransform"));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ((&read.m00)[i], elements[i]) << i;

    // The second name exists but holds a float, and it reads as the identity just like a name
    // never set.
    for (const char* name : {"_ManagedNeverSet", "_Shine"})
    {
        read = managed->GetMatrix(String(name));
        // The diagonal of a 4 by 4 matrix lies at 0, 5, 10 and 15, the multiples of 5.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ((&read.m00)[i], i % 5 == 0 ? 1.0f : 0.0f) << name << " " << i;
    }
    // From here on the wrapper has no native material, and reading must be refused as well as
    // writing.
    Object::DestroyByInstanceID(material.GetInstanceID());
    EXPECT_EQ(ThrownBy([&] { managed->SetMatrix(String("_ManagedTransform"), set); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managed->GetMatrix(String("_ManagedTransform")); }), "NullReferenceException");
}
}
}
