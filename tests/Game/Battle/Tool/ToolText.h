#pragma once
// Reading what GameBattleTool reads and what it prints: a whole file, and the lines of a command's
// standard output that a filter keeps (the engine's log writes its lines there too).

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace battletool
{
// The file's bytes; false when it cannot be read.
inline bool ReadTextFile(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

// Runs the command and returns the lines of its output the filter keeps.
inline std::vector<std::string> CommandLines(const std::string& command, const std::function<bool(const std::string&)>& keep)
{
    std::vector<std::string> lines;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
        return lines;
    std::string line;
    for (int c; (c = std::fgetc(pipe.get())) != EOF;)
    {
        if (c != '\n')
        {
            line += char(c);
            continue;
        }
        if (keep(line))
            lines.push_back(line);
        line.clear();
    }
    return lines;
}
}
