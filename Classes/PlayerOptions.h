#pragma once
// The player's command line: what it runs (how many frames, in a window or headless, at which
// size) and where it writes its last frame. Engine flags ("-batchmode", "-automated", "-report")
// pass through to the engine's command line.

#include <cstdint>
#include <string>

struct PlayerOptions
{
    int frames = 60;     // 0: until the window closes or the process is told to end
    bool framesGiven = false; // -frames was on the command line
    int width = 640;     // window or headless screen, in pixels
    int height = 480;
    bool headless = false;
    bool window = false;
    bool help = false;
    // The platform's cameras are the test pattern's (Platform/Camera/TestPatternCamera.h).
    bool testCamera = false;
    // Frames follow one another without waiting for the display's refresh.
    bool unpaced = false;
    std::string lastFramePath; // empty: not written
    std::string inputScriptPath; // empty: no input script (Classes/UI/InputScript.h)
    // The game's servers, as settings: the gate ("host:port", read by the network client from the
    // command line) and the resource server's address; empty: the level's own.
    std::string gate;
    std::string resources;
    std::string audioOutPath;  // empty: the sound device
    // The build settings' level the player starts on, after level 0; empty: level 0.
    std::string level;
    // A battle file played on the battle level (the manager reads it from the command line);
    // empty: none.
    std::string battle;
    // The scripts' random generator's seed, so that a scripted run draws the same every time;
    // -1: seeded from the clock.
    int64_t seed = -1;
};

// False, with a one-line reason naming the option and the value, on an unknown option, a missing
// value or a value out of range.
bool ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error);
const char* PlayerUsage();
