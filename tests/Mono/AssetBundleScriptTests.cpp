// Asset bundles' script records checked against the scripting manager's scripts, through the lookup
// the scripting bridge installs.

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "tests/AssetFiles/AssetBundleFixture.h"
#include "tests/Mono/WakeProbes.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using assetbundletest::kURL;

namespace
{
// The bundle tests' fixture over the registry with the script classes.
class AssetBundleTest : public assetbundletest::AssetBundleFixture
{
protected:
    // The script runtime starts before the base set-up, so the script classes are already
    // registered when that runs.
    void SetUp() override
    {
        serializetest::StartScriptSerializationRuntime();
        AssetBundleFixture::SetUp();
    }
};
}

TEST_F(AssetBundleTest, ScriptHashesAreComparedForTheScriptsThePlayerHas)
{
    MonoManager* scripts = CreateObjectFromCode<MonoManager>();
    // The slot is shared state, so it has to be emptied again at the end of the test.
    SetGameManagerSlot(kMonoManagerSlot, scripts);
    // Registers a script with the hash the player supports. A bundle's record is compared with it
    // when class name, namespace and assembly all match.
    auto addScript = [&](const char* className, const char* nameSpace, uint32_t hash) {
        MonoScript* script = CreateObjectFromCode<MonoScript>();
        script->SetScriptClassName(className);
        script->SetNameSpace(nameSpace);
        script->SetAssemblyName("Game.dll");
        script->SetPropertiesHash(hash);
        scripts->RegisterScript(*script);
        m_Made.push_back(script->GetInstanceID());
    };
    addScript("Hero", "Units", 0x1111);
    addScript("Shop", "", 0x5);
    const struct
    {
        std::vector<bundlewriter::ScriptRecord> records;
        // An empty list also means that the bundle is expected to open. In the last case both
        // scripts differ and both are reported, so checking goes on after the first mismatch.
        // Hashes are printed as eight hex digits, and a script without a namespace appears without
        // a leading dot.
        std::vector<std::string> warnings;
    } cases[] = {
        {{{"Hero", "Units", "Game.dll", 0x1111}, {"Shop", "", "Game.dll", 0x5}}, {}},
        // The player has no script of these exact three names: nothing to compare.
        {{{"Hero", "Units", "Other.dll", 0x9}, {"Hero", "", "Game.dll", 0x9}, {"Ghost", "", "Game.dll", 0x9}}, {}},
        {{{"Hero", "Units", "Game.dll", 0x2222}, {"Shop", "", "Game.dll", 0x3}},
         {"AssetBundle loading failed because the Units.Hero script serialization hash does not match. Supported: "
          "00001111, loading: 00002222\n",
          "AssetBundle loading failed because the Shop script serialization hash does not match. Supported: "
          "00000005, loading: 00000003\n"}},
    };
    for (const auto& c : cases)
    {
        ovrintest::LogCapture log;
        // A class mismatch as well: the scripts' verdict comes first.
        AssetBundle* bundle = Open(Download(Bundle(1, {{SerializeProbe::kClassID, 0xabcd}}, c.records)));
        // The class mismatch is present in all three cases, so the first two also show that it
        // does not stop the load by itself.
        EXPECT_EQ(bundle != nullptr, c.warnings.empty());
        if (bundle != nullptr)
        {
            AssetBundle::Unload(bundle, true);
            continue;
        }
        for (const std::string& warning : c.warnings)
            EXPECT_TRUE(log.HasMessageContaining(warning)) << warning;
        EXPECT_TRUE(log.HasMessageContaining(std::string("The asset bundle '") + kURL +
                                             "' could not be loaded because it references scripts that are not "
                                             "compatible with the currently loaded ones. Rebuild the AssetBundle "
                                             "to fix this error."));
        // Once the scripts have refused the bundle, the class mismatch is not reported.
        EXPECT_FALSE(log.HasMessageContaining("class serialization hash"));
        // A refused bundle must not leave its file open.
        EXPECT_FALSE(m_Manager->IsFileOpen("CAB-main"));
    }
    // The slot is cleared before the manager is deleted, so it never points to a deleted object.
    SetGameManagerSlot(kMonoManagerSlot, nullptr);
    Object::DeleteObject(scripts);
}
