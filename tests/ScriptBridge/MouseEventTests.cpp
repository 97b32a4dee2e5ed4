// OvrinEngine.SendMouseEvents: the pointer messages scripts receive on the GUI and 3D channels,
// frame by frame, from hand-driven input, cameras, GUI elements and a box world in the core's
// ray-query slot; and the player frame's call of it through the method cache.

#include "Managed/Engine/Physics/Physics.h"
#include "Managed/Engine/Application/SendMouseEvents.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/GUITexture.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/MouseScripts.tav.h"
#include "tests/Support/LogCapture.h"
#include "libtavrec/vm/Exception.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
// Key the tests press and release through SetKeyState to stand for the primary button.
constexpr int kMouse0 = 323;
// Middle of the 640 by 480 window that SetUp sets. A camera at the origin looks through it
// straight along +z, so a box centred at (0, 0, 5) lies under it.
constexpr float kCentreX = 320, kCentreY = 240;

// Axis-aligned boxes standing for colliders: the nearest box on the ray within the distance whose
// game object's layer the mask holds. Remembers what the last query asked.
class BoxWorld : public IRaycast
{
public:
    // The extent is given here and not read from the collider, so moving the game object's
    // transform does not move what the ray meets.
    struct Box
    {
        int32_t colliderID;
        Vector3f centre;
        Vector3f half;
    };

    // Clips the ray against the three pairs of planes of each box: it is inside between the
    // largest entry and the smallest exit over the axes. From the origin along (0, 0, 1), a unit
    // cube at (0, 0, 5) gives lo 4.5 and hi 5.5 on z, while x and y contain the ray throughout, so
    // the hit is at 4.5. Distances count in lengths of the direction and equal world units only
    // for a unit direction.
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask,
                 RayHit& hit) override
    {
        lastDistance = maxDistance;
        lastMask = layerMask;
        ++queries;
        float nearest = std::numeric_limits<float>::infinity();
        for (const Box& box : boxes)
        {
            // The ID is looked up on each query, so a box whose collider was destroyed in the
            // meantime is passed over even while it stays in the list.
            auto* collider = ResolveInstanceIDAs<Component>(box.colliderID);
            if (collider == nullptr || (layerMask & (1u << collider->GetGameObjectPtr()->GetLayer())) == 0)
                continue;
            // Starting at 0 leaves out boxes behind the origin, whose exits are negative; an
            // origin inside a box hits at 0.
            float enter = 0, leave = std::numeric_limits<float>::infinity();
            for (int axis = 0; axis < 3; ++axis)
            {
                const float lo = box.centre[axis] - box.half[axis] - origin[axis];
                const float hi = box.centre[axis] + box.half[axis] - origin[axis];
                // A ray parallel to this pair of planes either lies between them all the way or
                // misses the box, and dividing by 0 would not tell which. The -1 makes a miss
                // final: enter is never below 0 and later axes can only lower leave.
                if (direction[axis] == 0)
                {
                    if (lo > 0 || hi < 0)
                        leave = -1;
                    continue;
                }
                // With a negative direction the hi plane is reached first, so min and max put the
                // two quotients in order.
                const float a = lo / direction[axis], b = hi / direction[axis];
                enter = std::max(enter, std::min(a, b));
                leave = std::min(leave, std::max(a, b));
            }
            if (enter <= leave && enter <= maxDistance && enter < nearest)
            {
                nearest = enter;
                hit.point = origin + direction * enter;
                hit.normal = Vector3f(0, 0, -1);
                hit.colliderInstanceID = box.colliderID;
            }
        }
        // On a miss, hit keeps whatever the caller had in it.
        return nearest != std::numeric_limits<float>::infinity();
    }

    std::vector<Box> boxes;
    float lastDistance = 0;
    uint32_t lastMask = 0;
    // Lets a test tell a ray that missed from no ray at all.
    int queries = 0;
};

