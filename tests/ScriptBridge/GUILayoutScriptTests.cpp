// The managed GUI's automatic layout: hand-worked groups measured and placed by the four passes,
// options, and the front end's passes over a behaviour's OnGUI.

#include "Managed/Engine/GUI/Event.h"
#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/GUI/GUILayout.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/GUI/GUIUtility.h"
#include "Managed/Engine/GUI/RectOffset.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "libtavrec/api/RuntimeApi.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/GUITestSupport.h"
#include "tests/ScriptBridge/GUIScripts.tav.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"
#include "tests/Text/LayoutTestFont.h"

#include <functional>
#include <string>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::ArrayOf;
using tavrec::vm::ArrayRef;
using tavrec::vm::New;
using tavrec::vm::operator""_managed;
using tavrec::vm::Ref;

// A style that neither stretches nor has margins unless given.
Ref<engine::GUIStyle> PlainStyle(int32_t marginLeft = 0, int32_t marginRight = 0)
{
    auto style = New<engine::GUIStyle>();
    // Entries made with this style get no share of spare width, so the numbers in the tests follow
    // from the minimum and maximum widths alone.
    style->set_stretchWidth(false);
    style->get_margin()->set_left(marginLeft);
    style->get_margin()->set_right(marginRight);
    return style;
}

// The height is fixed at 10. Without a given style each entry gets a new plain one, so changing
// one entry's margins cannot reach another's.
Ref<engine::GUILayoutEntry> Entry(float minWidth, float maxWidth, Ref<engine::GUIStyle> style = nullptr)
{
    return New<engine::GUILayoutEntry>(minWidth, maxWidth, 10.0f, 10.0f, style.Get() != nullptr ? style : PlainStyle());
}

// The children are laid out in the order of the list: left to right, or top to bottom when
// vertical.
Ref<engine::GUILayoutGroup> Group(bool vertical, std::initializer_list<Ref<engine::GUILayoutEntry>> children)
{
    auto group = New<engine::GUILayoutGroup>();
    group->isVertical = vertical;
    for (const auto& child : children)
        group->Add(child);
    return group;
}

// Boxes the value as a float, the type that sizes must have. The literal at the call picks the
// overload: 80.0f comes here, while 80 goes to the int one.
Ref<engine::GUILayoutOption> Option(engine::GUILayoutOption::Type type, float value)
{
    return New<engine::GUILayoutOption>(type, tavrec::vm::ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<float>(), &value)));
}
// Boxes the value as an int, as the stretch and spacing options are given in these tests.
Ref<engine::GUILayoutOption> Option(engine::GUILayoutOption::Type type, int32_t value)
{
    return New<engine::GUILayoutOption>(type, tavrec::vm::ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<int32_t>(), &value)));
}
// Keeps the order of the list, which matters because a later option can override what an earlier
// one set.
ArrayRef<Ref<engine::GUILayoutOption>> Options(std::initializer_list<Ref<engine::GUILayoutOption>> options)
{
    auto array = ArrayOf<Ref<engine::GUILayoutOption>>::New(static_cast<int32_t>(options.size()));
    int32_t i = 0;
    for (const auto& option : options)
        array->Data()[i++] = option;
    return array;
}

class GUILayoutTest : public BridgeTest
{
protected:
    void TearDown() override
    {
        // The script's settings are static and outlive the test, so a mismatch left on would
        // disturb the next test that uses the script.
        bridgetest::GUILayoutScript::style = nullptr;
        bridgetest::GUILayoutScript::mismatch = false;
        BridgeTest::TearDown();
    }

    // Sends one event and returns what the scripts recorded, joined by " | ". A layout pass runs
    // ahead of the event, so a single repaint gives two records, such as "Layout ... | Repaint
    // ...".
    std::string Dispatch(int32_t type)
    {
        // Throws away records from before the event, so the result holds this dispatch alone.
        TakeEvents();
        DispatchGUIEvent(type, 0, 0);
        Events seen = TakeEvents();
        std::string all;
        for (const std::string& line : seen)
            all += (all.empty() ? "" : " | ") + line;
        return all;
    }
};

