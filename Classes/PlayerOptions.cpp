#include "Classes/PlayerOptions.h"

#include <charconv>
#include <cstring>

namespace
{
bool ParseCount(const char* name, const char* text, int minimum, int maximum, int& value, std::string& error)
{
    const char* end = text + std::strlen(text);
    long long parsed = 0;
    const auto [stop, status] = std::from_chars(text, end, parsed);
    if (status == std::errc() && stop == end && parsed >= minimum && parsed <= maximum)
    {
        value = static_cast<int>(parsed);
        return true;
    }
    const bool number = status == std::errc::result_out_of_range || (status == std::errc() && stop == end);
    error = std::string("-") + name + ": \"" + text + "\" is " + (number ? "out of range" : "not a whole number") + " (" +
            std::to_string(minimum) + " to " + std::to_string(maximum) + ")";
    return false;
}
}

const char* PlayerUsage()
{
    return "Usage: OvrinPlayer [options]\n"
           "Runs the game from the bundle's Data folder (OVRIN_BUNDLE_PATH, else the executable's folder),\n"
           "in a window when a display is there, headless otherwise.\n"
           "  -frames <n>        run n frames, then end (default 60; 0: until closed or told to end)\n"
           "  -screenshot <file> write the last frame to a PNG file at the end\n"
           "  -audio-out <file>  write the audio output to a WAV file instead of the sound device\n"
           "  -headless          never open a window\n"
           "  -window            always open a window (fails without a display)\n"
           "  -width <pixels>    window or headless screen width (default 640)\n"
           "  -height <pixels>   window or headless screen height (default 480)\n"
           "  -batchmode, -automated  mark a non-interactive run\n"
           "  -report            log the engine's classes and memory labels at start\n"
           "  -help, --help      this text\n";
}

bool ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string name = argv[i];
        if (name == "--help" || name == "-help" || name == "-h")
        {
            options.help = true;
            continue;
        }
        if (name.size() < 2 || name[0] != '-')
        {
            error = "unexpected argument \"" + name + "\"";
            return false;
        }
        name.erase(0, 1);
        if (name == "headless")
            options.headless = true;
        else if (name == "window")
            options.window = true;
        else if (name == "batchmode" || name == "automated" || name == "report" || name == "fmodprofiler")
            continue;
        else if (name == "fmoddebuglevel")
        {
            int level = 0;
            if (i + 1 >= argc)
            {
                error = "-fmoddebuglevel needs a value";
                return false;
            }
            if (!ParseCount("fmoddebuglevel", argv[++i], 0, 2147483647, level, error))
                return false;
        }
        else if (name == "frames" || name == "width" || name == "height" || name == "screenshot" || name == "audio-out")
        {
            if (i + 1 >= argc)
            {
                error = "-" + name + " needs a value";
                return false;
            }
            const char* value = argv[++i];
            if (name == "audio-out")
            {
                if (*value == '\0' || std::strpbrk(value, "\r\n") != nullptr)
                {
                    error = "-audio-out needs a file name on one line";
                    return false;
                }
                options.audioOutPath = value;
            }
            else if (name == "screenshot")
            {
                if (*value == '\0')
                {
                    error = "-screenshot needs a file name";
                    return false;
                }
                options.lastFramePath = value;
            }
            else if (!ParseCount(name.c_str(), value, name == "frames" ? 0 : 1, name == "frames" ? 2147483647 : 16384,
                                 name == "frames" ? options.frames : (name == "width" ? options.width : options.height), error))
                return false;
        }
        else
        {
            error = "unknown option \"" + std::string(argv[i]) + "\"";
            return false;
        }
    }
    if (options.headless && options.window)
    {
        error = "-headless and -window exclude each other";
        return false;
    }
    return true;
}
