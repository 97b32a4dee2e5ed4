// Random sequences of GUI and GUILayout calls run by a script's OnGUI (a small interpreter of the
// input's program, assembly "GUIFuzz") against a random stream of GUI events sent through the GUI
// manager as a frame sends them: labels, boxes, buttons, sliders, scroll bars and views, clips,
// layout groups, spaces, options, windows with drag areas, control IDs, the text editor, ExitGUI,
// unbalanced groups and any float (NaN, infinities, the largest). Managed exceptions and logged
// errors are allowed; a crash or a leak is not.
// Slow per input by nature (tens a second with leak checking, a few thousand without): every
// event runs the script's OnGUI through the interpreter, and the records the RectOffset wrappers
// own wait for the collector, so that libFuzzer's leak scan of the whole heap follows each input.

#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/GUI/GUILayout.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/GUI/GUIUtility.h"
#include "Managed/Engine/GUI/TextEditor.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "fuzz/EngineAPI/GUICalls.tav.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "fuzz/Support/FuzzInput.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Exception.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace engine = ovrinengine;
using fuzzinput::Take;
using tavrec::vm::Ref;

// What the runtime's start-up and its metadata allocate is reachable only through the collector's
// heap, which the leak checker does not scan; so are the style, state and offset records a wrapper
// owns (the skin's for the run, the layout groups' until their wrappers are finalised), the current
// event's record, and what the start-up made for the run (the skin's host).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::"
           "MetadataCache::\n"
           "leak:StartScriptingRuntime\nleak:MonoManager::AfterLoad\nleak:CreateOwnedNative\nleak:EventBindings::Init\n"
           "leak:LLVMFuzzerInitialize\n";
}

