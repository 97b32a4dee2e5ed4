#include "Classes/PlayerOptions.h"
#include "Platform/Graphics/PNGFile.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Shell/ShellTestSupport.h"
#include "tests/Support/RawDiffuseReference.h"
#include "tests/Support/RayShapes.h"
#include "tests/Support/TestSupport.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tools/PrimitiveMeshes/PrimitiveMeshes.h"
#include "tools/SampleContent/SampleDataFolder.h"
#include "tools/SampleContent/SampleScene.h"
#include "Game/Sample/SampleArm.h"

#include <GLES3/gl3.h>
#include <zlib.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <sys/wait.h>

namespace ovrintest
{
namespace
{
struct Parsed
{
    bool ok;
    PlayerOptions options;
    std::string error;
};

Parsed Parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "OvrinPlayer");
    Parsed parsed{};
    parsed.ok = ParsePlayerOptions(static_cast<int>(arguments.size()), arguments.data(), parsed.options, parsed.error);
    return parsed;
}

TEST(PlayerCommandLine, OptionsAndTheirValues)
{
    Parsed parsed = Parse({"-frames", "5", "-screenshot", "last.png", "-headless", "-width", "320", "-height", "200", "-batchmode"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.frames, 5);
    EXPECT_EQ(parsed.options.lastFramePath, "last.png");
    EXPECT_TRUE(parsed.options.headless);
    EXPECT_EQ(parsed.options.width, 320);
    EXPECT_EQ(parsed.options.height, 200);
    EXPECT_TRUE(Parse({"--help"}).options.help);
    EXPECT_EQ(Parse({}).options.frames, 60);
    EXPECT_EQ(Parse({"-frames", "0"}).options.frames, 0);
    const Parsed scripted = Parse({"-input", "steps.txt"});
    EXPECT_EQ(scripted.options.inputScriptPath, "steps.txt");
    EXPECT_FALSE(scripted.options.framesGiven);
    EXPECT_TRUE(Parse({"-input", "steps.txt", "-frames", "9"}).options.framesGiven);
    const Parsed servers = Parse({"-gate", "127.0.0.1:4000", "-resources", "http://127.0.0.1:8000/res"});
    EXPECT_EQ(servers.options.gate, "127.0.0.1:4000");
    EXPECT_EQ(servers.options.resources, "http://127.0.0.1:8000/res");
    Parsed audio = Parse({"-audio-out", "out.wav", "-audiokitdebuglevel", "3", "-audiokitprofiler"});
    ASSERT_TRUE(audio.ok) << audio.error;
    EXPECT_EQ(audio.options.audioOutPath, "out.wav");
    EXPECT_TRUE(Parse({}).options.audioOutPath.empty());
    EXPECT_EQ(Parse({"-level", "BoxesTest"}).options.level, "BoxesTest");
    EXPECT_TRUE(Parse({}).options.level.empty());
    // A battle file is fought on the battle level unless another level is named.
    Parsed battle = Parse({"-battle", "b.json"});
    EXPECT_EQ(battle.options.battle, "b.json");
    EXPECT_EQ(battle.options.level, "MainGame");
    EXPECT_EQ(Parse({"-battle", "b.json", "-level", "GuideGame"}).options.level, "GuideGame");
    // A battle asked of the server starts from the main city, which the levels load as before.
    Parsed request = Parse({"-battle-request", "chapter:10101"});
    EXPECT_TRUE(request.ok) << request.error;
    EXPECT_TRUE(request.options.level.empty());
    // A scripted run's draws come out the same with a seed; without one the clock seeds them.
    EXPECT_EQ(Parse({"-seed", "0"}).options.seed, 0);
    EXPECT_EQ(Parse({"-seed", "2147483647"}).options.seed, 2147483647);
    EXPECT_EQ(Parse({}).options.seed, -1);
    const Parsed repeated = Parse({"-headless", "-frames", "4", "-headless", "-frames", "4"});
    EXPECT_TRUE(repeated.ok) << repeated.error;
    EXPECT_EQ(repeated.options.frames, 4);
    // A later value wins: the run harness passes a script's own options and the doubles' addresses
    // first, and a user's options after them override those.
    const Parsed overridden = Parse({"-width", "1280", "-gate", "h:1", "-width", "640", "-gate", "h:2"});
    EXPECT_TRUE(overridden.ok) << overridden.error;
    EXPECT_EQ(overridden.options.width, 640);
    EXPECT_EQ(overridden.options.gate, "h:2");
}

TEST(PlayerCommandLine, BadValuesAndUnknownOptionsAreRefusedWithTheirReason)
{
    const struct
    {
        std::vector<const char*> arguments;
        const char* error;
    } cases[] = {
        {{"-frames", "abc"}, "-frames: \"abc\" is not a whole number (0 to 2147483647)"},
        {{"-frames", "-1"}, "-frames: \"-1\" is out of range (0 to 2147483647)"},
        {{"-frames", "99999999999999999999"}, "-frames: \"99999999999999999999\" is out of range (0 to 2147483647)"},
        {{"-frames", "2147483648"}, "-frames: \"2147483648\" is out of range (0 to 2147483647)"},
        {{"-frames", "5x"}, "-frames: \"5x\" is not a whole number (0 to 2147483647)"},
        {{"-frames"}, "-frames needs a value"},
        {{"-width", "0"}, "-width: \"0\" is out of range (1 to 16384)"},
        {{"-screenshot", ""}, "-screenshot needs a file name"},
        {{"-input", ""}, "-input needs a file name"},
        {{"-input"}, "-input needs a value"},
        {{"-gate", "localhost"}, "-gate: \"localhost\" is not host:port (port 1 to 65535)"},
        {{"-gate", "h:0"}, "-gate: \"h:0\" is not host:port (port 1 to 65535)"},
        {{"-gate", ":80"}, "-gate: \":80\" is not host:port (port 1 to 65535)"},
        {{"-gate", "h:65536"}, "-gate: \"h:65536\" is not host:port (port 1 to 65535)"},
        {{"-resources", "ftp://x"}, "-resources: \"ftp://x\" is not an http://, https:// or file:// address"},
        {{"-audio-out", "a\nb.wav"}, "-audio-out needs a file name on one line"},
        {{"-audio-out"}, "-audio-out needs a value"},
        {{"-level", ""}, "-level needs a level name on one line"},
        {{"-level", "a\nb"}, "-level needs a level name on one line"},
        {{"-level"}, "-level needs a value"},
        {{"-battle", ""}, "-battle needs a file name"},
        {{"-battle"}, "-battle needs a value"},
        {{"-battle-request", "chapter:"}, "-battle-request: \"chapter:\" is not chapter:<section>"},
        {{"-battle-request", "arena:3"}, "-battle-request: \"arena:3\" is not chapter:<section>"},
        {{"-battle-request", "chapter:12x"}, "-battle-request: \"chapter:12x\" is not chapter:<section>"},
        {{"-battle-request", "chapter:0"}, "-battle-request: \"chapter:0\" is not chapter:<section>"},
        {{"-battle-request"}, "-battle-request needs a value"},
        {{"-seed", "-1"}, "-seed: \"-1\" is out of range (0 to 2147483647)"},
        {{"-seed", "x"}, "-seed: \"x\" is not a whole number (0 to 2147483647)"},
        {{"-seed"}, "-seed needs a value"},
        {{"-audiokitdebuglevel", "x"}, "-audiokitdebuglevel: \"x\" is not a whole number (0 to 2147483647)"},
        {{"-fast"}, "unknown option \"-fast\""},
        {{"stray"}, "unexpected argument \"stray\""},
        {{"-headless", "-window"}, "-headless and -window exclude each other"},
    };
    for (const auto& c : cases)
    {
        const Parsed parsed = Parse(c.arguments);
        EXPECT_FALSE(parsed.ok) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

struct CommandRun
{
    int exitCode = -1;
    std::string output;
};

CommandRun Shell(const std::string& command)
{
    CommandRun run;
    run.output = RunCommandOutput(command, &run.exitCode);
    return run;
}

std::string PlayerPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "OvrinPlayer").string();
}

// The player on a sample bundle with its own user folder; leak checks stay on for the headless
// player, whose drivers free what they take (the software driver kept loaded to its end).
std::string Player(const TemporaryFolder& bundle, const std::string& arguments)
{
    return KeepGLDriverLoaded() + "OVRIN_BUNDLE_PATH='" + bundle.Path() + "' OVRIN_USER_DATA_PATH='" + bundle.File("user") +
           "' '" + PlayerPath() + "' " + arguments;
}

// The sample writer makes engine objects: the engine's classes must be registered.
void StartEngineForSampleData()
{
    static bool s_Started = false;
    if (!s_Started)
    {
        s_Started = true;
        InitEngineRuntimeOnce();
        InitializeEngine();
    }
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// What a child wrote to its output file (empty when there is none).
std::string TextOfFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(PlayerExecutable, HelpAndBadValuesExitAtOnce)
{
    TemporaryFolder bundle;
    CommandRun help = Shell(Player(bundle, "--help"));
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Contains(help.output, "-frames <n>")) << help.output;
    EXPECT_TRUE(Contains(help.output, "-screenshot <file>")) << help.output;
    for (const char* bad : {"-frames abc", "-frames -1", "-frames 99999999999999999999", "-nosuch"})
    {
        CommandRun run = Shell(Player(bundle, bad));
        EXPECT_EQ(run.exitCode, 2) << bad << "\n" << run.output;
        EXPECT_TRUE(Contains(run.output, "OvrinPlayer: ")) << run.output;
        EXPECT_TRUE(Contains(run.output, "Usage: OvrinPlayer")) << run.output;
    }
    // A bundle without data names the folder it looked in.
    CommandRun missing = Shell(Player(bundle, "-frames 1"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(Contains(missing.output, "Data folder: " + bundle.Path() + "/Data\n")) << missing.output;
    EXPECT_TRUE(Contains(missing.output, "   engine intialization failed\n")) << missing.output;
}

TEST(PlayerExecutable, RunsHeadlessForItsFramesAndWritesTheLastFrame)
{
    StartEngineForSampleData();
    TemporaryFolder bundle;
    ASSERT_TRUE(WriteSampleDataFolder(bundle.Path()));
    const std::string png = bundle.File("last.png");
    CommandRun run = Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + Player(bundle, "-frames 4 -width 160 -height 120 -screenshot '" + png + "'"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "Rendering headless at 160x120")) << run.output;
    EXPECT_TRUE(Contains(run.output, "-> applicationWillTerminate()")) << run.output;
    EXPECT_TRUE(Contains(run.output, "Ran 4 frames")) << run.output;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(png, width, height, pixels, error)) << error;
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    // Above the scene's horizon the frame is the camera's cleared background.
    EXPECT_EQ(PixelAt(pixels, width, 2, 2), (std::vector<uint8_t>{49, 77, 121, 255}));
}

// A preferences file that is there but cannot be read is said at start-up, naming it, and the run
// goes on with the preferences in memory; the file is left as it was.
TEST(PlayerExecutable, PreferencesThatCannotBeReadAreSaidAtStartAndLeftAlone)
{
    StartEngineForSampleData();
    TemporaryFolder bundle;
    ASSERT_TRUE(WriteSampleDataFolder(bundle.Path()));
    const std::string preferences = bundle.File("user/Library/Preferences/defaults");
    std::filesystem::create_directories(preferences); // a folder where the file should be
    CommandRun run = Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + Player(bundle, "-frames 2 -width 64 -height 48"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "The player preferences could not be read: cannot read " + preferences))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "Ran 2 frames")) << run.output;
    EXPECT_TRUE(std::filesystem::is_directory(preferences));
}
// The decoding libraries and what they pull in are opened at the first movie, not at start-up.
TEST(PlayerExecutable, StartsWithoutLoadingTheVideoLibraries)
{
    StartEngineForSampleData();
    TemporaryFolder bundle;
    ASSERT_TRUE(WriteSampleDataFolder(bundle.Path()));
    CommandRun run = Shell("env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files " + Player(bundle, "-frames 1"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(Contains(run.output, "file=libEGL.so")) << "the loader's trace is missing:\n" << run.output;
    for (const char* library : {"libavformat", "libavcodec", "libswscale", "libavutil"})
        EXPECT_FALSE(Contains(run.output, std::string("file=") + library)) << library;
}

// Each run fails and its message names what is wrong, not a consequence of it.
TEST(PlayerExecutable, WhatItCannotReadWriteOrReachIsNamedAndFailsTheRun)
{
    StartEngineForSampleData();
    TemporaryFolder bundle;
    ASSERT_TRUE(WriteSampleDataFolder(bundle.Path()));
    const std::string headless = "env -u DISPLAY -u WAYLAND_DISPLAY ";
    const std::string folderAsPicture = bundle.File("a folder");
    std::filesystem::create_directory(folderAsPicture);
    const std::string noFolder = bundle.File("missing/last.png");
    const std::string emptyScript = bundle.File("empty.txt");
    std::ofstream(emptyScript).close();
    const std::string commentScript = bundle.File("comments.txt");
    std::ofstream(commentScript) << "# a script of no steps\n\n";
    // Tests run as root, which reads any file: without the capabilities that override file
    // modes (dropped for the child by setpriv), a file of mode 000 really cannot be opened.
    const std::string mainData = bundle.File("Data/mainData");
    const bool canDropOverride =
        Shell("setpriv --bounding-set -dac_override,-dac_read_search true").exitCode == 0;
    const struct
    {
        std::string command;
        std::string said;
        std::string notSaid;
    } cases[] = {
        {headless + Player(bundle, "-frames 2 -width 64 -height 48 -screenshot '" + folderAsPicture + "'"),
         "cannot write " + folderAsPicture, ""},
        {headless + Player(bundle, "-frames 2 -width 64 -height 48 -screenshot '" + noFolder + "'"),
         "cannot write " + noFolder, ""},
        // An input script that is a folder, or holds no steps, ends the run before its first frame.
        {headless + Player(bundle, "-frames 2 -input '" + folderAsPicture + "'"),
         folderAsPicture + ": cannot be read (Is a directory)", "Rendering"},
        {headless + Player(bundle, "-frames 2 -input '" + emptyScript + "'"), emptyScript + ": holds no steps", "Rendering"},
        // An endless file is refused past what such a file can hold, not read forever.
        {headless + Player(bundle, "-frames 2 -input /dev/zero"), "/dev/zero: cannot be read (File too large)", "Rendering"},
        {headless + Player(bundle, "-frames 2 -input '" + commentScript + "'"), commentScript + ": holds no steps", "Rendering"},
        // The audio file's place is checked before the run: the device's late failure is silent.
        {headless + Player(bundle, "-frames 2 -audio-out '" + folderAsPicture + "'"),
         "cannot send the audio output to " + folderAsPicture + " (Is a directory)", "Rendering"},
        {headless + Player(bundle, "-frames 2 -audio-out '" + bundle.File("missing/out.wav") + "'"),
         "cannot send the audio output to " + bundle.File("missing/out.wav") + " (No such file or directory)", "Rendering"},
        {headless + Player(bundle, "-frames 2 -audio-out '" + mainData + "/out.wav'"),
         "cannot send the audio output to " + mainData + "/out.wav (Not a directory)", "Rendering"},
        // The run ends at once, not after its frames.
        {headless + Player(bundle, "-frames 30 -width 64 -height 48 -level NoSuchLevel"),
         "-level: no level \"NoSuchLevel\" in the build settings", "Ran 30 frames"},
        {"env -u WAYLAND_DISPLAY DISPLAY=:4093 " + Player(bundle, "-window -frames 2"),
         "cannot reach the display DISPLAY=:4093", "OpenGL ES is not available"},
        {"env -u DISPLAY -u WAYLAND_DISPLAY " + Player(bundle, "-window -frames 2"),
         "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)", "OpenGL ES is not available"},
        {canDropOverride ? "chmod 000 '" + mainData + "' && " + headless +
                               "setpriv --bounding-set -dac_override,-dac_read_search env " + Player(bundle, "-frames 2")
                         : std::string(),
         "The mainData file " + mainData + " cannot be read (Permission denied)", "cut short"},
    };
    for (const auto& c : cases)
    {
        if (c.command.empty())
            continue;
        SCOPED_TRACE(c.command);
        CommandRun run = Shell(c.command);
        EXPECT_NE(run.exitCode, 0) << run.output;
        EXPECT_TRUE(Contains(run.output, c.said)) << run.output;
        if (!c.notSaid.empty())
        {
            EXPECT_FALSE(Contains(run.output, c.notSaid)) << run.output;
        }
    }
    if (!canDropOverride)
        GTEST_SKIP() << "setpriv cannot drop the file-mode override here: the unreadable main data was not tried";
}

// SIGHUP (the terminal went away) ends the run as SIGTERM does: through the application's
// termination, with its usual exit. The script waits for the line that says a frame was shown.
TEST(PlayerExecutable, SIGHUPEndsTheRunAsCleanlyAsSIGTERM)
{
    StartEngineForSampleData();
    TemporaryFolder bundle;
    ASSERT_TRUE(WriteSampleDataFolder(bundle.Path()));
    for (const char* signal : {"TERM", "HUP"})
    {
        SCOPED_TRACE(signal);
        const std::string out = bundle.File(std::string("out-") + signal + ".txt");
        const std::string script = bundle.File("signal.sh");
        std::ofstream(script) << "coproc P { exec env -u DISPLAY -u WAYLAND_DISPLAY "
                              << Player(bundle, "-frames 0 -width 64 -height 48") << " 2>&1; }\n"
                              << "pid=$P_PID\n"
                              << "while IFS= read -r line <&\"${P[0]}\"; do echo \"$line\" >>'" << out << "'; "
                              << "[[ $line == *'Presented the first frame'* ]] && break; done\n"
                              << "kill -" << signal << " $pid\n"
                              << "cat <&\"${P[0]}\" >>'" << out << "'\n"
                              << "wait $pid\n";
        CommandRun run = Shell("bash '" + script + "'");
        const std::string player = TextOfFile(out);
        EXPECT_EQ(run.exitCode, 0) << run.output << player;
        EXPECT_TRUE(Contains(player, "Presented the first frame")) << player;
        EXPECT_TRUE(Contains(player, "-> applicationWillTerminate()")) << player;
    }
}

struct WindowCapture
{
    CommandRun run;     // xvfb-run's
    std::string player; // the player's output
    std::string shot;   // the PNG of the whole 400 x 300 screen
};

// The player in a window of that size on a virtual 400 x 300 screen, which is captured once the
// player has presented its first frame; then the player is ended with SIGTERM.
WindowCapture CaptureTheWindow(const TemporaryFolder& bundle, int width, int height)
{
    WindowCapture capture;
    const std::string out = bundle.File("out.txt");
    capture.shot = bundle.File("window.png");
    // X11 and its driver keep allocations until exit: no leak report for this child.
    const std::string script = bundle.File("window.sh");
    std::ofstream(script) << "ASAN_OPTIONS=detect_leaks=0 "
                          << Player(bundle, "-window -frames 0 -width " + std::to_string(width) + " -height " +
                                                std::to_string(height))
                          << " >'" << out << "' 2>&1 & p=$!\n"
                          << "until grep -q 'Presented the first frame' '" << out
                          << "'; do kill -0 $p 2>/dev/null || exit 3; sleep 0.1; done\n"
                          << "import -window root '" << capture.shot << "'\nkill -TERM $p\nwait $p\n";
    capture.run = Shell("xvfb-run -a -s '-screen 0 400x300x24' bash '" + script + "'");
    capture.player = TextOfFile(out);
    return capture;
}

TEST(PlayerExecutable, ShowsItsFramesInAWindowUnderAVirtualDisplay)
{
    if (Shell("command -v xvfb-run && command -v import").exitCode != 0)
        GTEST_SKIP() << "xvfb-run or ImageMagick missing";
    StartEngineForSampleData();
    TemporaryFolder bundle;
    ASSERT_TRUE(WriteSampleDataFolder(bundle.Path()));
    const WindowCapture capture = CaptureTheWindow(bundle, 200, 150);
    const std::string& player = capture.player;
    const std::string& shot = capture.shot;
    EXPECT_EQ(capture.run.exitCode, 0) << capture.run.output << player;
    EXPECT_TRUE(Contains(player, "Rendering in a window at 200x150")) << player;
    EXPECT_TRUE(Contains(player, "-> applicationWillTerminate()")) << player;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(shot, width, height, pixels, error)) << error;
    // The window sits centred on the 400 x 300 screen; its top left shows the cleared background.
    EXPECT_EQ(PixelAt(pixels, width, 102, 77), (std::vector<uint8_t>{49, 77, 121, 255}));
}

// Where the sphere stands, how it is turned and what colour its material is.
struct SpherePose
{
    glm::mat4 model;
    glm::vec4 color;
};

SpherePose StillSphere()
{
    return {glm::translate(glm::mat4(1.0f), glm::make_vec3(kSampleShapes[1].position)),
            glm::make_vec4(kSampleShapes[1].color)};
}

// The cubic Hermite segment of the keys around t (held before the first and after the last).
template <size_t N>
float HermiteAt(const std::array<SampleBobKey, N>& keys, float t)
{
    if (t <= keys.front().time)
        return keys.front().value;
    for (size_t i = 0; i + 1 < N; ++i)
    {
        const SampleBobKey &k0 = keys[i], &k1 = keys[i + 1];
        if (t >= k1.time)
            continue;
        const float dt = k1.time - k0.time, s = (t - k0.time) / dt, s2 = s * s, s3 = s2 * s;
        return k0.value * (2 * s3 - 3 * s2 + 1) + k0.outSlope * dt * (s3 - 2 * s2 + s) +
               k1.value * (-2 * s3 + 3 * s2) + k1.inSlope * dt * (s3 - s2);
    }
    return keys.back().value;
}

template <size_t N>
std::array<SampleBobKey, N> KeysOf(const SampleBobKey (&keys)[N])
{
    std::array<SampleBobKey, N> copy;
    std::copy_n(keys, N, copy.begin());
    return copy;
}

// The sphere at a time of its looping clip "Bob", from the keys of SampleScene.h: the height's and
// the red's curves, and the turn's y and w curves (their keys a quarter turn apart, the slopes
// those of a steady turn), normalised as the sampling does.
SpherePose BobbingSphere(float time)
{
    const float t = std::fmod(time, kSampleBobLength);
    constexpr size_t turns = std::size(kSampleBobHalfSine);
    std::array<SampleBobKey, turns> y{}, w{};
    for (size_t i = 0; i < turns; ++i)
    {
        const float at = kSampleBobLength * float(i) / float(turns - 1), rate = kSampleBobTurnRate / 2;
        y[i] = {at, kSampleBobHalfSine[i], kSampleBobHalfCosine[i] * rate, kSampleBobHalfCosine[i] * rate};
        w[i] = {at, kSampleBobHalfCosine[i], -kSampleBobHalfSine[i] * rate, -kSampleBobHalfSine[i] * rate};
    }
    const glm::quat turn = glm::normalize(glm::quat(HermiteAt(w, t), 0.0f, HermiteAt(y, t), 0.0f));
    const float* at = kSampleShapes[1].position;
    glm::vec4 color = glm::make_vec4(kSampleShapes[1].color);
    color.r = HermiteAt(KeysOf(kSampleBobRed), t);
    return {glm::translate(glm::mat4(1.0f), glm::vec3(at[0], HermiteAt(KeysOf(kSampleBobHeight), t), at[2])) *
                glm::mat4_cast(turn),
            color};
}

// The lamp's shadow cube in the pre-pass frames of 160 x 120: the lamp's screen rectangle covers
// the view, 160 pixels rounded up to 256, a quarter of that at the quality level's resolution.
constexpr int kSampleLampShadowCubeSize = 64;

// The sample level in raw GL: its generated meshes, GLM matrices of its camera (vertical field of
// view 60 degrees, planes 0.3 and 1000) and the "Diffuse" terms of the shared raw-GL peer, into a
// framebuffer of the frame's size on a headless context of this process; rows top first, as in a PNG.
// Without the sun (sunlit false) it is the frame of a pixel in the sun's full shadow; on the light
// pre-pass path the lamp casts its hard shadows unless lampShadows is false.
// Objects beside the level's (beside) are drawn after them.
// The lamp, not important, is a vertex light on the forward path; the vertex-lit path lights the sun
// per vertex too, the light pre-pass path lights both per pixel.
std::vector<uint8_t> RawSampleFrame(int width, int height, bool sunlit = true, const SpherePose& sphere = StillSphere(),
                                    const std::vector<RawDiffuseObject>& beside = {},
                                    int renderingPath = kRenderPathForward, bool lampShadows = true)
{
    GLESTestContext context;
    EXPECT_TRUE(context.IsCurrent()) << context.Error();
    if (!context.IsCurrent())
        return {};
    const TestFramebuffer framebuffer(width, height);

    std::vector<RawMesh> meshes;
    for (const SampleShape& shape : kSampleShapes)
    {
        PrimitiveMeshKind kind = PrimitiveMeshKind::Quad;
        EXPECT_TRUE(PrimitiveMeshKindForResource(shape.resource, kind)) << shape.resource;
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        BuildPrimitiveMesh(*mesh, kind);
        const VertexData& data = mesh->GetVertexData();
        const StrideIterator<Vector3f> p = data.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
        const StrideIterator<Vector3f> n = data.MakeStrideIterator<Vector3f>(kVertexChannelNormal);
        const StrideIterator<Vector2f> uv = data.MakeStrideIterator<Vector2f>(kVertexChannelUV);
        RawMesh& raw = meshes.emplace_back();
        for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v)
        {
            raw.positions.emplace_back(p[v].x, p[v].y, p[v].z);
            raw.normals.emplace_back(n[v].x, n[v].y, n[v].z);
            raw.uvs.emplace_back(uv[v].x, uv[v].y);
        }
        std::vector<uint32_t> triangles;
        mesh->GetAllTriangles(triangles);
        raw.indices.assign(triangles.begin(), triangles.end());
        Object::DeleteObject(mesh);
    }
    std::vector<RawDiffuseObject> objects;
    for (size_t i = 0; i < meshes.size(); ++i)
        objects.push_back({&meshes[i], glm::translate(glm::mat4(1.0f), glm::make_vec3(kSampleShapes[i].position)),
                           glm::make_vec4(kSampleShapes[i].color)});
    objects[1].model = sphere.model;
    objects[1].color = sphere.color;
    objects.insert(objects.end(), beside.begin(), beside.end());
    RawDiffuseLights lights;
    lights.ambient = glm::make_vec3(kSampleAmbient);
    const float* turn = kSampleSunRotation;
    lights.sunToward = glm::normalize(glm::quat(turn[3], turn[0], turn[1], turn[2])) * glm::vec3(0, 0, -1);
    lights.sun = sunlit ? glm::make_vec3(kSampleSunColor) * kSampleSunIntensity : glm::vec3(0.0f);
    lights.lampPosition = glm::make_vec3(kSampleLampPosition);
    lights.lamp = glm::make_vec3(kSampleLampColor) * kSampleLampIntensity;
    lights.lampRange = kSampleLampRange;
    lights.sunPerVertex = renderingPath == kRenderPathVertexLit;
    if (renderingPath == kRenderPathPrePass)
    {
        lights.addedLight = {RawLightKind::kPoint, lights.lampPosition, glm::quat(1, 0, 0, 0), kSampleLampRange};
        lights.addedLight.shadowCubeSize = lampShadows && kSampleLampShadows != 0 ? kSampleLampShadowCubeSize : 0;
        lights.added = lights.lamp;
        lights.lamp = glm::vec3(0.0f);
    }
    lights.linearFog = true;
    lights.fogStart = kSampleFogStart;
    lights.fogEnd = kSampleFogEnd;
    lights.fogColor = glm::make_vec3(kSampleBackground);
    // The camera looks along +z (the engine's view space looks along -z).
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) *
                           glm::translate(glm::mat4(1.0f), -glm::make_vec3(kSampleCameraPosition));
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), float(width) / float(height), 0.3f, 1000.0f);
    const RawFrameTarget target{framebuffer.Name(), width, height, glm::make_vec4(kSampleBackground),
                                projection * view};
    RawDiffuseTextures textures;
    textures.falloff = FalloffTexels();
    const std::vector<uint8_t> bottomFirst = DrawRawDiffuseFrame(target, objects, lights, textures);
    std::vector<uint8_t> topFirst(bottomFirst.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomFirst.begin() + std::ptrdiff_t(size_t(height - 1 - y) * row), row,
                    topFirst.begin() + std::ptrdiff_t(size_t(y) * row));
    return topFirst;
}