TEST_F(GUILayoutTest, AnEmptyGroupIsAsLargeAsItsPaddingEvenWithAFixedWidth)
{
    auto style = PlainStyle();
    style->get_padding()->set_left(4);
    style->get_padding()->set_right(6);
    style->get_padding()->set_top(2);
    style->get_padding()->set_bottom(3);
    // Without children the padding decides alone: 4 + 6 = 10 wide and 2 + 3 = 5 high, and the 77
    // has no effect.
    style->m_Ptr->m_FixedWidth = 77;
    auto group = New<engine::GUILayoutGroup>();
    group->set_style(style);
    group->CalcWidth();
    group->CalcHeight();
    EXPECT_EQ(group->minWidth, 10);
    EXPECT_EQ(group->maxWidth, 10);
    EXPECT_EQ(group->minHeight, 5);
    EXPECT_EQ(group->maxHeight, 5);
}

TEST_F(GUILayoutTest, GroupsWithoutAStylePassTheirChildrensMarginsOutward)
{
    // Side by side the neighbouring margins collapse to the larger (8 against 6).
    auto row = Group(false, {Entry(50, 50, PlainStyle(4, 8)), Entry(30, 30, PlainStyle(6, 2))});
    row->CalcWidth();
    // 50 + 8 + 30 = 88. The outer margins, 4 and 2, are not part of the width: they become the
    // group's own margins.
    EXPECT_EQ(row->minWidth, 88);
    EXPECT_EQ(row->get_margin()->get_left(), 4);
    EXPECT_EQ(row->get_margin()->get_right(), 2);
    // Stacked, the smaller of the left margins goes out, and each width counts its own margins.
    auto column = Group(true, {Entry(50, 50, PlainStyle(4, 0)), Entry(30, 30, PlainStyle(7, 0))});
    column->CalcWidth();
    EXPECT_EQ(column->get_margin()->get_left(), 4);
    // The second child needs 30 + 7 - 4 = 33, so the first, with 50, sets the width.
    EXPECT_EQ(column->minWidth, 50 + 4 - 4);
}

TEST_F(GUILayoutTest, AHorizontalGroupSharesOutItsWidthByRangeThenByStretch)
{
    struct Row
    {
        float width;
        int32_t stretchA, stretchB;
        float xA, wA, xB, wB;
    };
    // Together the two entries need at least 100 and take at most 200. At 150 they are halfway, 50
    // + 25 = 75 each. At 300 they stop at 100 each, and the rest stays empty because neither
    // stretches. At 400 a share is 50, so they get 100 + 50 and 100 + 150.
    const Row rows[] = {
        {300, 0, 0, 0, 100, 100, 100}, // t = 1
        {150, 0, 0, 0, 75, 75, 75},    // t = 0.5
        {400, 1, 3, 0, 150, 150, 250}, // 200 extra over 4 shares
    };
    for (const Row& row : rows)
    {
        auto a = Entry(50, 100);
        auto b = Entry(50, 100);
        // The plain style gives no stretch, so the row's numbers are the only shares. They are set
        // before the group is measured.
        a->stretchWidth = row.stretchA;
        b->stretchWidth = row.stretchB;
        auto group = Group(false, {a, b});
        group->CalcWidth();
        group->SetHorizontal(0, row.width);
        EXPECT_EQ(a->rect.get_x(), row.xA) << row.width;
        EXPECT_EQ(a->rect.get_width(), row.wA) << row.width;
        EXPECT_EQ(b->rect.get_x(), row.xB) << row.width;
        EXPECT_EQ(b->rect.get_width(), row.wB) << row.width;
    }
}

TEST_F(GUILayoutTest, PlacedPositionsAreRoundedButTheRunningPositionIsNot)
{
    // Halves such as 20.5 are exact in binary, so the comparisons below need no tolerance. The two
    // widths add up to the 41 given, which leaves nothing to share out.
    auto a = Entry(20.5f, 20.5f);
    auto b = Entry(20.5f, 20.5f);
    auto group = Group(false, {a, b});
    group->CalcWidth();
    group->SetHorizontal(10.5f, 41);
    // Both halves go up here, 10.5 to 11 and 20.5 to 21. If the rounded values were added on, the
    // error would grow with each child.
    EXPECT_EQ(a->rect.get_x(), 11);
    EXPECT_EQ(a->rect.get_width(), 21);
    EXPECT_EQ(b->rect.get_x(), 31) << "10.5 + 20.5 = 31, not 11 + 21 = 32";
}

