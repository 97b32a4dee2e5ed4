// The managed Terrain and TerrainData over the terrain engine: the instance made from the script
// fields on first use with all sixteen settings sent, reads that send a differing field again,
// the aliases and offsets of the settings, enabling and the active terrains, heights and trees
// reaching the instance, and NullReferenceException where there is no native object.

#include "Managed/Engine/InternalCall.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/Engine/Terrain/Terrain.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Physics/TerrainCollider.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;

// Helpers that give a test both sides of a terrain: the managed object that scripts call and the
// native instance whose state is then compared with it.
class TerrainScriptTest : public BridgeTest
{
protected:
    void TearDown() override
    {
        // The assets are deleted before the base class tears down. A test that deletes an asset
        // itself must take it out of m_Assets, or it would be deleted twice here.
        for (TerrainData* data : m_Assets)
            Object::DeleteObject(data);
        BridgeTest::TearDown();
    }

    engine::Terrain* MakeTerrain(const char* name, bool enabled)
    {
        MonoBehaviour& behaviour =
            AddScript(MakeGameObject(name), Script("Terrain", "OvrinEngine.dll", "OvrinEngine"), enabled);
        return reinterpret_cast<engine::Terrain*>(ToManagedObject(behaviour.GetInstance()));
    }
    // Reads the native pointer kept in the script field. It is null until a call on the terrain
    // has made the instance, so tests check or trigger that before following it.
    static TerrainInstance* InstanceOf(engine::Terrain* terrain)
    {
        return reinterpret_cast<TerrainInstance*>(terrain->m_TerrainInstance.Get());
    }
    template <class T> static T* Wrapped(Object* object)
    {
        return reinterpret_cast<T*>(ToManagedObject(ObjectToScriptingWrapper(object)));
    }
    TerrainData* MakeAsset()
    {
        TerrainData* data = CreateObjectFromCode<TerrainData>();
        // The grid has 33 x 33 = 1089 samples, with z running fastest: sample (x 2, z 3) is at 3 +
        // 2 * 33 = 69. The slope is steeper along x than along z, so exchanged axes give other
        // heights. The largest value, 300 * 32 + 100 * 32 = 12800, fits in 16 bits.
        std::vector<int16_t> heights(33 * 33);
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                heights[size_t(z + x * 33)] = int16_t(300 * x + 100 * z);
        // The vertical scale of 50 is the divisor used later to turn a height into a tree's
        // normalised y.
        data->GetHeightmap().SetScale(Vector3f(2.0f, 50.0f, 2.0f));
        data->GetHeightmap().SetHeights(1, heights);
        m_Assets.push_back(data);
        return data;
    }

    std::vector<TerrainData*> m_Assets;
};