// The largest difference of any channel of any pixel; 256 when the sizes differ.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// The part of an RGBA image at (left, top) of that size.
std::vector<uint8_t> Crop(const std::vector<uint8_t>& rgba, int width, int left, int top, int cropWidth,
                          int cropHeight)
{
    std::vector<uint8_t> part;
    for (int y = top; y < top + cropHeight; ++y)
    {
        const auto start = rgba.begin() + std::ptrdiff_t((size_t(y) * size_t(width) + size_t(left)) * 4);
        part.insert(part.end(), start, start + std::ptrdiff_t(size_t(cropWidth) * 4));
    }
    return part;
}

constexpr int kSampleFrameWidth = 160, kSampleFrameHeight = 120;

// The objects are drawn: the frame is not the cleared background alone, and it is lit.
void ExpectTheSceneDrawn(const std::vector<uint8_t>& frame, int width)
{
    const std::vector<uint8_t> background{49, 77, 121, 255};
    EXPECT_EQ(PixelAt(frame, width, 2, 2), background);
    int drawn = 0;
    for (size_t i = 0; i + 3 < frame.size(); i += 4)
        drawn += std::vector<uint8_t>(frame.begin() + std::ptrdiff_t(i), frame.begin() + std::ptrdiff_t(i + 4)) !=
                         background
                     ? 1
                     : 0;
    EXPECT_GT(drawn, int(frame.size() / 4) / 3);
}