// Tests build a scene with the Make functions, then call Step once per frame and compare the
// messages it returns. The input manager and the box world sit in slots the engine reads, so
// whatever SetUp installs there TearDown has to take out.
class MouseEventTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        m_Input = CreateObjectFromCode<InputManager>();
        SetGameManagerSlot(kInputManagerSlot, m_Input);
        ASSERT_NE(GetRenderManagerPtr(), nullptr);
        GetRenderManagerPtr()->SetWindowRect(Rectf(0, 0, 640, 480));
        m_PreviousWorld = GetIRaycast();
        SetIRaycast(&m_World);
        // The hits of earlier tests are gone with their objects; a frame without cameras or
        // button forgets them.
        engine::SendMouseEvents::DoSendMouseEvents(1, 1);
        TakeEvents();
    }
    // Takes the box world and the input manager out of their slots before they go, so the slots do
    // not keep a deleted input manager or a world that dies with the fixture.
    void TearDown() override
    {
        SetIRaycast(m_PreviousWorld);
        SetGameManagerSlot(kInputManagerSlot, nullptr);
        Object::DeleteObject(m_Input);
        BridgeTest::TearDown();
    }

    // A camera at the origin looking along +z over the whole window, active.
    Camera& MakeCamera(const char* name, Vector3f position = Vector3f(0, 0, 0))
    {
        GameObject& gameObject = MakeGameObject(name);
        std::string error;
        auto* camera = static_cast<Camera*>(AddComponentByClassName(gameObject, "Camera", error));
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        gameObject.Activate();
        return *camera;
    }
    // A game object with a receiver and a collider the box world knows as a unit cube at the point.
    GameObject& MakeTarget(const char* name, Vector3f centre, GameObject* parent = nullptr)
    {
        GameObject& gameObject = MakeGameObject(name);
        if (parent != nullptr)
            gameObject.QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
        std::string error;
        Component* collider = AddComponentByClassName(gameObject, "BoxCollider", error);
        m_World.boxes.push_back({collider->GetInstanceID(), centre, Vector3f(0.5f, 0.5f, 0.5f)});
        AddScript(gameObject, Script("MouseReceiver"));
        return gameObject;
    }
    // A GUI texture with a receiver covering the middle half of the window, listed for hit tests.
    GameObject& MakeImage(const char* name)
    {
        GameObject& gameObject = MakeGameObject(name);
        std::string error;
        AddComponentByClassName(gameObject, "GUITexture", error);
        Transform* transform = gameObject.QueryComponent<Transform>();
        // Position and scale are fractions of the window: 0.5 around 0.5 covers x 160 to 480 and y
        // 120 to 360, so (320, 240) is on the image and (20, 20) is not.
        transform->SetPosition(Vector3f(0.5f, 0.5f, 0));
        transform->SetLocalScale(Vector3f(0.5f, 0.5f, 1));
        AddScript(gameObject, Script("MouseReceiver"));
        GetGUIElementList()->ApplyPendingCommands();
        return gameObject;
    }

    // One frame of input: the pointer at (x, y), the primary button held or not; answers the
    // messages the frame sent.
    Events Step(float x, float y, bool pressed = false, int mouseUsed = 0)
    {
        // Closes the previous frame's input before new input comes in, so a press or release
        // counts in one frame only: a second frame with the button held gives OnMouseDrag, not
        // another OnMouseDown.
        m_Input->InputEndFrame();
        m_Input->SetMousePosition(Vector2f(x, y));
        // Passed on only when the button changes, so a held button is one press however many
        // frames it lasts.
        if (pressed != m_Pressed)
            m_Input->SetKeyState(kMouse0, pressed ? 1 : 0);
        m_Pressed = pressed;
        TakeEvents();
        engine::SendMouseEvents::DoSendMouseEvents(mouseUsed, 1);
        return TakeEvents();
    }

    InputManager* m_Input = nullptr;
    BoxWorld m_World;
    IRaycast* m_PreviousWorld = nullptr;
    // Button state as of the last Step; setting the key on m_Input directly would leave it stale.
    bool m_Pressed = false;
};

TEST_F(MouseEventTest, HoverEntersThenStaysOverThenExits)
{
    MakeCamera("camera");
    MakeTarget("box", Vector3f(0, 0, 5));
    EXPECT_EQ(Step(kCentreX, kCentreY), (Events{"box.OnMouseEnter", "box.OnMouseOver"}));
    EXPECT_EQ(Step(kCentreX + 2, kCentreY), (Events{"box.OnMouseOver"}));
    EXPECT_EQ(Step(10, 10), (Events{"box.OnMouseExit"})) << "the ray misses the box";
    EXPECT_EQ(Step(10, 10), Events{});
    EXPECT_EQ(Step(kCentreX, kCentreY), (Events{"box.OnMouseEnter", "box.OnMouseOver"}));
    EXPECT_EQ(Step(-5, kCentreY), (Events{"box.OnMouseExit"})) << "outside every camera's pixel rect";
}

