// Lens flares: the manager's slots and per-camera brightness, the visibility test and fade, the
// elements' texture rectangles and quads, and the drawing of a camera's flares in one chunk.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/FlareLayer.h"
#include "Runtime/Rendering/FlareManager.h"
#include "Runtime/Rendering/LensFlare.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Hits every ray cast on the masked layers while hitting is set.
class FlareTestRaycast : public IRaycast
{
public:
    // The origin and the hit record are ignored, and the mask is recorded but not applied. The
    // answer is the flag alone, so a test learns what was asked from the three last values, which
    // keep the latest cast.
    bool Raycast(const Vector3f&, const Vector3f& direction, float length, uint32_t mask, RayHit&) override
    {
        lastDirection = direction;
        lastLength = length;
        lastMask = mask;
        return hitting;
    }
    bool hitting = false;
    Vector3f lastDirection;
    float lastLength = 0.0f;
    uint32_t lastMask = 0;
};

// Each test gets a camera with a flare layer and a fake device. The flare manager is a global that
// outlives the fixture, so it is cleared at both ends and no slot leaks from one test into the
// next.
class FlareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        Fragmora::InitializeGlobals();
        FlareManager::Get().Clear();
        // Read before the fake device takes its place, because TearDown has to put this one back.
        // The fake is a member and dies with the fixture.
        m_Previous = CurrentGfxDevice();
        device.makesCombiners = true;
        SetCurrentGfxDevice(&device);
        GameObject& eye = scene.MakeActive("Eye");
        camera = &scene.AddComponent<Camera>(eye);
        layer = &scene.AddComponent<FlareLayer>(eye);
        // Registering the layer gives the camera its brightness array. It has to come after the
        // Clear above, since Brightness() relies on that array being there.
        layer->AddToManager();
    }
    void TearDown() override
    {
        // The ray casters are locals of the test bodies and are already gone by now, so the
        // pointer to them is dropped first.
        SetIRaycast(nullptr);
        RenderManagerInstance().SetCurrentCamera(nullptr);
        SetCurrentGfxDevice(m_Previous);
        FlareManager::Get().Clear();
    }
    // A lens flare on its own game object at position.
    LensFlare& MakeLensFlare(const Vector3f& position, uint32_t layerIndex = 0)
    {
        GameObject& object = scene.MakeActive("Source");
        object.SetLayer(layerIndex);
        object.FindTransform()->SetPosition(position);
        LensFlare& flare = scene.AddComponent<LensFlare>(object);
        // The fade speed is set before the flare is added, so its first record already carries it.
        // The expected steps follow from it: 0.25 up and 0.125 down per update. Fields changed
        // after this call reach the record through Refresh() or a move of the transform.
        flare.m_FadeSpeed = 0.25f;
        flare.AddToManager();
        return flare;
    }
    // Dereferences the camera's array without a check, so the flare layer must be registered and
    // the slot must be a real one. A removed flare's -1 would turn into a huge index.
    float Brightness(int slot) { return (*FlareManager::Get().FindBrightness(*camera))[size_t(slot)]; }

    ovrintest::FakeGfxDevice device;
    ovrintest::TestScene scene;
    Camera* camera = nullptr;
    FlareLayer* layer = nullptr;

private:
    GfxDevice* m_Previous = nullptr;
};
}

TEST_F(FlareTest, SlotsAreReusedAndEveryCameraStartsEachNewOrReusedSlotAtZero)
{
    FlareManager& manager = FlareManager::Get();
    EXPECT_EQ(manager.AddFlare(), 0);
    EXPECT_EQ(manager.AddFlare(), 1);
    EXPECT_EQ(manager.AddFlare(), 2);
    (*manager.FindBrightness(*camera))[1] = 0.75f;
    // Deleting marks the record unused and leaves it in place, so slot 2 keeps its index and its
    // owner's number stays right.
    manager.DeleteFlare(1);
    EXPECT_FALSE(manager.GetRecords()[1].used);
    EXPECT_EQ(Brightness(1), 0.75f); // kept until the slot is reused
    // The freed slot 1 is taken before the list grows. Its old 0.75 has to go at this point, or
    // the new flare would start out partly visible without having faded in.
    EXPECT_EQ(manager.AddFlare(), 1);
    EXPECT_EQ(Brightness(1), 0.0f);
    EXPECT_EQ(manager.FindBrightness(*camera)->size(), 3u);
    // A copy of a record that no UpdateFlare has touched, so these are the defaults. The
    // visibility ray is cast on the complement of ignoreLayers, which for ~0u is no layer at all.
    const FlareRecord fresh = manager.GetRecords()[2];
    EXPECT_EQ(fresh.layerMask, ~0u);
    EXPECT_EQ(fresh.ignoreLayers, ~0u);
    EXPECT_EQ(fresh.fadeSpeed, 3.0f);
    EXPECT_EQ(fresh.flare, 0);

    layer->RemoveFromManager();
    EXPECT_EQ(manager.FindBrightness(*camera), nullptr);
    manager.UpdateVisibility(*camera); // a camera without values neither updates nor fails
    // A layer that registers late gets an array covering the slots that already exist, here 3.
    // Slot numbers index it directly, so a shorter one would be read past its end.
    layer->AddToManager();
    EXPECT_EQ(manager.FindBrightness(*camera)->size(), 3u);
}