// The sample level's headless screenshot, checked by pngcheck, as RGBA rows top first.
// The player runs under the environment given (variables before it, as a shell reads them) and its
// output goes to output when given.
std::vector<uint8_t> SampleScreenshot(const SampleDataOptions& options, const char* name,
                                      int frameWidth = kSampleFrameWidth, int frameHeight = kSampleFrameHeight,
                                      const std::string& environment = "", std::string* output = nullptr)
{
    StartEngineForSampleData();
    TemporaryFolder bundle;
    EXPECT_TRUE(WriteSampleDataFolder(bundle.Path(), options));
    const std::string png = bundle.File(name);
    CommandRun run = Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " " +
                           Player(bundle, "-headless -frames 3 -width " + std::to_string(frameWidth) +
                                              " -height " + std::to_string(frameHeight) + " -screenshot '" + png +
                                              "'"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "Ran 3 frames")) << run.output;
    if (output != nullptr)
        *output = run.output;
    if (Shell("command -v pngcheck").exitCode == 0)
    {
        const CommandRun check = Shell("pngcheck '" + png + "'");
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }
    else
    {
        ADD_FAILURE() << "pngcheck is missing (setup.sh installs it)";
    }
    if (const char* keep = std::getenv("OVRIN_KEEP_SCREENSHOTS"))
        Shell("cp '" + png + "' '" + std::string(keep) + "/" + name + "'");
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::string error;
    EXPECT_TRUE(ReadPNGFile(png, width, height, pixels, error)) << error;
    EXPECT_EQ(width, frameWidth);
    EXPECT_EQ(height, frameHeight);
    return pixels;
}