TEST_F(GUILayoutTest, OptionsApplyInOrderAndGroupsTakeTheirSpacing)
{
    using Type = engine::GUILayoutOption::Type;
    // This style keeps its default stretch, so the zero below must come from the fixed width
    // option.
    auto stretching = New<engine::GUIStyle>();
    auto fixed = New<engine::GUILayoutEntry>(0.0f, 0.0f, 0.0f, 0.0f, stretching, Options({Option(Type::fixedWidth, 80.0f)}));
    EXPECT_EQ(fixed->minWidth, 80);
    EXPECT_EQ(fixed->maxWidth, 80);
    EXPECT_EQ(fixed->stretchWidth, 0);
    // The fixed width clears the stretch and the later option sets it to 1 again. In the other
    // order the fixed width would have the last word.
    auto again = New<engine::GUILayoutEntry>(0.0f, 0.0f, 0.0f, 0.0f, stretching,
                                             Options({Option(Type::fixedWidth, 80.0f), Option(Type::stretchWidth, 1)}));
    EXPECT_EQ(again->stretchWidth, 1);
    // The minimum of 100 is applied first. The maximum of 60 then pulls it down, so the two cannot
    // end up crossed.
    auto narrowed = New<engine::GUILayoutEntry>(0.0f, 0.0f, 0.0f, 0.0f, stretching,
                                                Options({Option(Type::minWidth, 100.0f), Option(Type::maxWidth, 60.0f)}));
    EXPECT_EQ(narrowed->minWidth, 60);
    EXPECT_EQ(narrowed->maxWidth, 60);
    EXPECT_EQ(ThrownBy([&] {
                  // The literal 3 picks the overload that boxes an int, and unboxing it as a float
                  // size throws instead of converting.
                  New<engine::GUILayoutEntry>(0.0f, 0.0f, 0.0f, 0.0f, stretching, Options({Option(Type::fixedWidth, 3)}));
              }),
              "InvalidCastException")
        << "a size given as an int";

    auto a = Entry(10, 10);
    auto b = Entry(10, 10);
    auto spaced = Group(false, {a, b});
    // The first entry ends at 10 and the spacing adds 5, so the second starts at 15. 10 + 5 + 10
    // fills the 25 exactly.
    spaced->ApplyOptions(Options({Option(Type::spacing, 5)}));
    spaced->CalcWidth();
    spaced->SetHorizontal(0, 25);
    EXPECT_EQ(b->rect.get_x(), 15);
}

TEST_F(GUILayoutTest, AScrollGroupLaysItsContentOutAtItsOwnWidth)
{
    auto scroll = New<engine::GUIScrollGroup>();
    scroll->set_style(PlainStyle());
    scroll->horizontalScrollbar = PlainStyle();
    scroll->verticalScrollbar = PlainStyle();
    auto content = Entry(500, 500);
    scroll->Add(content);
    scroll->CalcWidth();
    EXPECT_EQ(scroll->minWidth, 32) << "the parent sees at most 32";
    // 300 is less than the 500 the content needs, so the group asks for a horizontal bar. It keeps
    // the 300 for itself and lays the content out over 500.
    scroll->SetHorizontal(0, 300);
    EXPECT_TRUE(scroll->needsHorizontalScrollbar);
    EXPECT_EQ(scroll->rect.get_width(), 300);
    EXPECT_EQ(scroll->clientWidth, 500);
    EXPECT_EQ(content->rect.get_width(), 500);
}

TEST_F(GUILayoutTest, GetNextPastTheLastChildNamesTheControlAndTheCount)
{
    auto group = Group(true, {Entry(1, 1), Entry(1, 1)});
    // Each call moves the group on by one child. After two calls the index equals the count, so
    // the third has nothing to return.
    group->GetNext();
    group->GetNext();
    std::string message;
    EXPECT_EQ(ThrownBy([&] { group->GetNext(); }, &message), "ArgumentException");
    // A search from the end limited to position 0 tests for a prefix. The event named after it is
    // left out of the comparison.
    EXPECT_EQ(message.rfind("Getting control 2's position in a group with only 2 controls when doing ", 0), 0u) << message;
    EXPECT_NE(message.find("\nAborting"), std::string::npos);
}

