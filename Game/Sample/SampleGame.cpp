/*
 * Runs the behaviours of several sample scenes and writes one-line traces to the debug log, so
 * that a run can be followed from its text. The Start, Update and event methods build their lines
 * with shared helpers, and those lines mostly go out through Say. Where a behaviour needs the
 * engine's own object, it finds it by instance ID and looks it up again after a move that may
 * destroy it. Sign-in and the tap box share the static SampleSignIn::accid: a good login answer
 * sets it and a tap sends it. UI loggers and packet handlers register in Start, while tween
 * callbacks are reached by method name.
 */
#include "Game/Sample/SampleGame.tav.h"

#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Server.tav.h"
#include "Game/Msg/Classes/ServerList.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Animation/Animator.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/Audio/WebCamTexture.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Renderer.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/Engine/Terrain/Terrain.h"
#include "Managed/Engine/Text/TextElements.tav.h"
#include "Managed/UI/Controls/Button.tav.h"
#include "Managed/UI/Controls/InputField/InputField.tav.h"
#include "Managed/UI/Controls/ScrollRect.tav.h"
#include "Managed/UI/Controls/Slider.tav.h"
#include "Managed/UI/Controls/Toggle.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Game/Sample/SampleArm.h"
#include "Game/Sample/SamplePhysics2D.h"
#include "Game/Sample/SampleNavCarving.h"
#include "Game/Sample/SamplePhysicsCheck.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/ObjectModel/BaseClasses/ITerrainManager.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Game/Sample/SampleTrees.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/TweenKit/iTween.tav.h"
#include "Game/UI/UIWindowAnimation.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

namespace samplegame
{
namespace
{
// The format must take an int32_t first and a double second, in that order, because both are
// passed to snprintf whatever the format says. Text beyond 127 characters is cut off, not written
// past the buffer.
void Log(const char* format, int32_t frames, float x)
{
    char text[128];
    std::snprintf(text, sizeof(text), format, frames, static_cast<double>(x));
    ovrinengine::Debug::Log(String::New(text));
}

// Goes through c_str, so a NUL inside the text would end the logged line there.
void Say(const std::string& text)
{
    ovrinengine::Debug::Log(String::New(text.c_str()));
}

// The tweens level's scripts log with the frame, so an input script expects each line on the
// frame its tween's time gives.
void SayAtFrame(const std::string& text)
{
    Say(text + " at frame " + std::to_string(ovrinengine::Time::get_frameCount()));
}

// Turns a null managed string into an empty one, so callers can compare or join the result without
// a null check of their own.
std::string TextOf(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
}

// These ids pick the branch in the two OnPacket handlers below: SampleSignIn decodes 2 and 7,
// SampleTapBox decodes 8. Each body is therefore deserialized by one of the two handlers at most.
constexpr int32_t kLoginId = 2;
constexpr int32_t kServerListId = 7;
constexpr int32_t kPlayerDataId = 8;

// The child of the transform by its game object's name, inactive ones too (null when none is).
Ref<ovrinengine::GameObject> ChildNamed(Ref<ovrinengine::Transform> transform, const char* name)
{
    // Looks at direct children only, in child order, so a grandchild is not found and the first of
    // two children with the same name wins.
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        Ref<ovrinengine::GameObject> child = transform->GetChild(i)->get_gameObject();
        if (TextOf(child->get_name()) == name)
            return child;
    }
    return nullptr;
}

// Degrees the mover turns about its y axis each frame.
constexpr float kTurnPerFrame = 15.0f;

// "Mover: /Mover has <each component's text>", the game object found by its path.
void LogComponentsOf(Ref<ovrinengine::GameObject> found)
{
    if (!ovrinengine::Object::op_Implicit(found))
    {
        ovrinengine::Debug::Log(String::New("Mover: /Mover is not found"));
        return;
    }
    std::string text = "Mover: /Mover has";
    ArrayRef<ovrinengine::Component> components = found->GetComponents<ovrinengine::Component>();
    // The first component follows a space and later ones a comma, so two components A and B give
    // "Mover: /Mover has A, B".
    for (int32_t i = 0; i < components->Length(); ++i)
        text += (i == 0 ? " " : ", ") + String::ToUtf8(components->Get(i)->ToString());
    ovrinengine::Debug::Log(String::New(text.c_str()));
}
}

void Mover::Awake()
{
    ovrinengine::Debug::Log(String::New("Mover: awake"));
}

void Mover::Start()
{
    // An unset label is logged as an empty pair of quotes, since the %s below needs a real string.
    const std::string name = label.Get() != nullptr ? String::ToUtf8(label.Get()) : std::string();
    char text[256];
    std::snprintf(text, sizeof(text), "Mover: tuning step = %.2f, turnAt = %.2f, label = \"%s\"",
                  static_cast<double>(step), static_cast<double>(turnAt), name.c_str());
    ovrinengine::Debug::Log(String::New(text));
    LogComponentsOf(ovrinengine::GameObject::Find(String::New("/Mover")));
    Log("Mover: start at frame %d, x = %.2f", frames, get_transform()->get_position().x);
}

// The turning test comes before the step, so the mover reaches turnAt, or passes it by less than
// one step, and turns on the next update. With step 0.5 and turnAt 1.0 from x = 0 it goes 0.5,
// 1.0, then back to 0.5. Requiring step > 0 keeps it from flipping again while it is still at or
// past turnAt. A turnAt of zero or less disables turning.
void Mover::Update()
{
    Ref<ovrinengine::Transform> transform = get_transform();
    // Past turnAt (when set) it walks back.
    if (turnAt > 0.0f && transform->get_position().x >= turnAt && step > 0.0f)
        step = -step;
    // Along world x, so the turn does not bend the walk.
    transform->Translate(ovrinengine::Vector3{step, 0.0f, 0.0f}, ovrinengine::Space::World);
    // Added on each update whichever way the mover walks; at 15 degrees a time, 24 updates make
    // one full turn.
    transform->Rotate(ovrinengine::Vector3{0.0f, kTurnPerFrame, 0.0f});
    ++frames;
    char text[128];
    std::snprintf(text, sizeof(text), "Mover: update %d moved to x = %.2f, turned to y = %.1f", frames,
                  static_cast<double>(transform->get_position().x), static_cast<double>(transform->get_eulerAngles().y));
    ovrinengine::Debug::Log(String::New(text));
}

// Logs the given word with the engine's frame count and time, so each call can be matched to a
// moment of the animation. A null word leaves the line starting with a space.
void Bobber::OnBob(StringRef what)
{
    char text[128];
    std::snprintf(text, sizeof(text), "%s %d %.4f", TextOf(what).c_str(), ovrinengine::Time::get_frameCount(),
                  static_cast<double>(ovrinengine::Time::get_time()));
    ovrinengine::Debug::Log(String::New(text));
}