namespace
{
template <class T> void Keep(T value)
{
    asm volatile("" : : "g"(value) : "memory");
}

// The program every OnGUI pass runs from its start, and the bytes the event stream reads.
const uint8_t* s_Program = nullptr;
size_t s_ProgramSize = 0;
int s_WindowDepth = 0;

float TakeFloat(const uint8_t*& data, size_t& size)
{
    static const float kSpecial[] = {0.0f, -1.0f, 1e-30f, std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    const uint8_t kind = Take<uint8_t>(data, size);
    // Mostly small screen values; now and then one of the special ones.
    if (kind >= 248)
        return kSpecial[kind - 248];
    return float(kind) * 4.0f - 64.0f;
}

engine::Rect TakeRect(const uint8_t*& data, size_t& size)
{
    engine::Rect rect;
    const float x = TakeFloat(data, size), y = TakeFloat(data, size);
    rect.Set(x, y, TakeFloat(data, size), TakeFloat(data, size));
    return rect;
}

engine::Vector2 TakeVector(const uint8_t*& data, size_t& size)
{
    engine::Vector2 v;
    v.x = TakeFloat(data, size);
    v.y = TakeFloat(data, size);
    return v;
}

Ref<TavrecString> TakeText(const uint8_t*& data, size_t& size)
{
    static const char* const kTexts[] = {"", "OK", "<b>rich</b> <color=red>text</color>", "a\nb\tc", "中文",
                                         "<size=0>x</size>"};
    return tavrec::vm::String::New(kTexts[Take<uint8_t>(data, size) % 6]);
}

// Zero to three layout options.
tavrec::vm::ArrayRef<Ref<engine::GUILayoutOption>> TakeOptions(const uint8_t*& data, size_t& size)
{
    const uint8_t count = Take<uint8_t>(data, size) % 4;
    if (count == 0)
        return nullptr;
    auto options = tavrec::vm::ArrayOf<Ref<engine::GUILayoutOption>>::New(count);
    for (uint8_t i = 0; i < count; ++i)
    {
        const float value = TakeFloat(data, size);
        switch (Take<uint8_t>(data, size) % 4)
        {
        case 0: options->Set(i, engine::GUILayout::Width(value)); break;
        case 1: options->Set(i, engine::GUILayout::Height(value)); break;
        case 2: options->Set(i, engine::GUILayout::ExpandWidth(value > 0)); break;
        default: options->Set(i, engine::GUILayout::ExpandHeight(value > 0)); break;
        }
    }
    return options;
}

Ref<engine::GUIStyle> TakeStyle(const uint8_t*& data, size_t& size)
{
    Ref<engine::GUISkin> skin = guifuzz::GUIInterpreter::skin;
    switch (Take<uint8_t>(data, size) % 5)
    {
    case 0: return skin->get_button();
    case 1: return skin->get_label();
    case 2: return skin->get_box();
    case 3: return skin->get_horizontalSlider();
    default: return engine::GUIStyle::get_none();
    }
}

// One call of the program.
void RunCall(guifuzz::GUIInterpreter* self, const uint8_t*& data, size_t& size)
{
    using engine::GUI;
    using engine::GUILayout;
    switch (Take<uint8_t>(data, size) % 24)
    {
    case 0: GUI::Label(TakeRect(data, size), TakeText(data, size)); break;
    case 1: GUI::Box(TakeRect(data, size), TakeText(data, size)); break;
    case 2: Keep(GUI::Button(TakeRect(data, size), TakeText(data, size))); break;
    case 3: Keep(GUI::RepeatButton(TakeRect(data, size), TakeText(data, size))); break;
    case 4:
    {
        const engine::Rect rect = TakeRect(data, size);
        const float value = TakeFloat(data, size), extent = TakeFloat(data, size), start = TakeFloat(data, size);
        const float end = TakeFloat(data, size);
        Ref<engine::GUISkin> skin = guifuzz::GUIInterpreter::skin;
        Keep(GUI::Slider(rect, value, extent, start, end, skin->get_horizontalSlider(),
                              skin->get_horizontalSliderThumb(), (Take<uint8_t>(data, size) & 1) != 0,
                              Take<uint8_t>(data, size)));
        break;
    }
    case 5:
    {
        const engine::Rect rect = TakeRect(data, size);
        const float value = TakeFloat(data, size), extent = TakeFloat(data, size), start = TakeFloat(data, size);
        const float end = TakeFloat(data, size);
        Ref<engine::GUISkin> skin = guifuzz::GUIInterpreter::skin;
        if (Take<uint8_t>(data, size) & 1)
            Keep(GUI::HorizontalScrollbar(rect, value, extent, start, end, skin->get_horizontalScrollbar()));
        else
            Keep(GUI::VerticalScrollbar(rect, value, extent, start, end, skin->get_verticalScrollbar()));
        break;
    }
    case 6:
    {
        const engine::Rect rect = TakeRect(data, size);
        const engine::Vector2 scroll = TakeVector(data, size);
        const engine::Rect view = TakeRect(data, size);
        const uint8_t flags = Take<uint8_t>(data, size);
        Ref<engine::GUISkin> skin = guifuzz::GUIInterpreter::skin;
        Keep(GUI::BeginScrollView(rect, scroll, view, flags & 1, flags & 2, skin->get_horizontalScrollbar(),
                                       skin->get_verticalScrollbar(), skin->get_scrollView())
                      .x);
        break;
    }
    case 7: GUI::EndScrollView((Take<uint8_t>(data, size) & 1) != 0); break;
    case 8:
    {
        const engine::Rect rect = TakeRect(data, size);
        const engine::Vector2 scroll = TakeVector(data, size), render = TakeVector(data, size);
        engine::GUIClip::Push(rect, scroll, render, (Take<uint8_t>(data, size) & 1) != 0);
        break;
    }
    case 9: engine::GUIClip::Pop(); break;
    case 10: GUILayout::Label(TakeText(data, size), TakeOptions(data, size)); break;
    case 11: Keep(GUILayout::Button(TakeText(data, size), TakeOptions(data, size))); break;
    case 12: GUILayout::Space(TakeFloat(data, size)); break;
    case 13: GUILayout::FlexibleSpace(); break;
    case 14:
    {
        Ref<engine::GUIStyle> style = TakeStyle(data, size);
        GUILayout::BeginHorizontal(style, TakeOptions(data, size));
        break;
    }
    case 15: GUILayout::EndHorizontal(); break;
    case 16: GUILayout::BeginVertical(TakeOptions(data, size)); break;
    case 17: GUILayout::EndVertical(); break;
    case 18: Keep(GUILayout::BeginScrollView(TakeVector(data, size), TakeOptions(data, size)).y); break;
    case 19: GUILayout::EndScrollView(); break;
    case 20:
    {
        Ref<engine::GUIStyle> style = TakeStyle(data, size);
        const float width = TakeFloat(data, size), height = TakeFloat(data, size);
        Keep(engine::GUILayoutUtility::GetRect(width, height, style, TakeOptions(data, size)).get_x());
        break;
    }
    case 21:
    {
        // A window runs the program after it from its own function (not within another window).
        const int32_t id = Take<uint8_t>(data, size) % 4;
        const engine::Rect rect = TakeRect(data, size);
        if (s_WindowDepth == 0)
            Keep(GUI::Window(id, rect, engine::GUI::WindowFunction::New<&guifuzz::GUIInterpreter::DoWindow>(self),
                                  TakeText(data, size))
                          .get_x());
        break;
    }
    case 22: GUI::DragWindow(TakeRect(data, size)); break;
    case 23:
    {
        const uint8_t what = Take<uint8_t>(data, size);
        if (what % 4 == 0)
            Keep(engine::GUIUtility::GetControlID(what, engine::FocusType(what % 3), TakeRect(data, size)));
        else if (what % 4 == 1)
        {
            Ref<engine::TextEditor> editor = tavrec::vm::New<engine::TextEditor>();
            editor->content->set_text(TakeText(data, size));
            editor->SelectAll();
            editor->Copy();
            editor->ReplaceSelection(TakeText(data, size));
            Keep(editor->Paste());
        }
        else if (what % 4 == 2)
            engine::GUIUtility::set_hotControl(Take<uint8_t>(data, size));
        else if (Take<uint8_t>(data, size) == 0xEE)
            tavrec::vm::Exception::Throw(tavrec::vm::New<engine::ExitGUIException>().Get());
        break;
    }
    }
}

void RunProgram(guifuzz::GUIInterpreter* self, const uint8_t* data, size_t size)
{
    engine::GUI::set_skin(guifuzz::GUIInterpreter::skin);
    for (int steps = 0; size > 0 && steps < 48; ++steps)
        RunCall(self, data, size);
}

MonoScript* s_Script = nullptr;
NullGfxDevice* s_Device = nullptr;

void Start()
{
    SetPrintfHook(DiscardConsoleOutput);
    InitEngineRuntimeOnce();
    CreatePersistentManager();
    InitializeEngine();
    StartScriptingRuntime();
    auto* manager = CreateObjectFromCode<MonoManager>();
    manager->SetAssemblyNames({"OvrinEngine.dll", "GUIFuzz.dll"});
    SetGameManagerSlot(kMonoManagerSlot, manager);
    manager->AfterLoad(0);
    SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    SetGameManagerSlot(kDelayedCallManagerSlot, CreateObjectFromCode<DelayedCallManager>());
    InitScreenManager(std::make_unique<ScreenManager>());
    GetScreenManager()->SetScreenSize(480.0f, 320.0f);
    s_Device = new NullGfxDevice();
    SetCurrentGfxDevice(s_Device);
    s_Script = CreateObjectFromCode<MonoScript>();
    s_Script->SetScriptClassName("GUIInterpreter");
    s_Script->SetAssemblyName("GUIFuzz.dll");
    s_Script->AfterLoad(0);
    // A skin as scripts make one; it lives for the run (the statics block holds it).
    guifuzz::GUIInterpreter::skin = static_cast<engine::GUISkin*>(
        engine::ScriptableObject::CreateInstanceFromType(
            tavrec::api::TypeGetObject(tavrec::api::ClassType(tavrec::vm::ClassOf<engine::GUISkin>())))
            .Get());
}
}

namespace guifuzz
{
void GUIInterpreter::OnGUI()
{
    RunProgram(this, s_Program, s_ProgramSize);
}

void GUIInterpreter::DoWindow(int32_t)
{
    ++s_WindowDepth;
    struct Leave
    {
        ~Leave() { --s_WindowDepth; }
    } leave;
    // The window's function runs the second half of the program.
    RunProgram(this, s_Program + s_ProgramSize / 2, s_ProgramSize - s_ProgramSize / 2);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Start();
    return 0;
}

// The input: the program's length (one byte, in fours), the program, then the events.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::set<int32_t> before = fuzzengine::LiveObjects();
    const size_t programSize = std::min<size_t>(size, size_t(Take<uint8_t>(data, size)) * 4);
    s_Program = data;
    s_ProgramSize = programSize;
    data += programSize;
    size -= programSize;