TEST_F(FlareTest, ALensFlareTellsTheManagerItsPlaceAssetAndSettings)
{
    Flare& asset = scene.MakeDetached<Flare>();
    LensFlare& source = MakeLensFlare(Vector3f(1, 2, 3), 4);
    source.m_Flare = PPtr<Flare>(&asset);
    source.m_Brightness = 0.5f;
    // The asset and brightness above were assigned straight to the fields, and the record learns
    // of them here.
    source.Refresh();
    // Held by reference: the checks after the move read the refreshed values through it. That
    // works while no flare is added in between, as growing the list could move the records.
    const FlareRecord& record = FlareManager::Get().GetRecords()[size_t(source.GetFlareSlot())];
    EXPECT_EQ(record.position, Vector3f(1, 2, 3));
    EXPECT_EQ(record.flare, asset.GetInstanceID());
    EXPECT_EQ(record.layerMask, 1u << 4);
    // 6 is binary 110, layers 1 and 2. The test never sets it, so this is what a new lens flare
    // starts with.
    EXPECT_EQ(record.ignoreLayers, 6u);
    EXPECT_EQ(record.brightness, 0.5f);
    EXPECT_FALSE(record.directional);

    // There is no Refresh() after this assignment. The move on the next line publishes the flag
    // together with the place.
    source.m_Directional = true;
    source.GetGameObject().FindTransform()->SetPosition(Vector3f(5, 5, 5)); // OnTransformChanged refreshes
    EXPECT_TRUE(record.directional);
    // For a directional source the record's position holds the forward axis instead of a place: z
    // is 1 for the unrotated transform, not the 5 it was just moved to.
    EXPECT_NEAR(record.position.z, 1.0f, 1e-6f);

    // Saved first, because removal sets the component's own slot to -1 and the record could no
    // longer be looked up.
    const int slot = source.GetFlareSlot();
    source.RemoveFromManager();
    EXPECT_EQ(source.GetFlareSlot(), -1);
    EXPECT_FALSE(FlareManager::Get().GetRecords()[size_t(slot)].used);
}

