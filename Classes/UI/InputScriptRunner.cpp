#include "Classes/UI/InputScriptRunner.h"

#include "Platform/Input/TextInput.h"
#include "Platform/System/MonotonicClock.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Input/InputScriptHooks.h"
#include "Runtime/GameManagers/Input/KeyNames.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/TouchInput.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/RectTransform.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <vector>

namespace
{
// The game's log lines since the previous step, for "expect log". The log may write from any thread.
std::mutex s_LogMutex;
std::vector<std::string> s_LogLines;
std::string s_LogPartial;
PrintfHook s_PreviousPrintfHook = nullptr;
int s_LiveRunners = 0; // the capture is installed once while any runner lives

int CaptureLogLines(int level, const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    char buffer[2048];
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (written > 0)
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        s_LogPartial.append(buffer, std::min<size_t>(size_t(written), sizeof(buffer) - 1));
        for (size_t end; (end = s_LogPartial.find('\n')) != std::string::npos; s_LogPartial.erase(0, end + 1))
            s_LogLines.push_back(s_LogPartial.substr(0, end));
    }
    return s_PreviousPrintfHook != nullptr ? s_PreviousPrintfHook(level, format, arguments) : 1;
}

// Typed text reaches the field the tap opened through this entry while a script runs.
class ScriptTextInput : public TextInputBackend
{
public:
    void SetText(const std::string& text) override { m_Text = text; }
    // Typed after what the field holds, as on the keyboard; false when no field is open.
    bool Append(const std::string& text)
    {
        TextInputListener* listener = Listener();
        if (listener == nullptr)
            return false;
        m_Text += text;
        listener->TextInputChanged(m_Text);
        return true;
    }
    bool Return()
    {
        TextInputListener* listener = Listener();
        if (listener == nullptr)
            return false;
        listener->TextInputReturned();
        return true;
    }
    // The listener may end the edit on the change: the return goes only to a field still open.
    bool Type(const std::string& text) { return Append(text) && (Listener() == nullptr || Return()); }

private:
    void StartEditing(const TextInputRequest& request) override { m_Text = request.text; }
    void StopEditing() override {}
    std::string m_Text;
};

const int s_ScriptTouch = 0; // the identity of the script's finger

// A touch, key or typed text that spans frames.
struct PendingInput
{
    enum Kind
    {
        None,
        Release, // the second half of a tap: the frame after the press
        Drag,
        KeyUp,
        Type,   // the text, the frame after its field's tap ended
        Typing, // a type step's characters, one a frame
    } kind = None;
    const InputStep* step = nullptr;
    uint32_t done = 0;  // drag: moves made; typing: bytes of the text typed
    float x = 0, y = 0; // the touch's screen position
    int keyCode = 0;
};
}

struct InputScriptRunner::State
{
    TouchView view{0, 0};
    ScriptTextInput textInput;
    TextInputBackend* previousTextInput = nullptr;
    PendingInput pending;
    bool touchDown = false;
    float touchX = 0, touchY = 0; // screen pixels of the last touch event
    uint32_t waitStart = 0;       // the frame the current wait began, 0 when none
    uint64_t waitStartTicks = 0;  // and the monotonic clock then

    void SendTouch(int32_t phase, float x, float y, uint32_t frame)
    {
        const ScreenState& screen = GetScreenState();
        view = TouchView{float(screen.currentWidth), float(screen.currentHeight)};
        // Screen pixels count from the bottom left, view points from the top left.
        const float previousX = touchDown ? touchX : x, previousY = touchDown ? touchY : y;
        const PlatformTouch touch{&s_ScriptTouch,
                                  &view,
                                  phase,
                                  x,
                                  view.height - y,
                                  previousX,
                                  view.height - previousY,
                                  1,
                                  frame * double(InputScriptRunner::kFrameStep)};
        const void* all[] = {&s_ScriptTouch};
        HandleTouchEvent(&touch, 1, all, 1);
        touchDown = phase != kTouchEnded && phase != kTouchCanceled;
        touchX = x;
        touchY = y;
    }
};