// Runs a fixed script keyed to the engine's frame count: the wave bool on one frame, the nod
// trigger on another, and a state line at a regular interval. Parameters are set before the state
// is read, so a line on the same frame is taken after the request was made.
void ArmWaver::Update()
{
    Ref<ovrinengine::Animator> animator = ovrinengine::ComponentAs<ovrinengine::Animator>(
        GetComponent(ovrinengine::TypeObjectOf<ovrinengine::Animator>()).Get());
    if (animator.Get() == nullptr)
        return;
    // This is the global frame count, not a count of this behaviour's updates. The equality tests
    // below fire only if Update runs on exactly that frame with an animator present; a missed
    // frame is not made up for later.
    const int32_t frame = ovrinengine::Time::get_frameCount();
    // The script API sets triggers only: the bool goes through the engine's Animator, which takes
    // bools and triggers alike.
    if (frame == kSampleArmWaveFrame)
        if (auto* own = ObjectCast<::Animator>(::Object::FindByInstanceIDUnlocked(animator->GetInstanceID())))
        {
            // The engine's Animator addresses parameters by the hash of their name. The result of
            // SetTriggerValue goes to ReportParameterError along with the name, so that a failure
            // can be reported in readable form.
            const int32_t waving = int32_t(::Animator::StringToHash(kSampleArmWaving));
            ::Animator::ReportParameterError(own->SetTriggerValue(waving, true), kSampleArmWaving);
        }
    if (frame == kSampleArmNodFrame)
        animator->SetTrigger(String::New(kSampleArmNod));
    if (frame % kSampleArmLogEvery != 0)
        return;
    // Layer 0 is the only layer logged, so states on other layers do not show in this trace.
    ovrinengine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    char text[128];
    std::snprintf(text, sizeof(text), "ArmWaver: frame %d state %d time %.4f length %.4f", frame, state.get_nameHash(),
                  static_cast<double>(state.get_normalizedTime()), static_cast<double>(state.get_length()));
    Say(text);
}

namespace
{
// The frame after which the probe moves the cube's collider away.
constexpr int32_t kProbeMoveAfter = 4;

// The camera the probe sits on.
Ref<ovrinengine::Camera> OwnCamera(ovrinengine::Component& probe)
{
    return ovrinengine::ComponentAs<ovrinengine::Camera>(
        probe.GetComponent(ovrinengine::TypeObjectOf<ovrinengine::Camera>()).Get());
}

// Looks the cube up by path on each call, so no reference is kept that could outlive the cube.
// Returns null when the cube is not found.
Ref<ovrinengine::BoxCollider> CubeCollider()
{
    Ref<ovrinengine::GameObject> cube = ovrinengine::GameObject::Find(String::New("/Cube"));
    if (!ovrinengine::Object::op_Implicit(cube))
        return nullptr;
    return ovrinengine::ComponentAs<ovrinengine::BoxCollider>(
        cube->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::BoxCollider>()).Get());
}
}

// Remembers where the cube appears on screen, so that Update has a point to aim at when nobody
// touches the screen. The point is taken once and does not follow the cube or camera afterwards;
// without a camera or cube it keeps the value it had.
void RayProbe::Start()
{
    Ref<ovrinengine::Camera> camera = OwnCamera(*this);
    Ref<ovrinengine::GameObject> cube = ovrinengine::GameObject::Find(String::New("/Cube"));
    if (ovrinengine::Object::op_Implicit(camera) && ovrinengine::Object::op_Implicit(cube))
        restingTouch = camera->WorldToScreenPoint(cube->get_transform()->get_position());
}

// Casts one ray per update through the first touch, or through the resting point when there is
// none, and logs the hit. The count goes up before the camera check, so updates without a camera
// also count towards the frame on which the collider is moved.
void RayProbe::Update()
{
    ++frames;
    Ref<ovrinengine::Camera> camera = OwnCamera(*this);
    if (!ovrinengine::Object::op_Implicit(camera))
        return;
    ovrinengine::Vector3 touch = restingTouch;
    if (ovrinengine::Input::get_touchCount() > 0)
    {
        const ovrinengine::Vector2 position = ovrinengine::Input::GetTouch(0).get_position();
        touch = ovrinengine::Vector3{position.x, position.y, 0.0f};
    }
    // Filled in by Raycast, so it is read only in the branch where Raycast returned true. The ray
    // reaches 100 units and tests all layers.
    ovrinengine::RaycastHit hit{};
    char text[256];
    ovrinengine::Ray ray = camera->ScreenPointToRay(touch);
    if (ovrinengine::Physics::Raycast(ray, hit, 100.0f, ovrinengine::Physics::AllLayers))
    {
        const ovrinengine::Vector3 normal = hit.get_normal();
        std::snprintf(text, sizeof(text), "RayProbe: frame %d hit %s at distance %.2f, normal (%.2f, %.2f, %.2f)",
                      frames, TextOf(hit.get_collider()->get_name()).c_str(), static_cast<double>(hit.get_distance()),
                      static_cast<double>(normal.x), static_cast<double>(normal.y), static_cast<double>(normal.z));
    }
    else
        std::snprintf(text, sizeof(text), "RayProbe: frame %d hit nothing", frames);
    Say(text);
    // Comes after the cast, so the line of frame 4 still describes the collider in its old place
    // and frame 5 is the first to cast against the moved one. The equality makes the move happen
    // once.
    if (frames == kProbeMoveAfter)
        if (Ref<ovrinengine::BoxCollider> collider = CubeCollider(); ovrinengine::Object::op_Implicit(collider))
        {
            // Moves only the collider's centre; the cube's transform stays put, so the cube is
            // still drawn where it was while the ray no longer meets its box there.
            collider->set_center(ovrinengine::Vector3{0.0f, 100.0f, 0.0f});
            Say("RayProbe: moved the cube's box collider away");
        }
}

namespace
{
// What the sound check sets on its source.
constexpr float kSoundCheckVolume = 0.5f;
constexpr float kSoundCheckMaxDistance = 20.0f;

// Gives a fixed text for a missing clip, so the sound lines can be written even when a clip was
// not assigned.
std::string ClipName(Ref<ovrinengine::AudioClip> clip)
{
    return ovrinengine::Object::op_Implicit(clip) ? TextOf(clip->get_name()) : std::string("no clip");
}
}

void CloudScroll::Update()
{
    Ref<uikit::UITexture> texture =
        ovrinengine::ComponentAs<uikit::UITexture>(GetComponent(ovrinengine::TypeObjectOf<uikit::UITexture>()).Get());
    if (!ovrinengine::Object::op_Implicit(texture))
        return;
    // This is a local copy, so the shifted x has no effect until set_uvRect hands it back. With x
    // = 0.95 and step 0.1 the sum 1.05 wraps to 0.05; fmod keeps the sign, so a negative step runs
    // from 0 down towards -1 and wraps there.
    ovrinengine::Rect rect = texture->get_uvRect();
    // Kept within one period, so a long run loses no precision.
    rect.set_x(std::fmod(rect.get_x() + step, 1.0f));
    texture->set_uvRect(rect);
}