TEST_F(TerrainScriptTest, ANewTerrainReadsBackItsDefaultsAndTheFirstReadSendsEverySetting)
{
    engine::Terrain* terrain = MakeTerrain("terrain", false);
    ASSERT_NE(terrain, nullptr);
    // Making the behaviour disabled does not create the native instance; the first property read
    // does.
    EXPECT_EQ(InstanceOf(terrain), nullptr);
    // A stored field the instance has not seen yet.
    terrain->m_TreeDistance = 1234.0f;
    // One row for each setting, read from both sides. Integers, floats and Booleans all pass
    // through double, which holds the values used here exactly, so EXPECT_EQ is enough.
    struct Default
    {
        const char* name;
        std::function<double()> managed;
        std::function<double(const TerrainInstance&)> native;
        double expected;
    };
    // The lambdas capture the local terrain pointer by reference, so the table must not outlive
    // this test body. The treeDistance row expects the 1234 assigned above, which shows that the
    // script field and not a built-in default reaches the instance.
    const std::vector<Default> defaults = {
        {"heightmapPixelError", [&] { return terrain->get_heightmapPixelError(); },
         [](const TerrainInstance& i) { return i.heightmapPixelError; }, 5},
        {"treeDistance", [&] { return terrain->get_treeDistance(); },
         [](const TerrainInstance& i) { return i.treeDistance; }, 1234},
        {"treeBillboardDistance", [&] { return terrain->get_treeBillboardDistance(); },
         [](const TerrainInstance& i) { return i.treeBillboardDistance; }, 50},
        {"treeCrossFadeLength", [&] { return terrain->get_treeCrossFadeLength(); },
         [](const TerrainInstance& i) { return i.treeCrossFadeLength; }, 5},
        {"treeMaximumFullLODCount", [&] { return terrain->get_treeMaximumFullLODCount(); },
         [](const TerrainInstance& i) { return i.treeMaximumFullLODCount; }, 50},
        {"detailObjectDistance", [&] { return terrain->get_detailObjectDistance(); },
         [](const TerrainInstance& i) { return i.detailObjectDistance; }, 80},
        {"detailObjectDensity", [&] { return terrain->get_detailObjectDensity(); },
         [](const TerrainInstance& i) { return i.detailObjectDensity; }, 1},
        {"basemapDistance", [&] { return terrain->get_basemapDistance(); },
         [](const TerrainInstance& i) { return i.basemapDistance; }, 1000},
        {"heightmapMaximumLOD", [&] { return terrain->get_heightmapMaximumLOD(); },
         [](const TerrainInstance& i) { return i.heightmapMaximumLOD; }, 0},
        {"castShadows", [&] { return terrain->get_castShadows(); },
         [](const TerrainInstance& i) { return i.castShadows; }, 1},
        {"lightmapIndex", [&] { return terrain->get_lightmapIndex(); },
         [](const TerrainInstance& i) { return i.lightmapIndex; }, -1},
        {"lightmapSize", [&] { return terrain->get_lightmapSize(); },
         [](const TerrainInstance& i) { return i.lightmapSize; }, 1024},
        {"drawTreesAndFoliage", [&] { return terrain->get_drawTreesAndFoliage(); },
         [](const TerrainInstance& i) { return i.drawTreesAndFoliage; }, 1},
        {"collectDetailPatches", [&] { return terrain->get_collectDetailPatches(); },
         [](const TerrainInstance& i) { return i.collectDetailPatches; }, 1},
        {"terrainData", [&] { return terrain->get_terrainData().Get() != nullptr ? 1.0 : 0.0; },
         [](const TerrainInstance& i) { return i.GetTerrainDataPPtr().GetInstanceID(); }, 0},
        {"materialTemplate", [&] { return terrain->get_materialTemplate().Get() != nullptr ? 1.0 : 0.0; },
         [](const TerrainInstance& i) { return i.materialTemplate.GetInstanceID(); }, 0},
    };
    // Guards the table itself: a row lost in an edit fails here rather than quietly leaving a
    // setting unchecked.
    ASSERT_EQ(defaults.size(), 16u);
    for (const Default& d : defaults)
    {
        // The managed read has to come before the native one, since in the first round it is this
        // read that creates the instance.
        EXPECT_EQ(d.managed(), d.expected) << d.name;
        ASSERT_NE(InstanceOf(terrain), nullptr);
        EXPECT_EQ(d.native(*InstanceOf(terrain)), d.expected) << d.name;
    }
    EXPECT_EQ(int(terrain->get_editorRenderFlags()), 7);
    // A field changed behind the instance is sent again by the next read.
    terrain->m_HeightmapPixelError = 9.0f;
    // The getter notices that the field and the instance differ, sends the field, and returns the
    // new value. The native check below shows that the instance was updated as well.
    EXPECT_EQ(terrain->get_heightmapPixelError(), 9.0f);
    EXPECT_EQ(InstanceOf(terrain)->heightmapPixelError, 9.0f);
}