// Outside play mode each update moves by the whole fade speed; fading out steps by half.
TEST_F(FlareTest, VisibilityFadesInByTheFadeSpeedAndOutTwiceAsSlowly)
{
    // Taken from the camera so that the two far plane rows stay exactly on the plane and one unit
    // past it, whatever the camera's default is.
    const float far = camera->GetFar();
    struct Case
    {
        const char* name;
        Vector3f position;
        uint32_t layerIndex;
        bool hit;
        float start, expected;
    };
    // With the fade speed of 0.25, a visible source goes 0 to 0.25, and 0.9 + 0.25 = 1.15 is cut
    // to 1. A hidden one loses 0.125: 1 becomes 0.875, 0.5 becomes 0.375, and 0.1 stops at 0
    // instead of going negative. The last row's layer 1 is among the ignored layers (6 has bit 1
    // set), so its value stays at 0.5 although the source is out of view.
    const Case cases[] = {
        {"in view fades in", {0, 0, 10}, 0, false, 0.0f, 0.25f},
        {"in view stops at one", {0, 0, 10}, 0, false, 0.9f, 1.0f},
        {"behind a collider fades out at half speed", {0, 0, 10}, 0, true, 1.0f, 0.875f},
        {"at the far plane counts as outside", {0, 0, far}, 0, false, 0.5f, 0.375f},
        {"beyond the far plane", {0, 0, far + 1}, 0, false, 0.1f, 0.0f},
        {"below the viewport", {0, -100, 10}, 0, false, 0.5f, 0.375f},
        {"left of the viewport", {-100, 0, 10}, 0, false, 0.5f, 0.375f},
        {"owner's layer ignored keeps its value", {-100, 0, 10}, 1, false, 0.5f, 0.5f},
    };
    FlareTestRaycast raycast;
    SetIRaycast(&raycast);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty manager, and the layer is registered again so that the
        // camera has an array to write the start value into.
        FlareManager::Get().Clear();
        layer->AddToManager();
        LensFlare& source = MakeLensFlare(c.position, c.layerIndex);
        // The start value is written after the flare was added, since adding one sets its slot to
        // zero.
        raycast.hitting = c.hit;
        (*FlareManager::Get().FindBrightness(*camera))[size_t(source.GetFlareSlot())] = c.start;
        FlareManager::Get().UpdateVisibility(*camera);
        EXPECT_FLOAT_EQ(Brightness(source.GetFlareSlot()), c.expected);
    }
    // A positional source casts toward itself over its distance, on the layers it does not ignore.
    raycast.hitting = false;
    // Cleared once more so that a single source is left and the recorded cast can only be its own.
    FlareManager::Get().Clear();
    layer->AddToManager();
    MakeLensFlare(Vector3f(0, 0, 10));
    FlareManager::Get().UpdateVisibility(*camera);
    // The offset (0, 0, 10) from the camera at the origin is split into a unit direction and the
    // length 10, so a collider behind the source does not hide it.
    EXPECT_EQ(raycast.lastDirection, Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(raycast.lastLength, 10.0f);
    EXPECT_EQ(raycast.lastMask, ~6u);
}

TEST_F(FlareTest, ADirectionalSourceIsSeenOppositeItsForwardAxisWithoutADepthTest)
{
    FlareTestRaycast raycast;
    SetIRaycast(&raycast);
    // The slot is taken straight from the manager, without a component, so the arguments of
    // UpdateFlare are all the record knows.
    const int slot = FlareManager::Get().AddFlare();
    // Forward (0, 0, -1): the source lies along +z, in front of the camera, however far.
    FlareManager::Get().UpdateFlare(slot, nullptr, Vector3f(0, 0, -1), true, 1, ColorRGBAf(1, 1, 1, 1), 1, 1, 0);
    FlareManager::Get().UpdateVisibility(*camera);
    // A new slot starts at 0, so a single update with a fade speed of 1 brings it all the way up.
    EXPECT_EQ(Brightness(slot), 1.0f);
    // The ray runs against the forward axis, from the camera toward where the light comes from.
    EXPECT_EQ(raycast.lastDirection, Vector3f(0, 0, 1));
    // There is no place to measure a distance to, so the cast gets this length instead.
    EXPECT_EQ(raycast.lastLength, 10000.0f);
}

TEST_F(FlareTest, ImageRectanglesOfEachLayoutAndIndicesPastTheLayoutUnclamped)
{
    struct Case
    {
        int layout;
        uint32_t index;
        FlareImageRect rect;
    };
    // Stands for half a texel in both directions. Pulling the edges in by that much keeps bilinear
    // filtering from blending in the neighbouring image. It is large enough here to show which
    // edges are inset.
    const float h = 0.01f;
    // Layout 0 has one image in the lower half and four small ones in a 2 × 2 grid above it. Index
    // 4 is small image 3: column 1, row 1, so v starts at 0.5 + 0.25. Index 5 would be row 2 and
    // starts at v = 1, outside the texture, because the index is not clamped. Layout 1 leaves the
    // minimum edges of images 0 and 2 without an inset.
    const Case cases[] = {
        {0, 0, {h, 1 - h, h, 0.5f - h}},
        {0, 1, {h, 0.5f - h, 0.5f + h, 0.75f - h}},
        {0, 4, {0.5f + h, 1 - h, 0.75f + h, 1 - h}},
        {0, 5, {h, 0.5f - h, 1 + h, 1.25f - h}}, // past the four small images
        {1, 0, {0, 1 - h, 0, 0.5f - h}},
        {1, 2, {0, 0.5f - h, 0.75f, 1 - h}},
        {1, 4, {0.75f + h, 1 - h, 0.5f + h, 0.625f - h}},
        {2, 0, {h, 1 - h, h, 1 - h}},
        {3, 3, {0.5f + h, 1 - h, 0.5f + h, 1 - h}},
        {3, 4, {h, 0.5f - h, 1 + h, 1.5f - h}}, // past the 2 × 2 grid
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.layout) + " " + std::to_string(c.index));
        const FlareImageRect rect = Flare::ImageRect(c.layout, c.index, h, h);
        EXPECT_FLOAT_EQ(rect.uMin, c.rect.uMin);
        EXPECT_FLOAT_EQ(rect.uMax, c.rect.uMax);
        EXPECT_FLOAT_EQ(rect.vMin, c.rect.vMin);
        EXPECT_FLOAT_EQ(rect.vMax, c.rect.vMax);
    }
}

