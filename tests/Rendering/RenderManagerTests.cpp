// The render manager's camera order, list changes made by scripts during the walks, the window
// rect, and the render-object callbacks; the graphics settings' class callbacks make the manager.

#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Rendering/GraphicsSettings.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "tests/Rendering/RenderingTestClasses.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The recording function is a plain function with no state of its own, so the names it collects
// live in this shared list. It outlasts each test and has to be cleared.
std::vector<std::string>& Rendered()
{
    static std::vector<std::string> rendered;
    return rendered;
}

// Stands in for the real camera rendering: it draws nothing and notes the camera's name, so a test
// can compare the order of the calls. It also checks, for each camera, that culling has finished
// by the time rendering is called.
void RecordCameraRender(Camera& camera, CameraCullResults& results, int flags)
{
    EXPECT_TRUE(results.culled);
    EXPECT_EQ(flags, 2);
    Rendered().push_back(camera.GetGameObject().GetName());
}

class RenderManagerTest : public ::testing::Test
{
protected:
    // The engine must be running before the manager is used. Both logs are shared between tests,
    // so they are emptied here to keep an earlier test's entries out of the comparisons.
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        Rendered().clear();
        renderingtest::MessageLog().clear();
        RenderManagerInstance().SetCameraRenderFunction(&RecordCameraRender);
    }
    void TearDown() override
    {
        // Test callbacks capture local variables by reference. The callback is dropped here,
        // before the scene member is destroyed, so that a message sent during destruction cannot
        // reach variables that are gone.
        renderingtest::OnMessage() = nullptr;
        // The manager outlives the fixture, so the real function is put back for the tests that
        // follow.
        RenderManagerInstance().SetCameraRenderFunction(&CameraRender);
    }

    // The probe shares the camera's game object, which is how camera messages show up in the log
    // under the camera's name. Depth is set after the component is added, so the camera first
    // exists with its default depth.
    Camera& MakeCamera(const char* name, float depth, bool active = true)
    {
        GameObject& gameObject = active ? m_Scene.MakeActive(name) : m_Scene.MakeGameObject(name);
        m_Scene.AddComponent<RenderingMessageProbe>(gameObject);
        Camera& camera = m_Scene.AddComponent<Camera>(gameObject);
        camera.SetDepth(depth);
        return camera;
    }

    // Runs the two walks of a frame, off-screen cameras first, and returns a copy of the names, so
    // that a result stays valid when the next frame clears the list.
    static std::vector<std::string> Frame()
    {
        Rendered().clear();
        RenderManagerInstance().RenderOffscreenCameras();
        RenderManagerInstance().RenderCameras();
        return Rendered();
    }

    ovrintest::TestScene m_Scene;
};
}

TEST_F(RenderManagerTest, CamerasRenderByDepthAndEqualDepthsInTheOrderAdded)
{
    MakeCamera("A", 0.0f);
    MakeCamera("B", -1.0f);
    MakeCamera("C", 0.0f);
    // B leads with depth -1. A and C tie at 0 and keep the order in which they were made.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(RenderManagerTest, ADepthChangeMovesOnlyAnEnabledCamera)
{
    Camera& a = MakeCamera("A", 0.0f);
    Camera& b = MakeCamera("B", 1.0f);
    a.SetDepth(2.0f);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"B", "A"}));
    b.SetEnabled(false);
    // A disabled camera is in no list, so this depth just waits on the camera. It counts once the
    // camera is enabled again: A at 2 then renders before B at 5.
    b.SetDepth(5.0f);
    EXPECT_EQ(RenderManagerInstance().GetOnscreenCameras().size(), 1u);
    b.SetEnabled(true);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(RenderManagerTest, ACameraDisabledInOnPreCullIsNotRendered)
{
    MakeCamera("A", 0.0f);
    Camera& b = MakeCamera("B", 1.0f);
    renderingtest::OnMessage() = [&b](Component& receiver, const std::string& message) {
        // Comparing game objects rather than components matches whichever component on B's object
        // hears the message.
        if (message == "OnPreCull" && receiver.GetGameObjectPtr() == b.GetGameObjectPtr())
            b.SetEnabled(false);
    };
    EXPECT_EQ(Frame(), (std::vector<std::string>{"A"}));
    // B got its message and was disabled by it, so the enabled state has to be looked at again
    // between culling and rendering.
    EXPECT_EQ(renderingtest::MessageLog(), (std::vector<std::string>{"A.OnPreCull", "B.OnPreCull"}));
    // Its removal waited for the walk's end.
    EXPECT_EQ(RenderManagerInstance().GetOnscreenCameras().size(), 1u);
}

TEST_F(RenderManagerTest, CamerasEnabledOrDisabledDuringTheWalkChangeTheListsAfterIt)
{
    MakeCamera("A", 0.0f);
    Camera& late = MakeCamera("Late", -5.0f);
    late.SetEnabled(false);
    Camera& gone = MakeCamera("Gone", 3.0f);
    renderingtest::OnMessage() = [&](Component&, const std::string& message) {
        if (message != "OnPreCull")
            return;
        // At depth -5 this camera belongs before the one being visited. Inserting it at once would
        // shift the list under the walk, so the change is held until the walk ends.
        late.SetEnabled(true);
        gone.SetEnabled(false);
    };
    // "Gone" is still visited but skipped as disabled: it is not even culled.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(renderingtest::MessageLog(), (std::vector<std::string>{"A.OnPreCull"}));
    // The two left are "A" and "Late"; both held changes have been applied by now.
    EXPECT_EQ(RenderManagerInstance().GetOnscreenCameras().size(), 2u);
    renderingtest::OnMessage() = nullptr;
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Late", "A"}));
}