namespace
{
// The test covers destroyed objects as well as null ones, so a log line can name a target that has
// gone: it reads "nothing" instead of asking a dead object for its name.
std::string NameOf(Ref<ovrinengine::Object> object)
{
    return ovrinengine::Object::op_Implicit(object) ? TextOf(object->get_name()) : std::string("nothing");
}

void LogControl(ControlsLog& log, const std::string& what)
{
    Say("ControlsLog: " + NameOf(log.get_gameObject()) + " " + what);
}

// Goes through the behaviour's game object, so it finds siblings on that object and not on parents
// or children. The result can be null, and callers test it with op_Implicit.
template <class T> Ref<T> OwnComponent(ovrinengine::Component& self)
{
    return self.get_gameObject()->GetComponent<T>();
}
}

// The checks are independent, not a chain: an object carrying two of these controls gets a
// callback for both. One script can therefore be put on any of the four kinds of control, and
// controls that are absent are skipped without a log line.
void ControlsLog::Start()
{
    using Callback = uikit::EventDelegate::Callback;
    if (Ref<uikit::UIButton> button = OwnComponent<uikit::UIButton>(*this); ovrinengine::Object::op_Implicit(button))
        uikit::EventDelegate::Add(button->onClick, Callback::New<&ControlsLog::OnButton>(this));
    if (Ref<uikit::UIToggle> toggle = OwnComponent<uikit::UIToggle>(*this); ovrinengine::Object::op_Implicit(toggle))
        uikit::EventDelegate::Add(toggle->onChange, Callback::New<&ControlsLog::OnToggle>(this));
    if (Ref<uikit::UIProgressBar> bar = OwnComponent<uikit::UIProgressBar>(*this); ovrinengine::Object::op_Implicit(bar))
        uikit::EventDelegate::Add(bar->onChange, Callback::New<&ControlsLog::OnSlider>(this));
    if (Ref<uikit::UIInput> input = OwnComponent<uikit::UIInput>(*this); ovrinengine::Object::op_Implicit(input))
        uikit::EventDelegate::Add(input->onChange, Callback::New<&ControlsLog::OnInput>(this));
}

// Adds a listener for each control found on the object. The delegate's type argument must match
// the event's: none for a click, bool for the toggle, float for the slider, a Vector2 for
// scrolling and a string for the field. The handlers of those types are further down.
void ToolkitLog::Start()
{
    if (Ref<ovrinengine::ui::Button> button = OwnComponent<ovrinengine::ui::Button>(*this); ovrinengine::Object::op_Implicit(button))
        button->get_onClick()->AddListener(ovrinengine::events::OvrinAction::New<&ToolkitLog::OnClick>(this).Get());
    if (Ref<ovrinengine::ui::Toggle> toggle = OwnComponent<ovrinengine::ui::Toggle>(*this); ovrinengine::Object::op_Implicit(toggle))
        Ref<ovrinengine::ui::Toggle::ToggleEvent>(toggle->onValueChanged)->AddListener(ovrinengine::events::OvrinAction1<bool>::New<&ToolkitLog::OnToggle>(this).Get());
    if (Ref<ovrinengine::ui::Slider> slider = OwnComponent<ovrinengine::ui::Slider>(*this); ovrinengine::Object::op_Implicit(slider))
        slider->get_onValueChanged()->AddListener(ovrinengine::events::OvrinAction1<float>::New<&ToolkitLog::OnSlider>(this).Get());
    if (Ref<ovrinengine::ui::ScrollRect> scroll = OwnComponent<ovrinengine::ui::ScrollRect>(*this); ovrinengine::Object::op_Implicit(scroll))
        scroll->get_onValueChanged()->AddListener(ovrinengine::events::OvrinAction1<ovrinengine::Vector2>::New<&ToolkitLog::OnScroll>(this).Get());
    if (Ref<ovrinengine::ui::InputField> field = OwnComponent<ovrinengine::ui::InputField>(*this); ovrinengine::Object::op_Implicit(field))
    {
        // An input field gets two listeners: one for changes of its value and one for the end of
        // editing, so the log shows the text while it is entered and the text it ended with.
        field->get_onValueChange()->AddListener(ovrinengine::events::OvrinAction1<StringRef>::New<&ToolkitLog::OnFieldValue>(this).Get());
        field->get_onEndEdit()->AddListener(ovrinengine::events::OvrinAction1<StringRef>::New<&ToolkitLog::OnFieldEnd>(this).Get());
    }
}

// Finds focus changes by polling, comparing the field's state with the one remembered from the
// last change. Objects without an input field return here on each update; the existence test comes
// first because the second test calls into the field.
void ToolkitLog::Update()
{
    Ref<ovrinengine::ui::InputField> field = OwnComponent<ovrinengine::ui::InputField>(*this);
    if (!ovrinengine::Object::op_Implicit(field) || field->get_isFocused() == focused)
        return;
    // Flipped on losing focus too, though only gaining it is logged. Without that, the next gain
    // would look like no change and its line would be missing.
    focused = !focused;
    if (focused)
        Say("ToolkitLog: " + NameOf(get_gameObject()) + " focus");
}

void EventLog::OnPointerEnterBody(Ref<ovrinengine::eventsystems::PointerEventData> eventData) { Log(u"enter"_managed, eventData, false); }
void EventLog::OnPointerExitBody(Ref<ovrinengine::eventsystems::PointerEventData> eventData) { Log(u"exit"_managed, eventData, false); }
void EventLog::OnPointerDownBody(Ref<ovrinengine::eventsystems::PointerEventData> eventData) { Log(u"down"_managed, eventData, false); }
void EventLog::OnPointerUpBody(Ref<ovrinengine::eventsystems::PointerEventData> eventData) { Log(u"up"_managed, eventData, false); }
void EventLog::OnPointerClickBody(Ref<ovrinengine::eventsystems::PointerEventData> eventData) { Log(u"click"_managed, eventData, false); }
void EventLog::OnInitializePotentialDragBody(Ref<ovrinengine::eventsystems::PointerEventData> eventData)
{
    Log(u"potential-drag"_managed, eventData, false);
}
void EventLog::OnBeginDragBody(Ref<ovrinengine::eventsystems::PointerEventData> eventData) { Log(u"begin-drag"_managed, eventData, false); }
// The one handler that asks for the movement as well; the others log just the position.
void EventLog::OnDragBody(Ref<ovrinengine::eventsystems::PointerEventData> eventData) { Log(u"drag"_managed, eventData, true); }
void EventLog::OnEndDragBody(Ref<ovrinengine::eventsystems::PointerEventData> eventData) { Log(u"end-drag"_managed, eventData, false); }

