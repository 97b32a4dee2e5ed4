// Halos: the manager's handles, the records halos and their transforms keep up to date, and the
// strip of discs a camera draws (too close, fading between one and two sizes, the culling mask,
// replacement shaders, the 3,120 cap).

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/FlareManager.h"
#include "Runtime/Rendering/Halo.h"
#include "Runtime/Rendering/HaloManager.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Support/DefaultShaderLoaded.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Each test gets a halo manager of its own in the game manager slot, a camera and a fake device.
// The shader mapper is optional: tests that draw call AddHaloShader() or bring their own, and
// TearDown deletes just the one kept in m_Mapper.
class HaloTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        Fragmora::InitializeGlobals();
        m_Previous = CurrentGfxDevice();
        device.makesCombiners = true;
        SetCurrentGfxDevice(&device);
        manager = &scene.MakeDetached<HaloManager>();
        // Halos and lights are never handed a manager and reach it through this slot, so it is
        // filled before any of them is made.
        SetGameManagerSlot(kHaloManagerSlot, manager);
        manager->AfterLoad(0);
        GameObject& eye = scene.MakeActive("Eye");
        camera = &scene.AddComponent<Camera>(eye);
    }
    void TearDown() override
    {
        RenderManagerInstance().SetCurrentCamera(nullptr);
        // Emptied before the mapper is deleted, so the slot never points at a deleted object.
        // m_Mapper is null in tests that did not call AddHaloShader().
        SetGameManagerSlot(kScriptMapperSlot, nullptr);
        if (m_Mapper != nullptr)
            Object::DeleteObject(m_Mapper);
        SetCurrentGfxDevice(m_Previous);
    }
    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper but not
    // the test that called it.
    void AddHaloShader()
    {
        Shader& shader = scene.MakeDetached<Shader>();
        ASSERT_TRUE(shader.SetScript("Shader \"Hidden/Internal-Halo\" { SubShader { Pass { Color (1, 1, 1, 1) } } }"));
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetGameManagerSlot(kScriptMapperSlot, m_Mapper);
        m_Mapper->AddShader(&shader, "Hidden/Internal-Halo");
    }
    Halo& MakeHalo(const Vector3f& position, float size, uint32_t layerIndex = 0)
    {
        GameObject& object = scene.MakeActive("Glow");
        object.SetLayer(layerIndex);
        object.FindTransform()->SetPosition(position);
        Halo& halo = scene.AddComponent<Halo>(object);
        // Layer, place and size are set before the halo is added, so its first record is already
        // complete. The colour keeps its default.
        halo.m_Size = size;
        halo.AddToManager();
        return halo;
    }
    // Compares whole log lines, so a call counts only when its logged arguments match as well.
    size_t Count(const std::string& line) const { return size_t(std::count(device.log.begin(), device.log.end(), line)); }

    ovrintest::FakeGfxDevice device;
    ovrintest::TestScene scene;
    HaloManager* manager = nullptr;
    Camera* camera = nullptr;

private:
    GfxDevice* m_Previous = nullptr;
    ScriptMapper* m_Mapper = nullptr;
};
}