TEST_F(TerrainScriptTest, SettingsFollowTheirAliasesOffsetsAndClamps)
{
    engine::Terrain* terrain = MakeTerrain("terrain", false);
    // The splatmap distance has no storage of its own: setting it changes the basemap distance, on
    // the script side and in the instance.
    terrain->set_splatmapDistance(300.0f);
    EXPECT_EQ(terrain->get_basemapDistance(), 300.0f);
    EXPECT_EQ(InstanceOf(terrain)->basemapDistance, 300.0f);
    // The shift adds to the current index: a new terrain starts at -1, and -1 + 2 = 1.
    terrain->ShiftLightmapIndex(2);
    EXPECT_EQ(terrain->get_lightmapIndex(), 1);
    EXPECT_EQ(InstanceOf(terrain)->lightmapIndex, 1);
    // Setting replaces the index instead of adding to it, so the result is 4 and not 5.
    terrain->SetLightmapIndex(4);
    EXPECT_EQ(InstanceOf(terrain)->lightmapIndex, 4);
    // The instance keeps its own lightmap size; the field answers the script.
    terrain->set_lightmapSize(77);
    EXPECT_EQ(InstanceOf(terrain)->lightmapSize, 1024);
    EXPECT_EQ(terrain->get_lightmapSize(), 77);
    // The instance limits the density to 1, so 1.5 is stored there as 1.
    terrain->set_detailObjectDensity(1.5f);
    EXPECT_EQ(InstanceOf(terrain)->detailObjectDensity, 1.0f);
    // A managed Boolean is any byte but 0.
    const intptr_t instance = reinterpret_cast<intptr_t>(InstanceOf(terrain));
    // Shadows are switched off first, so that the true found after the next call can only have
    // come from the byte 2.
    engine::Terrain::Calls::Internal_SetCastShadows::Call(instance, false);
    EXPECT_FALSE(InstanceOf(terrain)->castShadows);
    using SetBoolean = void (*)(intptr_t, engine::ManagedBoolean);
    // The function is looked up by its signature and cast to take a ManagedBoolean, because a C++
    // bool cannot carry the byte 2. The cast is unchecked and must agree with the registered
    // function's parameters.
    reinterpret_cast<SetBoolean>(const_cast<void*>(
        tavrec::vm::InternalCalls::FindByName(engine::Terrain::Calls::Internal_SetCastShadows::signature)))(
        instance, engine::ManagedBoolean::FromByte(2));
    EXPECT_TRUE(InstanceOf(terrain)->castShadows);
    // A null material template is stored as 0 and read back as null.
    terrain->set_materialTemplate(nullptr);
    EXPECT_EQ(InstanceOf(terrain)->materialTemplate.GetInstanceID(), 0);
    EXPECT_EQ(terrain->get_materialTemplate().Get(), nullptr);
}

