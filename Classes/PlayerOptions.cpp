/*
 * Turns the command line into a PlayerOptions value in one pass from left to right, then runs the
 * checks that span several options. Flags set a field at once; an option with a value takes the
 * next argument, checks its form and stores it, and whole numbers go through ParseCount so that
 * their errors read alike. The first bad argument ends the pass with false and a reason in error,
 * while fields set before it keep their new values. Nothing here resets the options, so the caller
 * passes in a fresh set.
 */
#include "Classes/PlayerOptions.h"

#include "Game/Net/BattleRequestOption.h"
#include "Game/Net/GateAddress.h"

#include <charconv>
#include <cstring>

namespace
{
// Reads the whole text as one decimal number from minimum to maximum, both included. On failure
// value stays as it was and error names the option, the text and the range: 12a given to -frames
// is "not a whole number (0 to 2147483647)".
bool ParseCount(const char* name, const char* text, int minimum, int maximum, int& value, std::string& error)
{
    const char* end = text + std::strlen(text);
    // Wider than the int it ends up in, so that 3000000000 is read as a number and then refused by
    // the range test; the cast below can lose nothing after that test.
    long long parsed = 0;
    const auto [stop, status] = std::from_chars(text, end, parsed);
    // stop == end refuses anything left after the digits. Empty text and a leading plus sign fail
    // in from_chars itself.
    if (status == std::errc() && stop == end && parsed >= minimum && parsed <= maximum)
    {
        value = static_cast<int>(parsed);
        return true;
    }
    // Tells the two reasons apart: text that is a number but too large, even for long long, is
    // "out of range", and everything else is "not a whole number".
    const bool number = status == std::errc::result_out_of_range || (status == std::errc() && stop == end);
    error = std::string("-") + name + ": \"" + text + "\" is " + (number ? "out of range" : "not a whole number") + " (" +
            std::to_string(minimum) + " to " + std::to_string(maximum) + ")";
    return false;
}
}

