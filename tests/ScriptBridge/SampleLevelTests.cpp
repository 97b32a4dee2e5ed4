// The sample level through the player's own start-up, level load and frame: its Mover script
// prints the tuning values the level stores and moves its transform each frame. The player starts
// once per process, so the run happens in a fresh child process of this test binary, which hands
// its log back on stderr.

#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SignInDouble.h"
#include "tests/Support/TestSupport.h"
#include "tools/SampleContent/SampleDataFolder.h"
#include "tools/SampleContent/SampleScene.h"
#include "libtavrec/vm/String.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
const int kSampleLevelFrames = 3;
const char kChildLogPrefix[] = "sample log: ";

// In the child: writes the sample data folder (with the network client signing in through the
// gate at gatePort, when given), starts as the player's main does (the graphics device aside,
// which scripts do not reach), loads the first level, runs the frames (through frames, which is
// given the log so far) and writes every log message to stderr. The folder is gone before the
// child ends.
template <class Frames>
[[noreturn]] void RunSampleDataAsThePlayer(Frames&& frames, int gatePort = 0, bool rayProbe = false)
{
    std::vector<CapturedLogEntry> entries;
    bool written = false;
    {
        TemporaryFolder bundle;
        {
            LogCapture writerLog;
            StartScriptingRuntime();
            const char* const arguments[] = {"OvrinPlayer"};
            ParseCommandLine(1, arguments);
            // The writer makes engine objects: the classes must be registered.
            CreatePersistentManager();
            InitializeEngine();
            SampleDataOptions options;
            options.sampleScript = true;
            options.networkGatePort = gatePort;
            options.rayProbe = rayProbe;
            written = WriteSampleDataFolder(bundle.Path(), options);
        }
        if (written)
        {
            LogCapture log;
            InitApplicationNoGraphics(bundle.Path().c_str());
            // InitApplicationGraphics less its device: the engine's graphics start and the global managers.
            if (!PlayerInitEngineGraphics())
                std::fprintf(stderr, "%sthe global managers did not load\n", kChildLogPrefix);
            LoadApplication();
            frames(log);
            entries = log.Entries();
        }
    }
    if (!written)
        std::fprintf(stderr, "%sthe sample data folder was not written\n", kChildLogPrefix);
    for (const CapturedLogEntry& entry : entries)
        std::fprintf(stderr, "%s%s\n", kChildLogPrefix, entry.message.c_str());
    // Nothing of the engine is torn down: the process ends here.
    ovrintest::EndChildProcess(0);
}

[[noreturn]] void RunSampleLevelAsThePlayer()
{
    RunSampleDataAsThePlayer(
        [](const LogCapture&)
        {
            for (int frame = 0; frame < kSampleLevelFrames; ++frame)
                PlayerLoopStep();
        });
}

// In the child: the level with the ray probe, whose touch ray meets the cube's box collider until
// the probe moves the collider away.
[[noreturn]] void RunTheRayProbe()
{
    RunSampleDataAsThePlayer(
        [](const LogCapture&)
        {
            for (int frame = 0; frame < 6; ++frame)
                PlayerLoopStep();
        },
        0, true);
}

