// The class registry and the module list as the player's start-up leaves them, against a fixture
// taken before the areas registered their own classes: every class's ID, name, base, kind, size and
// stored callbacks in the order the registry walks them, each module's classes, and what start-up
// logs. OVRIN_WRITE_GOLDEN=1 rewrites the fixture, to be read over before committing.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/Physics2D/Physics2DModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/UICanvas/UIModule.h"
#include "tests/Support/FreshProcess.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ovrintest
{
namespace
{
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::vector<int> ClassIDsWithCallbacks()
{
    std::vector<int> ids;
    for (int classID = 0; classID < kClassCount; ++classID)
        if (FindClassCallbacks(classID) != nullptr)
            ids.push_back(classID);
    return ids;
}

// "ripc", a dash for each callback the class does not store.
std::string CallbackLetters(int classID)
{
    const ClassCallbacksRecord* callbacks = FindClassCallbacks(classID);
    if (callbacks == nullptr)
        return "none";
    std::string letters = "----";
    if (callbacks->registerClass != nullptr)
        letters[0] = 'r';
    if (callbacks->initialize != nullptr)
        letters[1] = 'i';
    if (callbacks->postInitialize != nullptr)
        letters[2] = 'p';
    if (callbacks->cleanup != nullptr)
        letters[3] = 'c';
    return letters;
}

// The module table does not show its entries: a module's classes are the callbacks its add
// function contributes when the modules are added one at a time, in CollectEngineModules' order.
// The table only grows, so this runs in a child process before start-up; one line of class IDs
// per module.
std::vector<std::string> ClassIDsPerModule()
{
    void (*const addModule[])() = {&AddNavMeshModule, &AddAnimationModule, &AddPhysicsModule,
                                   &AddTerrainModule, &AddPhysics2DModule, &AddAudioModule,
                                   &RegisterUIModule};
    int channel[2];
    if (pipe(channel) != 0)
    {
        ADD_FAILURE() << "no pipe for the module child";
        return {};
    }
    const pid_t child = fork();
    if (child < 0)
    {
        ADD_FAILURE() << "the module child did not start";
        return {};
    }
    if (child == 0)
    {
        close(channel[0]);
        std::string text;
        {
            // Each round registers the earlier modules' classes again, which logs.
            LogCapture silence;
            std::vector<int> before;
            for (void (*add)() : addModule)
            {
                add();
                InitializeModules(nullptr);
                const std::vector<int> now = ClassIDsWithCallbacks();
                for (int classID : now)
                    if (!std::binary_search(before.begin(), before.end(), classID))
                        text += std::to_string(classID) + " ";
                text += "\n";
                before = now;
            }
        }
        const bool written = write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the module child failed";
    return SplitLines(text);
}

// Console records as printed, less blank lines and the source file and line that every log entry
// ends with.
std::vector<std::string> LogLines(const LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const CapturedConsoleRecord& record : capture.Console())
    {
        std::string text = record.text;
        const size_t site = text.rfind(" \n(");
        if (site != std::string::npos && text.find("Filename: ", site) != std::string::npos)
            text.erase(site);
        for (const std::string& line : SplitLines(text))
            if (!line.empty())
                lines.push_back("log " + std::to_string(record.level) + " " + line);
    }
    return lines;
}

std::vector<std::string> RegistryLines(const std::vector<std::string>& moduleClassIDs)
{
    std::vector<std::string> lines;
    // The registry's own walk, so that a change of its order shows.
    std::vector<int> walk;
    Object::CollectDerivedClassIDs(Object::kClassID, walk, false);
    for (int classID : walk)
    {
        const ClassRecord* record = Object::FindClassRecord(classID);
        const int baseID = Object::GetBaseClassID(classID);
        const std::string base =
            record->base != nullptr ? std::to_string(baseID) + " " + Object::ClassIDToName(baseID) : "none";
        lines.push_back(FormatLogMessage("%d %s base %s %s size %d callbacks %s", classID,
                                         record->name.c_str(), base.c_str(),
                                         record->isAbstract ? "abstract" : "concrete", record->instanceSize,
                                         CallbackLetters(classID).c_str()));
        EXPECT_EQ(Object::ClassNameToID(record->name), classID) << record->name;
    }
    // Callbacks whose class never reached the registry, or reached it after the derived-class
    // matrix was built.
    for (int classID : ClassIDsWithCallbacks())
        if (std::find(walk.begin(), walk.end(), classID) == walk.end())
            lines.push_back(FormatLogMessage("%d outside the registry walk: record %s callbacks %s", classID,
                                             Object::FindClassRecord(classID) != nullptr ? "yes" : "no",
                                             CallbackLetters(classID).c_str()));

    lines.push_back(FormatLogMessage("engine modules %d", GetEngineModuleCount()));
    for (size_t module = 0; module < moduleClassIDs.size(); ++module)
    {
        std::string line = FormatLogMessage("module %d:", static_cast<int>(module));
        std::istringstream ids(moduleClassIDs[module]);
        for (int classID; ids >> classID;)
            line += FormatLogMessage(" %d %s", classID, Object::ClassIDToName(classID).c_str());
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return SplitLines(text.str());
}

// The player's start-up in this process, whose registry must be empty until then, against the
// fixture (or written to it).
void CheckStartUpAgainstTheFixture()
{
    // Nothing in this test area registers classes of its own, so the registry is the engine's alone.
    ASSERT_TRUE(ClassIDsWithCallbacks().empty()) << "classes were registered before the start-up";
    const std::vector<std::string> moduleClassIDs = ClassIDsPerModule();

    std::vector<std::string> lines;
    {
        LogCapture capture;
        // The player's start-up up to its data: the runtime, the engine's classes, the graphics
        // step (class post-initialise callbacks), and the report that -report asks for.
        InitEngineRuntimeOnce();
        CreatePersistentManager();
        ASSERT_TRUE(InitializeEngine());
        ASSERT_TRUE(InitializeEngineGraphics());
        // The legacy animation manager lives from its class's initialisation to its clean-up.
        EXPECT_NE(GetAnimationManager(), nullptr);
        // So does the navigation manager, whose update fills the player loop's navigation slot.
        EXPECT_NE(GetNavMeshManager(), nullptr);
        EXPECT_EQ(GetPlayerLoopModuleHooks().NavMeshUpdate, &NavMeshManagerUpdateHook);
        ReportEngineClassesAndLabels();
        lines = RegistryLines(moduleClassIDs);
        const std::vector<std::string> log = LogLines(capture);
        lines.insert(lines.end(), log.begin(), log.end());
    }

    const std::string path = SourceDir() + "/tests/PlayerLoop/Fixtures/EngineRegistry.txt";
    if (std::getenv("OVRIN_WRITE_GOLDEN") != nullptr)
    {
        std::ofstream file(path);
        for (const std::string& line : lines)
            file << line << '\n';
        ASSERT_TRUE(file.good()) << path;
    }
    const std::vector<std::string> fixture = ReadLines(path);
    ASSERT_FALSE(fixture.empty()) << path;
    for (size_t i = 0; i < std::max(lines.size(), fixture.size()); ++i)
    {
        const std::string expected = i < fixture.size() ? fixture[i] : "(end of fixture)";
        const std::string actual = i < lines.size() ? lines[i] : "(end of record)";
        ASSERT_EQ(actual, expected) << "first difference at line " << i + 1 << " of " << path;
    }
}

TEST(EngineRegistry, StartUpLeavesTheClassesModulesAndLogOfTheFixture)
{
    // Start-up is once per process and earlier tests of this program may have run it: the check
    // runs in a fresh run of this program that runs this test alone.
    ovrintest::ExpectInAFreshProcess(&CheckStartUpAgainstTheFixture);
}
}
}