TEST_F(FlareTest, ElementQuadsSitAlongTheFlareLineWithTheirSizeAndColour)
{
    struct Case
    {
        const char* name;
        float position;
        bool rotate, zoom, useLightColor, fade;
        Vector3f view;
        Vector3f centre;
        // Corner 0 is at (-b, -a) from the centre, and each next corner is the one before turned
        // by 90 degrees. The values are negative because the view-space depth in front of the
        // camera is.
        float halfA, halfB; // corner offsets
        ColorRGBA32 color;
    };
    // Without the light colour, brightness scales all four channels: (1, 0.5, 0.25, 1) × 0.5 gives
    // 128, 64, 32, 128. With the light colour (1, 1, 0), blue drops to 0, and brightness counts
    // only where fade is on: 255, 128, 0 without it and 128, 64, 0 with it. The centre is the view
    // position times (1 - position), so 2 mirrors it. Rotation uses 2 × 1.4 = 2.8 along (3, 4) /
    // 5; on the view axis that direction has no length and corner 0 points along +x.
    const float brightness = 0.5f;
    // Half size: 10 × depth (-20) × 0.01 = -2, × 0.5 with zoom.
    const Case cases[] = {
        {"at the source", 0, false, false, false, false, {3, 4, -20}, {3, 4, -20}, -2, -2, {128, 64, 32, 128}},
        {"on the centre line", 1, false, true, false, false, {3, 4, -20}, {0, 0, -20}, -1, -1, {128, 64, 32, 128}},
        {"mirrored through the centre", 2, false, false, true, false, {3, 4, -20}, {-3, -4, -20}, -2, -2,
         {255, 128, 0, 255}},
        {"light colour faded", 0, false, false, true, true, {3, 4, -20}, {3, 4, -20}, -2, -2, {128, 64, 0, 128}},
        {"rotated along the line", 0, true, false, false, false, {3, 4, -20}, {3, 4, -20}, -2.8f * 0.8f,
         -2.8f * 0.6f, {128, 64, 32, 128}},
        {"rotated on the view axis", 0, true, false, false, false, {0, 0, -20}, {0, 0, -20}, 0, -2.8f,
         {128, 64, 32, 128}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Flare& flare = scene.MakeDetached<Flare>();
        flare.Reset();
        // Fog would mix into the vertex colours, and the expected values leave it out.
        flare.m_UseFog = false;
        FlareElement& element = flare.m_Elements[0];
        element.m_Position = c.position;
        element.m_Size = 10;
        element.m_Rotate = c.rotate;
        element.m_Zoom = c.zoom;
        element.m_UseLightColor = c.useLightColor;
        element.m_Fade = c.fade;
        element.m_Color = ColorRGBAf(1, 0.5f, 0.25f, 1);
        FlareVertex vertices[4];
        // Four vertices are written per element. The array holds just four, so the flare must
        // still have the single element it got from Reset().
        flare.BuildVertices(c.view, brightness, ColorRGBAf(1, 1, 0, 1), vertices);
        const float a = c.halfA, b = c.halfB;
        const Vector3f expected[4] = {{c.centre.x - b, c.centre.y - a, c.view.z},
                                      {c.centre.x + a, c.centre.y - b, c.view.z},
                                      {c.centre.x + b, c.centre.y + a, c.view.z},
                                      {c.centre.x - a, c.centre.y + b, c.view.z}};
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(vertices[i].position.x, expected[i].x, 1e-5f);
            EXPECT_NEAR(vertices[i].position.y, expected[i].y, 1e-5f);
            EXPECT_EQ(vertices[i].position.z, c.view.z);
            EXPECT_EQ(vertices[i].color, c.color);
        }
        // No texture: no half texel; index 0 of layout 0.
        EXPECT_EQ(vertices[0].u, 1.0f);
        // Image 0 spans v from 0 to 0.5 but arrives as 1 and 0.5: v is flipped as 1 - v on its way
        // into the vertices.
        EXPECT_EQ(vertices[0].v, 1.0f);
        EXPECT_EQ(vertices[2].u, 0.0f);
        EXPECT_EQ(vertices[2].v, 0.5f);
    }
}