// Writes the position, and for drags also the delta, with one decimal. A drag at (10, 20) that
// moved by (1.5, -2) on an object named Pad reads "EventLog: Pad drag 10.0 20.0 1.5 -2.0". Inside
// this class the name Log means this method, not the free function above.
void EventLog::Log(StringRef eventName, Ref<ovrinengine::eventsystems::PointerEventData> eventData, bool withDelta)
{
    char numbers[96];
    const ovrinengine::Vector2 at = eventData->position, delta = eventData->delta;
    if (withDelta)
        std::snprintf(numbers, sizeof(numbers), " %.1f %.1f %.1f %.1f", double(at.x), double(at.y), double(delta.x), double(delta.y));
    else
        std::snprintf(numbers, sizeof(numbers), " %.1f %.1f", double(at.x), double(at.y));
    Say("EventLog: " + NameOf(get_gameObject()) + " " + TextOf(eventName) + numbers);
}

void ToolkitLog::OnClick()
{
    Say("ToolkitLog: " + NameOf(get_gameObject()) + " click");
}

// The value comes with the event, so the control is not asked again and the line shows the state
// the event was sent with.
void ToolkitLog::OnToggle(bool value)
{
    Say("ToolkitLog: " + NameOf(get_gameObject()) + (value ? " on" : " off"));
}

void ToolkitLog::OnSlider(float value)
{
    char digits[32];
    std::snprintf(digits, sizeof(digits), " %.3f", double(value));
    Say("ToolkitLog: " + NameOf(get_gameObject()) + digits);
}

void ToolkitLog::OnScroll(ovrinengine::Vector2 position)
{
    char digits[64];
    std::snprintf(digits, sizeof(digits), " %.4f %.4f", double(position.x), double(position.y));
    Say("ToolkitLog: " + NameOf(get_gameObject()) + digits);
}

// The quotes keep an empty value and leading or trailing spaces visible in the log; a null string
// also shows as "".
void ToolkitLog::OnFieldValue(StringRef value)
{
    Say("ToolkitLog: " + NameOf(get_gameObject()) + " value \"" + TextOf(value) + "\"");
}

void ToolkitLog::OnFieldEnd(StringRef value)
{
    Say("ToolkitLog: " + NameOf(get_gameObject()) + " end \"" + TextOf(value) + "\"");
}

// Like OnClick and OnDrop, this is not among the callbacks Start adds; Start adds OnButton,
// OnToggle, OnSlider and OnInput.
void ControlsLog::OnPress(bool pressed)
{
    LogControl(*this, pressed ? "OnPress true" : "OnPress false");
}

// On a button, sent after the button's own OnClick ran its list: the current button is none again.
void ControlsLog::OnClick()
{
    Ref<uikit::UIButton> current = uikit::UIButton::current;
    // Only decides the form of the line: an object with a button also logs UIButton.current, any
    // other object logs plain "OnClick". The capital letter tells this line from the "onClick" of
    // OnButton.
    const bool onButton = ovrinengine::Object::op_Implicit(OwnComponent<uikit::UIButton>(*this));
    LogControl(*this, onButton ? "OnClick, UIButton.current " + NameOf(current) : std::string("OnClick"));
}

void ControlsLog::OnDrop(Ref<ovrinengine::GameObject> dropped)
{
    LogControl(*this, "OnDrop " + NameOf(dropped));
}

// Runs from the button's own onClick list, and logs which button UIButton.current names during
// that run. Comparing it with the line from OnClick shows how the static changes between the two.
void ControlsLog::OnButton()
{
    Ref<uikit::UIButton> current = uikit::UIButton::current;
    LogControl(*this, "onClick, UIButton.current " + NameOf(current));
}

// Logs the state of the toggle that is current, not of one looked up on this object. With no
// current toggle the line ends in "nothing" and has no on or off.
void ControlsLog::OnToggle()
{
    Ref<uikit::UIToggle> current = uikit::UIToggle::current;
    LogControl(*this, "onChange, UIToggle.current " + NameOf(current) +
                          (ovrinengine::Object::op_Implicit(current) ? (current->get_value() ? " on" : " off") : ""));
}

void ControlsLog::OnSlider()
{
    Ref<uikit::UIProgressBar> current = uikit::UIProgressBar::current;
    // Starts empty so that appending it adds nothing when there is no current bar to read a value
    // from.
    char value[32] = "";
    if (ovrinengine::Object::op_Implicit(current))
        std::snprintf(value, sizeof(value), " %.3f", double(current->get_value()));
    LogControl(*this, "onChange, UIProgressBar.current " + NameOf(current) + value);
}

void ControlsLog::OnInput()
{
    Ref<uikit::UIInput> current = uikit::UIInput::current;
    LogControl(*this, "onChange, UIInput.current " + NameOf(current) +
                          (ovrinengine::Object::op_Implicit(current) ? " \"" + TextOf(current->get_value()) + "\"" : ""));
}

// Sets up a looping tone, starts a second clip on top of it and then shows the webcam. The order
// matters: clip, volume and loop are in place before Play, and the webcam is reached only when the
// object has an AudioSource.
void SoundCheck::Start()
{
    Ref<ovrinengine::AudioSource> source = ovrinengine::ComponentAs<ovrinengine::AudioSource>(
        GetComponent(ovrinengine::TypeObjectOf<ovrinengine::AudioSource>()).Get());
    if (!ovrinengine::Object::op_Implicit(source))
    {
        Say("SoundCheck: no AudioSource");
        return;
    }
    source->set_clip(tone);
    source->set_volume(kSoundCheckVolume);
    source->set_loop(true);
    source->set_maxDistance(kSoundCheckMaxDistance);
    // Taken just before Play, so the line gives the frame of the call itself. The clip name and
    // volume in that line are read back from the source, while the distance is the constant that
    // was set.
    const int32_t frame = ovrinengine::Time::get_frameCount();
    source->Play();
    char text[192];
    std::snprintf(text, sizeof(text), "SoundCheck: Play %s on frame %d, volume %.2f, loop, maxDistance %.1f",
                  ClipName(source->get_clip()).c_str(), frame, static_cast<double>(source->get_volume()),
                  static_cast<double>(kSoundCheckMaxDistance));
    Say(text);
    // The same frame: the chime starts where the tone does.
    source->PlayOneShot(chime);
    std::snprintf(text, sizeof(text), "SoundCheck: PlayOneShot %s on frame %d", ClipName(chime).c_str(),
                  ovrinengine::Time::get_frameCount());
    Say(text);
    ShowWebcam();
}

// Puts a webcam texture on the object at /Webcam Screen. Scenes without that object leave here
// without a log line; with the object but no camera, the texture is still created and started, and
// the line says "no camera".
void SoundCheck::ShowWebcam()
{
    Ref<ovrinengine::GameObject> screen = ovrinengine::GameObject::Find(String::New("/Webcam Screen"));
    if (!ovrinengine::Object::op_Implicit(screen))
        return;
    auto cameras = ovrinengine::WebCamTexture::get_devices();
    Ref<ovrinengine::WebCamTexture> webcam = ::tavrec::vm::New<ovrinengine::WebCamTexture>();
    Ref<ovrinengine::Material> material = screen->get_renderer()->get_material();
    material->set_mainTexture(webcam);
    // Camera frames reach the texture top row first: shown upright, v runs down.
    material->set_mainTextureScale(ovrinengine::Vector2{1.0f, -1.0f});
    // Scale -1 and offset 1 together map v to 1 - v: 0 becomes 1, 0.25 becomes 0.75 and 1 becomes
    // 0. The offset brings the negated range back into 0 to 1, so the two lines must change
    // together.
    material->set_mainTextureOffset(ovrinengine::Vector2{0.0f, 1.0f});
    webcam->Play();
    char text[192];
    // The joined name is a temporary whose c_str stays valid until this whole call has finished,
    // so it may be passed to snprintf but must not be kept in a variable. The device list is
    // indexed only after its length was checked.
    std::snprintf(text, sizeof(text), "SoundCheck: WebCamTexture on Webcam Screen, %s, on frame %d",
                  cameras->Length() > 0 ? ("playing " + TextOf(cameras->Data()[0].get_name())).c_str() : "no camera",
                  ovrinengine::Time::get_frameCount());
    Say(text);
}

