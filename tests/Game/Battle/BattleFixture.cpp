/*
 * Sets up, once per process, a script runtime whose engine calls for the screen, input, data
 * folder and level loading are answered by small functions here, and builds the objects battle
 * tests work on. A test's set-up starts that engine and runs three frames; Frame then moves the
 * clock, the scripts and the delayed calls on by one step. Object names and level loads are
 * recorded in global lists, and what MakeObject, MakeMaterial and MakeFighter create is listed in
 * m_Made. The tear-down destroys those objects, the running battle and the game clock, and empties
 * the lists.
 */
#include "tests/Game/Battle/BattleFixture.h"

#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/Shaders/Shader.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/Tool/Fight.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ScriptedEngineStart.h"
#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"

namespace battletest
{
// The clips are taken in the order of kClips, so clipCount may be 7 at most, and hero_skill with
// its triggers is there from 5 on.
bonekit::BoneCharacter ActionCharacter(int clipCount)
{
    static const char* const kClips[] = {"hero_stand", "hero_attack", "hero_shouji", "hero_die", "hero_skill", "hero_run", "hero_win"};
    bonewriter::BoneCharacterBuilder builder("atlas");
    bonekit::BoneLocal body;
    body.image = builder.AddImage("body", 0, 0, 1, 1);
    builder.AddBone("root", "", body);
    for (const char* name : {"pos_center", "pos_target", "pos_weapon"})
        builder.AddBone(name, "root", bonekit::BoneLocal{});
    for (int i = 0; i < clipCount; ++i)
    {
        // Thirty frames at 30 a second make the clip one second long; frames count from 0, so 29
        // is the last. The root turns from 0 to 10 between the two keys.
        builder.AddClip(kClips[i], 30, 30).RotationKey("root", 0, 0).RotationKey("root", 29, 10);
        if (std::string(kClips[i]) == "hero_skill")
            for (int frame : {6, 12, 18, 24})
                builder.Trigger(frame, "skill", "pos_weapon");
    }
    return builder.Character();
}

std::vector<std::string> g_KeptAcrossLoads;
std::vector<std::string> g_LevelsLoaded;
int32_t g_KeyDown;

namespace
{
// The player's level loading keeps the object; here its name is recorded.
void KeepAcrossLoads(engine::Object* target)
{
    g_KeptAcrossLoads.push_back(tavrec::vm::String::ToUtf8(target->get_name()));
}

// The player's answer: scripts run in a playing application.
bool ApplicationPlaying()
{
    return true;
}

// The player's screen and level loading, for the screenshots.
int32_t ScreenWidth()
{
    return 64;
}
int32_t ScreenHeight()
{
    return 32;
}
// The player's data folder: one that holds nothing, so every download lookup misses.
TavrecString* PersistentDataPath()
{
    return tavrec::vm::String::FromUtf8("/nonexistent/battle-tests");
}
// The level's name is recorded and null returned: no level is loaded, and there is no operation to
// wait on.
TavrecObjectHeader* RecordLevelLoad(TavrecString* name, int32_t, engine::ManagedBoolean, engine::ManagedBoolean)
{
    g_LevelsLoaded.push_back(tavrec::vm::String::ToUtf8(name));
    return nullptr;
}

// The key the test holds down this frame (0 for none).
bool KeyDown(int32_t key)
{
    // Without the test for 0, a question about key 0 would match the resting value of g_KeyDown.
    return key != 0 && key == g_KeyDown;
}

void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    // Each function is registered under the managed method's full signature and has to match it in
    // its parameters. This happens before the engine starts, so scripts find them from the first
    // call on.
    tavrec::vm::InternalCalls::Add("OvrinEngine.Object::DontDestroyOnLoad(OvrinEngine.Object)",
                                   reinterpret_cast<const void*>(&KeepAcrossLoads));
    tavrec::vm::InternalCalls::Add("OvrinEngine.Application::get_isPlaying()", reinterpret_cast<const void*>(&ApplicationPlaying));
    tavrec::vm::InternalCalls::Add("OvrinEngine.Screen::get_width()", reinterpret_cast<const void*>(&ScreenWidth));
    tavrec::vm::InternalCalls::Add("OvrinEngine.Screen::get_height()", reinterpret_cast<const void*>(&ScreenHeight));
    tavrec::vm::InternalCalls::Add("OvrinEngine.Application::get_persistentDataPath()", reinterpret_cast<const void*>(&PersistentDataPath));
    tavrec::vm::InternalCalls::Add("OvrinEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)",
                                   reinterpret_cast<const void*>(&RecordLevelLoad));
    tavrec::vm::InternalCalls::Add("OvrinEngine.Input::GetKeyDownInt(System.Int32)", reinterpret_cast<const void*>(&KeyDown));
    ovrintest::StartScriptedEngineOnce({"OvrinEngine", "UIKit", "BoneKit", "Game"});
}
}

tavrec::vm::StringRef Managed(const std::string& text)
{
    return tavrec::vm::String::FromUtf8(text.c_str());
}

void BattleTest::SetUp()
{
    StartOnce();
    // The time manager is shared between tests, so a scale set by an earlier one is undone before
    // the first frames.
    GetTimeManager().SetTimeScale(1);
    // A new clock holds its first frame and then takes a short step after the pause.
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
}

