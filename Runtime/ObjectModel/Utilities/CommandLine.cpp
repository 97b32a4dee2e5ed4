#include "Runtime/ObjectModel/Utilities/CommandLine.h"

#include "Runtime/ObjectModel/Utilities/StringUtility.h"

namespace
{
std::vector<std::string> g_Arguments;
std::vector<const char*> g_ArgumentVector{nullptr};
bool g_BatchMode = false;
bool g_Automated = false;
std::string g_SystemCopyBuffer;

bool IsOption(const std::string& argument, std::string_view name)
{
    return argument.size() == name.size() + 1 && argument[0] == '-' &&
           CompareStringsCaseInsensitive(std::string_view(argument).substr(1), name) == 0;
}
}

void SetupCommandLine(int argc, const char* const* argv)
{
    g_Arguments.clear();
    for (int i = 0; i < argc && argv != nullptr; ++i)
        g_Arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    g_ArgumentVector.clear();
    for (const std::string& argument : g_Arguments)
        g_ArgumentVector.push_back(argument.c_str());
    g_ArgumentVector.push_back(nullptr);
    g_BatchMode = HasCommandLineArgument("batchmode");
    g_Automated = HasCommandLineArgument("automated");
}

int GetCommandLineArgCount()
{
    return static_cast<int>(g_Arguments.size());
}

const char* const* GetCommandLineArgs()
{
    return g_ArgumentVector.data();
}

bool HasCommandLineArgument(std::string_view name)
{
    for (const std::string& argument : g_Arguments)
    {
        if (IsOption(argument, name))
            return true;
    }
    return false;
}

bool IsBatchMode()
{
    return g_BatchMode;
}

bool IsAutomatedRun()
{
    return g_Automated;
}

bool IsInteractiveRun()
{
    return !g_BatchMode && !g_Automated;
}

std::vector<std::string> CollectCommandLineValues(std::string_view name)
{
    std::vector<std::string> values;
    values.reserve(g_Arguments.size());
    size_t i = 0;
    while (i < g_Arguments.size() && !IsOption(g_Arguments[i], name))
        ++i;
    for (++i; i < g_Arguments.size() && !StartsWith(g_Arguments[i], "-"); ++i)
        values.push_back(g_Arguments[i]);
    return values;
}

std::string GetFirstCommandLineValue(std::string_view name)
{
    std::vector<std::string> values = CollectCommandLineValues(name);
    return values.empty() ? std::string() : values.front();
}

std::string GetSystemCopyBuffer()
{
    return g_SystemCopyBuffer;
}

void SetSystemCopyBuffer(const std::string& text)
{
    g_SystemCopyBuffer = text;
}