TEST_F(GUILayoutTest, EveryPassOfAFrameGetsTheRectanglesOfItsLayoutPass)
{
    // The style is set before the script is added, because its OnGUI reads it as soon as an event
    // arrives.
    bridgetest::GUILayoutScript::style = PlainStyle();
    AddScript(MakeGameObject("L"), Script("GUILayoutScript"));
    // During the layout pass nothing has been placed yet, so both calls get the same placeholder
    // of 1 by 1. The real rectangles come with the event that follows.
    const std::string layout = "Layout a=0,0,1,1 b=0,0,1,1";
    const std::string placed = "a=0,0,100,20 b=110,0,50,20";
    EXPECT_EQ(Dispatch(kGUIEventRepaint), layout + " | Repaint " + placed);
    // A mouse event gets its own layout pass first, just as the repaint did, and so sees the same
    // rectangles.
    EXPECT_EQ(Dispatch(kGUIEventMouseDown), layout + " | MouseDown " + placed);

    bridgetest::GUILayoutScript::mismatch = true;
    // The capture starts before the dispatch that is expected to log the mismatch.
    LogCapture log;
    Dispatch(kGUIEventRepaint);
    EXPECT_EQ(log.CountMessagesContaining("GUILayout: Mismatched LayoutGroup.Repaint"), 1u);
}

TEST_F(GUILayoutTest, SpacesFollowTheGroupsDirectionAndAFlexibleSpaceTakesWhatIsLeft)
{
    AddScript(MakeGameObject("S"), Script("GUIProbe"));
    bridgetest::BridgeHook() = [](engine::MonoBehaviour*, const char*) {
        // The hook runs in the repaint as well, but these checks look at entries as the layout
        // pass adds them.
        if (engine::Event::get_current()->get_type() != engine::EventType::Layout)
            return;
        engine::GUILayout::Space(10);
        engine::GUILayout::BeginHorizontal(nullptr);
        engine::GUILayout::Space(10);
        engine::GUILayout::FlexibleSpace();
        // The row is the current group only until EndHorizontal, which makes the root current
        // again, so it has to be taken here.
        Ref<engine::GUILayoutGroup> row = engine::GUILayoutUtility::current->topLevel;
        engine::GUILayout::EndHorizontal();
        Ref<engine::GUILayoutGroup> root = engine::GUILayoutUtility::current->topLevel;
        // The root runs downwards, so its space is 10 high and has no stretch across. The row
        // stands after it as the second entry.
        Ref<engine::GUILayoutEntry> vertical = root->entries->Get(0);
        EXPECT_EQ(vertical->minHeight, 10);
        EXPECT_EQ(vertical->maxHeight, 10);
        EXPECT_EQ(vertical->stretchWidth, 0);
        Ref<engine::GUILayoutEntry> horizontal = row->entries->Get(0);
        // The same call inside a row gives a width of 10 and no height, so it cannot make the row
        // taller.
        EXPECT_EQ(horizontal->minWidth, 10);
        EXPECT_EQ(horizontal->minHeight, 0);
        // The share is huge beside an ordinary stretch of 1: against one such neighbour the space
        // takes 10000 of 10001 parts of what is left.
        EXPECT_EQ(row->entries->Get(1)->stretchWidth, 10000);
        // Shows that the checks above really ran. Without this record, a hook that returned early
        // would let the test pass.
        bridgetest::BridgeEvents().push_back("checked");
    };
    EXPECT_EQ(Dispatch(kGUIEventRepaint), "S.OnGUI | checked | S.OnGUI");
    // The hook is shared by all tests that use the probe, so it is taken out before the next one.
    bridgetest::BridgeHook() = nullptr;
}

