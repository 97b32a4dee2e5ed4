// Event streams (every type, any float positions including NaN, infinities and the largest float,
// keys, modifiers and command names) through the GUI's passes, with a GUI program read from the
// same bytes that pushes and pops clips, sets matrices, asks for control IDs, filters events,
// draws styles and declares, drags and moves windows. The clip stack keeps its base entry, IDs
// are -1 or positive, and the window list stays sorted and unique by ID.

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>

namespace
{
// A cursor over the input that borrows the bytes and owns nothing. Reading past the end gives 0
// instead of failing, so an operation cut short by the end still gets all its arguments; Empty is
// what ends the loops.
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Empty() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // The first byte picks the kind, and only some kinds read more: none for the special values,
    // four raw bytes for case 4, one signed byte otherwise. That last kind gives multiples of 4
    // from -512 to 508: bytes 6, 0xFE become -2 * 4 = -8.
    float Float()
    {
        switch (Byte() % 8)
        {
            case 0: return std::numeric_limits<float>::quiet_NaN();
            case 1: return std::numeric_limits<float>::infinity();
            case 2: return -std::numeric_limits<float>::infinity();
            case 3: return std::numeric_limits<float>::max();
            case 4:
            {
                float value = 0;
                uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
                std::memcpy(&value, bytes, 4);
                return value;
            }
            default: return static_cast<float>(static_cast<int8_t>(Byte())) * 4.0f;
        }
    }
    Rectf Rect() { return Rectf(Float(), Float(), Float(), Float()); }
};

GUIStyle& FuzzStyle()
{
    static GUIStyle style = [] {
        GUIStyle s;
        // The IDs 1 and 2 are the two that the fake isTextureAlive accepts.
        s.m_States[GUIStyle::kNormal].m_Background = PPtr<Texture2D>(1);
        s.m_States[GUIStyle::kHover].m_Background = PPtr<Texture2D>(2);
        s.m_Padding = RectOffset{2, 2, 2, 2};
        s.m_TextClipping = 1;
        return s;
    }();
    return style;
}

void InstallFakeDrawing()
{
    GUIDrawingHooks hooks;
    hooks.isTextureAlive = [](int32_t id) { return id == 1 || id == 2; };
    // The comma writes the size for every texture but reports success only for 1, so the hover
    // background is alive and yet has no image size.
    hooks.getImageSize = [](int32_t id, Vector2f& size) { return size = Vector2f(8, 8), id == 1; };
    hooks.getTextGenerator = [](const GUITextRequest& request, Vector2f& size) -> const void* {
        // Six units for each unit of length on one 12-unit line: "Fuzz" measures 24 by 12. The
        // text itself serves as the generator handle.
        size = Vector2f(6.0f * static_cast<float>(request.text->length), 12);
        return request.text;
    };
    hooks.getLineHeight = [](Font*, int32_t) { return 12.0f; };
    SetGUIDrawingHooks(hooks);
}

// The window function hook has no reader argument, so nested programs reach the input through this
// and move the same cursor on. It points at a local of the fuzz entry and is valid only during
// that call.
Reader* s_Program = nullptr;

void CheckState(GUIState& state)
{
    if (state.m_Clip.GetStack().empty())
        std::abort();
    if (GUIWindowList* list = state.m_Windows)
    {
        std::set<int32_t> ids;
        for (const auto& window : list->windows)
            if (!ids.insert(window->id).second)
                std::abort();
    }
}