// In the child: scripts load the build's second level by name, additively and then in place of
// the first, and a level the build lacks; what they see goes to stderr.
[[noreturn]] void LoadLevelsFromScripts()
{
    RunSampleDataAsThePlayer(
        [](const LogCapture&)
        {
            namespace engine = ovrinengine;
            PlayerLoopStep();
            auto say = [](const std::string& line) { std::fprintf(stderr, "%s%s\n", kChildLogPrefix, line.c_str()); };
            say("loaded: " + tavrec::vm::String::ToUtf8(engine::Application::get_loadedLevelName()));
            tavrec::vm::Ref<engine::AsyncOperation> missing =
                engine::Application::LoadLevelAdditiveAsync(tavrec::vm::String::New("NoSuchLevel"));
            say(missing.Get() == nullptr ? "missing: null" : "missing: an operation");
            tavrec::vm::Ref<engine::AsyncOperation> additive =
                engine::Application::LoadLevelAdditiveAsync(tavrec::vm::String::New("Second"));
            say(additive.Get() == nullptr ? "additive: null" : "additive: an operation");
            // The loading thread reads the level while frames go on: frames until it is done, for
            // at most half a minute of a loaded machine.
            for (int frames = 0; additive.Get() != nullptr && !additive->get_isDone() && frames < 1500; ++frames)
            {
                PlayerLoopStep();
                SleepBriefly();
            }
            say(std::string("additive done: ") + (additive.Get() != nullptr && additive->get_isDone() ? "yes" : "no"));
            say("after additive: " + tavrec::vm::String::ToUtf8(engine::Application::get_loadedLevelName()));
            // A manager the script keeps across the load, with the child it made under it; a
            // game object it did not mark goes with the level.
            auto manager = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("Manager"));
            auto helper = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("Helper"));
            helper->get_transform()->set_parent(manager->get_transform());
            auto transient = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("Transient"));
            engine::Object::DontDestroyOnLoad(manager);
            engine::Object::DontDestroyOnLoad(nullptr);
            engine::Application::LoadLevel(tavrec::vm::String::New("Second"));
            for (int frame = 0; frame < 3; ++frame)
                PlayerLoopStep();
            say("after replacing: " + tavrec::vm::String::ToUtf8(engine::Application::get_loadedLevelName()));
            auto state = [](tavrec::vm::Ref<engine::GameObject> object) -> std::string {
                return engine::Object::op_Implicit(object) ? tavrec::vm::String::ToUtf8(object->get_name()) : "gone";
            };
            say("kept: " + state(manager) + ", " + state(helper) + "; not kept: " + state(transient));
        });
}

// In the child: what scripts find under the scene's shader name, and what each shape of the
// loaded level draws: its mesh and its material's shader and stored colour.
[[noreturn]] void ReportTheScenesShapes()
{
    RunSampleDataAsThePlayer(
        [](const LogCapture&)
        {
            PlayerLoopStep();
            auto say = [](const std::string& line) { std::fprintf(stderr, "%s%s\n", kChildLogPrefix, line.c_str()); };
            tavrec::vm::Ref<ovrinengine::Shader> found =
                ovrinengine::Shader::Find(tavrec::vm::String::New(kSampleDiffuseShader));
            Shader* diffuse =
                found.Get() != nullptr ? ObjectCast<Shader>(ScriptingObjectGetNativePointer(ToScriptingObject(found.Get())))
                                       : nullptr;
            say(diffuse == nullptr ? "found: null" : std::string("found: ") + diffuse->GetName());
            std::vector<Object*> gameObjects;
            Object::FindObjectsOfClassID(GameObject::kClassID, &gameObjects, false);
            for (Object* object : gameObjects)
            {
                auto& gameObject = static_cast<GameObject&>(*object);
                MeshFilter* filter = gameObject.QueryComponent<MeshFilter>();
                MeshRenderer* renderer = gameObject.QueryComponent<MeshRenderer>();
                if (filter == nullptr || renderer == nullptr)
                    continue;
                Mesh* mesh = filter->GetSharedMeshPPtr();
                Material* material = renderer->GetMaterialCount() == 1 ? renderer->GetMaterial(0).Resolve() : nullptr;
                char line[256];
                // The colour the level stores (this child has no device to build the material's sheet for).
                ColorRGBAf color(0, 0, 0, 0);
                if (material != nullptr)
                    if (auto stored = material->GetSavedProperties().m_Colors.find(Fragmora::PropertyID("_Color"));
                        stored != material->GetSavedProperties().m_Colors.end())
                        color = stored->second;
                std::snprintf(line, sizeof(line), "%s: %s, %u vertices, %s, %s, %.2f %.2f %.2f", gameObject.GetName(),
                              mesh != nullptr ? mesh->GetName() : "no mesh", mesh != nullptr ? mesh->GetVertexCount() : 0u,
                              material != nullptr ? material->GetName() : "no material",
                              material == nullptr || material->GetShader() == nullptr ? "no shader"
                              : material->GetShader() == diffuse                    ? "the found shader"
                                                                                    : "another shader",
                              double(color.r), double(color.g), double(color.b));
                say(line);
            }
        });
}