// Each case: frames of (pointer on "a", on "b" or on nothing; button held) and what each sent.
TEST_F(MouseEventTest, ButtonMessagesFollowThePressedObjectAndUpAsButtonNeedsTheSameOne)
{
    enum Where
    {
        kNothing,
        kOnA,
        kOnB,
    };
    struct Frame
    {
        Where where;
        bool pressed;
        Events sent;
    };
    // Within a frame the button messages come first, then exit, enter and over. Drag and up go to
    // the object that was pressed, wherever the pointer is: pressing a and moving to b gives
    // a.OnMouseDrag, a.OnMouseExit, b.OnMouseEnter, b.OnMouseOver, and releasing there gives
    // a.OnMouseUp without OnMouseUpAsButton. Only the pointer's place at the release counts for
    // the latter, so leaving a and coming back still earns it.
    const struct
    {
        const char* name;
        std::vector<Frame> frames;
    } cases[] = {
        {"press and release over the same object",
         {{kOnA, false, {"a.OnMouseEnter", "a.OnMouseOver"}},
          {kOnA, true, {"a.OnMouseDown", "a.OnMouseOver"}},
          {kOnA, true, {"a.OnMouseDrag", "a.OnMouseOver"}},
          {kOnA, false, {"a.OnMouseUpAsButton", "a.OnMouseUp", "a.OnMouseOver"}},
          {kOnA, false, {"a.OnMouseOver"}}}},
        {"press over a, release over b",
         {{kOnA, true, {"a.OnMouseDown", "a.OnMouseEnter", "a.OnMouseOver"}},
          {kOnB, true, {"a.OnMouseDrag", "a.OnMouseExit", "b.OnMouseEnter", "b.OnMouseOver"}},
          {kNothing, true, {"a.OnMouseDrag", "b.OnMouseExit"}},
          {kOnB, true, {"a.OnMouseDrag", "b.OnMouseEnter", "b.OnMouseOver"}},
          {kOnB, false, {"a.OnMouseUp", "b.OnMouseOver"}}}},
        {"press over nothing, release over a",
         {{kNothing, true, {}},
          {kOnA, true, {"a.OnMouseEnter", "a.OnMouseOver"}},
          {kOnA, false, {"a.OnMouseOver"}}}},
        {"press over a, leave it and come back to release",
         {{kOnA, true, {"a.OnMouseDown", "a.OnMouseEnter", "a.OnMouseOver"}},
          {kNothing, true, {"a.OnMouseDrag", "a.OnMouseExit"}},
          {kOnA, false, {"a.OnMouseUpAsButton", "a.OnMouseUp", "a.OnMouseEnter", "a.OnMouseOver"}}}},
    };
    for (const auto& each : cases)
    {
        Camera& camera = MakeCamera("camera");
        GameObject& a = MakeTarget("a", Vector3f(0, 0, 5));
        GameObject& b = MakeTarget("b", Vector3f(2, 0, 5));
        // Screen x of b's centre, taken from the camera's projection so that the test depends on
        // no particular field of view. The boxes span x -0.5 to 0.5 and 1.5 to 2.5, so the ray
        // through it meets b alone.
        const float onB = kCentreX + camera.WorldToScreenPoint(Vector3f(2, 0, 5)).x - kCentreX;
        // Begins with the button up and nothing under the pointer, so the first frame's enter
        // belongs to the case.
        Step(10, 10);
        int index = 0;
        for (const Frame& frame : each.frames)
        {
            const float x = frame.where == kOnA ? kCentreX : frame.where == kOnB ? onB : 10.0f;
            EXPECT_EQ(Step(x, kCentreY, frame.pressed), frame.sent) << each.name << ", frame " << index++;
        }
        Step(10, 10);
        DestroyObjectImmediate(&a);
        DestroyObjectImmediate(&b);
        DestroyObjectImmediate(camera.GetGameObjectPtr());
        m_World.boxes.clear();
    }
}

TEST_F(MouseEventTest, WhileTheGUIUsesThePointerEveryChannelIsEmpty)
{
    MakeCamera("camera");
    MakeTarget("box", Vector3f(0, 0, 5));
    Step(kCentreX, kCentreY);
    EXPECT_EQ(Step(kCentreX, kCentreY, true), (Events{"box.OnMouseDown", "box.OnMouseOver"}));
    // The press of the frame before is still remembered, so its object hears OnMouseUp although
    // the hit is now empty.
    EXPECT_EQ(Step(kCentreX, kCentreY, false, 1), (Events{"box.OnMouseUp", "box.OnMouseExit"}))
        << "released with the hit empty: no OnMouseUpAsButton";
    EXPECT_EQ(Step(kCentreX, kCentreY, true, 1), Events{}) << "nothing to press";
}

