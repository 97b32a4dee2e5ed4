#pragma once
// What the battle tests share: the engine and the script runtime started once with the engine API,
// the bone kit and the game; frames of a fixed step of game and real time; objects made through the
// engine API and destroyed after each test, and the battle manager's stand-in cleared.

#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Managed/BoneKit/BoneAnimation.tav.h"
#include "Managed/BoneKit/Format/BoneCharacter.h"
#include "Managed/Engine/Rendering/Material.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battletest
{
using tavrec::vm::Ref;
namespace engine = ovrinengine;

tavrec::vm::StringRef Managed(const std::string& text);
// The names of the objects kept across scene loads, in order.
extern std::vector<std::string> g_KeptAcrossLoads;
// The levels loaded, in order.
extern std::vector<std::string> g_LevelsLoaded;
// The key code down in the frames the test runs (0 for none); the fixture lifts it after each test.
extern int32_t g_KeyDown;

// A character of the first clipCount of stand, attack, shouji, die, skill, run, win (1 s each, the
// skill clip with "skill" triggers at frames 6, 12, 18 and 24), its anchors at its origin.
bonekit::BoneCharacter ActionCharacter(int clipCount);

class BattleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of the step: the clock, the scripts' updates, then the destructions they asked for.
    static void Frame(float seconds);
    Ref<engine::GameObject> MakeObject(const char* name);
    // An object with a bone animation of the character loaded.
    Ref<boneanim::BoneAnimation> MakeAnimation(const bonekit::BoneCharacter& character);
    // The same on an object of the test's.
    static Ref<boneanim::BoneAnimation> AddAnimation(Ref<engine::GameObject> go, const bonekit::BoneCharacter& character);
    // A material of a shader without passes (nothing here draws), or of the shader text given (its
    // properties then hold values).
    Ref<engine::Material> MakeMaterial(const char* shaderText = nullptr);
    // An enabled camera on an object tagged as the main camera's.
    Ref<engine::GameObject> MakeMainCamera();
    // The battle screen's component on an inactive object: its bars and records without its frame.
    Ref<gamebattle::WarMainUI> MakeScreen();
    // A battle manager in the fight state, playing.
    static Ref<gamebattle::ZemmoManager> StartBattle();
    // Gives the battle two empty sides (again).
    static void OpenSides(Ref<gamebattle::ZemmoManager> battle);
    // A fighter of the team on the cell with its buff and talent managers bound, placed on its side
    // of the running battle when that side exists.
    Ref<gamebattle::ZemmoHero> MakeFighter(int team, int cell);

    tavrec::gc::ScannedVector<engine::Object*> m_Made;
};
}
