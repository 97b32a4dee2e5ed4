#pragma once
// A program of the content writer run as a build runs it: its exit status and everything it printed.

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace contenttest
{
struct ProgramRun
{
    int status = -1; // the exit status; -1 when it did not exit
    std::string output; // its standard and error output
};

inline ProgramRun RunProgram(const std::string& command)
{
    ProgramRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    while (size_t read = fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, read);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
}
