// A camera's image filters on the recording device: their order, the chain through the camera's
// texture and two ping-pong temporaries, HDR to LDR, the blit's passes and flip, the device that
// cannot run them, and scripts that change the list or destroy the camera while a filter runs.

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// What the filters saw, in call order: the filter's name and its source and destination.
struct FilterCall
{
    std::string name;
    RenderTexture* source;
    RenderTexture* destination;
};
std::vector<FilterCall> g_FilterCalls;
std::map<const Behaviour*, std::string> g_FilterNames;
// Run by a filter after it records its call (a script's side effects).
std::function<void(Behaviour&)> g_FilterAction;

void RecordingFilter(Behaviour& behaviour, Object* source, Object* destination)
{
    g_FilterCalls.push_back(
        {g_FilterNames[&behaviour], static_cast<RenderTexture*>(source), static_cast<RenderTexture*>(destination)});
    if (g_FilterAction)
        g_FilterAction(behaviour);
}

class ImageFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        Fragmora::InitializeGlobals();
        m_Previous = CurrentGfxDevice();
        device.makesCombiners = true;
        device.makesSurfaces = true;
        SetCurrentGfxDevice(&device);
        GraphicsCaps& caps = GetGraphicsCaps();
        m_SavedCaps = caps;
        caps.hasRenderToTexture = true;
        caps.npotRenderTextures = 2;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        g_FilterCalls.clear();
        g_FilterNames.clear();
        g_FilterAction = nullptr;
        ImageFilters::ResetUnsupportedErrorForTests();
    }
    void TearDown() override
    {
        g_FilterAction = nullptr;
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        // The pool's textures hold this device's surfaces.
        RenderBufferManager::Get().Cleanup();
        GetGraphicsCaps() = m_SavedCaps;
        SetCurrentGfxDevice(m_Previous);
    }
    Camera& MakeFilterCamera()
    {
        GameObject& object = scene.MakeActive("Camera");
        Camera& camera = scene.AddComponent<Camera>(object);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetCullingMask(0);
        return camera;
    }
    // A filter of a behaviour of its own (a light stands in for a script) on the camera's object.
    ImageFilter AddFilter(Camera& camera, const char* name, bool toLDR = false, bool opaque = false)
    {
        Light& behaviour = scene.AddComponent<Light>(*camera.GetGameObjectPtr());
        g_FilterNames[&behaviour] = name;
        ImageFilter filter;
        filter.behaviour = &behaviour;
        filter.render = &RecordingFilter;
        filter.transformsToLDR = toLDR;
        filter.opaque = opaque;
        camera.AddImageFilter(filter);
        return filter;
    }
    Material* MakeMaterial(const std::string& text)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        m_Objects.push_back(shader);
        EXPECT_TRUE(shader->SetScript(text)) << text;
        Material* material = Material::CreateMaterialForShader(shader, 0);
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }
    void Frame()
    {
        device.log.clear();
        RenderManagerInstance().RenderCameras();
    }
    std::string Names() const
    {
        std::string text;
        for (const FilterCall& call : g_FilterCalls)
            text += call.name + " ";
        return text;
    }

    ovrintest::FakeGfxDevice device;
    ovrintest::TestScene scene;

private:
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_SavedCaps;
    std::vector<Object*> m_Objects;
};
}

// Filters run in their behaviours' component order, whatever order they were added in; the
// after-opaque ones apart; a removal takes every entry of its behaviour.
TEST_F(ImageFilterTest, FiltersKeepComponentOrderAndRemovalTakesEveryEntry)
{
    Camera& camera = MakeFilterCamera();
    GameObject& object = *camera.GetGameObjectPtr();
    Light& first = scene.AddComponent<Light>(object);
    Light& second = scene.AddComponent<Light>(object);
    ImageFilters filters;
    auto filterOf = [](Light& light, bool opaque) { return ImageFilter{&light, &RecordingFilter, false, opaque}; };
    filters.Add(filterOf(second, false));
    filters.Add(filterOf(first, false));
    filters.Add(filterOf(second, true));
    ASSERT_EQ(filters.GetFinal().size(), 2u);
    EXPECT_EQ(filters.GetFinal()[0].behaviour, &first);
    EXPECT_EQ(filters.GetFinal()[1].behaviour, &second);
    ASSERT_EQ(filters.GetAfterOpaque().size(), 1u);
    filters.Add(filterOf(first, false)); // twice: both kept
    EXPECT_EQ(filters.GetFinal().size(), 3u);
    filters.Remove(filterOf(first, false));
    EXPECT_EQ(filters.GetFinal().size(), 1u);
    filters.Remove(filterOf(second, false));
    EXPECT_TRUE(filters.Empty());
}

