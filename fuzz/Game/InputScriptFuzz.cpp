// Input scripts from arbitrary bytes: the parser accepts or refuses without a crash; a refusal
// names the file and a line of the text (or says the text holds no steps), and an accepted
// script's steps keep the text's order, with absolute frames that never go back and every
// path-taking step (each of a wait's others too) holding a path.

#include "Classes/UI/InputScript.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    std::string error;
    const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
    if (!ParseInputScript(text, "f.txt", script, error))
    {
        if (error.rfind("f.txt:", 0) != 0 || !script.steps.empty())
            std::abort();
        // A text without a single step is refused whole, with no line to name.
        if (error == "f.txt: holds no steps")
            return 0;
        const int line = std::atoi(error.c_str() + 6);
        if (line < 1 || line > lines)
            std::abort();
        return 0;
    }
    int lastLine = 0;
    uint32_t lastFrame = 0;
    for (const InputStep& step : script.steps)
    {
        if (step.line <= lastLine || step.line > lines)
            std::abort();
        lastLine = step.line;
        if (step.stamped && !step.relative)
        {
            if (step.frame < lastFrame || step.frame == 0)
                std::abort();
            lastFrame = step.frame;
        }
        if (InputStepTakesPath(step.kind) && step.path.empty())
            std::abort();
        if (std::any_of(step.orPaths.begin(), step.orPaths.end(), [](const std::string& path) { return path.empty(); }) ||
            (step.kind != InputStepKind::Wait && !step.orPaths.empty()))
            std::abort();
        if ((step.kind == InputStepKind::Drag || step.kind == InputStepKind::Wait) && step.frames == 0)
            std::abort();
    }
    return 0;
}