void BattleTest::TearDown()
{
    g_KeyDown = 0;
    // Backwards, so what was made later goes first, as a material before its shader. An object
    // already destroyed, by the test or with its parent, converts to false and is skipped.
    for (size_t i = m_Made.size(); i > 0; --i)
        if (engine::Object::op_Implicit(m_Made[i - 1]))
            engine::Object::DestroyImmediate(m_Made[i - 1]);
    m_Made.clear();
    // The loop above may have destroyed the manager's object already, which the conversion to
    // false tells. Otherwise the whole object goes, with the other components on it.
    if (engine::Object::op_Implicit(gamebattle::ZemmoManager::_instance.Get()))
        engine::Object::DestroyImmediate(gamebattle::ZemmoManager::_instance->get_gameObject());
    gamebattle::ZemmoManager::_instance = nullptr;
    if (engine::Object::op_Implicit(gamebattle::GameTime::mInst.Get()))
        engine::Object::DestroyImmediate(gamebattle::GameTime::mInst->get_gameObject());
    GetTimeManager().SetFixedFrameStep(0);
    g_KeptAcrossLoads.clear();
    g_LevelsLoaded.clear();
}

void BattleTest::Frame(float seconds)
{
    GetTimeManager().SetFixedFrameStep(seconds);
    GetTimeManager().Update();
    GetBehaviourManager()->Update();
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
}

Ref<engine::GameObject> BattleTest::MakeObject(const char* name)
{
    auto go = tavrec::vm::New<engine::GameObject>(Managed(name));
    m_Made.push_back(go.Get());
    return go;
}

Ref<boneanim::BoneAnimation> BattleTest::MakeAnimation(const bonekit::BoneCharacter& character)
{
    return AddAnimation(MakeObject("hero"), character);
}

Ref<boneanim::BoneAnimation> BattleTest::AddAnimation(Ref<engine::GameObject> go, const bonekit::BoneCharacter& character)
{
    Ref<boneanim::BoneAnimation> animation =
        engine::ComponentAs<boneanim::BoneAnimation>(go->AddComponent(engine::TypeObjectOf<boneanim::BoneAnimation>()).Get());
    // The character is encoded and read back through LoadCharacter, so the animation is filled
    // from the binary form and not from the structure itself.
    const std::vector<uint8_t> bytes = bonekit::EncodeCharacter(character);
    auto array = tavrec::vm::ArrayOf<uint8_t>::New(int32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    // EXPECT, since gtest's ASSERT returns without a value and cannot be used in a function that
    // returns one.
    EXPECT_TRUE(animation->LoadCharacter(array, Managed("hero.bytes")));
    return animation;
}

Ref<engine::Material> BattleTest::MakeMaterial(const char* shaderText)
{
    Shader* shader = nullptr;
    {
        ovrintest::LogCapture quiet; // a new shader reports its empty text
        shader = CreateObjectFromCode<Shader>();
    }
    if (shaderText != nullptr)
        EXPECT_TRUE(shader->SetScript(shaderText));
    Ref<engine::Shader> managed = static_cast<engine::Shader*>(ToManagedObject(ObjectToScriptingWrapper(shader)));
    m_Made.push_back(managed.Get());
    auto material = tavrec::vm::New<engine::Material>(managed);
    m_Made.push_back(material.Get());
    return material;
}

Ref<engine::GameObject> BattleTest::MakeMainCamera()
{
    constexpr uint16_t kMainCameraTag = 5;
    Ref<engine::GameObject> go = MakeObject("camera");
    go->AddComponent(engine::TypeObjectOf<engine::Camera>());
    static_cast<GameObject*>(ScriptingObjectGetNativePointer(ToScriptingObject(go.Get())))->SetTag(kMainCameraTag);
    return go;
}

Ref<gamebattle::WarMainUI> BattleTest::MakeScreen()
{
    Ref<engine::GameObject> go = MakeObject("battle screen");
    // Switched off before the component is added: on an active object the component would be woken
    // at once.
    go->SetActive(false);
    return engine::ComponentAs<gamebattle::WarMainUI>(go->AddComponent(engine::TypeObjectOf<gamebattle::WarMainUI>()).Get());
}

Ref<gamebattle::ZemmoManager> BattleTest::StartBattle()
{
    auto battle = gamebattle::ZemmoManager::Standalone();
    battle->warstate = gamebattle::ZemmoManager::War;
    battle->IsPlay = true;
    gamebattle::ZemmoManager::_instance = battle;
    return battle;
}

void BattleTest::OpenSides(Ref<gamebattle::ZemmoManager> battle)
{
    battle->ZemmoTeamLeft = tavrec::vm::New<gamebattle::ZemmoTeam>();
    battle->ZemmoTeamRight = tavrec::vm::New<gamebattle::ZemmoTeam>();
}

Ref<gamebattle::ZemmoHero> BattleTest::MakeFighter(int team, int cell)
{
    Ref<gamebattle::ZemmoHero> hero = battletool::NewFighter(team, cell);
    // The fighter is not made through MakeObject, so its object is listed here for the tear-down.
    m_Made.push_back(hero->get_gameObject().Get());
    return hero;
}
}