void SampleSignIn::Start()
{
    gamenet::NetworkMgr::AddDelegatePacketProc(pelloran::wexa::PacketProc::New<&SampleSignIn::OnPacket>(this));
}

// Names the same object and method as the delegate added in Start; the two must stay alike for the
// removal to match. It ends the registration along with the object, so packets are no longer
// delivered to a destroyed behaviour.
void SampleSignIn::OnDestroy()
{
    gamenet::NetworkMgr::DelDelegatePacketProc(pelloran::wexa::PacketProc::New<&SampleSignIn::OnPacket>(this));
}

// Handles two steps of signing in. A server list leads to a connection to its first server; a good
// login answer stores the account id and shows the child named Box. Any other id, 8 included, only
// gets a log line here.
void SampleSignIn::OnPacket(int32_t id, Ref<corlib::Stream> body)
{
    if (id == kServerListId)
    {
        Ref<msg::ServerList> list = msg::ServerList::Deserialize(body);
        auto servers = list->get_Servers();
        // A missing list counts as an empty one, so both end in the "no server" line and Get(0)
        // below is never reached without an entry.
        const int32_t count = servers.Get() != nullptr ? servers->Count() : 0;
        if (count == 0)
        {
            Say("SampleSignIn: Msg.ServerList with no server");
            return;
        }
        Ref<msg::Server> first = servers->Get(0);
        const std::string ip = TextOf(first->get_Ip());
        const uint32_t port = first->get_Port();
        Say("SampleSignIn: Msg.ServerList, " + std::to_string(count) + " server(s); going to \"" + TextOf(first->get_Name()) + "\" at " +
            ip + ":" + std::to_string(port));
        Ref<gamenet::NetworkMgr> manager = gamenet::NetworkMgr::get_instance();
        if (manager.Get() == nullptr)
            return;
        // A port beyond an int's range goes the way of any bad port: SetServer refuses it.
        const int32_t portNumber = port > 65535u ? -1 : int32_t(port);
        // Reconnect depends on SetServer accepting the address, so a refused port starts no
        // connection. A port of 70000 was turned into -1 above; 8080 passes unchanged. The range
        // test is made on the unsigned value, since a cast of a very large port to int could
        // otherwise change its meaning.
        if (manager->SetServer(first->get_Ip(), portNumber, gamenet::ServerType::Server_Game))
            manager->Reconnect(gamenet::ServerType::Server_Game);
        return;
    }
    if (id == kLoginId)
    {
        Ref<msg::Login> answer = msg::Login::Deserialize(body);
        Say("SampleSignIn: Msg.Login answered, Result " + std::to_string(answer->get_Result()) + ", Accid " +
            std::to_string(answer->get_Accid()));
        // A Result other than 0 counts as failure: accid keeps its earlier value and Box is not
        // shown.
        if (answer->get_Result() != 0)
            return;
        // Static, so it can be stored before the check that this object still lives, and
        // SampleTapBox can read it without a reference to this behaviour.
        accid = answer->get_Accid();
        // The handler may have destroyed this game object: its transform is asked for again.
        if (!ovrinengine::Object::op_Implicit(this))
            return;
        if (Ref<ovrinengine::GameObject> box = ChildNamed(get_transform(), "Box"); box.Get() != nullptr)
            box->SetActive(true);
        return;
    }
    Say("SampleSignIn: answer " + std::to_string(id));
}

void SampleTapBox::Start()
{
    gamenet::NetworkMgr::AddDelegatePacketProc(pelloran::wexa::PacketProc::New<&SampleTapBox::OnPacket>(this));
}

void SampleTapBox::OnDestroy()
{
    gamenet::NetworkMgr::DelDelegatePacketProc(pelloran::wexa::PacketProc::New<&SampleTapBox::OnPacket>(this));
}

// Sends the request and returns at once; the answer arrives later in OnPacket with id 8. The id
// sent is whatever the last good login stored, or the static's initial value if none has come in
// yet.
void SampleTapBox::OnMouseDown()
{
    Say("SampleTapBox: tapped, asking for the player data of Accid " + std::to_string(SampleSignIn::accid));
    Ref<networksendhandler::SendHandler> sender = gamenet::NetworkMgr::m_pSend;
    sender->SEND_CG_REQ_PLAYER_DATA(SampleSignIn::accid);
}

// Logs the answer first, then writes the nickname into the child named Nickname. Each missing
// piece on the way, the box, the child or its TextMesh, ends the method quietly, with the log line
// already written.
void SampleTapBox::OnPacket(int32_t id, Ref<corlib::Stream> body)
{
    if (id != kPlayerDataId)
        return;
    Ref<msg::PlayerData> answer = msg::PlayerData::Deserialize(body);
    const std::string nickname = TextOf(answer->get_Nickname());
    Say("SampleTapBox: Msg.PlayerData answered, Accid " + std::to_string(answer->get_Accid()) + ", Nickname \"" +
        nickname + "\"");
    // Another handler of the packet may have destroyed the box.
    if (!ovrinengine::Object::op_Implicit(this))
        return;
    Ref<ovrinengine::GameObject> label = ChildNamed(get_transform(), "Nickname");
    if (label.Get() == nullptr)
        return;
    Ref<ovrinengine::TextMesh> text = ovrinengine::ComponentAs<ovrinengine::TextMesh>(
        label->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::TextMesh>()).Get());
    if (!ovrinengine::Object::op_Implicit(text))
        return;
    // The text is set before the child is shown, so it does not appear with its old contents.
    // ChildNamed finds inactive children too, which lets the label stay hidden until now.
    text->set_text(answer->get_Nickname());
    label->SetActive(true);
}

namespace
{
std::string VectorText(const ovrinengine::Vector3& v)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return text;
}

// The 2D overload lets LogCollision use one body for both kinds of collision: the type of the
// contact point picks the version.
std::string VectorText(const ovrinengine::Vector2& v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y));
    return text;
}