// Receivers destroy the object they run on: later messages of the frame and of the next frames
// skip it. Each case starts with the pointer away from the box.
TEST_F(MouseEventTest, AReceiverDestroyingItsObjectEndsItsMessages)
{
    // A destroying OnMouseDown is the first message of its frame, so the enter and over that would
    // follow are missing; with OnMouseUpAsButton the missing ones are OnMouseUp and OnMouseOver.
    const struct
    {
        const char* destroyingIn;
        std::vector<std::pair<bool, Events>> frames; // button held, messages
    } cases[] = {
        {"OnMouseDown", {{true, {"box.OnMouseDown"}}, {false, {}}, {false, {}}}},
        {"OnMouseUpAsButton",
         {{true, {"box.OnMouseDown", "box.OnMouseEnter", "box.OnMouseOver"}}, {false, {"box.OnMouseUpAsButton"}}, {false, {}}}},
        {"OnMouseEnter", {{false, {"box.OnMouseEnter"}}, {true, {}}}},
        {"OnMouseDrag",
         {{true, {"box.OnMouseDown", "box.OnMouseEnter", "box.OnMouseOver"}}, {true, {"box.OnMouseDrag"}}, {false, {}}}},
    };
    MakeCamera("camera");
    // Static, so the hook's lambda can read it without a capture.
    static std::string s_DestroyingIn;
    for (const auto& each : cases)
    {
        // Also releases the button, which the OnMouseEnter case leaves held.
        Step(10, 10);
        // The ID is kept instead of the reference, because the object dies inside Step.
        const int32_t id = MakeTarget("box", Vector3f(0, 0, 5)).GetInstanceID();
        s_DestroyingIn = each.destroyingIn;
        // Runs inside the message, with the receiver and the message's name, and destroys the game
        // object only at the chosen one.
        bridgetest::BridgeHook() = [](ovrinengine::MonoBehaviour* self, const char* what) {
            if (s_DestroyingIn == what)
                DestroyObjectImmediate(ScriptingWrapperTo<Component>(ToScriptingObject(self))->GetGameObjectPtr());
        };
        int index = 0;
        for (const auto& [pressed, sent] : each.frames)
            EXPECT_EQ(Step(kCentreX, kCentreY, pressed), sent) << each.destroyingIn << ", frame " << index++;
        bridgetest::BridgeHook() = nullptr;
        EXPECT_EQ(Object::FindByInstanceIDLocked(id), nullptr) << each.destroyingIn;
        m_World.boxes.clear();
    }
}

TEST_F(MouseEventTest, WithoutACameraNothingIsHitAndTheLastHitExits)
{
    MakeTarget("box", Vector3f(0, 0, 5));
    EXPECT_EQ(Step(kCentreX, kCentreY), Events{});
    EXPECT_EQ(Step(kCentreX, kCentreY, true), Events{});
    EXPECT_EQ(m_World.queries, 0);
    // Releases the button, so what follows is hovering only.
    Step(kCentreX, kCentreY);

    Camera& camera = MakeCamera("camera");
    EXPECT_EQ(Step(kCentreX, kCentreY), (Events{"box.OnMouseEnter", "box.OnMouseOver"}));
    camera.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(Step(kCentreX, kCentreY), (Events{"box.OnMouseExit"}));
    camera.GetGameObjectPtr()->SetActive(true);
    EXPECT_EQ(Step(kCentreX, kCentreY), (Events{"box.OnMouseEnter", "box.OnMouseOver"}));
    // Unlike deactivating, which still sent OnMouseExit, destroying the camera drops the hit
    // itself and nothing is sent.
    DestroyObjectImmediate(camera.GetGameObjectPtr());
    EXPECT_EQ(Step(kCentreX, kCentreY), Events{}) << "a hit whose camera is gone no longer exists";
}

