// The battle's developer aids of a developer build: the log window's keys, the clip buttons of a
// character, a hero window closing once its hero is gone, the ribbon mesh, and the test data
// written over the tables and into the rune list.

#include "Game/Battle/BattleTestPanel.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Developer/CWindow.tav.h"
#include "Game/Developer/CWindowHero.tav.h"
#include "Game/Developer/PlayAnim.tav.h"
#include "Game/Developer/TestGame.tav.h"
#include "Game/Developer/wangge.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Managed/Engine/Application/Input.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Mesh.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"

#include <vector>

namespace battletest
{
namespace
{
using gamedata::ConfigsData;
using tavrec::vm::New;

// One frame at sixty a second, enough for a component's start and first update.
constexpr float kStep = 1.0f / 60.0f;

// Adds a T to an object that already exists, so a test can put it on a character's own object or
// on one still inactive.
template <class T> Ref<T> Added(Ref<engine::GameObject> go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

TEST_F(BattleTest, PressingQTwiceGivesTheLogSwitchBackAndWShowsOrHidesTheWindow)
{
    Ref<gamedeveloper::CWindow> window = Added<gamedeveloper::CWindow>(MakeObject("log window"));
    // The switch is static and outlives the test, so its value is kept here and written back after
    // the check.
    const bool first = gamelogin::Debuger::EnableLog;
    std::vector<bool> seen;
    for (int i = 0; i < 2; ++i)
    {
        // The key is down for one frame and up for the next, so that the second round counts as a
        // new press.
        g_KeyDown = int32_t(engine::KeyCode::Q);
        Frame(kStep);
        g_KeyDown = 0;
        Frame(kStep);
        seen.push_back(gamelogin::Debuger::EnableLog);
    }
    EXPECT_EQ(seen, (std::vector<bool>{!first, first}));
    gamelogin::Debuger::EnableLog = first;

    g_KeyDown = int32_t(engine::KeyCode::W);
    Frame(kStep);
    g_KeyDown = 0;
    // A single press of W leaves the window hidden, which the next check relies on.
    EXPECT_FALSE(window->Is_ShowWindow);
    window->Onwrite(Managed("hidden"));
    // The text is still the one the window started with, so the write was dropped and not kept for
    // later.
    EXPECT_EQ(tavrec::vm::String::ToUtf8(window->longString), "This is a long-ish string") << "nothing is logged while hidden";
    // The window that is shared through the static field is the one this test made.
    EXPECT_EQ(gamedeveloper::CWindow::Statics()->_inc.Get(), window.Get());
}

TEST_F(BattleTest, ACharacterOfThreeClipsShowsButtonsZeroToTwoInTheFirstColumn)
{
    bonewriter::BoneCharacterBuilder builder("atlas");
    bonekit::BoneLocal body;
    body.image = builder.AddImage("body", 0, 0, 1, 1);
    builder.AddBone("root", "", body);
    // The order matters: button numbers follow the order in which the clips are added, so a_die is
    // number 2.
    for (const char* clip : {"a_stand", "a_attack", "a_die"})
        builder.AddClip(clip, 30, 30).RotationKey("root", 0, 0).RotationKey("root", 29, 10);
    Ref<boneanim::BoneAnimation> animation = MakeAnimation(builder.Character());
    // The grid goes on the character's own object and finds the animation there by itself during
    // the next frame.
    Ref<gamedeveloper::PlayAnim> grid = Added<gamedeveloper::PlayAnim>(animation->get_gameObject());
    Frame(kStep);
    ASSERT_EQ(grid->boneanimation.Get(), animation.Get()) << "its character's";
    EXPECT_EQ(grid->ButtonCount(), 3);
    for (int k = 0; k < 3; ++k)
    {
        // Buttons are 50 apart downwards and five to a column, with columns 60 apart. Button 2 is
        // at (0, 100), and button 5 starts the second column at x = 60.
        engine::Rect at = gamedeveloper::PlayAnim::ButtonRect(k);
        EXPECT_FLOAT_EQ(at.get_x(), 0.0f) << k;
        EXPECT_FLOAT_EQ(at.get_y(), 50.0f * float(k)) << k;
    }
    EXPECT_FLOAT_EQ(gamedeveloper::PlayAnim::ButtonRect(5).get_x(), 60.0f) << "the second column from the fifth";
    // Number 2 is the third clip, as the buttons count from zero.
    grid->OnPlayAnim(2);
    EXPECT_TRUE(animation->IsPlaying(Managed("a_die")));
}

TEST_F(BattleTest, AHeroWindowClosesOnceItsHeroIsGone)
{
    Ref<gamebattle::ZemmoHero> hero = MakeFighter(1, 3);
    Ref<gamedeveloper::CWindow> window = Added<gamedeveloper::CWindow>(MakeObject("log window"));
    // Opens the hero's window. The number passed here comes back as its WinID.
    window->SetFF(hero, 4);
    // SetFF hands nothing back to the test, so the window is found by its object's name, LL.
    Ref<gamedeveloper::CWindowHero> heroWindow =
        engine::ComponentAs<gamedeveloper::CWindowHero>(engine::GameObject::Find(Managed("LL"))->GetComponent(
                                                             engine::TypeObjectOf<gamedeveloper::CWindowHero>()).Get());
    ASSERT_TRUE(engine::Object::op_Implicit(heroWindow));
    // This object was made by SetFF and not by MakeObject, so it has to be added to m_Made by
    // hand.
    m_Made.push_back(heroWindow->get_gameObject().Get());
    EXPECT_TRUE(heroWindow->IS_init);
    EXPECT_EQ(heroWindow->WinID, 4);
    EXPECT_GT(heroWindow->Lines()->Count(), 20);
    // An immediate destroy, so the hero is already gone when OnGUI runs next.
    engine::Object::DestroyImmediate(hero->get_gameObject());
    // OnGUI is called by message, as the window notices the missing hero there. The frame after it
    // lets the window's removal take effect.
    heroWindow->SendMessage(Managed("OnGUI"));
    Frame(kStep);
    EXPECT_FALSE(engine::Object::op_Implicit(heroWindow));
}

TEST_F(BattleTest, TheRibbonHasTwoVerticesAPairAndNoneBelowThreePairs)
{
    struct Case
    {
        int pos;
        int vertices;
        int indices;
    };
    // Three pairs give 6 vertices and two segments between them, each of two triangles: 2 * 2 * 3
    // = 12 indices. Two pairs are one too few, and the mesh stays empty.
    for (const Case& c : {Case{3, 6, 12}, Case{2, 0, 0}})
    {
        SCOPED_TRACE(c.pos);
        Ref<engine::GameObject> go = MakeObject("ribbon");
        // Kept inactive while its fields are filled in, because an active object would start the
        // ribbon before it had a base, a tip and a length.
        go->SetActive(false);
        Ref<gamedeveloper::wangge> ribbon = Added<gamedeveloper::wangge>(go);
        ribbon->_base = MakeObject("base")->get_transform();
        ribbon->_tip = MakeObject("tip")->get_transform();
        ribbon->_tip->set_position(engine::Vector3{0, 30, 0});
        ribbon->pos = c.pos;
        go->SetActive(true);
        Frame(kStep);
        // The ribbon makes this object itself, so it is listed by hand too.
        m_Made.push_back(ribbon->Object_Scene.Get());
        // The mesh must exist in both cases; with too few pairs it is empty, not null.
        ASSERT_NE(ribbon->_trailMesh.Get(), nullptr);
        EXPECT_EQ(ribbon->_trailMesh->get_vertices()->Length(), c.vertices);
        // The index count is read from the native mesh behind the managed one, so it shows what
        // has really reached the engine.
        EXPECT_EQ(int(static_cast<::Mesh*>(ScriptingObjectGetNativePointer(ToScriptingObject(ribbon->_trailMesh.Get())))->GetIndexCount()),
                  c.indices);
    }
}

TEST_F(BattleTest, TheTestDataOverTheTablesAndTheRuneList)
{
    Ref<gamedeveloper::TestGame> data = Added<gamedeveloper::TestGame>(MakeObject("test data"));
    // Called with both lists still empty: the result must be a list of no runes and not null, so
    // that readers can count it.
    data->SetRunt();
    ASSERT_NE(data->get_Rune().Get(), nullptr);
    EXPECT_EQ(data->get_Rune()->Count(), 0) << "empty but there";
    data->RunL->Add(7);
    data->RunR->Add(9);
    data->SetRunt();
    ASSERT_EQ(data->get_Rune()->Count(), 2);
    // The left list's runes come before the right list's, so the 9 is at index 1.
    EXPECT_EQ(Ref<msg::Rune>(data->get_Rune()->Get(1))->get_Id(), 9u);

    for (int id : {41, 42})
    {
        auto effect = New<gamedeveloper::TestGame::TxtEff>();
        effect->id = id;
        effect->name = Managed(id == 41 ? "one" : "two");
        data->testeff->Add(effect);
    }
    data->SetEFF();
    // Each id must have its own record. With one record shared by both, the two would carry the
    // same name.
    ASSERT_NE(ConfigsData::Getcfg_TxtEff(41).Get(), ConfigsData::Getcfg_TxtEff(42).Get());
    EXPECT_EQ(tavrec::vm::String::ToUtf8(ConfigsData::Getcfg_TxtEff(42)->name), "two");
    // The test left num unset, so the 5 is the default of TxtEff, carried over into the table.
    EXPECT_EQ(ConfigsData::Getcfg_TxtEff(41)->num, 5u) << "the test effect's default count";
    // The table is static, so the test's records are taken out before another test can read them.
    ConfigsData::Statics()->cfg_TxtEff->Clear();
}

TEST_F(BattleTest, AFunctionalTestBattlesPanelIsRegisteredAndItsButtonsActOnTheBattle)
{
    Ref<gamebattle::ZemmoManager> battle = StartBattle();
    OpenSides(battle);
    EXPECT_NE(gamebattle::GetBattleTestPanel(), nullptr) << "a developer build's aids register it";
    Ref<gamedeveloper::TestGame> data = Added<gamedeveloper::TestGame>(MakeObject("test data"));
    auto effect = New<gamedeveloper::TestGame::TxtEff>();
    // The id alone is enough here, as the check only looks for the record under 43.
    effect->id = 43;
    data->testeff->Add(effect);
    gamedeveloper::TestGame::OnTestButton(battle, 5);
    EXPECT_EQ(ConfigsData::Getcfg_TxtEff(43)->id, 43u) << "the effect test";
    ConfigsData::Statics()->cfg_TxtEff->Clear();

    Ref<gamebattle::ZemmoHero> left = MakeFighter(1, 1);
    Ref<gamebattle::ZemmoHero> right = MakeFighter(2, 1);
    // Button 4 raises the round count and both sides' life: the current value is checked on the
    // left fighter and the maximum on the right.
    gamedeveloper::TestGame::OnTestButton(battle, 4);
    EXPECT_EQ(battle->mainwar->m_Zhonbout, 9999);
    EXPECT_EQ(left->Cur_lift, 99999999);
    EXPECT_EQ(right->Mam_lift, 99999999);

    // Both values are set away from what button 3 should leave, so the checks below cannot pass on
    // old state.
    battle->Loading = false;
    battle->m_Curwar_num = 3;
    gamedeveloper::TestGame::OnTestButton(battle, 3);
    // The fighters' removal takes effect in this frame, so they are checked after it.
    Frame(kStep);
    EXPECT_TRUE(battle->Loading);
    EXPECT_EQ(battle->m_Curwar_num, 1);
    EXPECT_FALSE(engine::Object::op_Implicit(left));
    EXPECT_FALSE(engine::Object::op_Implicit(right));
}
}
}