// In the child: the sample level signs in through the server double's gate; frames run until the
// login is answered, for at most half a minute of a loaded machine.
[[noreturn]] void SignInThroughTheDouble(int gatePort)
{
    RunSampleDataAsThePlayer(
        [](const LogCapture& log)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!log.HasMessageContaining("SampleSignIn: Msg.Login answered") && std::chrono::steady_clock::now() < deadline)
            {
                PlayerLoopStep();
                SleepBriefly();
            }
        },
        gatePort);
}

// Runs the child in a fresh process, also when every test runs in one; what it wrote.
template <class Child>
std::string OutputOfChild(Child&& child)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    std::string childOutput;
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0),
                ::testing::Truly(
                    [&childOutput](const std::string& output)
                    {
                        childOutput = output;
                        return true;
                    }));
    return childOutput;
}

std::vector<std::string> ChildLogLines(const std::string& childOutput)
{
    std::vector<std::string> lines;
    std::istringstream stream(childOutput);
    const std::string prefix = kChildLogPrefix;
    for (std::string line; std::getline(stream, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

TEST(SampleLevelTest, ThePlayerRunsTheMoverWithItsStoredTuningAndMovesItEachFrame)
{
    // The Mover's fields have no initialisers: values other than zero come from the level.
    ASSERT_NE(kSampleMoverStep, 0.0f);
    ASSERT_NE(kSampleMoverTurnAt, 0.0f);
    ASSERT_NE(std::string(kSampleMoverLabel), "");
    const std::string childOutput = OutputOfChild([] { RunSampleLevelAsThePlayer(); });
    const std::vector<std::string> lines = ChildLogLines(childOutput);
    // Start-up and loading log nothing of their own (no error, no missing script).
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("Mover: ", 0), 0u) << line;

    char tuning[256];
    std::snprintf(tuning, sizeof(tuning), "Mover: tuning step = %.2f, turnAt = %.2f, label = \"%s\"",
                  static_cast<double>(kSampleMoverStep), static_cast<double>(kSampleMoverTurnAt),
                  kSampleMoverLabel);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(tuning)), 1) << childOutput;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Mover: start at frame 0, x = 0.00")), 1)
        << childOutput;
    // It finds its game object by path and lists its components by their texts.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         std::string("Mover: /Mover has Mover (OvrinEngine.Transform), Mover (Mover)")),
              1)
        << childOutput;

    // One move per frame, each by the stored step (the turn is further than these frames go), and
    // one Rotate of 15 degrees about y.
    ASSERT_LT(kSampleMoverStep * kSampleLevelFrames, kSampleMoverTurnAt);
    std::vector<std::string> updates;
    for (const std::string& line : lines)
        if (line.rfind("Mover: update ", 0) == 0)
            updates.push_back(line);
    std::vector<std::string> expected;
    for (int frame = 1; frame <= kSampleLevelFrames; ++frame)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "Mover: update %d moved to x = %.2f, turned to y = %.1f", frame,
                      static_cast<double>(kSampleMoverStep * static_cast<float>(frame)), 15.0 * frame);
        expected.push_back(text);
    }
    EXPECT_EQ(updates, expected) << childOutput;
}

TEST(SampleLevelTest, ScriptsFindTheScenesDiffuseShaderByNameAndEachShapeDrawsItsMeshWithIt)
{
    const std::string childOutput = OutputOfChild([] { ReportTheScenesShapes(); });
    const std::vector<std::string> lines = ChildLogLines(childOutput);
    auto has = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("found: Diffuse")) << childOutput;
    for (const char* shape : {"Cube: Cube.fbx, 24 vertices, Cube, the found shader, 0.85 0.30 0.25",
                              // Its clip's colour curve draws it with its own instance of its material,
                              // the red of the clip's first key.
                              "Sphere: New-Sphere.fbx, 425 vertices, Sphere (Instance), the found shader, 0.35 0.75 0.40",
                              "Plane: New-Plane.fbx, 121 vertices, Plane, the found shader, 0.70 0.70 0.65"})
        EXPECT_TRUE(has(shape)) << shape << "\n" << childOutput;
}