// Three filters: the first reads the camera's texture, the last writes the camera's target (the
// back buffer), the middle one an intermediate; two textures ping-pong and all go back to the pool.
TEST_F(ImageFilterTest, AChainOfThreeRunsThroughTwoTexturesAndReturnsThemAll)
{
    Camera& camera = MakeFilterCamera();
    AddFilter(camera, "a");
    AddFilter(camera, "b");
    AddFilter(camera, "c");
    const size_t takenBefore = RenderBufferManager::Get().GetTakenCount();
    Frame();
    ASSERT_EQ(Names(), "a b c ");
    const FilterCall &a = g_FilterCalls[0], &b = g_FilterCalls[1], &c = g_FilterCalls[2];
    ASSERT_NE(a.source, nullptr);
    EXPECT_EQ(a.source->GetDepthFormat(), 2) << "the camera's texture has a depth buffer";
    ASSERT_NE(a.destination, nullptr);
    EXPECT_NE(a.destination, a.source);
    EXPECT_EQ(b.source, a.destination);
    EXPECT_EQ(b.destination, a.source) << "the second intermediate is the first source again";
    EXPECT_EQ(c.source, b.destination);
    EXPECT_EQ(c.destination, nullptr) << "the last filter writes the camera's target";
    EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), takenBefore);
    EXPECT_EQ(camera.GetCurrentTargetTexture(), nullptr);
}

// An HDR camera whose second filter transforms to LDR: the first writes an HDR intermediate, the
// second an LDR one.
TEST_F(ImageFilterTest, AFilterTransformingToLDRWritesAnLDRIntermediate)
{
    Camera& camera = MakeFilterCamera();
    camera.SetHDR(true);
    AddFilter(camera, "a");
    AddFilter(camera, "b", true);
    AddFilter(camera, "c");
    const size_t takenBefore = RenderBufferManager::Get().GetTakenCount();
    Frame();
    ASSERT_EQ(Names(), "a b c ");
    const int hdr = device.GetDefaultHDRRenderTextureFormat();
    EXPECT_EQ(g_FilterCalls[0].source->GetColorFormat(), hdr);
    EXPECT_EQ(g_FilterCalls[0].destination->GetColorFormat(), hdr);
    ASSERT_NE(g_FilterCalls[1].destination, nullptr);
    EXPECT_NE(g_FilterCalls[1].destination->GetColorFormat(), hdr);
    EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), takenBefore);
}

// The HDR intermediate a transform to LDR leaves goes back to the pool: a later filter of the chain
// writes an LDR texture of its own, not the one given back.
TEST_F(ImageFilterTest, AfterTheTransformToLDRNoFilterWritesTheTextureGivenBack)
{
    Camera& camera = MakeFilterCamera();
    camera.SetHDR(true);
    AddFilter(camera, "a");
    AddFilter(camera, "b", true);
    AddFilter(camera, "c");
    AddFilter(camera, "d");
    Frame();
    ASSERT_EQ(Names(), "a b c d ");
    const int hdr = device.GetDefaultHDRRenderTextureFormat();
    ASSERT_NE(g_FilterCalls[2].destination, nullptr);
    EXPECT_NE(g_FilterCalls[2].destination, g_FilterCalls[0].destination) << "a's HDR intermediate was given back";
    EXPECT_NE(g_FilterCalls[2].destination->GetColorFormat(), hdr);
    EXPECT_EQ(g_FilterCalls[3].source, g_FilterCalls[2].destination);
    EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), 0u);
}