// "<log>: <own name> hit <the other side's name> at <the first contact point>", for a 3D or a 2D
// collision.
template <class Collision>
void LogCollision(const char* log, ovrinengine::Component& self, Ref<Collision> collision)
{
    if (collision.Get() == nullptr)
        return;
    auto contacts = collision->get_contacts();
    // Only the first contact is used, and only after both the array and its length were checked; a
    // collision without contacts is still logged, with "no contact" in place of the point.
    const std::string point =
        contacts.Get() != nullptr && contacts->Length() > 0 ? VectorText(contacts->Data()[0].get_point()) : "no contact";
    Say(std::string(log) + ": " + NameOf(self.get_gameObject()) + " hit " + NameOf(collision->get_gameObject()) + " at " +
        point);
}

// The walker's fall: the controller keeps its vertical speed, reset when it lands.
constexpr float kWalkerGravity = 9.81f;
// A fixed step, so the walker's fall depends on the number of updates and not on real time. Each
// update changes the vertical speed by 9.81 / 30, about 0.327; starting from rest, the first one
// moves the walker down by about 0.011.
constexpr float kWalkerFrameTime = 1.0f / 30.0f;
} // namespace

void CollisionLog::OnCollisionEnter(Ref<ovrinengine::Collision> collision)
{
    LogCollision("CollisionLog", *this, collision);
}

// Logs each collider name once, however often the controller hits it. The names already logged are
// kept in touched, one per line, so two different colliders that share a name count as one.
void ControllerHitLog::OnControllerColliderHit(Ref<ovrinengine::ControllerColliderHit> hit)
{
    if (hit.Get() == nullptr)
        return;
    const std::string name = NameOf(hit->get_collider());
    // The name is searched for with a line break on both sides, and the list gets a leading break
    // so its first entry matches too. If touched holds "Box1", a hit on "Box" is still new,
    // because "\nBox\n" does not occur in "\nBox1\n".
    const std::string logged = TextOf(touched);
    if (("\n" + logged).find("\n" + name + "\n") != std::string::npos)
        return;
    touched = String::New((logged + name + "\n").c_str());
    Say("ControllerHitLog: " + NameOf(get_gameObject()) + " hit " + name + " at " + VectorText(hit->get_point()) +
        ", normal " + VectorText(hit->get_normal()));
}

// Drives the controller through three phases by update count: straight along x, then diagonally
// along x and z, then no sideways movement. Gravity is applied in all three, so the walker keeps
// falling or resting on the ground after its walk.
void WalkerDriver::Update()
{
    // The controller is the engine's own: found through this behaviour's game object.
    auto* self = ObjectCast<::Component>(::Object::FindByInstanceIDUnlocked(GetInstanceID()));
    ::CharacterController* controller = self != nullptr ? self->QueryComponent<::CharacterController>() : nullptr;
    if (controller == nullptr)
        return;
    ++frames;
    Vector3f step(0, 0, 0);
    if (frames <= kSampleWalkerStraightFrames)
        step = Vector3f(kSampleWalkerSpeed, 0, 0);
    else if (frames <= kSampleWalkerStraightFrames + kSampleWalkerSlideFrames)
        step = Vector3f(kSampleWalkerSpeed, 0, kSampleWalkerSpeed) * 0.70710677f;
    // Speed is changed first and then read again for the move, so this update's gravity already
    // counts. The sideways step is a distance per update and is not scaled by the frame time; the
    // vertical part is a speed and is. The factor 0.70710677 is 1 / √2, which keeps the diagonal
    // step as long as the straight one.
    controller->SetVerticalSpeed(controller->GetVerticalSpeed() - kWalkerGravity * kWalkerFrameTime);
    controller->Move(step + Vector3f(0, controller->GetVerticalSpeed() * kWalkerFrameTime, 0));
    // The move's handlers may have destroyed the walker.
    self = ObjectCast<::Component>(::Object::FindByInstanceIDUnlocked(GetInstanceID()));
    if (self == nullptr || frames % 10 != 0)
        return;
    const Vector3f at = self->QueryComponent<::Transform>()->GetPosition();
    char text[160];
    // The controller is queried again instead of reusing the pointer from before the move, since a
    // handler may have removed it while the walker itself lived on; the line then just lacks ",
    // grounded".
    std::snprintf(text, sizeof(text), "WalkerDriver: frame %d at (%.2f, %.2f, %.2f)%s", frames, static_cast<double>(at.x),
                  static_cast<double>(at.y), static_cast<double>(at.z),
                  self->QueryComponent<::CharacterController>() != nullptr &&
                          self->QueryComponent<::CharacterController>()->IsGrounded()
                      ? ", grounded"
                      : "");
    Say(text);
}

void JointBreakLog::OnJointBreak(float breakForce)
{
    char text[160];
    std::snprintf(text, sizeof(text), "JointBreakLog: %s broke its joint with force %.3f", NameOf(get_gameObject()).c_str(),
                  static_cast<double>(breakForce));
    SayAtFrame(text);
}

void CarLog::Update()
{
    // The wheels are the engine's own: found on the children of this behaviour's game object.
    auto* self = ObjectCast<::Component>(::Object::FindByInstanceIDUnlocked(GetInstanceID()));
    // The null test comes first, so updates without an engine object are not counted. One update
    // in ten gets past this line: 10, 20, 30 and so on.
    if (self == nullptr || ++frames % 10 != 0)
        return;
    const ::Transform& transform = *self->QueryComponent<::Transform>();
    int grounded = 0;
    // Only direct children are searched, so a wheel nested deeper is not counted, and children
    // without a wheel collider are skipped. The contact is needed as an output argument; only the
    // yes or no is used.
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (const auto* wheel = transform.GetChild(i)->QueryComponent<::WheelCollider>())
        {
            PhysicsKit::WheelContactData contact;
            grounded += wheel->GetGroundHit(contact) ? 1 : 0;
        }
    const Vector3f at = transform.GetPosition();
    char text[160];
    std::snprintf(text, sizeof(text), "CarLog: frame %d at (%.3f, %.3f, %.3f), %d wheels grounded", frames,
                  static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z), grounded);
    Say(text);
}

// Watches the textures of the renderer's first material and logs only when one has arrived.
// Objects without a renderer, without a material or with another kind of material return without
// doing anything.
void ProceduralTrace::Update()
{
    // The material and its textures are the engine's own: found through this behaviour's renderer.
    auto* self = ObjectCast<::Component>(::Object::FindByInstanceIDUnlocked(GetInstanceID()));
    const ::Renderer* renderer = self != nullptr ? self->QueryComponent<::Renderer>() : nullptr;
    ::ProceduralMaterial* material =
        renderer != nullptr && renderer->GetMaterialCount() > 0 ? ObjectCast<::ProceduralMaterial>(renderer->GetMaterial(0)) : nullptr;
    if (material == nullptr)
        return;
    const std::vector<::ProceduralTexture*> textures = material->GetTextures();
    // The sum of the arrival counts stands for the state of all textures, so a single stored
    // number is enough to notice a change. Null entries add 0.
    int total = 0;
    for (const ::ProceduralTexture* texture : textures)
        total += texture != nullptr ? texture->GetLastArrival().count : 0;
    if (total == arrivals)
        return;
    arrivals = total;
    const int frame = ovrinengine::Time::get_frameCount();
    for (const ::ProceduralTexture* texture : textures)
    {
        // After a change, each texture that has arrived at least once is logged, not just the new
        // one. If the counts go from 1 and 0 to 1 and 1, the first change gives one line and the
        // second gives two.
        if (texture == nullptr || texture->GetLastArrival().count == 0)
            continue;
        const ::ProceduralTexture::Arrival& arrival = texture->GetLastArrival();
        char text[192];
        if (arrival.fromCache)
            std::snprintf(text, sizeof(text), "ProceduralTrace: frame %d %s came from the cache", frame,
                          texture->GetName());
        else
            std::snprintf(text, sizeof(text), "ProceduralTrace: frame %d %s arrived ($time %.3f)", frame,
                          texture->GetName(), static_cast<double>(arrival.time));
        Say(text);
    }
}