TEST(PlayerExecutable, TheSampleLevelsHeadlessScreenshotIsItsRawGLFrame)
{
    // The raw-GL peer draws no shadows.
    const std::vector<uint8_t> pixels = SampleScreenshot({.bobbingSphere = false, .sunShadows = 0}, "sample.png");
    ASSERT_EQ(pixels.size(), size_t(kSampleFrameWidth) * kSampleFrameHeight * 4);
    ExpectTheSceneDrawn(pixels, kSampleFrameWidth);
    EXPECT_LE(LargestDifference(pixels, RawSampleFrame(kSampleFrameWidth, kSampleFrameHeight)), 1);
}

// The sun's shadows, hard and soft: every pixel is the raw-GL frame's, either sunlit or in the sun's
// full shadow (strength 1 takes the sun's whole contribution) within 2, but for the few on a
// shadow's edge (and, soft, its blur); the floor under the cube and the sphere is shadowed, the
// objects' lit faces and the floor before them are not.
TEST(PlayerExecutable, TheSampleLevelsSunShadowsTheFloorUnderTheCubeAndTheSphere)
{
    const std::vector<uint8_t> lit = RawSampleFrame(kSampleFrameWidth, kSampleFrameHeight);
    const std::vector<uint8_t> dark = RawSampleFrame(kSampleFrameWidth, kSampleFrameHeight, false);
    struct ShadowCase
    {
        const char* name;
        int sunShadows;
        int mostOnEdges; // pixels matching neither frame, of 160 x 120
    };
    // Hard: the filtered rim of both shadows, about one pixel wide.
    const ShadowCase cases[] = {{"hard.png", 1, 200}, {"soft.png", 2, 900}};
    for (const ShadowCase& shadowCase : cases)
    {
        SCOPED_TRACE(shadowCase.name);
        const std::vector<uint8_t> pixels = SampleScreenshot({.bobbingSphere = false, .sunShadows = shadowCase.sunShadows}, shadowCase.name);
        ASSERT_EQ(pixels.size(), lit.size());
        ExpectTheSceneDrawn(pixels, kSampleFrameWidth);
        int shadowed = 0, sunlit = 0, neither = 0, darkerThanLit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            int toLit = 0, toDark = 0;
            for (size_t c = 0; c < 3; ++c)
            {
                toLit = std::max(toLit, std::abs(int(pixels[i + c]) - int(lit[i + c])));
                toDark = std::max(toDark, std::abs(int(pixels[i + c]) - int(dark[i + c])));
            }
            const bool differs = LargestDifference({lit.begin() + std::ptrdiff_t(i), lit.begin() + std::ptrdiff_t(i + 3)},
                                                   {dark.begin() + std::ptrdiff_t(i), dark.begin() + std::ptrdiff_t(i + 3)}) > 4;
            if (toLit <= 2)
                ++sunlit;
            else if (toDark <= 2 && differs)
                ++shadowed;
            else
                ++neither;
            if (int(pixels[i]) + int(pixels[i + 1]) + int(pixels[i + 2]) <
                int(lit[i]) + int(lit[i + 1]) + int(lit[i + 2]))
                ++darkerThanLit;
        }
        EXPECT_LE(neither, shadowCase.mostOnEdges);
        EXPECT_GT(shadowed, 150);
        EXPECT_GT(sunlit, int(pixels.size() / 4) / 2);
        // Shadows only take light away.
        EXPECT_GE(darkerThanLit, shadowed);
        // Below each caster (a little towards the light's far side) the floor is shadowed; the
        // floor at the bottom of the frame, before the objects, is sunlit.
        const auto at = [&](const std::vector<uint8_t>& image, int x, int y) {
            return PixelAt(image, kSampleFrameWidth, x, y);
        };
        EXPECT_EQ(at(pixels, kSampleFrameWidth / 2, kSampleFrameHeight - 3), at(lit, kSampleFrameWidth / 2, kSampleFrameHeight - 3));
    }
}