TEST(SampleLevelTest, TheRayProbesTouchRayHitsTheCubesBoxColliderUntilItIsMovedAway)
{
    const std::string childOutput = OutputOfChild([] { RunTheRayProbe(); });
    std::vector<std::string> probe;
    for (const std::string& line : ChildLogLines(childOutput))
        if (line.rfind("RayProbe: ", 0) == 0)
            probe.push_back(line);
    ASSERT_GE(probe.size(), 6u) << childOutput;
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(probe[i].rfind("RayProbe: frame " + std::to_string(i + 1) + " hit Cube at distance ", 0), 0u)
            << probe[i];
        EXPECT_NE(probe[i].find(", normal (0.00, 0.00, -1.00)"), std::string::npos) << probe[i];
    }
    EXPECT_EQ(probe[4], "RayProbe: moved the cube's box collider away");
    EXPECT_EQ(probe[5], "RayProbe: frame 5 hit nothing");
}

TEST(SampleLevelTest, ScriptsLoadALevelOfTheBuildByNameAndGetNullForOneItLacks)
{
    const std::string childOutput = OutputOfChild([] { LoadLevelsFromScripts(); });
    const std::vector<std::string> lines = ChildLogLines(childOutput);
    auto has = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("loaded: Main")) << childOutput;
    EXPECT_TRUE(has("missing: null")) << childOutput;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Level 'NoSuchLevel' (-1) couldn't be loaded") != std::string::npos;
    })) << childOutput;
    EXPECT_TRUE(has("additive: an operation")) << childOutput;
    EXPECT_TRUE(has("additive done: yes")) << childOutput;
    EXPECT_TRUE(has("after additive: Main")) << childOutput;
    EXPECT_TRUE(has("after replacing: Second")) << childOutput;
    EXPECT_TRUE(has("kept: Manager, Helper; not kept: gone")) << childOutput;
}
TEST(SampleLevelTest, TheLevelsConnectionManagerSignsInThroughTheGateAndTheGameServer)
{
    // The child runs this body again: it signs in through the parent's double, which it finds in
    // the environment.
    const char* const kGateVariable = "OVRIN_TEST_SIGN_IN_GATE";
    std::unique_ptr<SignInDouble> server;
    if (std::getenv(kGateVariable) == nullptr)
    {
        server = std::make_unique<SignInDouble>(OVRIN_NET_DOUBLE);
        ASSERT_GT(server->GatePort(), 0) << "the server double did not start";
        setenv(kGateVariable, std::to_string(server->GatePort()).c_str(), 1);
    }
    const int gatePort = std::atoi(std::getenv(kGateVariable));
    const std::string childOutput = OutputOfChild([gatePort] { SignInThroughTheDouble(gatePort); });
    unsetenv(kGateVariable);
    ASSERT_NE(server, nullptr) << kGateVariable << " was set before the test";
    const std::string printed = server->Finish();
    // The client's side, in this order: start, the gate, the server list and the choice of the
    // game server, the reconnect, the login and its answer.
    const std::vector<std::string> lines = ChildLogLines(childOutput);
    const std::vector<std::string> expected = {
        "network start...",
        "SetconState :e_none--->e_tryconnect",
        "gate connetct.....",
        "SetconState :e_connecting--->e_connect",
        "MsgId:ID_ServerList_online:False",
        "SampleSignIn: Msg.ServerList, 1 server(s); going to \"Loopback 1\" at 127.0.0.1:" + std::to_string(server->GamePort()),
        "Set =====>Server_Game",
        "Reconnect",
        "game server connetct.....",
        "SetconState :e_connecting--->e_connect",
        "MsgId:ID_Login_online:True",
        "SampleSignIn: Msg.Login answered, Result 1, Accid 10001",
    };
    auto next = lines.begin();
    for (const std::string& line : expected)
    {
        next = std::find(next, lines.end(), line);
        ASSERT_NE(next, lines.end()) << "missing, or out of order: " << line << "\n" << childOutput;
    }
    // The servers' side: the id-only server-list request on the gate and its answer, the login on
    // the game server and its answer; no heartbeat reaches the gate.
    for (const char* frame : {"GATE <- 00 00 00 07  ID_ServerList", "GATE -> ", "GAME <- ", "ID_Login", "GAME -> "})
        EXPECT_NE(printed.find(frame), std::string::npos) << frame << "\n" << printed;
    EXPECT_EQ(printed.find("GATE <- 00 00 00 01"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("fault"), std::string::npos) << printed;
}
}
}
