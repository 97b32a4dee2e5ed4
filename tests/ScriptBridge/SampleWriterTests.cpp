// The sample data writer with the script runtime: the scripting manager wakes with its assembly list
// and writing the script's behaviour runs no script message.

#include "Managed/Engine/GUI/GUIStyle.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "libtavrec/api/RuntimeApi.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "libtavrec/vm/String.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/DamagedForms.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/TestSupport.h"
#include "tools/SampleContent/SampleDataFolder.h"

namespace ovrintest
{
namespace
{
void KeepStyle(TavrecObjectHeader* style)
{
    asm volatile("" : : "r"(style));
}

// The default resources of a written sample bundle, in a table of their own. At the end the
// objects read from them are unloaded and the file is closed and forgotten: a loaded skin would
// stay among the scriptable objects later tests search, and its bundle is deleted.
class SampleDefaultResources
{
public:
    explicit SampleDefaultResources(const std::string& bundle)
    {
        GetPersistentManager()->AddPathRemap(kPath, "");
        GetPersistentManager()->AddPathRemap(kPath, JoinPath(JoinPath(bundle, "Data"), kSampleDefaultResourcesFile));
        m_Table.InitializeResources();
    }
    ~SampleDefaultResources()
    {
        m_Table.UnloadResources();
        GetPersistentManager()->CloseSerializedFile(kPath);
        GetPersistentManager()->ForgetFileObjects(kPath);
    }
    SampleDefaultResources(const SampleDefaultResources&) = delete;
    SampleDefaultResources& operator=(const SampleDefaultResources&) = delete;