TEST_F(FlareTest, ACameraDrawsItsVisibleFlaresInOneChunkWithTheViewMatrixPutBack)
{
    Shader& shader = scene.MakeDetached<Shader>();
    ASSERT_TRUE(shader.SetScript("Shader \"Hidden/Internal-Flare\" { SubShader { Pass { Color (1, 1, 1, 1) } } }"));
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    // The flare shader is looked up by name through the mapper in this slot, so both the slot and
    // the name must be in place before the first draw.
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    mapper->AddShader(&shader, "Hidden/Internal-Flare");
    Texture2D& texture = scene.MakeDetached<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    Flare& asset = scene.MakeDetached<Flare>();
    asset.Reset();
    // Two elements of four vertices each make the 8 vertices expected in the chunk.
    asset.m_Elements.resize(2);
    asset.m_FlareTexture = PPtr<Texture>(&texture);
    Flare& textureless = scene.MakeDetached<Flare>();
    textureless.Reset();

    LensFlare& seen = MakeLensFlare(Vector3f(0, 0, 10));
    seen.m_Flare = PPtr<Flare>(&asset);
    seen.Refresh();
    LensFlare& hidden = MakeLensFlare(Vector3f(-100, 0, 10)); // outside: stays at 0, not drawn
    hidden.m_Flare = PPtr<Flare>(&asset);
    hidden.Refresh();
    // At the same place as the first source and just as visible. The missing texture alone keeps
    // it out of the chunk.
    LensFlare& bare = MakeLensFlare(Vector3f(0, 0, 10));
    bare.m_Flare = PPtr<Flare>(&textureless);
    bare.Refresh();

    Matrix4x4f view;
    // Any matrix other than the identity will do: one that was not put back after drawing would
    // then show up in the comparison.
    view.SetTranslate(Vector3f(1, 2, 3));
    device.SetViewMatrix(view.GetPtr());
    RenderManagerInstance().SetCurrentCamera(camera);
    device.log.clear();
    // Rendering also runs the visibility update: nothing else here raises the brightness from 0 to
    // 0.25. No ray caster is installed, and the source still fades in.
    FlareManager::Get().RenderFlares();
    EXPECT_EQ(std::count(device.log.begin(), device.log.end(), "DynamicVBO::GetChunk 13 8 0 2"), 1);
    EXPECT_EQ(std::count(device.log.begin(), device.log.end(), "DynamicVBO::DrawChunk"), 1);
    EXPECT_EQ(device.dynamicVBO.releasedVertices, 8u);
    EXPECT_TRUE(std::equal(view.GetPtr(), view.GetPtr() + 16, device.GetViewMatrix().GetPtr()));
    // Brightness 0.25 after one step: half size 0.5 × depth 10 × 0.01 × 0.25, around the view-space centre.
    const FlareVertex* vertices = reinterpret_cast<const FlareVertex*>(device.dynamicVBO.vertices.data());
    EXPECT_NEAR(vertices[0].position.z, -10.0f, 1e-4f);
    // Corner 2 is at (+b, +a), and with a negative depth both offsets are negative: -0.0125.
    EXPECT_NEAR(vertices[2].position.x, -0.0125f, 1e-5f);
    EXPECT_EQ(Brightness(hidden.GetFlareSlot()), 0.0f);

    // Without the shader nothing is drawn and nothing is said.
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    // The mapper was created outside the scene, so it is deleted by hand, and only once the slot
    // no longer points at it.
    Object::DeleteObject(mapper);
    FlareManager::Get().Clear();
    layer->AddToManager();
    device.log.clear();
    FlareManager::Get().RenderFlares();
    EXPECT_EQ(std::count(device.log.begin(), device.log.end(), "DynamicVBO::DrawChunk"), 0);
}

