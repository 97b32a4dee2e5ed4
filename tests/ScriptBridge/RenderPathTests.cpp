// The paths the render loop, the GUI manager and the audio module call into scripts: the render
// object list, OnGUI per event, a camera's image filter and the custom audio filter. Their callers
// are not built yet; the tests drive the bridge's entry points as those callers will.

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/BaseClasses/IAudio.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <cstring>
#include <thread>

namespace ovrintest
{
namespace
{
// The members of a behaviour list, in order.
std::vector<Behaviour*> Members(List<Behaviour>& list)
{
    // A copy taken by visiting without removing anything, so a test can compare the whole list,
    // order included, with an expected vector.
    std::vector<Behaviour*> members;
    list.VisitAllowingRemoval([&members](Behaviour* owner) { members.push_back(owner); });
    return members;
}

class RenderPathTest : public BridgeTest
{
protected:
    // Each render-object member in turn, as the render loop will after a camera drew.
    static Events RenderObjects()
    {
        // The cast holds because the members these tests put in the list are scripts. Taking the
        // events afterwards also empties the record, so each call returns just what its own pass
        // caused.
        RenderManagerInstance().GetOnRenderObjectList().VisitAllowingRemoval(
            [](Behaviour* owner) { static_cast<MonoBehaviour*>(owner)->CallOnRenderObject(); });
        return TakeEvents();
    }
};

TEST_F(RenderPathTest, EnabledBehavioursJoinTheRenderObjectAndGUIListsByTheirMethodsAndLeaveWhenDisabled)
{
    GameObject& gameObject = MakeGameObject("R");
    MonoBehaviour& scripted = AddScript(gameObject, Script("RenderAndGUI"));
    AddScript(gameObject, Script("Recorder")); // neither OnRenderObject nor OnGUI
    // Drops what adding the scripts recorded, so the expectations below see the render calls
    // alone.
    TakeEvents();
    EXPECT_EQ(Members(RenderManagerInstance().GetOnRenderObjectList()), (std::vector<Behaviour*>{&scripted}));
    EXPECT_EQ(Members(GetGUIManager().GetBehaviours()), (std::vector<Behaviour*>{&scripted}));
    // The first call runs the pending Start first, once.
    EXPECT_EQ(RenderObjects(), (Events{"R.Start", "R.OnRenderObject"}));
    EXPECT_EQ(RenderObjects(), (Events{"R.OnRenderObject"}));

    scripted.SetEnabled(false);
    EXPECT_TRUE(Members(RenderManagerInstance().GetOnRenderObjectList()).empty());
    EXPECT_TRUE(Members(GetGUIManager().GetBehaviours()).empty());
    scripted.SetEnabled(true);
    EXPECT_EQ(Members(GetGUIManager().GetBehaviours()), (std::vector<Behaviour*>{&scripted}));
    // Deactivating the game object takes the behaviour off both lists as well, without a call to
    // SetEnabled.
    gameObject.SetActive(false);
    EXPECT_TRUE(Members(RenderManagerInstance().GetOnRenderObjectList()).empty());
    EXPECT_TRUE(Members(GetGUIManager().GetBehaviours()).empty());
}

TEST_F(RenderPathTest, TheRenderMessagesReachScriptsThroughTheGameObjectAndItsMaskAnnouncesOnWillRenderObject)
{
    GameObject& gameObject = MakeGameObject("V");
    MonoBehaviour& scripted = AddScript(gameObject, Script("RenderAndGUI"));
    GameObject& plainObject = MakeGameObject("N");
    AddScript(plainObject, Script("Recorder"));
    TakeEvents();
    // The script's mask is exactly this bit, although OnBecameVisible reaches it too. The game
    // object's mask is tested with & so that bits from its other components do not matter.
    EXPECT_EQ(scripted.GetSupportedMessages(), 0x10u);
    EXPECT_EQ(gameObject.GetSupportedMessages() & 0x10u, 0x10u);
    EXPECT_EQ(plainObject.GetSupportedMessages() & 0x10u, 0u);

    MessageData none{0, 0, nullptr};
    gameObject.SendMessageToComponents(kMsgOnWillRenderObject, none);
    gameObject.SendMessageToComponents(kMsgOnBecameVisible, none);
    EXPECT_EQ(TakeEvents(), (Events{"V.OnWillRenderObject", "V.OnBecameVisible"}));
    // OnWillRenderObject goes to enabled behaviours only; OnBecameVisible to every one.
    scripted.SetEnabled(false);
    gameObject.SendMessageToComponents(kMsgOnWillRenderObject, none);
    gameObject.SendMessageToComponents(kMsgOnBecameVisible, none);
    EXPECT_EQ(TakeEvents(), (Events{"V.OnBecameVisible"}));
}

TEST_F(RenderPathTest, OnGUIRunsAfterStartAndItsExceptionIsLoggedOnceWithTheBehaviour)
{
    GameObject& gameObject = MakeGameObject("G");
    MonoBehaviour& scripted = AddScript(gameObject, Script("RenderAndGUI"));
    MonoBehaviour& plain = AddScript(gameObject, Script("Recorder"));
    TakeEvents();
    // Without OnGUI nothing runs, not even the pending Start.
    EXPECT_EQ(plain.DoGUI(0, 0), 0);
    EXPECT_EQ(TakeEvents(), Events{});
    // DoGUI returns 0 here as it did for the script without OnGUI, so the result does not tell
    // whether OnGUI ran; the events do.
    EXPECT_EQ(scripted.DoGUI(0, 0), 0);
    EXPECT_EQ(TakeEvents(), (Events{"G.Start", "G.OnGUI"}));

    // The flag is static and would reach later tests, so it is cleared right after the call and
    // before the ASSERT below, which leaves the test at once on failure.
    bridgetest::RenderAndGUI::throwInOnGUI = true;
    LogCapture log;
    EXPECT_EQ(scripted.DoGUI(0, 0), 0);
    bridgetest::RenderAndGUI::throwInOnGUI = false;
    // OnGUI records its event before it throws, so the event shows that the call was made. Start
    // is not repeated.
    EXPECT_EQ(TakeEvents(), (Events{"G.OnGUI"}));
    ASSERT_EQ(log.CountMessagesContaining("OnGUI failed"), 1u);
    for (const CapturedLogEntry& entry : log.Entries())
        if (entry.message.find("OnGUI failed") != std::string::npos)
        {
            EXPECT_EQ(entry.instanceID, scripted.GetInstanceID());
        }
    // An exception does not switch the behaviour off; it stays enabled for the next event.
    EXPECT_TRUE(scripted.GetEnabled());
}

TEST_F(RenderPathTest, AnImageFilterJoinsTheCameraWhileEnabledAndPassesTheTextureWrappers)
{
    GameObject& gameObject = MakeGameObject("C");
    auto* camera = CreateObjectFromCode<Camera>();
    // The camera is on the game object before the script is added, because the filter joins a
    // camera found there when the script is enabled.
    gameObject.AddComponentInternal(*camera);
    MonoBehaviour& scripted = AddScript(gameObject, Script("RenderAndGUI"));
    TakeEvents();
    ASSERT_EQ(camera->GetImageFilters().size(), 1u);
    // Copied out of the camera's list, so the calls below do not depend on a reference into it.
    const ImageFilter filter = camera->GetImageFilters()[0];
    EXPECT_EQ(filter.behaviour, &scripted);
    EXPECT_FALSE(filter.transformsToLDR);
    EXPECT_FALSE(filter.opaque);

    // Any engine object with a wrapper stands for the source texture here.
    Object* source = gameObject.QueryComponent<Transform>();
    // The event names the source and then the destination. A Transform answers with its game
    // object's name, hence "C", and the null destination reads "null". The pending Start runs
    // first on this path too.
    filter.render(scripted, source, nullptr);
    EXPECT_EQ(TakeEvents(), (Events{"C.Start", "C.OnRenderImage:C:null"}));

    // A script's exception is logged once with the behaviour and the call returns normally, so
    // the filter chain goes on and gives its textures back as after any filter.
    bridgetest::RenderAndGUI::throwInOnRenderImage = true;
    {
        LogCapture log;
        filter.render(scripted, source, nullptr);
        EXPECT_EQ(log.CountMessagesContaining("OnRenderImage failed"), 1u);
        for (const CapturedLogEntry& entry : log.Entries())
            if (entry.message.find("OnRenderImage failed") != std::string::npos)
            {
                EXPECT_EQ(entry.instanceID, scripted.GetInstanceID());
            }
    }
    bridgetest::RenderAndGUI::throwInOnRenderImage = false;
    EXPECT_EQ(TakeEvents(), (Events{"C.OnRenderImage:C:null"}));
    EXPECT_EQ(camera->GetImageFilters().size(), 1u) << "the filter stays";

    scripted.SetEnabled(false);
    EXPECT_TRUE(camera->GetImageFilters().empty());
    // Enabling again adds the filter back once; a size of 2 would mean that disabling had left the
    // old entry behind.
    scripted.SetEnabled(true);
    EXPECT_EQ(camera->GetImageFilters().size(), 1u);

    // Without a camera there is no filter to add.
    GameObject& plain = MakeGameObject("P");
    // The count of the first camera stays 1: a script on another game object does not attach
    // itself to it.
    AddScript(plain, Script("RenderAndGUI"));
    EXPECT_EQ(camera->GetImageFilters().size(), 1u);
}

TEST_F(RenderPathTest, AStartThatDestroysItsBehaviourEndsTheRenderCallsBeforeTheirMessage)
{
    // Each row is one way into the script that runs a pending Start first. Once Start has
    // destroyed the behaviour, the path has to stop without touching it or sending its own
    // message.
    const struct
    {
        const char* path;
        void (*call)(MonoBehaviour& behaviour);
    } cases[] = {
        {"image filter",
         [](MonoBehaviour& b) {
             // Each row makes its own game object and camera, so the filter is looked up from the
             // behaviour passed in.
             auto* camera = static_cast<Camera*>(b.GetGameObjectPtr()->FindComponentOfClassID(Camera::kClassID));
             camera->GetImageFilters()[0].render(b, nullptr, nullptr);
         }},
        {"render object", [](MonoBehaviour& b) { b.CallOnRenderObject(); }},
        {"OnGUI", [](MonoBehaviour& b) { b.DoGUI(0, 0); }},
    };
    for (const auto& row : cases)
    {
        GameObject& gameObject = MakeGameObject("D");
        gameObject.AddComponentInternal(*CreateObjectFromCode<Camera>());
        MonoBehaviour& scripted = AddScript(gameObject, Script("RenderAndGUI"));
        TakeEvents();
        // Kept as an ID because the object dies during the call. The same ID then finds nothing,
        // which proves the destruction, while the reference "scripted" must not be used after
        // row.call.
        bridgetest::HookTarget() = scripted.GetInstanceID();
        // Acts on Start alone, so the behaviour is destroyed while its own Start is still running.
        bridgetest::BridgeHook() = [](ovrinengine::MonoBehaviour*, const char* what) {
            if (std::string(what) == "Start")
                DestroyObjectImmediate(Object::FindByInstanceIDLocked(bridgetest::HookTarget()));
        };
        row.call(scripted);
        // The hook is shared state, so it is cleared before the next row adds its script and
        // before later tests run.
        bridgetest::BridgeHook() = nullptr;
        EXPECT_EQ(TakeEvents(), (Events{"D.Start"})) << row.path;
        EXPECT_EQ(Object::FindByInstanceIDLocked(bridgetest::HookTarget()), nullptr) << row.path;
    }
}

// The audio module's side, recorded.
class RecordingScriptAudio : public IAudio
{
public:
    // The returned pointer is only a non-null token made from the address of m_Filter. It must
    // never be dereferenced as a ScriptAudioFilter, and the recorder itself does not do so.
    ScriptAudioFilter* CreateCustomFilter(Behaviour& behaviour) override
    {
        calls.push_back(std::string("create ") + behaviour.GetName());
        return reinterpret_cast<ScriptAudioFilter*>(&m_Filter);
    }
    void DestroyCustomFilter(ScriptAudioFilter*) override { calls.push_back("destroy"); }
    // Passes the same token on under the other type, so that the behaviour has a DSP unit to
    // bypass.
    AudioFilterUnit* GetOrCreateCustomFilterDSP(ScriptAudioFilter* filter) override { return reinterpret_cast<AudioFilterUnit*>(filter); }
    void SetDSPBypass(AudioFilterUnit*, bool bypass) override { calls.push_back(bypass ? "bypass" : "no bypass"); }