// The sample level's shapes as the shadows see them: the unit cube, the sphere of radius 0.5 (its
// mesh's facets lie within 0.01 of it) and the floor, the plane y = -1 over x in [-5, 5], z in [0, 10].
struct SampleGeometry
{
    glm::vec3 cube = glm::make_vec3(kSampleShapes[0].position),
              sphere = glm::make_vec3(kSampleShapes[1].position);
    float floorY = kSampleShapes[2].position[1];
};

enum class SunlitPixel
{
    kUnsure,
    kLit,
    kShadowed,
};

// Whether the sun reaches what a pixel (rows from the top) shows, by the camera's ray to the first
// shape it meets and the ray from there toward the sun against the other shapes: the map holds each
// caster's faces turned from the sun, pushed away from it by the light's bias (0.05, in world units
// along its direction), so a point is shadowed where the ray enters a caster farther than the bias
// (under the sphere, which stands 0.01 above the floor, the floor is lit up to where its underside
// is that far). Sure for every ray within margin (world units) of the pixel's; a pixel on a shape's
// outline, or on a face turned from the sun or almost along it (lit and unlit look alike there), is
// unsure.
SunlitPixel ClassifySunlitPixel(const SampleGeometry& scene, int x, int y, int width, int height,
                                float margin)
{
    const float t = std::tan(glm::radians(30.0f));
    const glm::vec3 eye = glm::make_vec3(kSampleCameraPosition);
    const glm::vec3 ray = glm::normalize(glm::vec3((2.0f * (x + 0.5f) / width - 1.0f) * t * width / height,
                                                   (1.0f - 2.0f * (y + 0.5f) / height) * t, 1.0f));
    const float outline = 0.03f;
    float nearest = 1e9f;
    int shape = -1; // 0 cube, 1 sphere, 2 floor
    float enter = 0.0f, leave = 0.0f;
    for (int grown = 0; grown < 2; ++grown)
    {
        const float grow = grown == 0 ? -outline : outline;
        const bool cube = RayThroughBox(eye, ray, scene.cube, 0.5f + grow, enter, leave);
        const float cubeAt = enter;
        const bool sphere = RayThroughSphere(eye, ray, scene.sphere, 0.5f + grow, enter, leave);
        const float sphereAt = enter;
        // Shrunk and grown, the ray must meet the same shape first.
        int first = 2;
        float at = (scene.floorY - eye.y) / ray.y;
        if (ray.y >= 0.0f)
            at = 1e9f, first = -1;
        if (cube && cubeAt < at)
            at = cubeAt, first = 0;
        if (sphere && sphereAt < at)
            at = sphereAt, first = 1;
        if (grown == 0)
            shape = first, nearest = at;
        else if (first != shape)
            return SunlitPixel::kUnsure;
    }
    if (shape < 0)
        return SunlitPixel::kUnsure;
    const glm::vec3 point = eye + ray * nearest;
    if (shape == 2 && (std::fabs(point.x) > 5.0f - outline || point.z < outline || point.z > 10.0f - outline))
        return SunlitPixel::kUnsure;
    const glm::quat turn(kSampleSunRotation[3], kSampleSunRotation[0], kSampleSunRotation[1],
                         kSampleSunRotation[2]);
    const glm::vec3 toward = glm::normalize(glm::normalize(turn) * glm::vec3(0, 0, -1));
    const glm::vec3 normal = shape == 0   ? glm::vec3(0.0f)
                             : shape == 1 ? glm::normalize(point - scene.sphere)
                                          : glm::vec3(0, 1, 0);
    if (shape != 0 && glm::dot(normal, toward) < 0.15f)
        return SunlitPixel::kUnsure;
    if (shape == 0)
    {
        // The cube face the point lies on.
        const glm::vec3 local = point - scene.cube;
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (std::fabs(local[a]) > std::fabs(local[axis]))
                axis = a;
        glm::vec3 faceNormal(0.0f);
        faceNormal[axis] = local[axis] > 0.0f ? 1.0f : -1.0f;
        if (glm::dot(faceNormal, toward) < 0.15f)
            return SunlitPixel::kUnsure;
    }
    // Every ray within the margin meets the shrunk caster and enters the grown one farther than
    // the bias (and the map's depth steps): shadowed; none meets the grown one: lit.
    constexpr float kBias = 0.05f, kDepthSlack = 0.01f;
    bool surelyShadowed = false, perhapsShadowed = false;
    for (int caster = 0; caster < 2; ++caster)
    {
        if (caster == shape)
            continue; // a convex shape shadows none of its faces turned to the sun
        const auto meets = [&](float radius) {
            return caster == 0 ? RayThroughBox(point, toward, scene.cube, radius, enter, leave)
                               : RayThroughSphere(point, toward, scene.sphere, radius, enter, leave);
        };
        const bool grownMet = meets(0.5f + margin);
        const float grownEnter = enter;
        perhapsShadowed = perhapsShadowed || grownMet;
        surelyShadowed = surelyShadowed || (grownMet && grownEnter > kBias + kDepthSlack && meets(0.5f - margin));
    }
    return surelyShadowed ? SunlitPixel::kShadowed : perhapsShadowed ? SunlitPixel::kUnsure : SunlitPixel::kLit;
}

// The hard shadows at 640 x 480 against the geometry: every sure pixel is the raw-GL frame's, sunlit
// or in the sun's full shadow, within 2; on the ES 3.0 device (collected in screen space) and on
// the ES 2.0 device (the map read by each object's base pass), which reports shadow support on
// Mesa. The margin is 1.5 texels of the cascade (the "Good" level's 1024-texel map: on ES 3.0 two
// tiles of 512 texels across at most the 29-unit sphere of the first third of the 40-unit shadow
// distance, on ES 2.0 one cascade across at most the 86-unit sphere of all of it) and the
// sphere's facets.
TEST(PlayerExecutable, TheSampleLevelsHardShadowsFallWhereTheSunsRaysMeetTheCubeAndTheSphere)
{
    constexpr int width = 640, height = 480;
    const std::vector<uint8_t> lit = RawSampleFrame(width, height);
    const std::vector<uint8_t> dark = RawSampleFrame(width, height, false);
    const struct
    {
        const char* name;
        const char* environment;
        const char* device;
        float margin;
    } devices[] = {{"ES 3.0", "", "Creating OpenGL ES 3.0 graphics device", 1.5f * 29.0f / 512.0f + 0.01f},
                   {"ES 2.0", "MESA_GLES_VERSION_OVERRIDE=2.0", "Creating OpenGLES2.0 graphics device",
                    1.5f * 86.0f / 1024.0f + 0.01f}};
    const SampleGeometry scene;
    for (const auto& device : devices)
    {
        SCOPED_TRACE(device.name);
        std::string output;
        const std::vector<uint8_t> pixels =
            SampleScreenshot({.bobbingSphere = false, .sunShadows = 1}, "analytic.png", width, height, device.environment, &output);
        ASSERT_EQ(pixels.size(), lit.size());
        EXPECT_TRUE(Contains(output, device.device)) << output;
        int sureLit = 0, sureShadowed = 0, wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const SunlitPixel expected = ClassifySunlitPixel(scene, x, y, width, height, device.margin);
                if (expected == SunlitPixel::kUnsure)
                    continue;
                const size_t i = (size_t(y) * width + size_t(x)) * 4;
                const std::vector<uint8_t>& reference = expected == SunlitPixel::kLit ? lit : dark;
                int difference = 0, lightsContribution = 0;
                for (size_t c = 0; c < 3; ++c)
                {
                    difference = std::max(difference, std::abs(int(pixels[i + c]) - int(reference[i + c])));
                    lightsContribution = std::max(lightsContribution, std::abs(int(lit[i + c]) - int(dark[i + c])));
                }
                (expected == SunlitPixel::kLit ? sureLit : sureShadowed) += lightsContribution > 4 ? 1 : 0;
                if (difference > 2 && ++wrong <= 10)
                    ADD_FAILURE() << (expected == SunlitPixel::kLit ? "sunlit" : "shadowed") << " pixel " << x
                                  << ", " << y << " is " << difference << " off";
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(sureShadowed, 1500);
        EXPECT_GT(sureLit, width * height / 4);
    }
}

// The game time of a frame of a headless run of frames: the level's first frame holds time at 0,
// the next steps 0.02 s (as the first after a pause does) and every later one the player's fixed
// frame of 1/30 s (float steps added up in double, as the clock adds them); the run ends with one
// frame more, after the pause that ends it, 0.02 s later, whose picture the screenshot is.
double HeadlessFrameTime(int frame, int frames)
{
    double time = frame >= 2 ? 0.02 : 0.0;
    for (int i = 3; i <= std::min(frame, frames); ++i)
        time += double(1.0f / 30.0f);
    return frame > frames ? time + 0.02 : time;
}