    GameObject* gameObject = CreateGameObjectWithComponentList("gui", 0, 0, "Transform", nullptr);
    auto* behaviour = CreateObjectFromCode<MonoBehaviour>();
    behaviour->SetScript(s_Script);
    gameObject->AddComponentInternal(*behaviour);
    gameObject->Activate();
    const int32_t gameObjectID = gameObject->GetInstanceID();
    GetGUIGlobalState().hotControl = 0;
    for (int events = 0; size > 0 && events < 12; ++events)
    {
        InputEvent event;
        const uint8_t type = Take<uint8_t>(data, size);
        event.type = type % 16;
        event.mousePosition = Vector2f(TakeFloat(data, size), TakeFloat(data, size));
        event.delta = Vector2f(TakeFloat(data, size), TakeFloat(data, size));
        event.button = Take<uint8_t>(data, size) % 3;
        event.modifiers = Take<uint8_t>(data, size);
        event.clickCount = Take<uint8_t>(data, size) % 4;
        event.character = Take<uint8_t>(data, size);
        event.keyCode = Take<uint8_t>(data, size);
        const bool repaint = event.type == kGUIEventRepaint;
        GetGUIManager().DispatchEventToBehaviours(event, repaint ? kGUIDispatchRepaint : kGUIDispatchInput);
    }
    if (auto* alive = ObjectCast<GameObject>(Object::FindByInstanceIDLocked(gameObjectID)))
        DestroyObjectImmediate(alive);
    GetGUIGlobalState().hotControl = 0;
    fuzzengine::RemoveObjectsMadeSince(before);
    RunQueuedMainThreadReleases();
    return 0;
}