// One OnGUI's worth of operations; window functions run a shorter one.
void RunProgram(GUIState& state, int steps, int nesting)
{
    Reader& in = *s_Program;
    // Pushes minus pops of this run only. It can fall below zero, and clips still pushed when the
    // loop ends are left for the end of the pass.
    int pushes = 0;
    GUIContent content;
    content.m_Text.FromUTF8("Fuzz");
    for (int step = 0; step < steps && !in.Empty(); ++step)
    {
        InputEvent& event = state.GetEvent();
        switch (in.Byte() % 10)
        {
            case 0:
                state.m_Clip.Push(event, in.Rect(), Vector2f(in.Float(), in.Float()), Vector2f(in.Float(), in.Float()),
                                  in.Byte() & 1);
                ++pushes;
                break;
            case 1:
                // With a push outstanding the pop happens without reading a byte; otherwise an odd
                // byte asks for an unmatched pop, which must leave the base entry in place for
                // CheckState.
                if (pushes > 0 || (in.Byte() & 1))
                    state.m_Clip.Pop(event), --pushes;
                break;
            case 2:
            {
                Matrix4x4f matrix;
                matrix.SetIdentity();
                // The scales may be zero, infinite or NaN, so the matrix need not have an inverse.
                matrix.Get(0, 0) = in.Float();
                matrix.Get(1, 1) = in.Float();
                matrix.Get(0, 3) = in.Float();
                state.m_Clip.SetMatrix(event, matrix);
                break;
            }
            case 3:
            {
                const int32_t id = state.GetControlID(in.Byte() % 4, in.Byte() % 4);
                if (id == 0 || id < -1)
                    std::abort();
                state.GetEventTypeForControl(event, id);
                break;
            }
            case 4:
                DrawGUIStyleForControl(FuzzStyle(), state, in.Rect(), content, in.Byte(), in.Byte() & 1);
                break;
            case 5:
                // Only the outer program declares windows, which stops window functions from
                // nesting without end. Six possible IDs make repeats likely, and MoveWindow draws
                // from the same six.
                if (nesting == 0)
                    GUIWindows::DoWindow(state, in.Byte() % 6, in.Rect(), 1, content, in.Byte() & 1, 0, false);
                break;
            case 6: GUIWindows::DragWindow(state, in.Rect()); break;
            case 7: GUIWindows::MoveWindow(state, in.Byte() % 6, in.Rect()); break;
            case 8: state.m_Enabled = in.Byte() & 1; break;
            default:
                // Later steps of the same pass then see a used event.
                if (in.Byte() & 1)
                    event.type = kGUIEventUsed;
                break;
        }
        CheckState(state);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        SetPrintfHook(DiscardConsoleOutput);
        InstallFakeDrawing();
        return true;
    }();
    (void)started;
    Reader in{data, size};
    s_Program = &in;
    GUIWindowScriptHooks windowHooks;
    // References are plain numbers here, so retain and release count nothing.
    windowHooks.retain = [](GUIScriptReference r) { return r; };
    windowHooks.release = [](GUIScriptReference) {};
    windowHooks.getStyle = [](GUIScriptReference r) { return r != 0 ? &FuzzStyle() : nullptr; };
    windowHooks.callWindowFunction = [](const GUIWindow&) { RunProgram(GetGUIState(), 4, 1); };
    SetGUIWindowScriptHooks(windowHooks);

    // The state is dropped before the reference below is taken, so that one input does not inherit
    // another's windows or clips. The hot control is reset separately, being in the global state.
    GUIState::StaticDestroy();
    GetGUIGlobalState().hotControl = 0;
    GUIState& state = GetGUIState();
    // Shared by all passes of all events, so what one pass leaves in it meets the next.
    GUIObjectState objectState;
    for (int events = 0; events < 64 && !in.Empty(); ++events)
    {
        InputEvent event;
        event.type = in.Byte() % 18;
        event.mousePosition = Vector2f(in.Float(), in.Float());
        event.delta = Vector2f(in.Float(), in.Float());
        event.button = in.Byte() % 3;
        event.modifiers = in.Byte();
        event.character = static_cast<uint16_t>(in.Byte() | in.Byte() << 8);
        event.keyCode = in.Byte();
        if (in.Byte() & 1)
            event.SetCommandName(in.Byte() & 1 ? "Copy" : "");
        // Layout, the event, then a repaint, as a dispatch runs them.
        for (int32_t pass : {static_cast<int32_t>(kGUIEventLayout), event.type, static_cast<int32_t>(kGUIEventRepaint)})
        {
            // Each pass starts from a fresh copy, so an event used in one pass arrives unused in
            // the next.
            InputEvent current(event);
            current.type = pass;
            state.SetMasterEvent(current);
            GUIWindows::SendEventToWindows(state);
            state.m_Clip.BeginOnGUI(state.GetEvent());
            state.BeginOnGUI(objectState);
            RunProgram(state, 12, 0);
            state.EndOnGUI();
            state.m_Clip.EndOnGUI(state.GetEvent());
            // The windows' repaint gets its own clip bracket, opened only after the main program's
            // has been closed.
            state.m_Clip.BeginOnGUI(state.GetEvent());
            GUIWindows::RepaintAndLayoutWindows(state);
            state.m_Clip.EndOnGUI(state.GetEvent());
            // Depths must not fall along the list unless a sort is still pending; equal neighbours
            // are fine, so 2, 2, 5 passes and 5, 2 aborts.
            if (GUIWindowList* list = state.m_Windows)
                for (size_t i = 1; i < list->windows.size(); ++i)
                    if (!list->needsSort && list->windows[i - 1]->depth > list->windows[i]->depth)
                        std::abort();
        }
    }
    GUIState::StaticDestroy();
    return 0;
}