TEST_F(HaloTest, HandlesStayWithTheirHalosAfterARemovalAndANewOneTakesTheLastPlusOne)
{
    // Handles start at 1 because 0 stands for no halo, which is what a halo reports after its
    // removal.
    EXPECT_EQ(manager->AddHalo(), 1);
    EXPECT_EQ(manager->AddHalo(), 2);
    EXPECT_EQ(manager->AddHalo(), 3);
    // Unlike a flare slot, a removed halo's record is taken out of the list. Handle 3 moves to
    // index 1, so records have to be found by handle and not by position.
    manager->RemoveHalo(2);
    manager->UpdateHalo(2, Vector3f(1, 1, 1), ColorRGBA32(1, 2, 3, 4), 9, 8); // gone: nothing happens
    ASSERT_EQ(manager->GetRecords().size(), 2u);
    EXPECT_EQ(manager->GetRecords()[0].handle, 1);
    EXPECT_EQ(manager->GetRecords()[1].handle, 3);
    // The next handle is the last record's plus one: 3 + 1 = 4. The gap at 2 is not filled.
    EXPECT_EQ(manager->AddHalo(), 4);
    manager->RemoveHalo(4);
    // With 4 removed the last record is 3 again, so 4 is handed out a second time. A handle kept
    // after its removal may therefore name another halo.
    EXPECT_EQ(manager->AddHalo(), 4);
    const HaloRecord& fresh = manager->GetRecords().back();
    EXPECT_EQ(fresh.color, ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(fresh.size, 1.0f);
    // Mask 1 is layer 0, the layer a record belongs to until its first update.
    EXPECT_EQ(fresh.layerMask, 1u);

    // The manager is a camera renderable at the transparent queue.
    bool listed = false;
    // The manager and its queue number must match in the same entry, because other renderables may
    // be listed too.
    for (const auto& entry : RenderManagerInstance().GetRenderables())
        listed = listed || (entry.second == manager && entry.first == 3000);
    EXPECT_TRUE(listed);
}

TEST_F(HaloTest, AHaloKeepsItsRecordToItsPlaceColourSizeAndLayer)
{
    Halo& halo = MakeHalo(Vector3f(1, 2, 3), 4, 5);
    halo.m_Color = ColorRGBA32(10, 20, 30, 40);
    // The colour was assigned straight to the field, and this call copies it to the record.
    halo.Refresh();
    ASSERT_EQ(manager->GetRecords().size(), 1u);
    const HaloRecord& record = manager->GetRecords()[0];
    EXPECT_EQ(record.handle, halo.GetHaloHandle());
    EXPECT_EQ(record.position, Vector3f(1, 2, 3));
    EXPECT_EQ(record.color, ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(record.size, 4.0f);
    EXPECT_EQ(record.layerMask, 1u << 5);
    halo.GetGameObject().FindTransform()->SetPosition(Vector3f(7, 8, 9)); // OnTransformChanged refreshes
    // Moving the transform is enough to update the record; there is no Refresh() here.
    EXPECT_EQ(manager->GetRecords()[0].position, Vector3f(7, 8, 9));
    halo.RemoveFromManager();
    EXPECT_EQ(halo.GetHaloHandle(), 0);
    EXPECT_TRUE(manager->GetRecords().empty());

    Halo& loaded = scene.MakeDetached<Halo>();
    Halo& saved = scene.MakeDetached<Halo>();
    saved.Reset();
    saved.m_Color = ColorRGBA32(1, 2, 3, 4);
    saved.m_Size = 0.5f;
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(saved);
    ovrintest::ReadObject(loaded, bytes);
    // Writing the loaded halo again must give the same bytes, which compares all stored fields at
    // once. The checks below make sure that colour and size are among them.
    EXPECT_EQ(ovrintest::WriteObject(loaded), bytes);
    EXPECT_EQ(loaded.m_Color, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(loaded.m_Size, 0.5f);
}

// A camera at the origin looks along +z: view depth is minus the world z.
TEST_F(HaloTest, HalosTooCloseOrOutsideTheCullingMaskAreSkippedAndFadeBetweenOneAndTwoSizes)
{
    struct Case
    {
        const char* name;
        float distance, size;
        uint32_t layerMask;
        bool drawn;
        ColorRGBA32 color;
    };
    const ColorRGBA32 full(200, 100, 50, 255);
    // The strength is depth / size - 1, held between 0 and 1. At depth 3 with size 2 that is 0.5,
    // so 200, 100, 50, 255 becomes 100, 50, 25, 128. At exactly one size it is 0, yet the disc is
    // still written; at 1.9 it is skipped. A size of zero counts as far away and keeps its full
    // colour.
    const Case cases[] = {
        {"closer than its size", 1.9f, 2, 1, false, {}},
        {"exactly one size away, almost invisible", 2, 2, 1, true, {0, 0, 0, 0}},
        {"one and a half sizes away", 3, 2, 1, true, {100, 50, 25, 128}},
        {"two sizes away, unchanged", 4, 2, 1, true, full},
        {"outside the culling mask", 10, 2, 1u << 3, false, {}},
        {"zero size in front", 10, 0, 1, true, full},
    };
    // Every layer but 3 is let through, so the row with mask 1 << 3 is the one this hides.
    camera->SetCullingMask(~(1u << 3));
    const Matrix4x4f worldToCamera = camera->GetWorldToCameraMatrix();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HaloRecord record;
        // The offset of 1 in x tells depth from distance. At depth 1.9 the true distance is about
        // 2.15, more than the size of 2, yet the halo is skipped: depth is what counts.
        record.position = Vector3f(1, 0, c.distance);
        record.size = c.size;
        record.color = full;
        record.layerMask = c.layerMask;
        FlareVertex vertices[HaloManager::kVerticesPerHalo];
        // Returns the number of halos written, not of vertices. Skipped halos leave no gap to be
        // drawn.
        const int written = HaloManager::BuildVertices(&record, 1, worldToCamera, camera->GetCullingMask(), vertices);
        ASSERT_EQ(written, c.drawn ? 1 : 0);
        if (!c.drawn)
            continue;
        const float s = c.size, z = -c.distance;
        EXPECT_EQ(vertices[0].color, c.color);
        // With size 2 at depth 4 the centre is at -4 + 0.666 = -3.334 while the rim stays at -4,
        // which makes the disc a shallow cone facing the camera.
        EXPECT_NEAR(vertices[0].position.z, z + 0.333f * s, 1e-5f); // the centre, pulled toward the camera
        EXPECT_EQ(vertices[0].u, 0.5f);
        // c, c, L, c, BL, c, B, c, BR, c, R, c, TR, c, T, c, TL, c, L, c, c
        const float rim[8][4] = {{-s, 0, 0, 0.5f}, {-s, -s, 0, 0},   {0, -s, 0.5f, 0}, {s, -s, 1, 0},
                                 {s, 0, 1, 0.5f},  {s, s, 1, 1},     {0, s, 0.5f, 1},  {-s, s, 0, 1}};
        // Nine steps for eight rim points: the last one wraps to the first and closes the disc.
        // The centre is repeated between rim points, so the strip draws one real triangle per pair
        // of neighbours and the others have no area.
        for (int corner = 0; corner <= 8; ++corner)
        {
            SCOPED_TRACE(corner);
            const FlareVertex& centre = vertices[1 + 2 * corner];
            const FlareVertex& point = vertices[2 + 2 * corner];
            EXPECT_EQ(centre.position, vertices[0].position);
            EXPECT_NEAR(point.position.x, 1 + rim[corner % 8][0], 1e-5f);
            EXPECT_NEAR(point.position.y, rim[corner % 8][1], 1e-5f);
            EXPECT_NEAR(point.position.z, z, 1e-5f);
            EXPECT_EQ(point.u, rim[corner % 8][2]);
            EXPECT_EQ(point.v, rim[corner % 8][3]);
        }
        // One leading centre, nine pairs and these two make 21 vertices. The repeated centres at
        // both ends give triangles without area, so the strip can run on into the next halo
        // without a visible bridge.
        EXPECT_EQ(vertices[19].position, vertices[0].position);
        EXPECT_EQ(vertices[20].position, vertices[0].position);
    }
}

TEST_F(HaloTest, ACameraDrawsAtMost3120HalosInOneStripAndNoneUnderAReplacementShader)
{
    AddHaloShader();
    // One halo more than the cap, each 20 sizes away and on a visible layer, so the cap alone can
    // keep one out.
    for (int i = 0; i < HaloManager::kMaxHalos + 1; ++i)
        manager->UpdateHalo(manager->AddHalo(), Vector3f(0, 0, 20), ColorRGBA32(255, 255, 255, 255), 1, 1);
    RenderManagerInstance().SetCurrentCamera(camera);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    device.SetViewMatrix(view.GetPtr());
    CameraCullResults results;
    device.log.clear();
    manager->RenderRenderable(results);
    // One strip of the chunk's own vertices: the halos write no indices for an indexed strip to read.
    EXPECT_EQ(Count("DynamicVBO::GetChunk 13 65520 0 " + std::to_string(kDynamicDrawStrip)), 1u);
    // All reserved vertices are also used, since no halo in this test is skipped.
    EXPECT_EQ(device.dynamicVBO.releasedVertices, 3120u * 21u);
    EXPECT_EQ(Count("DynamicVBO::DrawChunk"), 1u);
    EXPECT_TRUE(std::equal(view.GetPtr(), view.GetPtr() + 16, device.GetViewMatrix().GetPtr()));

    Shader& replacement = scene.MakeDetached<Shader>();
    // The replacement has no script; being set is enough to stop the halos. The shader, the camera
    // and the records are the same as in the draw above.
    results.replacementShader = PPtr<Shader>(&replacement);
    device.log.clear();
    manager->RenderRenderable(results);
    EXPECT_EQ(Count("DynamicVBO::DrawChunk"), 0u);
}

TEST_F(HaloTest, WithoutTheHaloShaderNothingIsDrawn)
{
    // This halo is in view and far enough away to be drawn, so the missing shader is the only
    // thing that stops it.
    MakeHalo(Vector3f(0, 0, 20), 1);
    RenderManagerInstance().SetCurrentCamera(camera);
    CameraCullResults results;
    device.log.clear();
    manager->RenderRenderable(results);
    // The whole log is empty, not just free of draws: the shader is checked before a chunk is
    // asked for.
    EXPECT_TRUE(device.log.empty());
}

TEST_F(HaloTest, LightsOwnAHaloAndAFlareWhileEnabledAndActive)
{
    // The flare manager is global and this fixture does not clear it, so the tests that use flares
    // do so themselves at both ends.
    FlareManager::Get().Clear();
    Flare& flare = scene.MakeDetached<Flare>();
    GameObject& object = scene.MakeActive("Lamp");
    object.SetLayer(3);
    object.FindTransform()->SetPosition(Vector3f(1, 2, 3));
    Light& light = scene.AddComponent<Light>(object);
    light.m_DrawHalo = true;
    light.m_Flare = PPtr<Flare>(&flare);
    // The halo flag and the flare above are plain assignments. This setter comes last, and after
    // it the light is expected to have published both.
    light.SetColor(ColorRGBAf(1, 0.5f, 0, 1));
    ASSERT_NE(light.GetHaloHandle(), 0);
    ASSERT_EQ(manager->GetRecords().size(), 1u);
    // Without render settings: halo strength 0.5, so half the colour and half the range.
    const HaloRecord& halo = manager->GetRecords()[0];
    EXPECT_EQ(halo.position, Vector3f(1, 2, 3));
    // Half of the light's default range of 10.
    EXPECT_EQ(halo.size, 5.0f);
    // 127.5 and 63.75 have to be rounded to whole bytes, so one step either way is accepted. Blue
    // is exactly 0.
    EXPECT_NEAR(halo.color.r, 128, 1);
    EXPECT_NEAR(halo.color.g, 64, 1);
    EXPECT_EQ(halo.color.b, 0);
    EXPECT_EQ(halo.layerMask, 1u << 3);
    ASSERT_NE(light.GetFlareHandle(), -1);
    const FlareRecord& record = FlareManager::Get().GetRecords()[size_t(light.GetFlareHandle())];
    EXPECT_EQ(record.flare, flare.GetInstanceID());
    EXPECT_EQ(record.ignoreLayers, 6u);
    EXPECT_EQ(record.fadeSpeed, 3.0f);
    EXPECT_FALSE(record.directional);

    // Changing the type updates the flare record at once, with no separate refresh.
    light.SetType(kLightDirectional);
    EXPECT_TRUE(FlareManager::Get().GetRecords()[size_t(light.GetFlareHandle())].directional);

    // Saved before the removal, which sets the light's own handle to -1. The record stays in the
    // list, marked unused.
    const int slot = light.GetFlareHandle();
    light.SetEnabled(false);
    light.RemoveFromManager();
    EXPECT_EQ(light.GetHaloHandle(), 0);
    EXPECT_TRUE(manager->GetRecords().empty());
    EXPECT_EQ(light.GetFlareHandle(), -1);
    EXPECT_FALSE(FlareManager::Get().GetRecords()[size_t(slot)].used);
    FlareManager::Get().Clear();
}

// The render settings' strengths reach the lights' halos and flares when the settings load.
TEST_F(HaloTest, LoadedRenderSettingsRefreshTheLightsHalosAndFlares)
{
    FlareManager::Get().Clear();
    Flare& flare = scene.MakeDetached<Flare>();
    GameObject& object = scene.MakeActive("Lamp");
    Light& light = scene.AddComponent<Light>(object);
    light.m_DrawHalo = true;
    light.m_Flare = PPtr<Flare>(&flare);
    // Without settings the strength is 0.5, so a range of 8 gives a halo of size 4. This is the
    // value the loaded settings have to change.
    light.SetRange(8);
    ASSERT_EQ(manager->GetRecords().size(), 1u);
    EXPECT_EQ(manager->GetRecords()[0].size, 4.0f);

    RenderSettings& settings = scene.MakeDetached<RenderSettings>();
    settings.Reset();
    settings.m_HaloStrength = 1;
    settings.m_FlareStrength = 0.25f;
    settings.m_FlareFadeSpeed = 7;
    // The slot is filled before AfterLoad(), because the lights are not passed the settings and
    // have to find them there.
    SetGameManagerSlot(kRenderSettingsSlot, &settings);
    settings.AfterLoad(0);
    // Strength 1 × range 8. Nothing was called on the light itself, so the new size came from
    // loading the settings.
    EXPECT_EQ(manager->GetRecords()[0].size, 8.0f);
    const FlareRecord& record = FlareManager::Get().GetRecords()[size_t(light.GetFlareHandle())];
    EXPECT_EQ(record.brightness, 0.25f);
    EXPECT_EQ(record.fadeSpeed, 7.0f);
    // Other tests count on the strengths used without settings, so the slot must not keep pointing
    // at this object.
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
    light.RemoveFromManager();
    FlareManager::Get().Clear();
}

// The halo material outlives the shader it was made over (built-ins unloaded and loaded again): the
// next frame makes it again over the shader now found by the name instead of drawing nothing, or,
// where the default shader is loaded as in the player, instead of drawing with that shader's error
// colour.
TEST_F(HaloTest, AHaloShaderLoadedAgainIsDrawnWithAfterTheOldOneWent)
{
    // Kept in a local and not in m_Mapper, so this test deletes it itself and TearDown does not
    // delete it again.
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    const char* script = "Shader \"Hidden/Internal-Halo\" { SubShader { Pass { Color (1, 1, 1, 1) } } }";
    MakeHalo(Vector3f(0, 0, 20), 1);
    RenderManagerInstance().SetCurrentCamera(camera);
    CameraCullResults results;
    // The halo material lives on between passes, so the second pass already begins with one whose
    // shader was deleted at the end of the first.
    for (const bool defaultShader : {false, true})
    {
        SCOPED_TRACE(defaultShader ? "with the default shader" : "without the default shader");
        // Destroyed at the end of each pass, so a default shader is loaded for the second pass
        // alone.
        std::optional<ovrintest::DefaultShaderLoaded> loaded;
        if (defaultShader)
            loaded.emplace(ovrintest::kPlainErrorShader);
        // Makes sure the pass runs in the state it names. A default shader left over from
        // elsewhere would turn the first pass into a repeat of the second.
        ASSERT_EQ(Shader::GetDefault() != nullptr, defaultShader);
        Shader* first = CreateObjectFromCode<Shader>();
        ASSERT_TRUE(first->SetScript(script));
        mapper->AddShader(first, "Hidden/Internal-Halo");
        device.log.clear();
        manager->RenderRenderable(results);
        EXPECT_EQ(Count("DynamicVBO::DrawChunk"), 1u);
        ASSERT_NE(GetHaloMaterial(), nullptr);
        // Counting draws is not enough: with a default shader loaded, a material that lost its own
        // shader would still draw. Comparing the shader tells the two apart.
        EXPECT_EQ(GetHaloMaterial()->GetShader(), first);

        Object::DeleteObject(first);
        Shader& second = scene.MakeDetached<Shader>();
        ASSERT_TRUE(second.SetScript(script));
        mapper->AddShader(&second, "Hidden/Internal-Halo");
        device.log.clear();
        manager->RenderRenderable(results);
        EXPECT_EQ(Count("DynamicVBO::DrawChunk"), 1u);
        ASSERT_NE(GetHaloMaterial(), nullptr);
        EXPECT_EQ(GetHaloMaterial()->GetShader(), &second);
        // Deleted here so that the name leads to the next pass's first shader and not to this one.
        Object::DeleteObject(&second);
    }
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    Object::DeleteObject(mapper);
}