// The GUI channel comes first and is independent of the colliders behind the element.
TEST_F(MouseEventTest, AGUIElementInFrontOfAColliderAndTheColliderBothReceive)
{
    Camera& camera = MakeCamera("camera");
    std::string error;
    AddComponentByClassName(*camera.GetGameObjectPtr(), "GUILayer", error);
    MakeTarget("box", Vector3f(0, 0, 5));
    MakeImage("image");
    EXPECT_EQ(Step(kCentreX, kCentreY),
              (Events{"image.OnMouseEnter", "image.OnMouseOver", "box.OnMouseEnter", "box.OnMouseOver"}));
    // Each channel keeps its own hit and its own pressed object, so one click is a complete press
    // and release for both.
    EXPECT_EQ(Step(kCentreX, kCentreY, true),
              (Events{"image.OnMouseDown", "image.OnMouseOver", "box.OnMouseDown", "box.OnMouseOver"}));
    EXPECT_EQ(Step(kCentreX, kCentreY, false),
              (Events{"image.OnMouseUpAsButton", "image.OnMouseUp", "image.OnMouseOver", "box.OnMouseUpAsButton",
                      "box.OnMouseUp", "box.OnMouseOver"}));
    EXPECT_EQ(Step(20, 20), (Events{"image.OnMouseExit", "box.OnMouseExit"})) << "outside the middle half";

    // An event mask of 0 leaves the colliders out, not the GUI layer.
    camera.SetEventMask(0);
    // The count shows that no ray is cast at all, which the absence of box messages alone would
    // not.
    const int queries = m_World.queries;
    EXPECT_EQ(Step(kCentreX, kCentreY), (Events{"image.OnMouseEnter", "image.OnMouseOver"}));
    EXPECT_EQ(m_World.queries, queries);
}

TEST_F(MouseEventTest, TheRayTakesTheCamerasMasksWithoutLayerTwoAndItsClipRangeAsDistance)
{
    Camera& camera = MakeCamera("camera");
    GameObject& box = MakeTarget("box", Vector3f(0, 0, 5));
    // Both masks hold bit 2, so its removal can be seen: 0xF0F7 & 0x3F0E is 0x3006, and 0x3002
    // without bit 2. The box's layer is not among these bits, so it is entered only under the full
    // masks further down.
    camera.SetCullingMask(0xF0F7u);
    camera.SetEventMask(0x3F0Eu);
    Step(kCentreX, kCentreY);
    EXPECT_EQ(m_World.lastMask, 0xF0F7u & 0x3F0Eu & ~4u);
    EXPECT_FLOAT_EQ(m_World.lastDistance, camera.GetFar() - camera.GetNear() + 1.0f) << "straight ahead, dz is 1";

    camera.SetCullingMask(0xFFFFFFFFu);
    camera.SetEventMask(0xFFFFFFFFu);
    TakeEvents();
    EXPECT_EQ(Step(kCentreX, kCentreY), (Events{"box.OnMouseEnter", "box.OnMouseOver"}));
    // Both masks are full here, so it is not the camera's settings that leave layer 2 out.
    box.SetLayer(2);
    EXPECT_EQ(Step(kCentreX, kCentreY), (Events{"box.OnMouseExit"})) << "layer 2 never takes part";
}

// The deeper camera decides; one clearing only depth and finding nothing keeps the hit before it.
TEST_F(MouseEventTest, ACameraFindingNothingClearsTheHitOnlyWhenItClearsColour)
{
    MakeCamera("back");
    // At x = 100 and looking along +z, this camera's ray passes far from the box, so it finds
    // nothing.
    Camera& front = MakeCamera("front", Vector3f(100, 0, 0));
    // The greater depth puts it after the back camera, so it can overrule the hit found before.
    front.SetDepth(1);
    MakeTarget("box", Vector3f(0, 0, 5));
    front.SetClearFlags(3); // depth only
    EXPECT_EQ(Step(kCentreX, kCentreY), (Events{"box.OnMouseEnter", "box.OnMouseOver"}));
    // A camera that paints over the whole picture hides what lies behind it, so the earlier hit
    // goes.
    front.SetClearFlags(1); // sky
    EXPECT_EQ(Step(kCentreX, kCentreY), (Events{"box.OnMouseExit"}));
    front.SetClearFlags(4); // nothing
    EXPECT_EQ(Step(kCentreX, kCentreY), (Events{"box.OnMouseEnter", "box.OnMouseOver"}));
}

