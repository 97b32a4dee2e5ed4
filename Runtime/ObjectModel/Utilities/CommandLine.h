#pragma once
// The command line stored at start-up, its non-interactive flags ("-batchmode", "-automated") and
// lookups of option values; and the clipboard text the immediate-mode GUI reads and writes (it
// never reaches a system pasteboard). Written on the main thread during start-up, read after.

#include <string>
#include <string_view>
#include <vector>

// Stores a copy of the arguments (the program path first) and sets the two flags.
void SetupCommandLine(int argc, const char* const* argv);
int GetCommandLineArgCount();
// The stored arguments in the form main received them, ending with a null pointer.
const char* const* GetCommandLineArgs();

// Whether any argument, the program path included, is "-" + name ignoring ASCII case.
bool HasCommandLineArgument(std::string_view name);
// Neither "-batchmode" nor "-automated" was given.
bool IsInteractiveRun();
bool IsBatchMode();
bool IsAutomatedRun();

// The arguments after the first "-name" (ignoring case), up to the next one starting with '-'.
std::vector<std::string> CollectCommandLineValues(std::string_view name);
// The first of them, or an empty string.
std::string GetFirstCommandLineValue(std::string_view name);

std::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const std::string& text);