namespace
{
// A path step "Row#3" names the third child called Row (0 for a plain name): of a list's rows, the
// one a user picks.
int StepOrdinal(std::string_view& name)
{
    const size_t hash = name.rfind('#');
    if (hash == std::string_view::npos || hash + 1 == name.size() || name.size() - hash > 4)
        return 0;
    int ordinal = 0;
    for (const char digit : name.substr(hash + 1))
    {
        if (digit < '0' || digit > '9')
            return 0;
        ordinal = ordinal * 10 + (digit - '0');
    }
    if (ordinal != 0)
        name = name.substr(0, hash);
    return ordinal;
}

// The first active object at the rest of a path below parent, trying every child of each name.
Transform* FindActiveBelow(Transform& parent, std::string_view rest)
{
    const size_t slash = rest.find('/');
    std::string_view name = rest.substr(0, slash);
    const int ordinal = StepOrdinal(name);
    int seen = 0;
    for (int i = 0; i < parent.GetChildrenCount(); ++i)
    {
        Transform* child = parent.GetChild(i);
        GameObject* object = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (object == nullptr || name != object->GetName())
            continue;
        if (ordinal != 0 && ++seen != ordinal)
            continue;
        if (slash == std::string_view::npos)
        {
            if (object->IsActiveInHierarchy())
                return child;
        }
        else if (Transform* found = FindActiveBelow(*child, rest.substr(slash + 1)))
            return found;
    }
    return nullptr;
}
}

GameObject* FindScriptPath(const std::string& path)
{
    if (path.empty())
        return nullptr;
    const std::string absolute = path[0] == '/' ? path : "/" + path;
    if (Transform* found = Transform::FindByPath(absolute.c_str()))
        return found->GetGameObjectPtr();
    // Rows copied from one prefab share their names: a user sees, and taps, the one that shows, so
    // a path whose first match is hidden names the first active object along it ("Row#2" the second
    // row, shown or not: a row scrolled out of a clipped list is active too).
    const size_t slash = absolute.find('/', 1);
    if (slash == std::string::npos)
        return nullptr;
    Transform* root = Transform::FindByPath(absolute.substr(0, slash).c_str());
    Transform* found = root != nullptr ? FindActiveBelow(*root, std::string_view(absolute).substr(slash + 1)) : nullptr;
    return found != nullptr ? found->GetGameObjectPtr() : nullptr;
}

