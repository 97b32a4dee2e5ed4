// The application entry. On this machine the shell runs headless: it starts the player from the
// bundle's data folder, runs a number of frames ("-frames <n>", 60 by default) and terminates.
// "-report" also logs the registered engine classes and the memory labels once the engine is up.

#include "Classes/ApplicationShell.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
int IntegerOption(const char* name, int fallback)
{
    const std::string value = GetFirstCommandLineValue(name);
    return value.empty() ? fallback : std::atoi(value.c_str());
}
}

int main(int argc, char** argv)
{
    ParseCommandLine(argc, argv);
    InitApplicationNoGraphics();
    InitApplicationGraphics();
    if (HasCommandLineArgument("report"))
        ReportEngineClassesAndLabels();
    LoadApplication();
    const int frames = IntegerOption("frames", 60);
    for (int frame = 0; frame < frames; ++frame)
        RepaintFrame();
    std::printf("Ran %d frames\n", frames);
    std::fflush(stdout);
    ApplicationWillTerminate();
    return 0;
}