TEST_F(TerrainScriptTest, EnablingNeighboursAndTheActiveTerrains)
{
    // Activity is global state, not part of one terrain, so a terrain left enabled by an earlier
    // test would fail here.
    EXPECT_EQ(engine::Terrain::get_activeTerrain().Get(), nullptr);
    EXPECT_EQ(engine::Terrain::get_activeTerrains()->Length(), 0);
    engine::Terrain* a = MakeTerrain("a", true);
    engine::Terrain* b = MakeTerrain("b", true);
    // The terrain enabled last becomes the active one, while the list keeps the order of enabling.
    EXPECT_EQ(engine::Terrain::get_activeTerrain().Get(), b);
    auto active = engine::Terrain::get_activeTerrains();
    ASSERT_EQ(active->Length(), 2);
    EXPECT_EQ(active->Get(0).Get(), a);
    EXPECT_EQ(active->Get(1).Get(), b);

    // Null neighbours are accepted and stored as null instances; they do not raise.
    a->SetNeighbors(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(InstanceOf(a)->GetLeft(), nullptr);
    EXPECT_EQ(InstanceOf(a)->GetTop(), nullptr);
    EXPECT_EQ(InstanceOf(a)->GetRight(), nullptr);
    EXPECT_EQ(InstanceOf(a)->GetBottom(), nullptr);
    // The arguments run left, top, right, bottom, so b is given as the second and the fourth.
    a->SetNeighbors(nullptr, b, nullptr, b);
    EXPECT_EQ(InstanceOf(a)->GetTop(), InstanceOf(b));
    EXPECT_EQ(InstanceOf(a)->GetBottom(), InstanceOf(b));

    // Disabling the active terrain leaves none active; destroying one frees its instance.
    static_cast<MonoBehaviour*>(ScriptingWrapperTo<Object>(ToScriptingObject(b)))->SetEnabled(false);
    // No other terrain is promoted: a is still enabled and listed, yet there is no active terrain.
    EXPECT_EQ(engine::Terrain::get_activeTerrain().Get(), nullptr);
    EXPECT_EQ(engine::Terrain::get_activeTerrains()->Length(), 1);
    DestroyObjectImmediate(ScriptingWrapperTo<Object>(ToScriptingObject(a)));
    EXPECT_EQ(engine::Terrain::get_activeTerrains()->Length(), 0);
}

TEST_F(TerrainScriptTest, HeightsTreesAndChangesReachTheInstance)
{
    TerrainData* data = MakeAsset();
    engine::Terrain* terrain = MakeTerrain("terrain", true);
    // An enabled terrain without an asset answers 0 instead of raising.
    EXPECT_EQ(terrain->SampleHeight(engine::Vector3{10, 0, 10}), 0.0f) << "no asset yet";
    terrain->set_terrainData(Wrapped<engine::TerrainData>(data));
    EXPECT_EQ(terrain->get_terrainData().Get(), Wrapped<engine::TerrainData>(data));
    // Asking about a null game object is allowed while the asset itself exists, and the answer is
    // false.
    EXPECT_TRUE(Wrapped<engine::TerrainData>(data)->HasUser(nullptr) == false);
    // The managed call must give exactly what the instance gives. The check that the height is
    // above 0 rules out both sides agreeing merely because no heights arrived.
    const float expected = InstanceOf(terrain)->SampleHeight(Vector3f(10.0f, 0.0f, 22.0f));
    EXPECT_EQ(terrain->SampleHeight(engine::Vector3{10, 0, 22}), expected);
    EXPECT_GT(expected, 0.0f);

    // Value initialisation leaves the fields not set below at zero, among them the prototype index
    // that the expected message names.
    engine::TreeInstance tree{};
    tree.m_Position = engine::Vector3{0.5f, 0.9f, 0.25f};
    tree.m_WidthScale = 1.0f;
    tree.m_HeightScale = 2.0f;
    {
        LogCapture log;
        // The asset has no prototypes yet, so index 0 is out of range: the tree is refused with a
        // log message, not an exception.
        terrain->AddTreeInstance(tree);
        EXPECT_TRUE(log.HasMessageContaining("Cannot add tree instance: invalid prototype index 0"));
    }
    // One default prototype is enough to make index 0 valid, and the same tree is then accepted.
    data->GetTreeDatabase().GetPrototypes().emplace_back();
    terrain->AddTreeInstance(tree);
    // A count of exactly 1 also shows that the refused attempt stored nothing.
    ASSERT_EQ(data->GetTreeDatabase().GetInstances().size(), 1u);
    const ::TreeInstance& placed = data->GetTreeDatabase().GetInstances()[0];
    EXPECT_EQ(placed.heightScale, 2.0f);
    // On the ground, not at the y the script gave.
    EXPECT_FLOAT_EQ(placed.position.y, data->GetHeightmap().GetInterpolatedHeight(0.5f, 0.25f) / 50.0f);
    // The point is given as x and z, the same 0.5 and 0.25 at which the tree stands, so even the
    // small radius of 0.01 finds it.
    terrain->RemoveTrees(engine::Vector2{0.5f, 0.25f}, 0.01f, 0);
    EXPECT_TRUE(data->GetTreeDatabase().GetInstances().empty());

    terrain->OnTerrainChanged(engine::TerrainChangedFlags::Heightmap);
    EXPECT_EQ(InstanceOf(terrain)->GetPendingChangedFlags(), 1);
    // The asset's notice reaches the script's message and the instance behind it; an enabled
    // terrain is among the asset's users once it has the asset.
    InstanceOf(terrain)->ApplyDelayedChanges();
    InstanceOf(terrain)->OnEnable();
    data->NotifyUsers(kTerrainTreeInstances);
    // Equality with the single flag shows that the notice arrived and that nothing older was still
    // pending.
    EXPECT_EQ(InstanceOf(terrain)->GetPendingChangedFlags(), kTerrainTreeInstances);
    terrain->ApplyDelayedHeightmapModification();
    terrain->Flush();
    const engine::Vector3 position = terrain->GetPosition();
    EXPECT_EQ(position.x, 0.0f);
}

TEST_F(TerrainScriptTest, ATerrainGameObjectIsMadeWithItsColliderAndAsset)
{
    TerrainData* data = MakeAsset();
    // The factory is static and returns a managed game object, so the checks below go back to the
    // native one to look at its components.
    tavrec::vm::Ref<engine::GameObject> made = engine::Terrain::CreateTerrainGameObject(Wrapped<engine::TerrainData>(data));
    ASSERT_NE(made.Get(), nullptr);
    GameObject* gameObject = ScriptingWrapperTo<GameObject>(ToScriptingObject(made.Get()));
    ASSERT_NE(gameObject, nullptr);
    // The object was made by the engine call and not by a fixture helper, so the test has to
    // register it in m_Objects itself.
    m_Objects.push_back(gameObject->GetInstanceID());
    EXPECT_STREQ(gameObject->GetName(), "Terrain");
    auto* collider = static_cast<TerrainCollider*>(gameObject->FindComponentOfClassID(TerrainCollider::kClassID));
    ASSERT_NE(collider, nullptr);
    // The collider and the terrain must refer to the same asset; the collider is compared by ID,
    // the terrain by pointer.
    EXPECT_EQ(collider->GetTerrainDataID(), data->GetInstanceID());
    // The new terrain is already enabled and active when the call returns, with no further step by
    // the caller.
    engine::Terrain* terrain = engine::Terrain::get_activeTerrain().Get();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(InstanceOf(terrain)->GetTerrainData(), data);
    EXPECT_TRUE(data->HasUser(gameObject));
}

// A terrain game object whose Terrain could not be added (here the script rules refuse it, as
// they would a script the program lacks) is no terrain: the call raises, and touches no asset.
TEST_F(TerrainScriptTest, ATerrainGameObjectMissingAComponentRaisesNullReference)
{
    TerrainData* data = MakeAsset();
    ScriptComponentHooks& hooks = GetScriptComponentHooks();
    // The hooks are global and are changed through a reference, so the copy must be taken by value
    // before the change.
    const ScriptComponentHooks saved = hooks;
    // Returning 0 with an error text refuses the script component. The native collider does not
    // pass through this refusal, which is why it is still found on the object afterwards.
    hooks.checkScriptAddable = [](GameObject&, ScriptingClass*, AddComponentRequestList&, AddComponentRequestList&,
                                  std::string& errorText) {
        errorText = "refused by the test";
        return 0;
    };
    std::string thrown;
    {
        LogCapture log;
        thrown = ThrownBy([&] { engine::Terrain::CreateTerrainGameObject(Wrapped<engine::TerrainData>(data)); });
    }
    // Restored before the first check, so that a failing assertion cannot leave the refusing hook
    // in place for later tests.
    hooks = saved;
    EXPECT_EQ(thrown, "NullReferenceException");
    EXPECT_EQ(engine::Terrain::get_activeTerrain().Get(), nullptr);
    // The half-made object is left as the call made it: named, with its collider and no asset.
    std::vector<Object*> objects;
    // The call threw and returned no object, so what it left behind has to be searched for by
    // class and name.
    Object::FindObjectsOfClassID(GameObject::kClassID, &objects, false);
    for (Object* object : objects)
        if (std::string(static_cast<GameObject*>(object)->GetName()) == "Terrain")
        {
            // Registered before the assertions, because a failed ASSERT leaves the test at once
            // and the object would otherwise go unrecorded.
            m_Objects.push_back(object->GetInstanceID());
            auto* collider = static_cast<GameObject*>(object)->FindComponentOfClassID(TerrainCollider::kClassID);
            ASSERT_NE(collider, nullptr);
            EXPECT_EQ(static_cast<TerrainCollider*>(collider)->GetTerrainDataID(), 0);
            EXPECT_FALSE(data->HasUser(static_cast<GameObject*>(object)));
        }
    // The checks in the loop run only when a matching object is found. Nothing else in this test
    // fills m_Objects, so an empty list means that they were all skipped.
    EXPECT_FALSE(m_Objects.empty()) << "the game object was made";
}

TEST_F(TerrainScriptTest, MissingNativeObjectsAndInstancesRaiseNullReference)
{
    engine::Terrain* gone = MakeTerrain("gone", false);
    // Only the native side is destroyed. The managed pointer is kept and used below to call into
    // the missing object.
    DestroyObjectImmediate(ScriptingWrapperTo<Object>(ToScriptingObject(gone)));
    TerrainData* data = MakeAsset();
    // The wrapper has to be fetched while the asset still exists, since it is made from the native
    // object.
    engine::TerrainData* goneData = Wrapped<engine::TerrainData>(data);
    Object::DeleteObject(data);
    // The asset is already deleted, and TearDown would delete it a second time if it stayed in the
    // list.
    m_Assets.clear();
    // The first two calls go through managed objects whose native side is gone. The others call
    // the bindings directly with an instance of 0, the value a terrain holds before its instance
    // exists, and must raise instead of following it.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { gone->get_treeDistance(); },
             [&] { goneData->HasUser(nullptr); },
             [&] { engine::Terrain::Calls::Internal_GetTreeDistance::Call(0); },
             [&] { engine::Terrain::Calls::Internal_SetNeighbors::Call(0, 0, 0, 0, 0); },
             [&] { engine::Terrain::Calls::Internal_OnEnable::Call(0); },
             [&] { engine::Terrain::Calls::INTERNAL_CALL_Internal_SampleHeight::Call(nullptr, 0, nullptr); },
         })
        EXPECT_EQ(ThrownBy(call), "NullReferenceException");
    // Cleanup of a null instance is no fault.
    EXPECT_EQ(ThrownBy([] { engine::Terrain::Calls::Cleanup::Call(0); }), "nothing");
}

TEST_F(TerrainScriptTest, TheFiftyCallsResolveUnderTheirNames)
{
    int terrainCalls = 0;
    // The declarations are walked and looked up one by one in the runtime's table, so a call that
    // is declared but not registered is reported by its signature.
    for (const engine::DeclaredInternalCall& declared : engine::DeclaredInternalCalls())
    {
        const std::string signature = declared.signature;
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test. The "::" keeps the Terrain prefix from matching TerrainData, so the two
        // classes are tested separately.
        if (signature.rfind("OvrinEngine.Terrain::", 0) != 0 && signature.rfind("OvrinEngine.TerrainData::", 0) != 0)
            continue;
        ++terrainCalls;
        EXPECT_NE(tavrec::vm::InternalCalls::FindByName(declared.signature), nullptr) << signature;
    }
    // The count covers both classes together. It catches a declaration that disappears, which the
    // loop alone would not notice, and it has to change when a call is added.
    EXPECT_EQ(terrainCalls, 50);
    EXPECT_NE(tavrec::vm::InternalCalls::FindByName("OvrinEngine.TerrainData::HasUser(OvrinEngine.GameObject)"), nullptr);
}
} // namespace
} // namespace ovrintest
