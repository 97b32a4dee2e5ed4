#pragma once
// Runs an input script in the player: once a frame, before the engine reads input, it takes the
// steps that are due and feeds what they do through the same paths a user's input takes (touches
// through HandleTouchEvent, keys through the input manager, typed text through the text entry).
// While it runs, every clock the engine reports steps by one fixed frame. Main thread only: a frame
// asked for on another thread fails the run.

#include "Classes/UI/InputScript.h"

#include <memory>
#include <string>

enum class InputScriptStatus
{
    Running,
    Finished, // quit, or every step done
    Failed,   // Failure() says which step, why, and what was found
    Invalid,  // a step names what the started engine does not know (a key): a bad line, found late
};

struct InputScriptServices
{
    // Writes the frame on screen to a PNG file; false with a reason.
    bool (*writeScreenshot)(const std::string& path, std::string& error) = nullptr;
    // Makes the screen width x height pixels, drawn at from the next frame on; false with a reason.
    bool (*resizeScreen)(int width, int height, std::string& error) = nullptr;
    // The draw calls of the frame before the current one; negative when the player cannot count.
    int (*previousFrameDrawCalls)() = nullptr;
    // Frames do not wait for the display's refresh (the player's -unpaced): a wait then gives up
    // only once its frames would have taken their time at kFrameStep too, so that what it waits
    // for from outside (a server, a load on another thread) has as long as in a paced run.
    bool unpaced = false;
};

class InputScriptRunner
{
public:
    InputScriptRunner(InputScript script, InputScriptServices services);
    ~InputScriptRunner();
    InputScriptRunner(const InputScriptRunner&) = delete;
    InputScriptRunner& operator=(const InputScriptRunner&) = delete;

    // One frame: the pending touch or key first, then every step that is due.
    InputScriptStatus RunFrame();
    InputScriptStatus Status() const { return m_Status; }
    const std::string& Failure() const { return m_Failure; }
    uint32_t Frame() const { return m_Frame; }

    // The seconds each frame advances the engine's clocks under a script: the player's 30 frames
    // a second.
    static constexpr float kFrameStep = 1.0f / 30.0f;

private:
    struct State;
    bool BeginFrame();
    bool RunStep(const InputStep& step);
    bool TypeNextCharacter();
    bool Fail(const InputStep& step, const std::string& reason,
              InputScriptStatus status = InputScriptStatus::Failed);

    InputScript m_Script;
    InputScriptServices m_Services;
    std::unique_ptr<State> m_State;
    size_t m_Next = 0;
    uint32_t m_Frame = 0;
    uint32_t m_LastStepFrame = 0;
    InputScriptStatus m_Status = InputScriptStatus::Running;
    std::string m_Failure;
};

// The active object a script path names, from the roots of the scene (null when none); of objects
// of one name, the first active one.
class GameObject;
GameObject* FindScriptPath(const std::string& path);
// Its place on screen, pixels from the bottom left: the installed hook's, else (the hook has none
// for it) the centre of its rect transform's rectangle under a canvas, else the centre of its
// renderer's bounds through the main camera.
bool ScriptPathScreenPosition(GameObject& gameObject, float& x, float& y);
// A property as the script compares it; false with the reason when the object does not show it.
bool ReadScriptProperty(GameObject& gameObject, const std::string& name, std::string& found);