// The lines "bob <frame> <time>" the sample's Bobber logs over a headless run of frames: the clip's
// event fires in the frame whose step of the looping clip's time passes one of its times.
std::vector<std::string> ExpectedBobLines(int frames)
{
    std::vector<std::string> lines;
    for (int frame = 2; frame <= frames + 1; ++frame)
    {
        const double from = HeadlessFrameTime(frame - 1, frames), to = HeadlessFrameTime(frame, frames);
        for (double at = kSampleBobEventTime; at <= to; at += kSampleBobLength)
            if (at > from)
            {
                char line[64];
                std::snprintf(line, sizeof(line), "bob %d %.4f", frame, to);
                lines.emplace_back(line);
            }
    }
    return lines;
}

std::vector<std::string> BobLinesOf(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);)
        if (line.rfind("bob ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// The sphere bobs and turns: the writer's bundle run headless for 20 and for 40 frames logs the
// clip's events as its keys place them, and each last frame (of a bundle without shadows, which the
// raw-GL peer does not draw) is the raw-GL frame with the sphere where the Hermite segments of the
// keys put it at that frame's time, within 1 of 255; the two frames differ.
TEST(PlayerExecutable, TheSampleSphereBobsAndTurnsAsItsClipsKeysPlaceIt)
{
    StartEngineForSampleData();
    TemporaryFolder scripted, unshadowed;
    const std::string writer = (std::filesystem::path(PlayerPath()).parent_path() / "WriteSampleDataFolder").string();
    const CommandRun written = Shell("ALSOFT_DRIVERS=null '" + writer + "' '" + scripted.Path() + "'");
    ASSERT_EQ(written.exitCode, 0) << written.output;
    ASSERT_TRUE(WriteSampleDataFolder(unshadowed.Path(), {.sunShadows = 0}));
    std::vector<uint8_t> frames[2];
    const int counts[] = {20, 40};
    for (int i = 0; i < 2; ++i)
    {
        const int count = counts[i];
        SCOPED_TRACE(count);
        const std::string options = "-headless -frames " + std::to_string(count);
        const CommandRun run = Shell("env -u DISPLAY -u WAYLAND_DISPLAY ALSOFT_DRIVERS=null " + Player(scripted, options));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(BobLinesOf(run.output), ExpectedBobLines(count)) << run.output;

        const std::string png = unshadowed.File("bob" + std::to_string(count) + ".png");
        const CommandRun shot = Shell("env -u DISPLAY -u WAYLAND_DISPLAY ALSOFT_DRIVERS=null " +
                                      Player(unshadowed, options + " -width " + std::to_string(kSampleFrameWidth) +
                                                             " -height " + std::to_string(kSampleFrameHeight) +
                                                             " -screenshot '" + png + "'"));
        EXPECT_EQ(shot.exitCode, 0) << shot.output;
        if (const char* keep = std::getenv("OVRIN_KEEP_SCREENSHOTS"))
            Shell("cp '" + png + "' '" + std::string(keep) + "/'");
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(ReadPNGFile(png, width, height, frames[i], error)) << error;
        ASSERT_EQ(frames[i].size(), size_t(kSampleFrameWidth) * kSampleFrameHeight * 4);
        ExpectTheSceneDrawn(frames[i], kSampleFrameWidth);
        const SpherePose pose = BobbingSphere(float(HeadlessFrameTime(count + 1, count)));
        EXPECT_LE(LargestDifference(frames[i], RawSampleFrame(kSampleFrameWidth, kSampleFrameHeight, true, pose)), 1);
    }
    EXPECT_GT(LargestDifference(frames[0], frames[1]), 8);
}

// The skinned arm's controller as its transition rules run it (SampleArm.h), one evaluation a frame
// after the script's update: each state's normalised time grows by the step over its clip's
// length; a transition whose condition holds starts with its destination at time 0 and its own
// time at 0, and from the next frame grows by the step over the source's length and over its
// duration (a share of that length); once it reaches 1 the destination is the current state, and a
// trigger it used is used up.
struct ArmController
{
    int current = 0, next = 0; // 0 Idle, 1 Wave
    float time = 0, nextTime = 0, transition = 0;
    bool inTransition = false, waving = false, nod = false;

    static const SampleArmClip& Clip(int state) { return state == 0 ? kSampleArmIdle : kSampleArmWave; }
    void Step(float delta)
    {
        time += delta / Clip(current).length;
        bool started = false;
        if (!inTransition && (current == 0 ? waving : nod))
        {
            inTransition = started = true;
            next = 1 - current;
            nextTime = transition = 0;
        }
        if (!inTransition || started)
            return;
        transition += delta / Clip(current).length / (current == 0 ? kSampleArmToWaveDuration : kSampleArmToIdleDuration);
        nextTime += delta / Clip(next).length;
        if (transition < 1)
            return;
        nod = nod && current == 0;
        current = next;
        time = nextTime;
        inTransition = false;
    }
};

int32_t NameHash(const std::string& name)
{
    return int32_t(crc32(0, reinterpret_cast<const Bytef*>(name.data()), uInt(name.size())));
}

// The frame time of a frame of a headless run: as HeadlessFrameTime adds them up, but for the first
// frame, whose time is the clock's starting step of 0.02 s though the clock starts there at 0.
float HeadlessFrameStep(int frame, int frames)
{
    return frame <= 2 || frame > frames ? 0.02f : 1.0f / 30.0f;
}

// The arm's controller over a headless run of frames (its last frame, frames + 1, after the pause)
// with "ArmWaver" setting its parameters, and the lines it logs.
ArmController RunArmController(int frames, std::vector<std::string>* lines = nullptr)
{
    ArmController controller;
    for (int frame = 1; frame <= frames + 1; ++frame)
    {
        controller.waving = controller.waving || frame == kSampleArmWaveFrame;
        controller.nod = controller.nod || frame == kSampleArmNodFrame;
        if (lines != nullptr && frame % kSampleArmLogEvery == 0)
        {
            const SampleArmClip& clip = ArmController::Clip(controller.current);
            char line[128];
            std::snprintf(line, sizeof(line), "ArmWaver: frame %d state %d time %.4f length %.4f", frame,
                          NameHash(std::string(kSampleArmLayer) + "." + clip.name), double(controller.time),
                          double(clip.length));
            lines->emplace_back(line);
        }
        controller.Step(HeadlessFrameStep(frame, frames));
    }
    return controller;
}

// A bone's turn in a clip at a state's normalised time: the looping clip's time, and the Hermite
// segments of the keys' quaternion z and w.
glm::quat ArmTurn(const SampleArmClip& clip, int bone, float normalizedTime)
{
    const float t = (normalizedTime - std::trunc(normalizedTime)) * clip.length;
    std::array<SampleBobKey, 3> z{}, w{};
    for (size_t k = 0; k < 3; ++k)
    {
        const SampleArmRotationKey key = SampleArmRotationKeyOf(clip.keys[bone][k]);
        z[k] = {key.time, key.z, key.zSlope, key.zSlope};
        w[k] = {key.time, key.w, key.wSlope, key.wSlope};
    }
    return glm::quat(HermiteAt(w, t), 0.0f, 0.0f, HermiteAt(z, t));
}

// The arm as the controller poses it: each bone's turn (in a transition the two states' turns
// summed by their weights, then made unit), each bone's world matrix down the chain from the
// Animator's, the skin matrices of the palette (into the Animator's space, by the bones' bind
// poses) and the mesh's vertices and normals blended by them.
RawMesh PosedArm(const ArmController& controller)
{
    const glm::vec3 armAt = glm::make_vec3(kSampleArmPosition);
    const glm::mat4 root = glm::translate(glm::mat4(1.0f), armAt);
    glm::mat4 world = root;
    glm::vec3 rest(0.0f);
    glm::mat4 palette[kSampleArmBones];
    const float blend = controller.inTransition ? std::clamp(controller.transition, 0.0f, 1.0f) : 0.0f;
    for (int bone = 0; bone < kSampleArmBones; ++bone)
    {
        glm::quat turn = ArmTurn(ArmController::Clip(controller.current), bone, controller.time);
        if (blend > 0)
        {
            const glm::quat to = ArmTurn(ArmController::Clip(controller.next), bone, controller.nextTime);
            turn = turn * (1 - blend) + to * (glm::dot(turn, to) < 0 ? -blend : blend);
        }
        const glm::vec3 offset = glm::make_vec3(kSampleArmBoneOffsets[bone]);
        world = world * glm::translate(glm::mat4(1.0f), offset) * glm::mat4_cast(glm::normalize(turn));
        rest += offset;
        palette[bone] = glm::inverse(root) * world * glm::translate(glm::mat4(1.0f), -rest);
    }
    std::vector<SampleArmVertex> vertices;
    std::vector<uint16_t> indices;
    BuildSampleArmMesh(vertices, indices);
    RawMesh mesh;
    for (const SampleArmVertex& v : vertices)
    {
        glm::vec4 position(0.0f), normal(0.0f);
        for (int i = 0; i < 2; ++i)
        {
            position += v.weights[i] * (palette[v.bones[i]] * glm::vec4(glm::make_vec3(v.position), 1.0f));
            normal += v.weights[i] * (palette[v.bones[i]] * glm::vec4(glm::make_vec3(v.normal), 0.0f));
        }
        mesh.positions.emplace_back(position);
        mesh.normals.emplace_back(normal);
        mesh.uvs.emplace_back(v.uv[0], v.uv[1]);
    }
    mesh.indices = indices;
    return mesh;
}

// The skinned arm beside the sample level's shapes: its script sets "waving" and fires "nod", and the
// states it logs every tenth frame are those the controller's transition rules give; the frames
// after 10, 30 and 50 frames (of bundles without shadows, which the raw-GL peer does not draw) are
// the raw-GL frame with the arm posed by the test's own evaluation of the clips' keys and skinned by
// its own palette, within 1 of 255, skinned on the CPU and on the GPU. Idle, waving and back to
// Idle after the nod: the three frames differ.
TEST(PlayerExecutable, TheSkinnedArmWavesAsItsControllerAndClipsPoseIt)
{
    const int counts[] = {10, 30, 50};
    std::vector<std::string> expected;
    RunArmController(counts[2], &expected);
    // Written by the writer, which runs the script runtime: the sample script's fields are stored.
    const std::string writer = (std::filesystem::path(PlayerPath()).parent_path() / "WriteSampleDataFolder").string();
    std::vector<uint8_t> frames[2][3];
    for (int gpu = 0; gpu < 2; ++gpu)
    {
        SCOPED_TRACE(gpu == 1 ? "GPU skinning" : "CPU skinning");
        TemporaryFolder bundle;
        const CommandRun written = Shell("ALSOFT_DRIVERS=null '" + writer + "' '" + bundle.Path() +
                                         "' --skinned-arm --no-sun-shadows" + (gpu == 1 ? " --gpu-skinning" : ""));
        ASSERT_EQ(written.exitCode, 0) << written.output;
        // The three runs at once, each with a user folder of its own.
        std::vector<std::future<CommandRun>> runs;
        for (int count : counts)
            runs.push_back(std::async(std::launch::async, [&bundle, count] {
                const std::string name = "arm" + std::to_string(count);
                return Shell("env -u DISPLAY -u WAYLAND_DISPLAY ALSOFT_DRIVERS=null " + KeepGLDriverLoaded() +
                             "OVRIN_BUNDLE_PATH='" + bundle.Path() + "' OVRIN_USER_DATA_PATH='" + bundle.File(name) +
                             "' '" + PlayerPath() + "' -headless -frames " + std::to_string(count) + " -width " +
                             std::to_string(kSampleFrameWidth) + " -height " + std::to_string(kSampleFrameHeight) +
                             " -screenshot '" + bundle.File(name + ".png") + "'");
            }));
        for (int i = 0; i < 3; ++i)
        {
            const int count = counts[i];
            SCOPED_TRACE(std::to_string(count) + " frames");
            const CommandRun run = runs[size_t(i)].get();
            EXPECT_EQ(run.exitCode, 0) << run.output;
            std::vector<std::string> lines;
            std::istringstream text(run.output);
            for (std::string line; std::getline(text, line);)
                if (line.rfind("ArmWaver: ", 0) == 0)
                    lines.push_back(line);
            EXPECT_EQ(lines, std::vector<std::string>(expected.begin(), expected.begin() + count / kSampleArmLogEvery))
                << run.output;

            const std::string png = bundle.File("arm" + std::to_string(count) + ".png");
            if (const char* keep = std::getenv("OVRIN_KEEP_SCREENSHOTS"))
                Shell("cp '" + png + "' '" + std::string(keep) + "/" + (gpu == 1 ? "gpu-" : "cpu-") +
                      std::filesystem::path(png).filename().string() + "'");
            int width = 0, height = 0;
            std::string error;
            ASSERT_TRUE(ReadPNGFile(png, width, height, frames[gpu][i], error)) << error;
            ASSERT_EQ(frames[gpu][i].size(), size_t(kSampleFrameWidth) * kSampleFrameHeight * 4);
            const RawMesh arm = PosedArm(RunArmController(count));
            const RawDiffuseObject drawn{&arm, glm::translate(glm::mat4(1.0f), glm::make_vec3(kSampleArmPosition)),
                                         glm::make_vec4(kSampleArmColor)};
            const SpherePose sphere = BobbingSphere(float(HeadlessFrameTime(count + 1, count)));
            EXPECT_LE(LargestDifference(frames[gpu][i], RawSampleFrame(kSampleFrameWidth, kSampleFrameHeight, true,
                                                                       sphere, {drawn})),
                      1);
        }
    }
    for (int gpu = 0; gpu < 2; ++gpu)
    {
        EXPECT_GT(LargestDifference(frames[gpu][0], frames[gpu][1]), 8);
        EXPECT_GT(LargestDifference(frames[gpu][1], frames[gpu][2]), 8);
    }
}

TEST(PlayerExecutable, TheSampleLevelInAWindowUnderAVirtualDisplayIsItsRawGLFrame)
{
    if (Shell("command -v xvfb-run && command -v import").exitCode != 0)
        GTEST_SKIP() << "xvfb-run or ImageMagick missing";
    StartEngineForSampleData();
    TemporaryFolder bundle;
    // The raw-GL peer draws no shadows.
    ASSERT_TRUE(WriteSampleDataFolder(bundle.Path(), {.bobbingSphere = false, .sunShadows = 0}));
    // With the sphere still every frame is the same picture: the one captured is the one drawn first.
    const WindowCapture capture = CaptureTheWindow(bundle, kSampleFrameWidth, kSampleFrameHeight);
    EXPECT_EQ(capture.run.exitCode, 0) << capture.run.output << capture.player;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(capture.shot, width, height, pixels, error)) << error;
    ASSERT_EQ(width, 400);
    ASSERT_EQ(height, 300);
    // The window sits centred on the screen.
    const std::vector<uint8_t> window = Crop(pixels, width, (400 - kSampleFrameWidth) / 2,
                                             (300 - kSampleFrameHeight) / 2, kSampleFrameWidth, kSampleFrameHeight);
    ExpectTheSceneDrawn(window, kSampleFrameWidth);
    EXPECT_LE(LargestDifference(window, RawSampleFrame(kSampleFrameWidth, kSampleFrameHeight)), 1);
}
// An input script drives the run to its end: its steps run on the sample level, its shots are the
// same on every run (the clocks step by fixed frames), a bad line ends the player before its first
// frame with status 2, and a failed step ends the run with status 1 and names the step.
TEST(PlayerExecutable, AnInputScriptDrivesTheRunAndEndsIt)
{
    StartEngineForSampleData();
    TemporaryFolder bundle;
    ASSERT_TRUE(WriteSampleDataFolder(bundle.Path()));
    const std::string headless = "env -u DISPLAY -u WAYLAND_DISPLAY ";
    const auto script = [&](const std::string& name, const std::string& text) {
        std::ofstream(bundle.File(name)) << text;
        return bundle.File(name);
    };
    std::string shots[2];
    for (std::string& shot : shots)
    {
        shot = bundle.File("shot" + std::to_string(&shot - shots) + ".png");
        const std::string steps = script("steps.txt", "wait Cube visible 10\n@+2 tap Cube\nexpect Cube active true\n"
                                                      "expect \"Main Camera\" children 0\n@+1 key space\nshot " + shot +
                                                      "\nlog the script is done\n");
        CommandRun run = Shell(headless + Player(bundle, "-width 160 -height 120 -input '" + steps + "'"));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(Contains(run.output, "the script is done\n")) << run.output;
        EXPECT_TRUE(Contains(run.output, "Ran 6 frames")) << run.output;
    }
    EXPECT_EQ(TextOfFile(shots[0]), TextOfFile(shots[1]));
    EXPECT_FALSE(TextOfFile(shots[0]).empty());

    const std::string bad = script("bad.txt", "wait Cube 10\n@1 hop Cube\n");
    CommandRun refused = Shell(headless + Player(bundle, "-input '" + bad + "'"));
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_TRUE(Contains(refused.output, "OvrinPlayer: " + bad + ":2: unknown step \"hop\"\n")) << refused.output;
    EXPECT_FALSE(Contains(refused.output, "Rendering")) << "a bad script ends the run before it starts";

    const std::string failing = script("failing.txt", "@2 expect Sphere active false\nlog never\n");
    CommandRun failed = Shell(headless + Player(bundle, "-input '" + failing + "'"));
    EXPECT_EQ(failed.exitCode, 1) << failed.output;
    EXPECT_TRUE(Contains(failed.output, failing + ":1: expect Sphere active: wanted \"false\", found \"true\" (frame 2)"))
        << failed.output;
    EXPECT_FALSE(Contains(failed.output, "never\n")) << failed.output;

    const std::string unknownKey = script("key.txt", "@1 key nosuchkey\n");
    CommandRun invalid = Shell(headless + Player(bundle, "-input '" + unknownKey + "'"));
    EXPECT_EQ(invalid.exitCode, 2) << invalid.output;
    EXPECT_TRUE(Contains(invalid.output, unknownKey + ":1: unknown key \"nosuchkey\"")) << invalid.output;
}
}