// The root group serves every Layout pass again, and so do its plain entries: nothing the last
// frame measured or was given (a wider child, a margin passed outward, an option, the entries)
// carries over into the next.
TEST_F(GUILayoutTest, EachLayoutPassStartsTheRootAfresh)
{
    MonoBehaviour& behaviour = AddScript(MakeGameObject("R"), Script("GUIProbe"));
    // The hook captures nothing, so the settings of each frame reach it through statics.
    static float width;
    static int32_t marginLeft;
    static bool tall;
    bridgetest::BridgeHook() = [](engine::MonoBehaviour*, const char*) {
        Ref<engine::GUIStyle> style = PlainStyle(marginLeft);
        // The calls depend on the statics and not on the event, so the layout pass and the repaint
        // ask for the same rectangles in the same order. Otherwise the groups would not match.
        engine::GUILayoutUtility::GetRect(
            width, 20, style, tall ? Options({Option(engine::GUILayoutOption::Type::fixedHeight, 40.0f)}) : nullptr);
        // The wide frames add a second entry, which gives the counts 2, 1 and 2.
        if (width > 100)
            engine::GUILayoutUtility::GetRect(width, 20, style, nullptr);
    };
    struct Frame
    {
        float width;
        int32_t marginLeft;
        int32_t entries;
        bool tall;
    };
    Ref<engine::GUILayoutGroup> firstRoot = nullptr;
    // The first frame is the widest and tallest, with the largest margin, so any of these left
    // behind would show in the small second frame. The third grows again, from one entry to two.
    for (const Frame& frame : {Frame{300, 7, 2, true}, Frame{50, 0, 1, false}, Frame{120, 3, 2, false}})
    {
        width = frame.width;
        marginLeft = frame.marginLeft;
        tall = frame.tall;
        Dispatch(kGUIEventRepaint);
        Ref<engine::GUILayoutUtility::LayoutCache> cache = nullptr;
        // This must be an ASSERT, since the cache is dereferenced right after it.
        ASSERT_TRUE(engine::GUILayoutUtility::storedLayouts->TryGetValue(behaviour.GetInstanceID(), &cache));
        Ref<engine::GUILayoutGroup> root = cache->topLevel;
        if (firstRoot.Get() == nullptr)
            firstRoot = root;
        // The same object has to come back each time. With a new root per frame the checks below
        // would pass without testing the restart.
        EXPECT_EQ(root.Get(), firstRoot.Get());
        EXPECT_EQ(root->entries->Count(), frame.entries) << frame.width;
        EXPECT_EQ(root->minWidth, frame.width) << frame.width;
        EXPECT_EQ(root->get_margin()->get_left(), frame.marginLeft) << frame.width;
        EXPECT_EQ(root->entries->Get(0)->rect.get_width(), frame.width) << frame.width;
        EXPECT_EQ(root->entries->Get(0)->rect.get_height(), frame.tall ? 40 : 20) << frame.width;
        // The first entry is 40 or 20 high and a second one adds 20, so the frames are 60, 20 and
        // 40 high.
        EXPECT_EQ(root->minHeight, (frame.tall ? 40 : 20) + 20 * (frame.entries - 1)) << frame.width;
    }
    bridgetest::BridgeHook() = nullptr;
}