namespace
{
// The nearest enabled canvas at or above the transform; null when none.
Canvas* CanvasAbove(Transform* transform)
{
    for (; transform != nullptr; transform = transform->GetParent())
        if (Canvas* canvas = transform->GetGameObject().QueryComponent<Canvas>(); canvas != nullptr && canvas->GetEnabled())
            return canvas;
    return nullptr;
}

// A canvas element's place: its rectangle's centre, in screen pixels already under an overlay
// canvas, else through the root canvas's camera (the main camera when it names none).
bool RectScreenPosition(GameObject& gameObject, float& x, float& y)
{
    RectTransform* rect = gameObject.QueryComponent<RectTransform>();
    Canvas* canvas = rect != nullptr ? CanvasAbove(rect) : nullptr;
    if (canvas == nullptr)
        return false;
    const Vector2f centre = rect->GetRect().GetCenter();
    const Vector3f world = rect->GetLocalToWorldMatrixByValue().MultiplyPoint3(Vector3f(centre.x, centre.y, 0.0f));
    if (canvas->GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
    {
        x = world.x;
        y = world.y;
        return true;
    }
    Camera* camera = canvas->GetRootCamera();
    if (camera == nullptr)
        camera = static_cast<Camera*>(FindMainCameraComponent());
    if (camera == nullptr)
        return false;
    bool inFront = false;
    const Vector3f place = camera->WorldToScreenPoint(world, &inFront);
    x = place.x;
    y = place.y;
    return inFront;
}
}

bool ScriptPathScreenPosition(GameObject& gameObject, float& x, float& y)
{
    // The UI's answer first (a widget's collider under its camera), then a canvas element's
    // rectangle, else the renderer's bounds.
    if (InputScriptHooks& hooks = GetInputScriptHooks(); hooks.screenPosition != nullptr && hooks.screenPosition(gameObject, x, y))
        return true;
    if (RectScreenPosition(gameObject, x, y))
        return true;
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    Camera* camera = static_cast<Camera*>(FindMainCameraComponent());
    if (renderer == nullptr || camera == nullptr)
        return false;
    bool inFront = false;
    const Vector3f place = camera->WorldToScreenPoint(renderer->GetWorldAABB().GetCenter(), &inFront);
    x = place.x;
    y = place.y;
    return inFront;
}

bool ReadScriptProperty(GameObject& gameObject, const std::string& name, std::string& found)
{
    if (name == "active")
    {
        found = gameObject.IsActiveInHierarchy() ? "true" : "false";
        return true;
    }
    if (name == "children")
    {
        Transform* transform = gameObject.FindTransform();
        found = std::to_string(transform != nullptr ? transform->GetChildrenCount() : 0);
        return true;
    }
    if (InputScriptHooks& hooks = GetInputScriptHooks();
        hooks.property != nullptr && hooks.property(gameObject, name, found))
        return true;
    if (name == "text")
        if (TextMesh* text = gameObject.QueryComponent<TextMesh>())
        {
            found = text->GetText();
            return true;
        }
    if (name == "sprite")
        if (SpriteRenderer* renderer = gameObject.QueryComponent<SpriteRenderer>())
        {
            Sprite* sprite = renderer->GetSprite();
            found = sprite != nullptr ? sprite->GetName() : "";
            return true;
        }
    const char* widget = name == "text" ? "label" : name == "sprite" ? "sprite" : "slider or toggle";
    found = std::string("no ") + widget + " to read \"" + name + "\" from";
    return false;
}

InputScriptRunner::InputScriptRunner(InputScript script, InputScriptServices services)
    : m_Script(std::move(script)), m_Services(services), m_State(std::make_unique<State>())
{
    m_State->previousTextInput = GetTextInputBackend();
    SetTextInputBackend(&m_State->textInput);
    if (s_LiveRunners++ == 0)
    {
        s_PreviousPrintfHook = GetPrintfHook();
        SetPrintfHook(CaptureLogLines);
    }
}

InputScriptRunner::~InputScriptRunner()
{
    if (GetTextInputBackend() == &m_State->textInput)
        SetTextInputBackend(m_State->previousTextInput);
    if (m_State->touchDown)
        m_State->SendTouch(kTouchCanceled, m_State->touchX, m_State->touchY, m_Frame);
    if (--s_LiveRunners != 0)
        return;
    if (GetPrintfHook() == CaptureLogLines)
        SetPrintfHook(s_PreviousPrintfHook);
    std::lock_guard<std::mutex> lock(s_LogMutex);
    s_LogLines.clear();
    s_LogPartial.clear();
}

bool InputScriptRunner::Fail(const InputStep& step, const std::string& reason, InputScriptStatus status)
{
    m_Status = status;
    m_Failure = m_Script.file + ":" + std::to_string(step.line) + ": " + reason + " (frame " +
                std::to_string(m_Frame) + ")";
    return false;
}

// The first frame checks what only a started engine knows (the key names) before any step runs.
bool InputScriptRunner::BeginFrame()
{
    ++m_Frame;
    if (TimeManager* time = PeekTimeManager())
        time->SetFixedFrameStep(kFrameStep);
    if (m_Frame == 1)
        for (const InputStep& step : m_Script.steps)
            if (step.kind == InputStepKind::Key && KeyNameToKeyCode(step.argument) == 0)
                return Fail(step, "unknown key \"" + step.argument + "\"", InputScriptStatus::Invalid);
    PendingInput& pending = m_State->pending;
    switch (pending.kind)
    {
    case PendingInput::Release:
        m_State->SendTouch(kTouchEnded, pending.x, pending.y, m_Frame);
        pending.kind = pending.step->kind == InputStepKind::Text ? PendingInput::Type : PendingInput::None;
        return pending.kind == PendingInput::None;
    case PendingInput::Drag:
    {
        const InputStep& step = *pending.step;
        if (pending.done == step.frames)
        {
            m_State->SendTouch(kTouchEnded, pending.x, pending.y, m_Frame);
            pending.kind = PendingInput::None;
            return true;
        }
        ++pending.done;
        const float share = float(pending.done) / float(step.frames);
        m_State->SendTouch(kTouchMoved, pending.x + step.dx * share, pending.y + step.dy * share, m_Frame);
        if (pending.done == step.frames)
            pending.x += step.dx, pending.y += step.dy; // where it is released, the frame after
        return false;
    }
    case PendingInput::KeyUp:
        if (InputManager* input = PeekInputManager())
            input->SetKeyState(pending.keyCode, 0);
        pending.kind = PendingInput::None;
        return true;
    case PendingInput::Type:
        pending.kind = PendingInput::None;
        if (!m_State->textInput.Type(pending.step->argument))
            return Fail(*pending.step, "tapping " + pending.step->path + " opened no text field");
        return true;
    case PendingInput::Typing:
        if (!TypeNextCharacter())
            return false;
        return pending.kind == PendingInput::None;
    case PendingInput::None:
        return true;
    }
    return true;
}

// One character (a UTF-8 sequence) of the pending type step into the open field; false when the
// field has closed, which fails the step.
bool InputScriptRunner::TypeNextCharacter()
{
    PendingInput& pending = m_State->pending;
    const std::string& text = pending.step->argument;
    size_t end = pending.done + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    if (!m_State->textInput.Append(text.substr(pending.done, end - pending.done)))
        return Fail(*pending.step, "no text field is open to type into");
    pending.done = uint32_t(end);
    if (end >= text.size())
        pending.kind = PendingInput::None;
    return true;
}

bool InputScriptRunner::RunStep(const InputStep& step)
{
    PendingInput& pending = m_State->pending;
    switch (step.kind)
    {
    case InputStepKind::Tap:
    case InputStepKind::Press:
    case InputStepKind::Release:
    case InputStepKind::Drag:
    case InputStepKind::Text:
    {
        GameObject* target = FindScriptPath(step.path);
        float x = 0, y = 0;
        if (target == nullptr || !target->IsActiveInHierarchy())
            return Fail(step, "no active game object " + step.path);
        if (!ScriptPathScreenPosition(*target, x, y))
            return Fail(step, step.path + " has no place on screen (no collider under a UI camera, no renderer seen by the main camera)");
        if (step.kind == InputStepKind::Release)
        {
            if (!m_State->touchDown)
                return Fail(step, "release of " + step.path + " with no touch pressed");
            m_State->SendTouch(kTouchEnded, x, y, m_Frame);
            return true;
        }
        if (m_State->touchDown)
            m_State->SendTouch(kTouchCanceled, m_State->touchX, m_State->touchY, m_Frame);
        m_State->SendTouch(kTouchBegan, x, y, m_Frame);
        if (step.kind != InputStepKind::Press)
            pending =
                PendingInput{step.kind == InputStepKind::Drag ? PendingInput::Drag : PendingInput::Release,
                             &step, 0, x, y};
        return true;
    }
    case InputStepKind::Type:
        pending = PendingInput{PendingInput::Typing, &step};
        return TypeNextCharacter();
    case InputStepKind::Done:
        if (!m_State->textInput.Return())
            return Fail(step, "no text field is open to return");
        return true;
    case InputStepKind::Key:
        if (InputManager* input = PeekInputManager())
        {
            pending = PendingInput{PendingInput::KeyUp, &step};
            pending.keyCode = KeyNameToKeyCode(step.argument);
            input->SetKeyState(pending.keyCode, 1);
            return true;
        }
        return Fail(step, "no input manager takes the key");
    case InputStepKind::Wait:
    {
        // Any of the objects there and active counts as visible; gone is none of them. A wait on a
        // property counts the object visible once the property reads the value.
        const auto shows = [&step](const std::string& path) {
            GameObject* target = FindScriptPath(path);
            if (target == nullptr || !target->IsActiveInHierarchy())
                return false;
            std::string found;
            return step.argument.empty() || (ReadScriptProperty(*target, step.argument, found) && found == step.value);
        };
        std::string named = step.path;
        bool visible = shows(step.path);
        for (const std::string& other : step.orPaths)
        {
            visible = visible || shows(other);
            named += " or " + other;
        }
        if (visible != step.gone)
        {
            m_State->waitStart = 0;
            return true;
        }
        if (m_State->waitStart == 0)
        {
            m_State->waitStart = m_Frame;
            m_State->waitStartTicks = GetMonotonicTicks();
        }
        const auto pacedTimeSpent = [&] {
            const double seconds = double(GetMonotonicTicks() - m_State->waitStartTicks) * 1e-9;
            return !m_Services.unpaced || seconds >= double(step.frames) * double(kFrameStep);
        };
        if (m_Frame - m_State->waitStart >= step.frames && pacedTimeSpent())
            return Fail(step, "waited " + std::to_string(step.frames) + " frames for " + named +
                                  (step.argument == "text" || step.argument == "sprite" ? " to read \"" + step.value + "\""
                                   : !step.argument.empty() ? " to have " + step.argument + " " + step.value
                                   : step.gone              ? " to go"
                                                            : " to appear"));
        return false;
    }
    case InputStepKind::Expect:
    {
        GameObject* target = FindScriptPath(step.path);
        if (target == nullptr)
            return Fail(step, "expect " + step.path + " " + step.argument + ": no game object " + step.path);
        std::string found;
        if (!ReadScriptProperty(*target, step.argument, found))
            return Fail(step, "expect " + step.path + " " + step.argument + ": " + found);
        if (!InputValueMatches(step, found))
            return Fail(step, "expect " + step.path + " " + step.argument + ": wanted \"" + step.value +
                                  (step.highest.empty() ? "" : "\" to \"" + step.highest) + "\", found \"" + found + "\"");
        return true;
    }
    case InputStepKind::ExpectLog:
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        for (const std::string& line : s_LogLines)
            if (line.find(step.argument) != std::string::npos)
                return true;
        return Fail(step, "expect log: no line holding \"" + step.argument + "\" since the previous step");
    }
    case InputStepKind::Shot:
    {
        std::string error;
        if (m_Services.writeScreenshot == nullptr)
            return Fail(step, "shot " + step.argument + ": this player takes no screenshots");
        if (!m_Services.writeScreenshot(step.argument, error))
            return Fail(step, "shot " + step.argument + ": " + error);
        return true;
    }
    case InputStepKind::ExpectDraws:
    {
        const int drawn = m_Services.previousFrameDrawCalls != nullptr ? m_Services.previousFrameDrawCalls() : -1;
        if (drawn < 0)
            return Fail(step, "expect draws: this player does not count draw calls");
        if (uint32_t(drawn) != step.frames)
            return Fail(step, "expect draws: wanted " + std::to_string(step.frames) + " draw calls, the frame before drew " +
                                  std::to_string(drawn));
        return true;
    }
    case InputStepKind::Resolution:
    {
        std::string error;
        if (m_Services.resizeScreen == nullptr)
            return Fail(step, "resolution: this player keeps its screen size");
        if (!m_Services.resizeScreen(int(step.width), int(step.height), error))
            return Fail(step, "resolution " + std::to_string(step.width) + " " + std::to_string(step.height) + ": " + error);
        return true;
    }
    case InputStepKind::Log:
        std::printf("%s\n", step.argument.c_str());
        std::fflush(stdout);
        return true;
    case InputStepKind::Seed:
        GetScriptRandomState() = ScriptRandomStateFromSeed(step.seed);
        return true;
    case InputStepKind::Quit:
        m_Status = InputScriptStatus::Finished;
        return true;
    }
}