    BuiltinResourceManager& Table() { return m_Table; }

private:
    static constexpr const char* kPath = "library/ovrin default resources";
    BuiltinResourceManager m_Table;
};

TEST(SampleWriterTest, WritingTheSampleScriptLogsNothingAndRunsNoScriptMessage)
{
    StartBridgeForTests();
    TemporaryFolder bundle;
    SampleDataOptions options;
    options.sampleScript = true;
    bool written = false;
    std::vector<CapturedLogEntry> entries;
    {
        LogCapture log;
        written = WriteSampleDataFolder(bundle.Path(), options);
        entries = log.Entries();
    }
    // The writer's scripting manager woke with the sample's assemblies: the tests' come back.
    AccessMonoManager()->AfterLoad(0);
    EXPECT_TRUE(written);
    for (const CapturedLogEntry& entry : entries)
        ADD_FAILURE() << "logged while writing: " << entry.message;
}

// The default resources' "GameSkin/GameSkin.guiskin" loads as the engine API's GUISkin whose fixed
// styles draw over the skin's own images.
TEST(SampleWriterTest, TheDefaultSkinLoadsAsAGUISkinOverItsImages)
{
    StartBridgeForTests();
    TemporaryFolder bundle;
    ASSERT_TRUE(WriteSampleDataFolder(bundle.Path()));
    AccessMonoManager()->AfterLoad(0);
    SampleDefaultResources resources(bundle.Path());
    BuiltinResourceManager& table = resources.Table();
    LogCapture log;
    auto* host = ObjectCast<MonoBehaviour>(table.GetResource(MonoBehaviour::kClassID, "GameSkin/GameSkin.guiskin"));
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->IsInstanceBound());
    TavrecObjectHeader* instance = ToManagedObject(host->GetInstance());
    ASSERT_TRUE(tavrec::api::ClassIsSubclassOf(tavrec::api::ObjectClass(instance),
                                               tavrec::vm::ManagedClassOf<ovrinengine::GUISkin>(), false));
    auto* skin = static_cast<ovrinengine::GUISkin*>(instance);
    const struct
    {
        const char* style;
        int state;
        const char* image;
    } rows[] = {
        {"button", GUIStyle::kNormal, "GameSkin/button.png"},
        {"button", GUIStyle::kHover, "GameSkin/button hover.png"},
        {"button", GUIStyle::kActive, "GameSkin/button active.png"},
        {"box", GUIStyle::kNormal, "GameSkin/box.png"},
        {"window", GUIStyle::kOnNormal, "GameSkin/window on.png"},
        {"horizontalsliderthumb", GUIStyle::kHover, "GameSkin/slidert humb hover.png"},
        {"verticalscrollbar", GUIStyle::kNormal, "GameSkin/vertical scrollbar.png"},
    };
    for (const auto& row : rows)
    {
        tavrec::vm::Ref<ovrinengine::GUIStyle> style = skin->FindStyle(tavrec::vm::String::New(row.style));
        ASSERT_NE(style.Get(), nullptr) << row.style;
        auto* image = ObjectCast<Texture2D>(table.GetResource(Texture2D::kClassID, row.image));
        ASSERT_NE(image, nullptr) << row.image;
        EXPECT_EQ(style->m_Ptr->m_States[row.state].m_Background.GetInstanceID(), image->GetInstanceID())
            << row.style << " " << row.state;
        EXPECT_EQ(image->GetDataWidth(), 16) << row.image;
        EXPECT_EQ(image->GetPixel(0, 8, 8).a, 1.0f) << row.image;
        EXPECT_EQ(image->GetPixel(0, 0, 0).a, 0.0f) << "clear corners";
    }
    const GUIStyle& button = *skin->get_button()->m_Ptr;
    EXPECT_EQ(button.m_Border, (RectOffset{6, 6, 6, 6}));
    EXPECT_EQ(button.m_Padding, (RectOffset{8, 8, 4, 4}));
    EXPECT_EQ(button.m_Alignment, 4) << "middle centre";
    EXPECT_EQ(button.m_States[GUIStyle::kHover].m_TextColor, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(skin->get_window()->m_Ptr->m_ContentOffset, Vector2f(0, -18));
    EXPECT_TRUE(skin->get_label()->m_Ptr->m_WordWrap);
    EXPECT_TRUE(skin->get_settings()->get_doubleClickSelectsWord());
    EXPECT_EQ(skin->get_settings()->get_cursorFlashSpeed(), -1.0f);
    EXPECT_EQ(log.EntryCount(), 0u) << (log.Entries().empty() ? "" : log.Entries().front().message);
}

// Every single-byte change and cut of the skin's stored form, read into a new skin host: the skin
// then builds its cache and finds its styles, or the host is left without one; nothing crashes.
// In shards, since under collector stress the whole sweep takes minutes.
constexpr size_t kSkinSweepShards = 6;
class SampleWriterSkinSweep : public ::testing::TestWithParam<size_t>
{
};

TEST_P(SampleWriterSkinSweep, EveryDamagedFormOfTheDefaultSkinReadsIntoAUsableSkinOrNone)
{
    StartBridgeForTests();
    TemporaryFolder bundle;
    ASSERT_TRUE(WriteSampleDataFolder(bundle.Path()));
    AccessMonoManager()->AfterLoad(0);
    SampleDefaultResources resources(bundle.Path());
    BuiltinResourceManager& table = resources.Table();
    auto* host = ObjectCast<MonoBehaviour>(table.GetResource(MonoBehaviour::kClassID, "GameSkin/GameSkin.guiskin"));
    ASSERT_NE(host, nullptr);
    const std::vector<uint8_t> good = WriteObject(*host);
    ASSERT_GT(good.size(), 20u * 300u) << "the twenty styles are stored";
    MonoScript* script = host->GetScript();
    ASSERT_NE(script, nullptr);
    LogCapture quiet;
    size_t usable = 0;
    ForEachDamagedForm(good, [&](const std::vector<uint8_t>& damaged, const std::string& what, bool) {
        auto* copy = CreateObjectFromCode<MonoBehaviour>();
        const int32_t id = copy->GetInstanceID();
        copy->SetScript(script);
        ReadObject(*copy, damaged);
        if (copy->IsInstanceBound())
        {
            tavrec::vm::Ref<ovrinengine::GUISkin> skin = tavrec::vm::As<ovrinengine::GUISkin>(ToManagedObject(copy->GetInstance()));
            if (skin.Get() != nullptr)
            {
                skin->Apply();
                tavrec::vm::Ref<ovrinengine::GUIStyle> button = skin->FindStyle(tavrec::vm::String::New("button"));
                EXPECT_NE(button.Get(), nullptr) << what;
                skin->GetStyle(tavrec::vm::String::New("box"));
                for (auto styles = skin->GetEnumerator(); styles->MoveNext();)
                    KeepStyle(styles->get_Current().Get());
                ++usable;
            }
        }
        if (Object* alive = Object::FindByInstanceIDUnlocked(id))
            DestroyObjectImmediate(alive);
    }, DamageShard{GetParam(), kSkinSweepShards});
    EXPECT_GT(usable, 0u);
}

INSTANTIATE_TEST_SUITE_P(Shards, SampleWriterSkinSweep, testing::Range<size_t>(0, kSkinSweepShards));
}
}