TEST_F(RenderManagerTest, ACameraAddedAndRemovedDuringOneWalkNeverEntersAList)
{
    MakeCamera("A", 0.0f);
    Camera& brief = MakeCamera("Brief", 1.0f);
    brief.SetEnabled(false);
    renderingtest::OnMessage() = [&](Component&, const std::string& message) {
        if (message != "OnPreCull")
            return;
        // Both requests arrive while the lists are held. The removal has to cancel the waiting
        // addition, or a disabled camera would enter the list afterwards.
        brief.SetEnabled(true);
        brief.SetEnabled(false);
    };
    Frame();
    EXPECT_EQ(RenderManagerInstance().GetOnscreenCameras().size(), 1u);
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnScreenCameraCurrent)
{
    Camera& a = MakeCamera("A", 0.0f);
    Camera& b = MakeCamera("B", 1.0f);
    RenderManagerInstance().SetCurrentCamera(&b);
    b.SetEnabled(false);
    // With B gone the manager falls back to the first camera of the on-screen list. When that list
    // is empty too, the current camera's ID reads 0.
    EXPECT_EQ(RenderManagerInstance().GetCurrentCamera(), &a);
    a.SetEnabled(false);
    EXPECT_EQ(RenderManagerInstance().GetCurrentCameraID(), 0);
}

TEST_F(RenderManagerTest, ACameraWithATargetTextureRendersBeforeTheScreenCameras)
{
    MakeCamera("A", -10.0f);
    Camera& b = MakeCamera("B", 10.0f);
    // The texture moves the camera from the on-screen list to the off-screen one. It then renders
    // first although its depth of 10 is far above A's -10, and clearing the texture brings depth
    // order back.
    b.SetTargetTexture(&m_Scene.MakeDetached<RenderTexture>());
    EXPECT_EQ(RenderManagerInstance().GetOffscreenCameras().size(), 1u);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"B", "A"}));
    b.SetTargetTexture(nullptr);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(RenderManagerTest, RenderObjectCallbacksRunOnceEachWhileTheyUnregister)
{
    struct Member
    {
        Behaviour* owner;
        ListNode<Behaviour> node;
    };
    Behaviour& first = m_Scene.MakeDetached<Camera>();
    Behaviour& second = m_Scene.MakeDetached<Camera>();
    Behaviour& third = m_Scene.MakeDetached<Camera>();
    // The callback is a lambda without captures, so what it touches must be static.
    static ListNode<Behaviour>* nodes[3];
    ListNode<Behaviour> a(&first), b(&second), c(&third);
    nodes[0] = &a;
    nodes[1] = &b;
    nodes[2] = &c;
    for (ListNode<Behaviour>* node : nodes)
        RenderManagerInstance().AddOnRenderObject(*node);
    static std::vector<Behaviour*> called;
    called.clear();
    static Behaviour* firstOwner;
    // Assigned separately because a static's initialiser runs once, which would leave a stale
    // pointer if the test were repeated in one process.
    firstOwner = &first;
    GetRenderingHooks().callOnRenderObject = [](Behaviour& behaviour) {
        called.push_back(&behaviour);
        // The first unregisters itself; the others stay.
        if (&behaviour == firstOwner)
            nodes[0]->RemoveFromList();
    };
    // The walk must already know its next node when a callback unlinks the current one; otherwise
    // the second and third would be missed.
    RenderManagerInstance().InvokeOnRenderObjectCallbacks();
    GetRenderingHooks().callOnRenderObject = nullptr;
    EXPECT_EQ(called, (std::vector<Behaviour*>{&first, &second, &third}));
    EXPECT_EQ(RenderManagerInstance().GetOnRenderObjectList().Count(), 2u);
    // The nodes are local variables, so they are unlinked before they go out of scope and leave
    // the list pointing at dead memory.
    RenderManagerInstance().GetOnRenderObjectList().Clear();
}

TEST_F(RenderManagerTest, GraphicsSettingsClassCallbacksMakeAndFreeTheManager)
{
    const ClassCallbacksRecord* callbacks = FindClassCallbacks(GraphicsSettings::kClassID);
    ASSERT_NE(callbacks, nullptr);
    ASSERT_NE(GetRenderManagerPtr(), nullptr);
    // Calls the registered cleanup directly, as the engine's class system would, and the manager
    // pointer must be null afterwards.
    callbacks->cleanup();
    EXPECT_EQ(GetRenderManagerPtr(), nullptr);
    // The frame's steps do nothing without a manager.
    RenderCameras();
    // The manager has to exist again before the test ends, because the fixture's TearDown and
    // later tests reach for it. The new one does not know the recording function, so that is set
    // once more.
    callbacks->initialize();
    ASSERT_NE(GetRenderManagerPtr(), nullptr);
    RenderManagerInstance().SetCameraRenderFunction(&RecordCameraRender);
}