// Returns a string literal, so the caller must not free it. The defaults in the text (60 frames,
// 640 by 480) are written by hand: a change to them in PlayerOptions has to be made here as well.
const char* PlayerUsage()
{
    return "Usage: OvrinPlayer [options]\n"
           "Runs the game from the bundle's Data folder (OVRIN_BUNDLE_PATH, else the executable's folder),\n"
           "in a window when a display is there, headless otherwise.\n"
           "  -frames <n>        run n frames, then end (default 60; 0: until closed or told to end)\n"
           "  -screenshot <file> write the last frame to a PNG file at the end\n"
           "  -input <file>      drive the player with an input script; the run ends with it\n"
           "                     (unless -frames ends it first)\n"
           "  -gate <host:port>  the game's gate server (default: the level's)\n"
           "  -resources <url>   the game's resource server (http://, https:// or file://)\n"
           "  -audio-out <file>  write the audio output to a WAV file instead of the sound device\n"
           "  -level <name>      start on the build settings' level of that name (level 0 loads first)\n"
           "  -battle <file>     play the battle file on the level \"MainGame\" (the fight tool's form)\n"
           "  -battle-request chapter:<section>\n"
           "                     once the main city is up, start the section's battle on the server\n"
           "  -seed <n>          seed the scripts' random generator with n (default: the clock)\n"
           "  -test-camera       a test-pattern camera, \"Test Pattern\", one frame per engine frame\n"
           "  -unpaced           run each frame as soon as the last one ends, not at the display's\n"
           "                     refresh (a scripted run, whose clocks step by fixed frames)\n"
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
    // Starts at 1 because argv[0] is the program's name. When an option is given twice, the later
    // value replaces the earlier one.
    for (int i = 1; i < argc; ++i)
    {
        std::string name = argv[i];
        if (name == "--help" || name == "-help" || name == "-h")
        {
            // Help does not end the pass, so a bad argument after it still makes the whole parse
            // fail.
            options.help = true;
            continue;
        }
        // A lone "-" and an empty argument end here too, since a name needs at least one character
        // after the dash.
        if (name.size() < 2 || name[0] != '-')
        {
            error = "unexpected argument \"" + name + "\"";
            return false;
        }
        // One dash is taken off, so "--frames" becomes "-frames" and ends as an unknown option;
        // the double dash works for help alone, which is tested above.
        name.erase(0, 1);
        if (name == "headless")
            options.headless = true;
        else if (name == "window")
            options.window = true;
        else if (name == "test-camera")
            options.testCamera = true;
        else if (name == "unpaced")
            options.unpaced = true;
        else if (name == "batchmode" || name == "automated" || name == "report" || name == "audiokitprofiler")
            continue;
        else if (name == "audiokitdebuglevel")
        {
            // The level is checked and then dropped. Its argument still has to be consumed here,
            // or the next turn of the loop would refuse it as unexpected.
            int level = 0;
            if (i + 1 >= argc)
            {
                error = "-audiokitdebuglevel needs a value";
                return false;
            }
            if (!ParseCount("audiokitdebuglevel", argv[++i], 0, 2147483647, level, error))
                return false;
        }
        else if (name == "frames" || name == "width" || name == "height" || name == "screenshot" || name == "input" ||
                 name == "gate" || name == "resources" || name == "audio-out" || name == "level" || name == "battle" ||
                 name == "battle-request" || name == "seed")
        {
            // One test for all options with a value, so the branches below can use value without
            // looking at argc again.
            if (i + 1 >= argc)
            {
                error = "-" + name + " needs a value";
                return false;
            }
            // The next argument is taken as the value even when it starts with a dash: "-frames
            // -headless" fails as a bad number and does not set headless.
            const char* value = argv[++i];
            // Once set it stays set, whatever options follow. It lets the caller tell "-frames 60"
            // from the default of 60.
            options.framesGiven = options.framesGiven || name == "frames";
            if (name == "gate")
            {
                std::string host;
                int port = 0;
                // host and port serve the check alone; the option keeps the text as it was given.
                if (!ParseGateAddress(value, host, port))
                {
                    error = std::string("-gate: \"") + value + "\" is not host:port (port 1 to 65535)";
                    return false;
                }
                options.gate = value;
            }
            else if (name == "resources")
            {
                const std::string url = value;
                if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0 && url.rfind("file://", 0) != 0)
                {
                    error = "-resources: \"" + url + "\" is not an http://, https:// or file:// address";
                    return false;
                }
                options.resources = url;
            }
            else if (name == "audio-out")
            {
                if (*value == '\0' || std::strpbrk(value, "\r\n") != nullptr)
                {
                    error = "-audio-out needs a file name on one line";
                    return false;
                }
                options.audioOutPath = value;
            }
            else if (name == "level")
            {
                if (*value == '\0' || std::strpbrk(value, "\r\n") != nullptr)
                {
                    error = "-level needs a level name on one line";
                    return false;
                }
                options.level = value;
            }
            else if (name == "battle")
            {
                if (*value == '\0')
                {
                    error = "-battle needs a file name";
                    return false;
                }
                options.battle = value;
            }
            else if (name == "battle-request")
            {
                // The game reads the request from the command line once the main city is up.
                if (gamenet::ParseChapterRequest(value) == 0)
                {
                    error = "-battle-request: \"" + std::string(value) + "\" is not chapter:<section>";
                    return false;
                }
            }
            else if (name == "seed")
            {
                // Read as an int, then stored in a 64-bit field where -1 means the clock. The
                // lower limit of 0 keeps a given seed from meeting that value.
                int seed = 0;
                if (!ParseCount("seed", value, 0, 2147483647, seed, error))
                    return false;
                options.seed = seed;
            }
            else if (name == "screenshot" || name == "input")
            {
                // An empty path in the options means "not asked for", so an empty file name would
                // silently switch the feature off.
                if (*value == '\0')
                {
                    error = "-" + name + " needs a file name";
                    return false;
                }
                (name == "input" ? options.inputScriptPath : options.lastFramePath) = value;
            }
            else if (!ParseCount(name.c_str(), value, name == "frames" ? 0 : 1, name == "frames" ? 2147483647 : 16384,
                                 name == "frames" ? options.frames : (name == "width" ? options.width : options.height), error))
                return false;
        }
        else
        {
            // Quotes the argument from argv, because name has lost its dash by now.
            error = "unknown option \"" + std::string(argv[i]) + "\"";
            return false;
        }
    }
    // A battle is fought on the battle level.
    if (!options.battle.empty() && options.level.empty())
        options.level = "MainGame";
    // Tested after the loop, so the two flags are refused in either order.
    if (options.headless && options.window)
    {
        error = "-headless and -window exclude each other";
        return false;
    }
    return true;
}