// Messages go to the game object of the rigidbody above the collider: the part carries a receiver
// of its own and hears nothing.
TEST_F(MouseEventTest, AColliderOfARigidBodysChildSendsToTheBody)
{
    MakeCamera("camera");
    GameObject& body = MakeGameObject("body");
    std::string error;
    AddComponentByClassName(body, "Rigidbody", error);
    AddScript(body, Script("MouseReceiver"));
    MakeTarget("part", Vector3f(0, 0, 5), &body);
    EXPECT_EQ(Step(kCentreX, kCentreY), (Events{"body.OnMouseEnter", "body.OnMouseOver"}));

    engine::RaycastHit hit{};
    EXPECT_EQ(hit.get_rigidbody().Get(), nullptr) << "a record of no hit";
    engine::Ray ray{};
    ray.Ctor(engine::Vector3{0, 0, 0}, engine::Vector3{0, 0, 2});
    ASSERT_TRUE(engine::Physics::Raycast(ray, hit, 100.0f, -1));
    // BoxWorld fills in no distance; this is the way from the origin to the near side, 5 - 0.5.
    EXPECT_FLOAT_EQ(hit.get_distance(), 4.5f);
    EXPECT_EQ(ScriptingWrapperTo<Component>(ToScriptingObject(hit.get_rigidbody().Get()))->GetGameObjectPtr(), &body);
    // The near side lies at 4.5, beyond 4. Were the direction passed on at its length of 2,
    // BoxWorld would compute 4.5 / 2 = 2.25 and report a hit, so this also needs the ray to have a
    // unit direction.
    EXPECT_FALSE(engine::Physics::Raycast(ray, hit, 4.0f, -1)) << "beyond the distance";
    // A failed cast empties the record, which held the collider of the cast before.
    EXPECT_EQ(hit.get_collider().Get(), nullptr);
    engine::Ray nowhere{};
    nowhere.Ctor(engine::Vector3{0, 0, 0}, engine::Vector3{0, 0, 0});
    EXPECT_FALSE(engine::Physics::Raycast(nowhere, hit, 100.0f, -1));
}

TEST_F(MouseEventTest, ThePlayerFrameSendsThemWhenTheBuildUsesThem)
{
    auto* build = CreateObjectFromCode<BuildSettings>();
    SetGameManagerSlot(kBuildSettingsSlot, build);
    MakeCamera("camera");
    MakeTarget("box", Vector3f(0, 0, 5));
    m_Input->SetMousePosition(Vector2f(kCentreX, kCentreY));
    Events events = Frame();
    // Counted rather than compared as a whole, so other messages recorded in a player frame do not
    // matter.
    EXPECT_EQ(std::count(events.begin(), events.end(), "box.OnMouseEnter"), 1);
    events = Frame();
    EXPECT_EQ(std::count(events.begin(), events.end(), "box.OnMouseOver"), 1);
    // The pointer still rests on the box, so only the flag can keep OnMouseOver away.
    build->usesOnMouseEvents = false;
    events = Frame();
    EXPECT_EQ(std::count(events.begin(), events.end(), "box.OnMouseOver"), 0);
    // The slot is emptied before the object is deleted, so it does not point at a deleted one.
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    Object::DeleteObject(build);
}

// A receiver's exception stays with its message: the message call logs it, and the frame's other
// messages still go, on both channels.
TEST_F(MouseEventTest, AReceiverThrowingIsLoggedAndTheOtherMessagesStillGo)
{
    auto* build = CreateObjectFromCode<BuildSettings>();
    SetGameManagerSlot(kBuildSettingsSlot, build);
    Camera& camera = MakeCamera("camera");
    std::string error;
    AddComponentByClassName(*camera.GetGameObjectPtr(), "GUILayer", error);
    MakeTarget("box", Vector3f(0, 0, 5));
    MakeImage("image");
    m_Input->SetMousePosition(Vector2f(kCentreX, kCentreY));
    // Throws from OnMouseEnter only. The image and the box both receive it, hence the two log
    // entries expected below.
    bridgetest::BridgeHook() = [](ovrinengine::MonoBehaviour*, const char* what) {
        if (std::string(what) == "OnMouseEnter")
            tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidOperation("entered"));
    };
    LogCapture log;
    auto mouseEvents = [](const Events& events) {
        Events only;
        for (const std::string& event : events)
            if (event.find(".OnMouse") != std::string::npos)
                only.push_back(event);
        return only;
    };
    EXPECT_EQ(mouseEvents(Frame()),
              (Events{"image.OnMouseEnter", "image.OnMouseOver", "box.OnMouseEnter", "box.OnMouseOver"}));
    EXPECT_EQ(log.CountMessagesContaining("entered"), 2u);
    bridgetest::BridgeHook() = nullptr;
    // The objects count as entered although their receivers threw, so only OnMouseOver follows.
    EXPECT_EQ(mouseEvents(Frame()), (Events{"image.OnMouseOver", "box.OnMouseOver"}));
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    Object::DeleteObject(build);
}
}
}