namespace
{
std::string NavPointText(const Vector3f& at)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", static_cast<double>(at.x), static_cast<double>(at.y),
                  static_cast<double>(at.z));
    return text;
}

// Taking a reference to an array of exactly three floats makes a route point of any other size
// fail to compile.
Vector3f NavPoint(const float (&at)[3])
{
    return Vector3f(at[0], at[1], at[2]);
}
} // namespace

// Sends the agent along its route by update count and logs departures, steps onto links and
// regular positions. The count starts once an agent is found, so frame 1 is the first update that
// can give it a destination.
void NavWalker::Update()
{
    // The agent is the engine's own: found through this behaviour's game object.
    auto* self = ObjectCast<::Component>(::Object::FindByInstanceIDUnlocked(GetInstanceID()));
    ::NavMeshAgent* agent = self != nullptr ? self->QueryComponent<::NavMeshAgent>() : nullptr;
    if (agent == nullptr)
        return;
    const std::string name = self->GetGameObject().GetName();
    // Anything not named kSampleWalkerAName takes walker B's route and is never sent back.
    const bool walkerA = name == kSampleWalkerAName;
    ++frames;
    const std::string head = "NavWalker: frame " + std::to_string(frames) + " " + name;
    // The first leg on the first frame; walker A's way back once the box has left its lane.
    const float(*target)[3] = nullptr;
    if (frames == 1)
        target = walkerA ? &kSampleWalkerALane[1] : &kSampleWalkerBRoute[1];
    else if (walkerA && frames == kSampleWalkerAReturnFrame)
        target = &kSampleWalkerALane[0];
    if (target != nullptr)
    {
        // Counted when a leg is asked for, even if the agent refuses it; the refusal shows in the
        // line as "cannot head for".
        ++leg;
        const bool sent = agent->SetDestination(NavPoint(*target));
        Say(head + (sent ? " heads for " : " cannot head for ") + NavPointText(NavPoint(*target)));
    }
    const Vector3f at = self->QueryComponent<::Transform>()->GetPosition();
    // A nonzero reference means the agent is on a link. Comparing it with the previous update logs
    // the step onto a link once instead of on each update spent there.
    const bool nowOnLink = agent->GetOffMeshConnectionRef() != 0;
    if (nowOnLink && !onLink)
        Say(head + " steps onto the link at " + NavPointText(at));
    // Stored on each update, so leaving the link clears it and a later link is logged again.
    onLink = nowOnLink;
    if (frames % kSampleNavLogFrames == 0)
        Say(head + " at " + NavPointText(at));
}

void CarveBoxMover::Update()
{
    auto* self = ObjectCast<::Component>(::Object::FindByInstanceIDUnlocked(GetInstanceID()));
    if (self == nullptr)
        return;
    ++frames;
    // The box moves on exactly kSampleCarveBoxMoveFrames updates, starting with the one after
    // kSampleCarveBoxMoveFrame. If those were 5 and 60, it would move on updates 61 to 65, five
    // steps along z in all.
    if (frames > kSampleCarveBoxMoveFrame && frames <= kSampleCarveBoxMoveFrame + kSampleCarveBoxMoveFrames)
    {
        ::Transform& transform = *self->QueryComponent<::Transform>();
        transform.SetPosition(transform.GetPosition() + Vector3f(0, 0, kSampleCarveBoxStep));
        // The move's handlers may have destroyed the box.
        self = ObjectCast<::Component>(::Object::FindByInstanceIDUnlocked(GetInstanceID()));
        if (self == nullptr)
            return;
    }
    if (frames % kSampleNavLogFrames == 0)
        Say("CarveBoxMover: frame " + std::to_string(frames) + " at " +
            NavPointText(self->QueryComponent<::Transform>()->GetPosition()));
}

void TerrainRestLog::Update()
{
    // Counts each update but works on one in ten, which keeps the log short while the object comes
    // to rest.
    if (++frames % 10 != 0)
        return;
    const ovrinengine::Vector3 at = get_transform()->get_position();
    Ref<ovrinengine::Terrain> terrain = ovrinengine::Terrain::get_activeTerrain();
    if (terrain.Get() == nullptr)
    {
        Say("TerrainRestLog: frame " + std::to_string(frames) + ", no active terrain");
        return;
    }
    // SampleHeight is relative to the terrain's own height.
    const float below = terrain->SampleHeight(at);
    // The surface's world height is this value plus the sampled one, and the last number in the
    // line is the object's height over it. With the terrain at 2, a sample of 3 and the object at
    // y = 5.5, the line ends with 0.5.
    const float terrainY = terrain->GetPosition().y;
    char text[200];
    std::snprintf(text, sizeof(text),
                  "TerrainRestLog: frame %d at (%.3f, %.3f, %.3f), terrain %.4f + %.4f below, rest height %.4f over it",
                  frames, static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z),
                  static_cast<double>(terrainY), static_cast<double>(below),
                  static_cast<double>(at.y - terrainY - below));
    Say(text);
}