// After-opaque filters write the second texture, which the final filters then read.
TEST_F(ImageFilterTest, AfterOpaqueFiltersHandTheSecondTextureToTheFinalOnes)
{
    Camera& camera = MakeFilterCamera();
    AddFilter(camera, "final");
    AddFilter(camera, "opaque", false, true);
    Frame();
    ASSERT_EQ(Names(), "opaque final ");
    EXPECT_EQ(g_FilterCalls[0].source->GetDepthFormat(), 2);
    EXPECT_EQ(g_FilterCalls[0].destination->GetDepthFormat(), 0);
    EXPECT_EQ(g_FilterCalls[1].source, g_FilterCalls[0].destination);
    EXPECT_EQ(g_FilterCalls[1].destination, nullptr);
}

// A filter that removes the next one: that one does not run, the last does, every texture goes back.
TEST_F(ImageFilterTest, AFilterRemovingTheNextOneDuringItsCallSkipsIt)
{
    const size_t takenBefore = RenderBufferManager::Get().GetTakenCount();
    Camera& camera = MakeFilterCamera();
    AddFilter(camera, "a");
    const ImageFilter b = AddFilter(camera, "b");
    AddFilter(camera, "c");
    g_FilterAction = [&camera, b](Behaviour& behaviour)
    {
        if (g_FilterNames[&behaviour] == "a")
            camera.RemoveImageFilter(b);
    };
    Frame();
    EXPECT_EQ(Names(), "a c ");
    EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), takenBefore);
}

// A filter destroying its camera's game object: the rest do not run, nothing crashes, every texture
// goes back.
TEST_F(ImageFilterTest, AFilterDestroyingItsCameraEndsTheFrameWithEveryTextureBack)
{
    const size_t takenBefore = RenderBufferManager::Get().GetTakenCount();
    for (const char* doomed : {"opaque", "x"})
    {
        SCOPED_TRACE(doomed);
        g_FilterCalls.clear();
        Camera& camera = MakeFilterCamera();
        AddFilter(camera, "opaque", false, true);
        AddFilter(camera, "x");
        AddFilter(camera, "y");
        const std::string name = doomed;
        g_FilterAction = [name](Behaviour& behaviour)
        {
            if (g_FilterNames[&behaviour] == name)
                DestroyObjectImmediate(behaviour.GetGameObjectPtr());
        };
        Frame();
        EXPECT_EQ(Names(), name == "x" ? "opaque x " : "opaque ");
        EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), takenBefore);
    }
}

// A filter's script may destroy the textures it was handed (its source, its destination) or, by
// destroying all it finds, every render texture: the frame goes on with what lives, no filter is
// handed a freed texture, and the pool is left holding none it handed out.
TEST_F(ImageFilterTest, AFilterDestroyingItsTexturesLeavesTheFrameToWhatLives)
{
    enum Victim { kSource, kDestination, kEveryRenderTexture };
    for (const char* doomer : {"opaque", "a", "b"})
        for (Victim victim : {kSource, kDestination, kEveryRenderTexture})
        {
            SCOPED_TRACE(std::string(doomer) + " destroys " + std::to_string(int(victim)));
            g_FilterCalls.clear();
            Camera& camera = MakeFilterCamera();
            AddFilter(camera, "opaque", false, true);
            AddFilter(camera, "a");
            AddFilter(camera, "b");
            AddFilter(camera, "c");
            const std::string name = doomer;
            g_FilterAction = [name, victim](Behaviour& behaviour)
            {
                const FilterCall& call = g_FilterCalls.back();
                std::vector<Object*> live;
                Object::FindObjectsOfClassID(RenderTexture::kClassID, &live, false);
                for (RenderTexture* handed : {call.source, call.destination})
                    EXPECT_TRUE(handed == nullptr || std::find(live.begin(), live.end(), handed) != live.end())
                        << call.name << " was handed a freed texture";
                if (g_FilterNames[&behaviour] != name)
                    return;
                if (victim == kEveryRenderTexture)
                {
                    std::vector<int> textures;
                    Object::FindInstanceIDsOfClassID(RenderTexture::kClassID, &textures, true);
                    for (int id : textures)
                        Object::DeleteObject(Object::FindByInstanceIDUnlocked(id));
                }
                else
                    Object::DeleteObject(victim == kSource ? call.source : call.destination);
            };
            Frame();
            EXPECT_EQ(Names(), "opaque a b c ");
            // Every live texture went back; the frame's collection forgets the destroyed ones.
            RenderBufferManager::Get().GarbageCollect(1000);
            EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), 0u);
            g_FilterAction = nullptr;
            DestroyObjectImmediate(camera.GetGameObjectPtr());
            RenderBufferManager::Get().Cleanup();
        }
}