// A nested plain group serves the next Layout pass again, restarted: its direction, options, the
// margin it passed outward and its children are the new pass's alone. A scroll group is always
// new, and so is a plain group where the last pass had a scroll group.
TEST_F(GUILayoutTest, NestedGroupsServeTheNextLayoutPassAfresh)
{
    MonoBehaviour& behaviour = AddScript(MakeGameObject("N"), Script("GUIProbe"));
    static int32_t frameIndex;
    // The scroll view's bars are drawn in a skin's styles.
    static Ref<engine::GUISkin> s_Skin;
    s_Skin = NewScriptSkin();
    // The skin's native object goes on the fixture's list, so that it is destroyed along with the
    // fixture.
    if (::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(s_Skin.Get())))
        m_Objects.push_back(native->GetInstanceID());
    bridgetest::BridgeHook() = [](engine::MonoBehaviour*, const char*) {
        // The index changes between dispatches and never within one, so both passes of a frame
        // build the same groups.
        switch (frameIndex)
        {
        case 0:
            engine::GUILayout::BeginHorizontal(Options({Option(engine::GUILayoutOption::Type::fixedWidth, 200.0f)}));
            engine::GUILayoutUtility::GetRect(30, 20, PlainStyle(5), nullptr);
            engine::GUILayoutUtility::GetRect(40, 20, PlainStyle(), nullptr);
            engine::GUILayout::EndHorizontal();
            break;
        case 1:
            engine::GUILayout::BeginVertical(nullptr);
            engine::GUILayoutUtility::GetRect(50, 10, PlainStyle(), nullptr);
            engine::GUILayout::EndVertical();
            break;
        default:
            engine::GUI::set_skin(s_Skin);
            engine::GUILayout::BeginScrollView(engine::Vector2{0, 0}, false, false, PlainStyle(), PlainStyle(),
                                               PlainStyle(), nullptr);
            engine::GUILayoutUtility::GetRect(50, 10, PlainStyle(), nullptr);
            engine::GUILayout::EndScrollView();
            break;
        }
    };
    LogCapture log;
    // Looks up the nested group the last frame left behind. It uses EXPECT because a gtest ASSERT
    // cannot be used in a function that returns a value, so the caller tests the result for null.
    auto nested = [&] {
        EXPECT_EQ(log.CountMessagesContaining("Exception"), 0u) << "frame " << frameIndex;
        Ref<engine::GUILayoutUtility::LayoutCache> cache = nullptr;
        EXPECT_TRUE(engine::GUILayoutUtility::storedLayouts->TryGetValue(behaviour.GetInstanceID(), &cache));
        return tavrec::vm::As<engine::GUILayoutGroup>(cache->topLevel->entries->Get(0));
    };
    frameIndex = 0;
    Dispatch(kGUIEventRepaint);
    Ref<engine::GUILayoutGroup> first = nested();
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_FALSE(first->isVertical);
    // The option decides the width: the children alone need 30 + 40 = 70.
    EXPECT_EQ(first->rect.get_width(), 200);
    EXPECT_EQ(first->get_margin()->get_left(), 5);
    EXPECT_EQ(first->entries->Count(), 2);

    frameIndex = 1;
    Dispatch(kGUIEventRepaint);
    Ref<engine::GUILayoutGroup> second = nested();
    // Same object, but everything the first frame gave it must be gone: the direction, the fixed
    // 200, the margin of 5 and the second child.
    EXPECT_EQ(second.Get(), first.Get()) << "the group is taken again";
    EXPECT_TRUE(second->isVertical);
    EXPECT_EQ(second->entries->Count(), 1);
    EXPECT_EQ(second->get_margin()->get_left(), 0);
    EXPECT_EQ(second->minWidth, 50) << "no fixed width carried over";
    EXPECT_EQ(second->entries->Get(0)->rect.get_width(), 50);

    frameIndex = 2;
    Dispatch(kGUIEventRepaint);
    Ref<engine::GUILayoutGroup> scroll = nested();
    EXPECT_NE(tavrec::vm::As<engine::GUIScrollGroup>(scroll).Get(), nullptr);
    // Goes back to the plain column right after a frame with a scroll view. The entry of the last
    // pass is now a scroll group, so a new plain group has to be made.
    frameIndex = 1;
    Dispatch(kGUIEventRepaint);
    Ref<engine::GUILayoutGroup> plain = nested();
    EXPECT_EQ(tavrec::vm::As<engine::GUIScrollGroup>(plain).Get(), nullptr);
    EXPECT_NE(plain.Get(), first.Get()) << "a scroll group is not a plain group to take";
    EXPECT_EQ(plain->entries->Get(0)->rect.get_width(), 50);
    bridgetest::BridgeHook() = nullptr;
    // The static reference would otherwise hold the skin beyond the test.
    s_Skin = nullptr;
}

TEST_F(GUILayoutTest, ABehavioursLayoutCacheGoesWithTheBehaviour)
{
    bridgetest::GUILayoutScript::style = PlainStyle();
    MonoBehaviour& behaviour = AddScript(MakeGameObject("C"), Script("GUILayoutScript"));
    // The id is read now because the behaviour may not be touched once it is destroyed, and the
    // cache is looked up by it afterwards.
    const int32_t id = behaviour.GetInstanceID();
    Dispatch(kGUIEventRepaint);
    EXPECT_TRUE(engine::GUILayoutUtility::storedLayouts->ContainsKey(id));
    DestroyObjectImmediate(&behaviour);
    EXPECT_FALSE(engine::GUILayoutUtility::storedLayouts->ContainsKey(id));
}

