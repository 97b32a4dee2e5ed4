/*
 * Turns touches and the mouse into messages on the objects under them. Enabled cameras sit in one
 * shared list, deepest first, and the first of them reads input for all. Update feeds each pointer
 * to ProcessTouch, which keeps a state per touch ID in mTouches, finds objects through Raycast and
 * reports through Notify. Handlers read static state such as currentTouchID, hoveredObject and
 * currentCamera, so these are set before the messages go out. A handler may destroy objects or
 * start new touches, so liveness is checked again around calls.
 */
#include "Managed/UIKit/UICamera.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/UIKit/KitInputScriptHooks.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "libtavrec/api/RuntimeApi.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace uikit
{
using ovrinengine::Camera;
using ovrinengine::Object;
using ovrinengine::TouchPhase;
using ovrinengine::Vector2;
using ovrinengine::Vector3;

namespace
{
// Shares the mTouches table with the finger IDs, so the mouse takes the same path through
// ProcessTouch.
constexpr int32_t kMouseTouchID = -1;
// Ranks objects without a widget below every widget.
constexpr int64_t kNoWidgetDepth = std::numeric_limits<int64_t>::min();

template <class V> ObjectRef Boxed(V value)
{
    return tavrec::vm::Object::BoxValue(tavrec::vm::ClassOfType(tavrec::vm::TypeOf<V>()), &value);
}

// Panels draw in depth order and their widgets in depth order inside them: the widget drawn last
// is the one on top.
int64_t WidgetRank(UIWidget* widget)
{
    // The panel fills the high 32 bits, so it outweighs any widget depth: depth -5 in panel 1
    // gives 4294967291, above depth 1000 in panel 0. A widget without a panel ranks as if in panel
    // 0.
    const int64_t panelDepth = Object::op_Implicit(widget->panel) ? widget->panel->get_depth() : 0;
    return panelDepth * (int64_t(1) << 32) + widget->get_depth();
}

// The widget on the collider's object, else the topmost widget below it.
int64_t RaycastRank(ovrinengine::GameObject* go)
{
    // The object's own widget decides alone, even when a child's widget would rank higher.
    if (Ref<UIWidget> widget = go->GetComponent<UIWidget>(); Object::op_Implicit(widget))
        return WidgetRank(widget);
    int64_t best = kNoWidgetDepth;
    ArrayRef<UIWidget> below = go->GetComponentsInChildren<UIWidget>();
    for (int32_t i = 0; i < below->Length(); ++i)
        if (Ref<UIWidget> widget = below[i]; Object::op_Implicit(widget))
            best = std::max(best, WidgetRank(widget));
    return best;
}

// Sets currentTouchID for the messages of one touch and puts back what was there.
struct CurrentTouchScope
{
    explicit CurrentTouchScope(int32_t id) : previous(UICamera::currentTouchID) { UICamera::currentTouchID = id; }
    ~CurrentTouchScope() { UICamera::currentTouchID = previous; }
    int32_t previous;
};

bool Alive(ovrinengine::GameObject* go)
{
    return Object::op_Implicit(go);
}

// The reading camera's threshold for the mouse or a finger.
float DragThreshold(int32_t touchID)
{
    // With no camera listed the threshold is zero, so any net movement starts a drag.
    if (UICamera::list->Count() == 0)
        return 0.0f;
    Ref<UICamera> reader = UICamera::list->Get(0);
    return std::max(0.0f, touchID == kMouseTouchID ? reader->mouseDragThreshold : reader->touchDragThreshold);
}

std::string PathOf(::GameObject& go)
{
    // Built from the leaf upwards, giving for example "Root/Window/Button".
    std::string path = go.GetName();
    for (Transform* at = go.QueryComponent<Transform>() != nullptr ? go.QueryComponent<Transform>()->GetParent() : nullptr;
         at != nullptr; at = at->GetParent())
        path = std::string(at->GetGameObject().GetName()) + "/" + path;
    return path;
}
}

void UICamera::StaticCtorBody()
{
    list = New<corlib::List<Ref<UICamera>>>();
    mTouches = New<corlib::Dictionary<int32_t, Ref<UITouchState>>>();
}

Ref<Camera> UICamera::get_cachedCamera()
{
    // Looked up again when the kept camera is missing or has been destroyed.
    if (!Object::op_Implicit(mCam))
        mCam = GetComponent<Camera>();
    return mCam;
}

void UICamera::Awake()
{
    mCam = GetComponent<Camera>();
}

void UICamera::OnEnable()
{
    InstallKitInputScriptHooks();
    // Deepest camera first: it draws last, so what it shows is on top.
    const float depth = Object::op_Implicit(get_cachedCamera()) ? get_cachedCamera()->get_depth() : 0.0f;
    list->Add(this);
    // The new entry moves forward past shallower cameras: adding depth 4 to 5, 3 gives 5, 4, 3. On
    // equal depth it stays behind the one already there, and an entry without a camera is passed
    // over.
    for (int32_t at = list->Count() - 1; at > 0; --at)
    {
        Ref<Camera> before = list->Get(at - 1)->get_cachedCamera();
        if (Object::op_Implicit(before) && before->get_depth() >= depth)
            break;
        list->Set(at, list->Get(at - 1));
        list->Set(at - 1, this);
    }
}

void UICamera::OnDisable()
{
    RemoveSame(list, this);
    // With no camera left nothing reads input, so open touches are canceled here and the pressed
    // objects still get their release.
    if (list->Count() == 0)
        CancelAllTouches();
}

int32_t UICamera::get_touchCount()
{
    return mTouches->Count();
}

Ref<ovrinengine::GameObject> UICamera::get_selectedObject()
{
    return mSelected;
}

void UICamera::set_selectedObject(Ref<ovrinengine::GameObject> selected)
{
    if (ReferenceEquals(mSelected, selected))
        return;
    // The field changes before either message, so a handler that reads the selection sees the new
    // object, and one that selects it again returns early.
    Ref<ovrinengine::GameObject> previous = mSelected;
    mSelected = selected;
    Notify(previous, u"OnSelect"_managed, Boxed(false));
    Notify(selected, u"OnSelect"_managed, Boxed(true));
}

void UICamera::Update()
{
    // The deepest camera reads the frame's input for all of them.
    if (list->Count() == 0 || !ReferenceEquals(list->Get(0), this))
        return;
    const int32_t fingers = useTouch ? ovrinengine::Input::get_touchCount() : 0;
    for (int32_t i = 0; i < fingers; ++i)
    {
        ovrinengine::Touch touch = ovrinengine::Input::GetTouch(i);
        ProcessTouch(touch.get_fingerId(), touch.get_phase(), touch.get_position());
    }
    // Touches also move the engine's mouse: the mouse counts only while no finger is down.
    const bool fingerDown = fingers > 0 || mTouches->Count() > (mTouches->ContainsKey(kMouseTouchID) ? 1 : 0);
    // The mouse's own entry does not count as a finger, so a held mouse button cannot block
    // itself.
    if (!useMouse || fingerDown)
        return;
    const Vector3 mouse = ovrinengine::Input::get_mousePosition();
    const Vector2 position{mouse.x, mouse.y};
    if (ovrinengine::Input::GetMouseButtonDown(0))
        ProcessTouch(kMouseTouchID, TouchPhase::Began, position);
    else if (ovrinengine::Input::GetMouseButtonUp(0))
        ProcessTouch(kMouseTouchID, TouchPhase::Ended, position);
    else if (ovrinengine::Input::GetMouseButton(0))
        ProcessTouch(kMouseTouchID, TouchPhase::Moved, position);
}

Ref<ovrinengine::GameObject> UICamera::RaycastBody(Vector2 screenPos)
{
    // A second result of the raycast: the camera that found the object, or null when nothing was
    // hit.
    currentCamera = nullptr;
    // The first camera with a hit ends the search, even if a later camera shows a widget of higher
    // rank.
    for (int32_t c = 0; c < list->Count(); ++c)
    {
        Ref<UICamera> ui = list->Get(c);
        if (!Object::op_Implicit(ui) || !ui->get_enabled())
            continue;
        Ref<Camera> camera = ui->get_cachedCamera();
        if (!Object::op_Implicit(camera) || !camera->get_enabled() || !camera->get_pixelRect().Contains(screenPos))
            continue;
        const ovrinengine::Ray ray = camera->ScreenPointToRay(Vector3{screenPos.x, screenPos.y, 0.0f});
        // Without a positive rangeDistance the ray spans the clip planes: near 0.3 and far 1000
        // give 999.7.
        const float range = ui->rangeDistance > 0.0f ? ui->rangeDistance : camera->get_farClipPlane() - camera->get_nearClipPlane();
        // A layer must be both drawn by the camera and accepted by the receiver mask.
        const int32_t mask = camera->get_cullingMask() & ui->eventReceiverMask.get_value();
        ArrayRef<ovrinengine::RaycastHit> hits = ovrinengine::Physics::RaycastAll(ray, range, mask);
        Ref<ovrinengine::GameObject> best;
        int64_t bestRank = 0;
        float bestDistance = 0.0f;
        for (int32_t i = 0; i < hits->Length(); ++i)
        {
            ovrinengine::RaycastHit hit = hits->Get(i);
            Ref<ovrinengine::Collider> collider = hit.get_collider();
            if (!Object::op_Implicit(collider))
                continue;
            Ref<ovrinengine::GameObject> go = collider->get_gameObject();
            const int64_t rank = RaycastRank(go);
            // Rank decides first and distance only breaks ties. The test on best admits the first
            // hit, whose rank may lie below the starting 0.
            if (!best || rank > bestRank || (rank == bestRank && hit.get_distance() < bestDistance))
            {
                best = go;
                bestRank = rank;
                bestDistance = hit.get_distance();
            }
        }
        if (best)
        {
            currentCamera = camera;
            return best;
        }
    }
    return nullptr;
}

void UICamera::ProcessTouchBody(int32_t touchID, TouchPhase phase, Vector2 position)
{
    // Rejected before any state changes: one NaN added to totalDelta would stay in it for the rest
    // of the touch.
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
        return;
    lastTouchPosition = position;
    Ref<UITouchState> touch;
    mTouches->TryGetValue(touchID, &touch);
    // Covers each return below, and a nested ProcessTouch puts this touch's ID back when it ends.
    const CurrentTouchScope scope(touchID);
    switch (phase)
    {
    case TouchPhase::Began:
    {
        // The ID is still down from an earlier press, so that press is canceled where it last was
        // and its object gets a release before the new one begins.
        if (touch)
            ProcessTouch(touchID, TouchPhase::Canceled, touch->pos);
        touch = New<UITouchState>();
        touch->touchID = touchID;
        touch->pos = position;
        mTouches->Set(touchID, touch);
        Ref<ovrinengine::GameObject> hit = Raycast(position);
        touch->pressed = hit;
        touch->current = hit;
        hoveredObject = hit;
        // Taken before Notify, since a handler may raycast and change currentCamera.
        touch->pressedCam = currentCamera;
        Notify(hit, u"OnPress"_managed, Boxed(true));
        // A press elsewhere takes the selection from the selected object.
        set_selectedObject(hit);
        return;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
    {
        if (!touch)
            return;
        const Vector2 delta{position.x - touch->pos.x, position.y - touch->pos.y};
        touch->pos = position;
        // Signed steps add up to the net distance from the press: 10 right and then 10 left is 0,
        // not 20.
        touch->totalDelta = Vector2{touch->totalDelta.x + delta.x, touch->totalDelta.y + delta.y};
        Ref<ovrinengine::GameObject> previous = touch->current;
        touch->current = Raycast(position);
        hoveredObject = touch->current;
        // A drag is read in the space of the camera its press was found by, wherever it goes.
        currentCamera = touch->pressedCam;
        if (!touch->dragStarted && Alive(touch->pressed))
        {
            const float threshold = DragThreshold(touchID);
            const float moved = std::sqrt(touch->totalDelta.x * touch->totalDelta.x + touch->totalDelta.y * touch->totalDelta.y);
            // The distance must exceed the threshold: with 10, a total of (6, 8) is exactly 10 and
            // starts nothing, while (6, 9) does.
            if (moved > threshold)
            {
                touch->dragStarted = true;
                Notify(touch->pressed, u"OnDragStart"_managed, nullptr);
                // Makes the object under the touch count as newly entered, so it gets OnDragOver
                // even if the touch never left it. The OnDragOut to null is dropped by Notify.
                previous = nullptr;
            }
        }
        if (!touch->dragStarted)
            return;
        if (!ReferenceEquals(previous, touch->current))
        {
            Notify(previous, u"OnDragOut"_managed, touch->pressed);
            Notify(touch->current, u"OnDragOver"_managed, touch->pressed);
        }
        // Only this step's movement is sent, also on the step that starts the drag. A touch at
        // rest sends nothing.
        if (delta.x != 0.0f || delta.y != 0.0f)
            Notify(touch->pressed, u"OnDrag"_managed, Boxed(delta));
        return;
    }
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
    {
        if (!touch)
            return;
        // Gone from the table before any message: a handler's new press of the id starts afresh.
        mTouches->Remove(touchID);
        const bool released = phase == TouchPhase::Ended;
        // A canceled touch is not raycast again; it keeps the position and object of its last
        // step.
        if (released)
        {
            touch->pos = position;
            touch->current = Raycast(position);
        }
        // Set before the release message because UIDragDropItem reads it there as the surface to
        // drop on.
        hoveredObject = touch->current;
        currentCamera = touch->pressedCam;
        Notify(touch->pressed, u"OnPress"_managed, Boxed(false));
        // After a drag the drop comes before the drag's end, and no click follows. A click needs a
        // release on the pressed object; the Alive test matters because a press and release over
        // nothing also compare equal.
        if (touch->dragStarted)
        {
            if (released && !ReferenceEquals(touch->current, touch->pressed))
                Notify(touch->current, u"OnDrop"_managed, touch->pressed);
            Notify(touch->pressed, u"OnDragEnd"_managed, nullptr);
        }
        else if (released && Alive(touch->pressed) && ReferenceEquals(touch->current, touch->pressed))
            Notify(touch->pressed, u"OnClick"_managed, nullptr);
        return;
    }
    }
}

void UICamera::CancelAllTouchesBody()
{
    // The IDs are copied first because each cancel removes its entry from the table being walked.
    ArrayRef<int32_t> ids = ArrayOf<int32_t>::New(mTouches->Count());
    int32_t n = 0;
    for (auto [id, touch] : *mTouches)
        ids[n++] = id;
    // Looked up again, since a handler of an earlier cancel may already have ended this touch.
    for (int32_t i = 0; i < n; ++i)
        if (Ref<UITouchState> touch; mTouches->TryGetValue(ids[i], &touch))
            ProcessTouch(ids[i], TouchPhase::Canceled, touch->pos);
}

void UICamera::NotifyBody(Ref<ovrinengine::GameObject> go, StringRef funcName, ObjectRef param)
{
    if (!Alive(go) || funcName == nullptr)
        return;
    ::GameObject* native = ScriptingWrapperTo<::GameObject>(ToScriptingObject(go.Get()));
    // Inactive objects get no messages, not even the release of a press they received while
    // active.
    if (native == nullptr || !native->IsActiveInHierarchy())
        return;
    const int32_t gameObjectID = native->GetInstanceID();
    const std::string method = String::ToUtf8(funcName);
    // Taken by instance ID before any call: a handler may add, remove or destroy components.
    std::vector<int32_t> behaviours;
    for (int i = 0; i < native->GetComponentCount(); ++i)
        if (auto* behaviour = ObjectCast<::MonoBehaviour>(native->GetComponentAtIndex(i));
            behaviour != nullptr && behaviour->FindScriptMethod(method.c_str()) != nullptr)
            behaviours.push_back(behaviour->GetInstanceID());
    if (behaviours.empty())
        return;
    // Built before the calls, because a handler may destroy the object and an error message still
    // needs its path.
    const std::string path = PathOf(*native);
    for (int32_t id : behaviours)
    {
        // Resolved anew for each behaviour: a destroyed or inactive object ends the delivery,
        // while a missing behaviour is only skipped.
        auto* owner = ObjectCast<::GameObject>(FindLiveObject(gameObjectID));
        if (owner == nullptr || !owner->IsActiveInHierarchy())
            return;
        auto* behaviour = ObjectCast<::MonoBehaviour>(FindLiveObject(id));
        const TavrecMethod* found = behaviour != nullptr ? behaviour->FindScriptMethod(method.c_str()) : nullptr;
        if (found == nullptr)
            continue;
        TavrecException* exception = nullptr;
        ObjectRef result = behaviour->CallMethodByName(found, param.Get(), &exception);
        // One handler's exception is logged and the remaining behaviours still get the message.
        if (exception != nullptr)
        {
            LogScriptingException(exception, id, method + " of " + path + ": ");
            continue;
        }
        // The call may have destroyed its own behaviour, so the pointer is fetched again before a
        // returned enumerator can start as a coroutine.
        if (auto* alive = ObjectCast<::MonoBehaviour>(FindLiveObject(id)); alive != nullptr && result != nullptr)
            alive->StartCoroutineIfEnumerator(found, result.Get());
    }
}
}