// A depth-only camera on the back buffer draws over what is there: its filters get the picture
// grabbed from the frame buffer into the camera's texture, once.
TEST_F(ImageFilterTest, ACameraDrawingOntoTheBackBufferHandsItsPictureOverByAGrab)
{
    Camera& camera = MakeFilterCamera();
    camera.SetClearFlags(kCameraClearDepthOnly);
    AddFilter(camera, "a");
    const size_t takenBefore = RenderBufferManager::Get().GetTakenCount();
    Frame();
    ASSERT_EQ(Names(), "a ");
    EXPECT_NE(g_FilterCalls[0].source, nullptr);
    EXPECT_EQ(g_FilterCalls[0].destination, nullptr);
    EXPECT_EQ(device.Count("GrabIntoRenderTexture"), 1);
    EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), takenBefore);
}

// On a device without non-power-of-two render textures the filters are skipped with one error,
// however many cameras have them.
TEST_F(ImageFilterTest, ADeviceThatCannotRunFiltersSaysSoOnce)
{
    GetGraphicsCaps().npotRenderTextures = 0;
    for (const char* name : {"one", "two"})
        AddFilter(MakeFilterCamera(), name);
    ovrintest::LogCapture log;
    Frame();
    Frame();
    EXPECT_TRUE(g_FilterCalls.empty());
    EXPECT_EQ(log.CountMessagesContaining(
                  "can't use image filters (npot-RT are not supported or RT are disabled completely)"),
              1u);
}

// The blit draws every pass for -1, one for a pass in range, none with an error past the passes;
// a source with a negative texel height flips the quad's texture coordinates.
TEST_F(ImageFilterTest, BlitPassesAndFlip)
{
    Material* one = MakeMaterial("Shader \"One\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
    Material* two = MakeMaterial("Shader \"Two\" { SubShader { Pass { Color (1, 1, 1, 1) } Pass { Color (1, 0, 0, 1) } } }");
    auto quads = [&] { return device.Count("ImmediateBegin 2"); };
    {
        ovrintest::LogCapture log;
        device.log.clear();
        ImageFilters::Blit(nullptr, nullptr, one, 3, true);
        EXPECT_EQ(quads(), 0);
        EXPECT_TRUE(log.HasMessageContaining("Invalid pass number for Graphics.Blit"));
    }
    device.log.clear();
    ImageFilters::Blit(nullptr, nullptr, two, -1, true);
    EXPECT_EQ(quads(), 2);
    device.log.clear();
    ImageFilters::Blit(nullptr, nullptr, two, 1, true);
    EXPECT_EQ(quads(), 1);

    RenderTexture* source = RenderBufferManager::Get().GetTempBuffer(8, 8, 0, kRTFormatARGB32, 0);
    ASSERT_NE(source, nullptr);
    auto firstCornerV = [&](bool flipped)
    {
        if (flipped != (source->GetTexelSizeY() < 0.0f))
            source->CorrectTexelSizeSign(!flipped);
        device.immediateTexCoords.clear();
        ImageFilters::Blit(source, nullptr, one, 0, true);
        // Corners (0, 0), (0, 1), (1, 1), (1, 0): the second one's v is 1, or 0 when flipped.
        return device.immediateTexCoords.size() == 4 ? device.immediateTexCoords[1].y : -1.0f;
    };
    EXPECT_EQ(firstCornerV(false), 1.0f);
    EXPECT_EQ(firstCornerV(true), 0.0f);
    RenderBufferManager::Get().ReleaseTempBuffer(source);
}