TEST_F(GUILayoutTest, BehavioursAndWindowsKeepSeparateCachesAndAWindowsGoesWithTheWindow)
{
    // One number is used for both kinds, so the second argument alone decides which cache is
    // returned. Asking again with the same pair gives back the same cache.
    Ref<engine::GUILayoutUtility::LayoutCache> behaviour = engine::GUILayoutUtility::SelectIDList(424242, false);
    Ref<engine::GUILayoutUtility::LayoutCache> window = engine::GUILayoutUtility::SelectIDList(424242, true);
    EXPECT_NE(behaviour.Get(), window.Get());
    EXPECT_EQ(engine::GUILayoutUtility::SelectIDList(424242, false).Get(), behaviour.Get());
    // The caches live in static tables, so both are dropped again to leave nothing for later
    // tests.
    engine::GUILayoutUtility::ForgetIDList(424242, false);
    engine::GUILayoutUtility::ForgetIDList(424242, true);

    // A window declared in one frame and not in the next is dropped with its cache.
    auto* skin = static_cast<engine::GUISkin*>(engine::ScriptableObject::CreateInstanceFromType(
        tavrec::api::TypeGetObject(tavrec::api::ClassType(tavrec::vm::ClassOf<engine::GUISkin>()))).Get());
    ASSERT_NE(skin, nullptr);
    if (::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(skin)))
        m_Objects.push_back(native->GetInstanceID());
    bridgetest::GUIWindowScript::skin = skin;
    bridgetest::GUIWindowScript::windowRect = RectAt(0, 0, 50, 50);
    bridgetest::GUIWindowScript::declare = true;
    AddScript(MakeGameObject("W"), Script("GUIWindowScript"));
    Dispatch(kGUIEventRepaint);
    EXPECT_TRUE(engine::GUILayoutUtility::storedWindows->ContainsKey(1));
    // The script stays alive and still gets the event but no longer declares the window, so the
    // cache goes because of the missing declaration and not because a behaviour was destroyed.
    bridgetest::GUIWindowScript::declare = false;
    Dispatch(kGUIEventRepaint);
    EXPECT_FALSE(engine::GUILayoutUtility::storedWindows->ContainsKey(1));
    // Puts the script's static settings back for whichever test uses it next.
    bridgetest::GUIWindowScript::declare = true;
    bridgetest::GUIWindowScript::skin = nullptr;
}