// The lamp's shadow on a pre-pass frame, against the frame without it: the cube's falls on the floor
// to its left (the lamp stands before it, to its right), darkening most of the lower left of the
// frame; shadows only take light away.
void ExpectTheLampsShadowBesideTheCube(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& unshadowed)
{
    ASSERT_EQ(frame.size(), unshadowed.size());
    int lowerLeft = 0, lighter = 0;
    for (int y = kSampleFrameHeight * 3 / 5; y < kSampleFrameHeight; ++y)
        for (int x = 0; x < kSampleFrameWidth * 2 / 5; ++x)
        {
            const size_t i = (size_t(y) * kSampleFrameWidth + size_t(x)) * 4;
            lowerLeft += int(unshadowed[i]) - int(frame[i]) > 2 ? 1 : 0;
        }
    for (size_t i = 0; i < frame.size(); i += 4)
        lighter += int(frame[i]) - int(unshadowed[i]) > 2 ? 1 : 0;
    EXPECT_GT(lowerLeft, 200);
    EXPECT_EQ(lighter, 0);
}

// The sample level on the vertex-lit and the light pre-pass path (WriteSampleDataFolder --path), on
// both devices: the headless screenshots are the raw-GL frames of each path's lighting; the pre-pass
// light buffer's eight bits of 2^-light keep its frame within two steps. The pre-pass path draws the
// lamp's hard shadows, which the raw-GL frame reads from a distance cube of its own. With the sun's
// hard shadows the pre-pass frame is the forward one but for the shadows' rims.
TEST(PlayerExecutable, TheSampleLevelsVertexLitAndPrePassScreenshotsAreTheirRawGLFrames)
{
    const struct
    {
        const char* name;
        int path;
        int tolerance;
        const char* environment;
    } cases[] = {{"vertexlit.png", kRenderPathVertexLit, 1, ""},
                 {"prepass.png", kRenderPathPrePass, 2, ""},
                 {"vertexlit-es2.png", kRenderPathVertexLit, 1, "MESA_GLES_VERSION_OVERRIDE=2.0"},
                 {"prepass-es2.png", kRenderPathPrePass, 2, "MESA_GLES_VERSION_OVERRIDE=2.0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string output;
        const std::vector<uint8_t> pixels =
            SampleScreenshot({.bobbingSphere = false, .sunShadows = 0, .renderingPath = c.path}, c.name,
                             kSampleFrameWidth, kSampleFrameHeight, c.environment, &output);
        EXPECT_TRUE(Contains(output, *c.environment != 0 ? "Creating OpenGLES2.0 graphics device"
                                                         : "Creating OpenGL ES 3.0 graphics device"))
            << output;
        ASSERT_EQ(pixels.size(), size_t(kSampleFrameWidth) * kSampleFrameHeight * 4);
        ExpectTheSceneDrawn(pixels, kSampleFrameWidth);
        const std::vector<uint8_t> peer =
            RawSampleFrame(kSampleFrameWidth, kSampleFrameHeight, true, StillSphere(), {}, c.path);
        EXPECT_LE(LargestDifference(pixels, peer), c.tolerance);
        if (c.path == kRenderPathPrePass && kSampleLampShadows != 0)
            ExpectTheLampsShadowBesideTheCube(pixels, RawSampleFrame(kSampleFrameWidth, kSampleFrameHeight, true,
                                                                     StillSphere(), {}, c.path, false));
    }
    // Each pixel of the shadowed frame is sunlit or in the sun's full shadow (strength 1), but for
    // the shadows' rims; the floor under the cube and the sphere is shadowed.
    const std::vector<uint8_t> prePass =
        SampleScreenshot({.bobbingSphere = false, .sunShadows = 1, .renderingPath = kRenderPathPrePass}, "prepass-hard.png");
    const std::vector<uint8_t> lit =
        RawSampleFrame(kSampleFrameWidth, kSampleFrameHeight, true, StillSphere(), {}, kRenderPathPrePass);
    const std::vector<uint8_t> dark =
        RawSampleFrame(kSampleFrameWidth, kSampleFrameHeight, false, StillSphere(), {}, kRenderPathPrePass);
    ASSERT_EQ(prePass.size(), lit.size());
    int neither = 0, shadowed = 0, sunlit = 0;
    for (size_t i = 0; i < prePass.size(); i += 4)
    {
        int toLit = 0, toDark = 0, sun = 0;
        for (size_t c = 0; c < 3; ++c)
        {
            toLit = std::max(toLit, std::abs(int(prePass[i + c]) - int(lit[i + c])));
            toDark = std::max(toDark, std::abs(int(prePass[i + c]) - int(dark[i + c])));
            sun = std::max(sun, std::abs(int(lit[i + c]) - int(dark[i + c])));
        }
        neither += toLit > 2 && toDark > 2 ? 1 : 0;
        shadowed += toLit > 2 && toDark <= 2 ? 1 : 0;
        sunlit += toLit <= 2 && sun > 4 ? 1 : 0;
    }
    EXPECT_LE(neither, 200);
    EXPECT_GT(shadowed, 200);
    EXPECT_GT(sunlit, 4 * shadowed) << shadowed;
}

// The sample level's effects (WriteSampleDataFolder --effects): the lamp's halo adds its glow over
// the forward frame. By hand: the halo's size is the halo strength times the lamp's range; its colour
// the lamp's times its intensity and the strength, in bytes, faded by (k + 1) / 256 as it stands
// between one and two sizes away; the disc's centre, pulled a third of the size toward the camera,
// adds that colour (the falloff's full texel) less its linear fog; past the disc's rim nothing changes.
TEST(PlayerExecutable, TheSampleLevelsEffectsScreenshotAddsTheLampsHaloToItsForwardFrame)
{
    const std::vector<uint8_t> pixels =
        SampleScreenshot({.bobbingSphere = false, .sunShadows = 0, .effects = true}, "effects.png");
    const std::vector<uint8_t> base = RawSampleFrame(kSampleFrameWidth, kSampleFrameHeight);
    ASSERT_EQ(pixels.size(), base.size());

    const float size = RenderSettings::kDefaultHaloStrength * kSampleLampRange;
    const glm::vec3 view = glm::make_vec3(kSampleLampPosition) - glm::make_vec3(kSampleCameraPosition);
    const int k = std::clamp(int(255.0f * view.z / size - 255.0f + 0.5f), 0, 255);
    const float apexDepth = view.z - 0.333f * size;
    const float fog = (kSampleFogEnd - apexDepth) / (kSampleFogEnd - kSampleFogStart);
    const float scale = kSampleLampIntensity * RenderSettings::kDefaultHaloStrength;
    const float focal = 1.0f / std::tan(glm::radians(30.0f));
    const float aspect = float(kSampleFrameWidth) / float(kSampleFrameHeight);
    const auto column = [&](float x, float depth) { return (x / depth * focal / aspect + 1.0f) * 0.5f * kSampleFrameWidth; };
    const auto row = [&](float y, float depth) { return (1.0f - y / depth * focal) * 0.5f * kSampleFrameHeight; };
    const auto added = [&](int x, int y, int c) {
        const size_t i = (size_t(y) * kSampleFrameWidth + size_t(x)) * 4 + size_t(c);
        return int(pixels[i]) - int(base[i]);
    };

    const int cx = int(column(view.x, apexDepth)), cy = int(row(view.y, apexDepth));
    for (int c = 0; c < 3; ++c)
    {
        const int byte = int(kSampleLampColor[c] * scale * 255.0f + 0.5f);
        const float expected = float((byte * (k + 1)) >> 8) * fog;
        EXPECT_NEAR(float(added(cx, cy, c)), expected, 2.0f) << "the halo's centre, channel " << c;
    }
    // Outward along the centre's row the glow only fades, to under half the centre's near the rim.
    for (int x = cx; x > 12; --x)
        EXPECT_LE(added(x - 1, cy, 0), added(x, cy, 0) + 1) << x;
    EXPECT_LT(added(12, cy, 0), added(cx, cy, 0) / 2);
    // Right of the rim's projection (the rim at the lamp's depth) the frame is the forward one.
    const int rimRight = int(std::ceil(column(view.x + size, view.z)));
    ASSERT_LT(rimRight, kSampleFrameWidth - 4);
    const int width = kSampleFrameWidth - rimRight;
    EXPECT_LE(LargestDifference(Crop(pixels, kSampleFrameWidth, rimRight, 0, width, kSampleFrameHeight),
                                Crop(base, kSampleFrameWidth, rimRight, 0, width, kSampleFrameHeight)),
              1);
}
}