InputScriptStatus InputScriptRunner::RunFrame()
{
    if (m_Status != InputScriptStatus::Running)
        return m_Status;
    // The steps reach the scene, the input layer and the engine's clocks, which are the main
    // thread's: a runner driven from another thread fails at once and feeds nothing.
    if (!IsMainThread())
    {
        m_Status = InputScriptStatus::Failed;
        m_Failure = "the input script runs on the main thread only (frame " + std::to_string(m_Frame + 1) +
                    " was asked for on another thread)";
        return m_Status;
    }
    if (!BeginFrame())
        return m_Status;
    while (m_Status == InputScriptStatus::Running && m_Next < m_Script.steps.size())
    {
        const InputStep& step = m_Script.steps[m_Next];
        const uint32_t due = !step.stamped   ? m_Frame
                             : step.relative ? m_LastStepFrame + step.frame
                                             : step.frame;
        if (m_Frame < due || !RunStep(step) || m_Status != InputScriptStatus::Running)
            break;
        ++m_Next;
        m_LastStepFrame = m_Frame;
        if (step.kind != InputStepKind::ExpectLog)
        {
            std::lock_guard<std::mutex> lock(s_LogMutex);
            s_LogLines.clear();
        }
        if (m_State->pending.kind != PendingInput::None)
            break; // the input it began ends on a later frame
    }
    if (m_Status == InputScriptStatus::Running && m_Next == m_Script.steps.size() &&
        m_State->pending.kind == PendingInput::None)
        m_Status = InputScriptStatus::Finished;
    return m_Status;
}