// Layout passes keep each control's measure while nothing it depends on changed: every kind of
// change, made from outside the layout, shows in the next frame's rectangle, which is always what a
// fresh measure of the content answers.
TEST_F(GUILayoutTest, AKeptMeasureFollowsEveryChangeOfWhatItMeasures)
{
    Font* font = layouttest::NewHandWorkedFont();
    Texture2D* texture = CreateBuiltinTexture2D(8, 8, kTexFormatRGBA32, false, [](uint8_t* texel, int, int, int, int) {
        texel[0] = texel[1] = texel[2] = texel[3] = 255;
    });
    ASSERT_NE(texture, nullptr);
    auto image = ManagedAs<engine::Texture>(ObjectToScriptingWrapper(texture));
    // Not stretched, so the rectangle is the measure.
    auto first = New<engine::GUIStyle>();
    first->set_stretchWidth(false);
    first->m_Ptr->m_Font = PPtr<Font>(font);
    // The second style has no font and a left padding of 30, so changing to it is certain to show
    // in the size.
    auto second = New<engine::GUIStyle>();
    second->set_stretchWidth(false);
    second->get_padding()->set_left(30);
    bridgetest::GUIMeasuredScript::style = first;
    bridgetest::GUIMeasuredScript::text = u"AB"_managed;
    AddScript(MakeGameObject("M"), Script("GUIMeasuredScript"));

    auto frame = [this] { return Dispatch(kGUIEventRepaint); };
    // Measures the current text and image with a new content object and no layout, so no kept
    // measure of the control's content can supply the answer. The text has the form of the
    // script's own record, with sizes cut to whole pixels.
    auto fresh = [] {
        auto content = New<engine::GUIContent>(bridgetest::GUIMeasuredScript::text.Get());
        content->set_image(bridgetest::GUIMeasuredScript::image);
        const engine::Vector2 size = bridgetest::GUIMeasuredScript::style->CalcSize(content);
        return "0,0," + std::to_string(int(size.x)) + "," + std::to_string(int(size.y));
    };
    std::string last = frame();
    ASSERT_EQ(last, fresh());
    // The second frame may answer from the kept measure, which must equal the one just taken.
    ASSERT_EQ(frame(), last) << "a frame without changes";

    struct Change
    {
        const char* what;
        std::function<void()> make;
        // False for a change that must leave the rectangle as it was, such as a text colour.
        bool changesSize;
    };
    // The hooks are shared by the whole process, so the originals are kept for the row that puts
    // them back.
    const GUIDrawingHooks savedHooks = GetGUIDrawingHooks();
    // The rows build on each other and cannot be reordered freely. Assigning the second record
    // takes the font away, so the next row sets it again, and the font is destroyed last because
    // the earlier rows measure with it.
    const Change changes[] = {
        {"a padding through its wrapper", [&] { first->get_padding()->set_right(9); }, true},
        {"the font's line spacing", [&] { font->SetLineSpacing(20.0f); }, true},
        {"a glyph record of the font", [&] {
             // The record is changed in place, so the tables built from the records are made again
             // afterwards.
             font->GetCharacterRects()[0].width = 17;
             font->RebuildCharacterTables();
         }, true},
        {"a padding written natively", [&] { first->m_Ptr->m_Padding.m_Top = 5; }, true},
        {"a fixed width written natively", [&] { first->m_Ptr->m_FixedWidth = 70; }, true},
        {"the fixed width again", [&] { first->m_Ptr->m_FixedWidth = 0; }, true},
        {"the record assigned from another", [&] { first->m_Ptr->Assign(*second->m_Ptr); }, true},
        {"the record's font written natively", [&] { first->m_Ptr->m_Font = PPtr<Font>(font); }, true},
        {"a state's text colour", [&] { first->get_normal()->set_textColor(engine::Color{1, 0, 0, 1}); }, false},
        {"another style (a skin swapped)", [&] { bridgetest::GUIMeasuredScript::style = second; }, true},
        {"the first style again", [&] { bridgetest::GUIMeasuredScript::style = first; }, true},
        {"the content's text", [&] { bridgetest::GUIMeasuredScript::text = u"ABBA W"_managed; }, true},
        {"an image", [&] { bridgetest::GUIMeasuredScript::image = image; }, true},
        {"the image's size", [&] { texture->Resize(24, 40, kTexFormatRGBA32, false); }, true},
        {"no image", [&] { bridgetest::GUIMeasuredScript::image = nullptr; }, true},
        {"the drawing hooks", [&] {
             // A copy with one hook replaced: it reports 11 by 3 for any text, so the size no
             // longer comes from the font.
             GUIDrawingHooks hooks = savedHooks;
             hooks.getTextGenerator = [](const GUITextRequest&, Vector2f& size) -> const void* {
                 size = Vector2f(11, 3);
                 return nullptr;
             };
             SetGUIDrawingHooks(hooks);
         }, true},
        {"the hooks back", [&] { SetGUIDrawingHooks(savedHooks); }, true},
        {"the font destroyed", [&] { ::Object::DeleteObject(font); }, true},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        change.make();
        const std::string now = frame();
        EXPECT_EQ(now, fresh());
        // Also guards the table itself: a row that is meant to change the size but does not would
        // prove nothing about the kept measure.
        EXPECT_EQ(now != last, change.changesSize) << last << " then " << now;
        last = now;
    }

    // The built-in resources loading again moves the measure generation, whatever the fonts do.
    const uint64_t generation = GetGUIMeasureGeneration();
    GetBuiltinResourceManager().InitializeResources();
    EXPECT_NE(GetGUIMeasureGeneration(), generation);
    EXPECT_EQ(frame(), fresh());

    // The script's references are cleared before the texture they lead to is destroyed. The font
    // needs no cleaning up, as the last row of the table deleted it.
    bridgetest::GUIMeasuredScript::style = nullptr;
    bridgetest::GUIMeasuredScript::text = nullptr;
    bridgetest::GUIMeasuredScript::image = nullptr;
    DestroyObjectImmediate(texture);
}
}
}