// Flies the camera along a straight line and logs what was drawn from each position. The log comes
// before the move because the renderers' counts belong to the frame just drawn, and the camera
// still stands where it was drawn from. The first update has no such frame and only places the
// camera.
void TreeFlight::Update()
{
    // The camera and the terrain's renderers are the engine's own: found through this behaviour.
    auto* self = ObjectCast<::Component>(::Object::FindByInstanceIDUnlocked(GetInstanceID()));
    ::Camera* camera = self != nullptr ? self->QueryComponent<::Camera>() : nullptr;
    if (camera == nullptr)
        return;
    ::Transform& transform = *self->QueryComponent<::Transform>();
    // The frame before drew from where the camera stands now.
    if (frames > 0)
    {
        size_t meshTrees = 0, billboards = 0;
        int patches = 0;
        const ITerrainManager* terrains = GetITerrainManager();
        if (const TerrainInstance* terrain = terrains != nullptr ? terrains->GetActiveTerrain() : nullptr)
            for (const TerrainInstance::CameraRenderers& renderers : terrain->GetCameraRenderers())
                if (renderers.cameraID == camera->GetInstanceID())
                {
                    // A terrain keeps renderers per camera, so only the entry with this camera's
                    // ID is read; another camera's counts would not fit the logged position.
                    // Without a terrain, an entry or one of its renderers, the matching numbers
                    // stay 0.
                    meshTrees = renderers.trees != nullptr ? renderers.trees->CountMeshTrees() : 0;
                    billboards = renderers.trees != nullptr ? renderers.trees->CountBillboards() : 0;
                    patches = renderers.details != nullptr ? renderers.details->GetLastStats().drawnPatches : 0;
                }
        const Vector3f at = transform.GetPosition();
        char text[200];
        std::snprintf(text, sizeof(text),
                      "TreeFlight: frame %d from (%.2f, %.2f, %.2f) drew %zu mesh trees, %zu billboards, %d detail patches",
                      frames, static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z), meshTrees,
                      billboards, patches);
        Say(text);
    }
    // Runs from 0 on the first update to 1 after kSampleFlightFrames, and min holds it there, so
    // the camera stops at the end point instead of flying on. Both sides are made float before
    // dividing; an integer division would give 0 until the very end.
    const float t = float(std::min(frames, kSampleFlightFrames)) / float(kSampleFlightFrames);
    const Vector3f start(kSampleFlightStart[0], kSampleFlightStart[1], kSampleFlightStart[2]);
    const Vector3f end(kSampleFlightEnd[0], kSampleFlightEnd[1], kSampleFlightEnd[2]);
    transform.SetPositionAndRotation(start + (end - start) * t,
                                     AxisAngleToQuaternion(Vector3f(1, 0, 0), kSampleFlightPitch * 0.017453292f));
    // Raised last, so the first update uses 0 and starts exactly at the start point, and the next
    // one logs that position as frame 1.
    ++frames;
}

void CollisionLog2D::OnCollisionEnter2D(Ref<ovrinengine::Collision2D> collision)
{
    LogCollision("CollisionLog2D", *this, collision);
}

void GroundProbe2D::Update()
{
    ++frames;
    // Casts straight down from a fixed point, so the trace shows what lies under it as the scene
    // moves. The mask -1 has all bits set and leaves out no layer.
    ovrinengine::RaycastHit2D hit =
        ovrinengine::Physics2D::Raycast(ovrinengine::Vector2{kSample2DStackX, kSample2DProbeY},
                                        ovrinengine::Vector2{0.0f, -1.0f}, kSample2DProbeDistance, -1);
    // A miss is told by the absence of a collider in the returned hit, so the point is read only
    // when there is one.
    const Ref<ovrinengine::Collider2D> collider = hit.get_collider();
    if (ovrinengine::Object::op_Implicit(collider))
        Say("GroundProbe2D: frame " + std::to_string(frames) + " hit " + NameOf(collider->get_gameObject()) + " at " +
            VectorText(hit.get_point()));
    else
        Say("GroundProbe2D: frame " + std::to_string(frames) + " hit nothing");
}

void FlyingCard::Start()
{
    if (!ovrinengine::Object::op_Implicit(slot))
    {
        Say("FlyingCard: no slot to fly to");
        return;
    }
    // The target is the slot's position at this moment; if the slot moves later, the card still
    // flies to the old place. Arguments are pairs of a key and its value. "OnComplete" is looked
    // up by name, so renaming the method below means changing this string as well.
    tweenkit::iTween::MoveTo(get_gameObject(),
                             tweenkit::iTween::HashOf("position", slot->get_transform()->get_position(), "time", time,
                                                      "easetype", "easeOutBack", "oncomplete", "OnComplete"));
}

void FlyingCard::OnComplete()
{
    SayAtFrame("FlyingCard: OnComplete");
}

// Adds a turn to the rotation the wheel already has, instead of turning it to a given angle.
// OnStop is named as a string and must match the method below.
void TurningWheel::Start()
{
    tweenkit::iTween::RotateAdd(get_gameObject(), tweenkit::iTween::HashOf("z", degrees, "time", time, "easetype",
                                                                           "easeOutCubic", "oncomplete", "OnStop"));
}

void TurningWheel::OnStop()
{
    char text[96];
    // Read back from the transform and not taken from degrees, so whole turns are lost: a wheel
    // that starts at 0 and turns by 450 is logged at 90.0.
    std::snprintf(text, sizeof(text), "TurningWheel: stopped at %.1f degrees",
                  static_cast<double>(get_transform()->get_localEulerAngles().z));
    SayAtFrame(text);
}

// Counts from 0 to the target in even steps of time. OnCount is called with each value along the
// way and OnCounted once at the end; both are reached through the names given here.
void CountingLabel::Start()
{
    tweenkit::iTween::ValueTo(get_gameObject(), tweenkit::iTween::HashOf("from", int32_t(0), "to", to, "time", time,
                                                                         "easetype", "linear", "onupdate", "OnCount",
                                                                         "oncomplete", "OnCounted"));
}

namespace
{
Ref<uikit::UILabel> LabelOf(CountingLabel& counter)
{
    return ovrinengine::ComponentAs<uikit::UILabel>(counter.GetComponent(ovrinengine::TypeObjectOf<uikit::UILabel>()).Get());
}
}

// Looks the label up on each call and does nothing when it is missing, so the count runs on even
// without a label to show it.
void CountingLabel::OnCount(int32_t value)
{
    if (Ref<uikit::UILabel> label = LabelOf(*this); ovrinengine::Object::op_Implicit(label))
        label->set_text(String::New(std::to_string(value).c_str()));
}

// Logs the text the label shows, not the target number, so the line tells whether the last value
// really reached the label.
void CountingLabel::OnCounted()
{
    Ref<uikit::UILabel> label = LabelOf(*this);
    SayAtFrame("CountingLabel: counted to " +
               (ovrinengine::Object::op_Implicit(label) ? TextOf(label->get_text()) : std::string("(no label)")));
}

// Shows the window and marks its animation on each click. A click after the window was destroyed
// is logged as such and not counted.
void WindowOpener::OnClick()
{
    if (!ovrinengine::Object::op_Implicit(window))
    {
        SayAtFrame("WindowOpener: the window is gone");
        return;
    }
    // Counted before the window is shown, so an opening that destroys the window still counts,
    // though its "opened" line is not written.
    ++opened;
    // Shown first: its opening may run scripts that destroy it, so it is looked up again.
    window->SetActive(true);
    if (!ovrinengine::Object::op_Implicit(window))
        return;
    Ref<gameui::UIWindowAnimation> animation = ovrinengine::ComponentAs<gameui::UIWindowAnimation>(
        window->GetComponent(ovrinengine::TypeObjectOf<gameui::UIWindowAnimation>()).Get());
    // Set after activation, so scripts that run while the window is being shown do not see this
    // change yet. A window without the animation component is opened all the same.
    if (ovrinengine::Object::op_Implicit(animation))
        animation->isDestroy = true;
    SayAtFrame("WindowOpener: opened " + std::to_string(opened));
}
}