    Events calls;

private:
    // Only its address matters; the token stays valid as long as the recorder lives.
    int m_Filter = 0;
};

// The audio layer's mixer-thread path: its scratch arrays are managed float arrays under collector
// handles, and the invocation edits them in place.
TEST_F(RenderPathTest, TheAudioHooksRunOnAudioFilterReadOnACollectorHeldArray)
{
    RecordingScriptAudio audio;
    SetIAudio(&audio);
    const ScriptAudioHooks* hooks = GetScriptAudioHooks();
    ASSERT_NE(hooks, nullptr);
    GameObject& gameObject = MakeGameObject("A");
    MonoBehaviour& scripted = AddScript(gameObject, Script("RenderAndGUI"));
    MonoBehaviour& plain = AddScript(gameObject, Script("Recorder"));
    TakeEvents();
    // The array is reached through its handle from here on, and 0 would mean that none was made.
    // Each handle is given back with freeHandle.
    uint32_t handle = hooks->newFloatArray(4);
    ASSERT_NE(handle, 0u);
    float* elements = hooks->floatArrayData(handle);
    ASSERT_NE(elements, nullptr);
    const float samples[] = {1.0f, -2.0f, 0.5f, 4.0f};
    std::memcpy(elements, samples, sizeof samples);
    // The result says whether this call did the attaching, and so whether the caller has to detach
    // later.
    EXPECT_FALSE(hooks->attachThread(hooks->rootDomain())) << "the main thread is attached already";
    EXPECT_EQ(hooks->invokeFilterRead(scripted, handle, 2), ScriptCallResult::kDone);
    // The event holds the array length 4 and the passed 2. There is no "A.Start": unlike the
    // render paths, the audio read does not run the pending Start.
    EXPECT_EQ(TakeEvents(), (Events{"A.OnAudioFilterRead:4:2"}));
    // The script doubles each sample in place, so -2 becomes -4. The data is fetched through the
    // handle again instead of using the pointer from before the call.
    EXPECT_EQ(std::vector<float>(hooks->floatArrayData(handle), hooks->floatArrayData(handle) + 4),
              (std::vector<float>{2.0f, -4.0f, 1.0f, 8.0f}));
    EXPECT_EQ(hooks->invokeFilterRead(plain, handle, 2), ScriptCallResult::kNoScript);
    hooks->freeHandle(handle);

    // A native thread (the mixer's) attaches for its call, makes its own array and detaches.
    bool attachedThere = false;
    // Starts as something other than the expected kDone, so a thread that never reached the call
    // cannot pass the check.
    ScriptCallResult calledThere = ScriptCallResult::kNoScript;
    std::vector<float> seen;
    // The thread only fills locals captured by reference. They are checked after join, which makes
    // its writes visible to the main thread.
    std::thread mixer([&] {
        attachedThere = hooks->attachThread(hooks->rootDomain());
        // Attaching comes before this because the thread is about to create a managed array.
        uint32_t own = hooks->newFloatArray(2);
        hooks->floatArrayData(own)[0] = 3.0f;
        hooks->floatArrayData(own)[1] = -1.0f;
        calledThere = hooks->invokeFilterRead(scripted, own, 1);
        // Copied out while the handle still holds the array, since the data must not be read after
        // freeHandle.
        seen.assign(hooks->floatArrayData(own), hooks->floatArrayData(own) + 2);
        hooks->freeHandle(own);
        // Detaches only what this thread attached itself, after its handle has been freed.
        if (attachedThere)
            hooks->detachThread();
    });
    mixer.join();
    EXPECT_TRUE(attachedThere);
    EXPECT_EQ(calledThere, ScriptCallResult::kDone);
    EXPECT_EQ(seen, (std::vector<float>{6.0f, -2.0f}));
    EXPECT_EQ(TakeEvents(), (Events{"A.OnAudioFilterRead:2:1"}));
    // Destroyed while the recorder is still installed, because the script's filter is given back
    // through it. The recorder is a local, so it must be uninstalled before the test returns.
    DestroyObjectImmediate(&gameObject);
    SetIAudio(nullptr);
}

TEST_F(RenderPathTest, TheAudioFilterIsMadeForOnAudioFilterReadAndPassesTheSamplesBothWays)
{
    RecordingScriptAudio audio;
    SetIAudio(&audio);
    GameObject& gameObject = MakeGameObject("A");
    MonoBehaviour& scripted = AddScript(gameObject, Script("RenderAndGUI"));
    MonoBehaviour& plain = AddScript(gameObject, Script("Recorder"));
    TakeEvents();
    // Adding the enabled script makes the filter and then lifts its bypass. The Recorder script
    // leaves no entry, as it has no OnAudioFilterRead.
    EXPECT_EQ(audio.calls, (Events{"create A", "no bypass"}));
    EXPECT_EQ(plain.GetOrCreateAudioFilter(), nullptr);

    float samples[] = {1.0f, -2.0f, 0.5f, 4.0f};
    // Here the samples are a plain native buffer of 4 floats in all. They go to the script and its
    // doubled values come back into the same buffer.
    EXPECT_TRUE(scripted.CallOnAudioFilterRead(samples, 4, 2));
    EXPECT_EQ(TakeEvents(), (Events{"A.OnAudioFilterRead:4:2"}));
    EXPECT_EQ(std::vector<float>(samples, samples + 4), (std::vector<float>{2.0f, -4.0f, 1.0f, 8.0f}));
    // Null is accepted when the length is 0, and the call still counts as made.
    EXPECT_TRUE(scripted.CallOnAudioFilterRead(nullptr, 0, 2));
    EXPECT_FALSE(scripted.CallOnAudioFilterRead(nullptr, 4, 2)); // no samples to read
    EXPECT_FALSE(plain.CallOnAudioFilterRead(samples, 4, 2));

    audio.calls.clear();
    scripted.SetEnabled(false);
    scripted.SetEnabled(true);
    DestroyObjectImmediate(&gameObject);
    // Disabling only bypasses the filter and enabling lifts that again, with no second "create".
    // Destruction disables first, which gives the last "bypass" before "destroy".
    EXPECT_EQ(audio.calls, (Events{"bypass", "no bypass", "bypass", "destroy"}));

    // An OnEnable that destroys its game object: no filter is made and nothing is bypassed after.
    audio.calls.clear();
    TakeEvents();
    // The hook gets the managed object, so the native component has to be fetched from it before
    // its game object can be destroyed. This happens inside AddScript, while OnEnable is still
    // running.
    bridgetest::BridgeHook() = [](ovrinengine::MonoBehaviour* self, const char* what) {
        if (std::string(what) == "OnEnable")
        {
            auto* behaviour = static_cast<Component*>(ScriptingObjectGetNativePointer(ToScriptingObject(self)));
            DestroyObjectImmediate(behaviour->GetGameObjectPtr());
        }
    };
    GameObject& doomed = MakeGameObject("doomed");
    // Read in advance, since "doomed" is a dangling reference once AddScript returns. The
    // reference AddScript returns is ignored for the same reason.
    const int32_t doomedID = doomed.GetInstanceID();
    AddScript(doomed, Script("RenderAndGUI"));
    bridgetest::BridgeHook() = nullptr;
    EXPECT_EQ(TakeEvents(), (Events{"doomed.OnEnable"}));
    EXPECT_EQ(Object::FindByInstanceIDLocked(doomedID), nullptr);
    EXPECT_EQ(audio.calls, Events{});
    SetIAudio(nullptr);
}

TEST_F(RenderPathTest, OnBecameVisibleAndOnBecameInvisibleReachTheScriptOnceEach)
{
    GameObject& viewer = MakeGameObject("Eye");
    auto* camera = CreateObjectFromCode<Camera>();
    viewer.AddComponentInternal(*camera);
    viewer.Activate();
    GameObject& gameObject = MakeGameObject("V");
    gameObject.FindTransform()->SetPosition(Vector3f(0.0f, 0.0f, 10.0f));
    auto* renderer = CreateObjectFromCode<MeshRenderer>();
    gameObject.AddComponentInternal(*renderer);
    AddScript(gameObject, Script("RenderAndGUI"));
    UpdateAllRenderers();
    // These are preconditions: if the renderer or camera were not registered, no visibility
    // message would come and the failure at the end would mislead.
    ASSERT_TRUE(renderer->IsInScene());
    ASSERT_TRUE(camera->IsAddedToManager());
    ASSERT_TRUE(camera->IsValidForRendering());
    TakeEvents();
    const CameraRenderFunction saved = RenderManagerInstance().GetCameraRenderFunction();
    // Drawing is replaced by a function that does nothing, so RenderCameras still culls and tracks
    // visibility. The saved function is put back below because the manager is shared.
    RenderManagerInstance().SetCameraRenderFunction([](Camera&, CameraCullResults&, int) {});
    // Two frames that see it, then one that does not.
    for (int frame = 0; frame < 2; ++frame)
    {
        // Marks the start of a frame. Four camera passes over two frames must still give a single
        // OnBecameVisible.
        RendererSceneApplyPendingChanges();
        RenderCameras();
        RenderCameras(); // a second camera pass in the same frame
    }
    camera->SetEnabled(false);
    // Two frame starts go by with no camera pass between them, so the renderer goes unseen and is
    // reported invisible.
    RendererSceneApplyPendingChanges();
    RendererSceneApplyPendingChanges();
    RenderManagerInstance().SetCameraRenderFunction(saved);
    Events events = TakeEvents();
    // Keeps just the two visibility messages; others that the passes send to the script would blur
    // the count.
    std::erase_if(events, [](const std::string& event) { return event.find("Became") == std::string::npos; });
    EXPECT_EQ(events, (Events{"V.OnBecameVisible", "V.OnBecameInvisible"}));
}

}
}