TEST_F(FlareTest, FlaresAndLensFlaresReadBackWhatTheyWrote)
{
    Flare& flare = scene.MakeDetached<Flare>();
    flare.Reset();
    flare.m_TextureLayout = 3;
    flare.m_UseFog = false;
    // A bare instance ID with no object behind it. The reference is stored and compared by ID, so
    // nothing has to be loaded.
    flare.m_FlareTexture = PPtr<Texture>(4321);
    flare.m_Elements.resize(2);
    // The second element is changed, not the first, so the test also shows that elements are read
    // back one by one and in order.
    flare.m_Elements[1].m_ImageIndex = 7;
    flare.m_Elements[1].m_Rotate = true;
    flare.m_Elements[1].m_Color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1);
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(flare);
    Flare& loaded = scene.MakeDetached<Flare>();
    ovrintest::ReadObject(loaded, bytes);
    // Writing the loaded copy again compares every stored byte at once. A field left out of both
    // reading and writing would pass this, which is why single fields are checked below.
    EXPECT_EQ(ovrintest::WriteObject(loaded), bytes);
    ASSERT_EQ(loaded.m_Elements.size(), 2u);
    EXPECT_EQ(loaded.m_Elements[1].m_ImageIndex, 7u);
    EXPECT_TRUE(loaded.m_Elements[1].m_Rotate);
    EXPECT_EQ(loaded.m_Elements[1].m_Color.b, 0.75f);
    EXPECT_EQ(loaded.m_TextureLayout, 3);
    EXPECT_FALSE(loaded.m_UseFog);
    EXPECT_EQ(loaded.m_FlareTexture.GetInstanceID(), 4321);

    LensFlare& source = scene.MakeDetached<LensFlare>();
    source.Reset();
    source.m_Brightness = 2;
    source.m_Directional = true;
    // Differs from the default of 6, so a value that was never read back would be noticed.
    source.m_IgnoreLayers.m_Bits = 0x10;
    const std::vector<uint8_t> sourceBytes = ovrintest::WriteObject(source);
    LensFlare& loadedSource = scene.MakeDetached<LensFlare>();
    ovrintest::ReadObject(loadedSource, sourceBytes);
    EXPECT_EQ(ovrintest::WriteObject(loadedSource), sourceBytes);
    EXPECT_EQ(loadedSource.m_Brightness, 2.0f);
    EXPECT_TRUE(loadedSource.m_Directional);
    EXPECT_EQ(loadedSource.m_IgnoreLayers.m_Bits, 0x10u);
    // The slot belongs to the running manager and is not restored from data. A loaded source has
    // none until it is added.
    EXPECT_EQ(loadedSource.GetFlareSlot(), -1);
}

// The flare material outlives the shader it was made over (built-ins unloaded and loaded again): the
// next frame makes it again over the shader now found by the name instead of drawing nothing.
TEST_F(FlareTest, AFlareShaderLoadedAgainIsDrawnWithAfterTheOldOneWent)
{
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    const char* script = "Shader \"Hidden/Internal-Flare\" { SubShader { Pass { Color (1, 1, 1, 1) } } }";
    // Created outside the scene, because this test deletes it by hand halfway through.
    Shader* first = CreateObjectFromCode<Shader>();
    ASSERT_TRUE(first->SetScript(script));
    mapper->AddShader(first, "Hidden/Internal-Flare");
    Texture2D& texture = scene.MakeDetached<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    Flare& asset = scene.MakeDetached<Flare>();
    asset.Reset();
    asset.m_FlareTexture = PPtr<Texture>(&texture);
    LensFlare& seen = MakeLensFlare(Vector3f(0, 0, 10));
    seen.m_Flare = PPtr<Flare>(&asset);
    seen.Refresh();
    RenderManagerInstance().SetCurrentCamera(camera);
    const auto draws = [&] { return std::count(device.log.begin(), device.log.end(), "DynamicVBO::DrawChunk"); };
    device.log.clear();
    FlareManager::Get().RenderFlares();
    // This frame makes the material over the first shader. Without it the second half would start
    // with no material and prove nothing about replacing one.
    EXPECT_EQ(draws(), 1);

    Object::DeleteObject(first);
    Shader& second = scene.MakeDetached<Shader>();
    ASSERT_TRUE(second.SetScript(script));
    // The second shader takes the same name, which is all the next frame has to find it by.
    mapper->AddShader(&second, "Hidden/Internal-Flare");
    device.log.clear();
    FlareManager::Get().RenderFlares();
    EXPECT_EQ(draws(), 1);

    // The slot is emptied before the mapper is deleted, so no later lookup reaches a deleted
    // object.
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    Object::DeleteObject(mapper);
}
