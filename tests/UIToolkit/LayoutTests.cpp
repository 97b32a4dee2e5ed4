// The layout core: sizes resolved by priority over the enabled elements, one rebuilder for the
// outermost group of a chain, and every horizontal calculation before the first horizontal set.

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/UI/Layout/LayoutCore.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tests/Tavrec/ThrownBy.h"
#include "tests/UIToolkit/UITestFixture.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace uitest
{
namespace
{
using Log = std::vector<std::string>;
using ui::LayoutRebuilder;
using ui::LayoutUtility;

// The recording components append entries such as "leaf:calcH" to one shared log as the layout
// calls them, so a test can check the order of the calls as well as the calls themselves.
class LayoutTest : public UITest
{
protected:
    template <class T> Ref<T> Labelled(engine::RectTransform* rect, const char* label)
    {
        Ref<T> component = Add<T>(rect->get_gameObject().Get());
        component->label = Text(label);
        return component;
    }
    // Copies the shared log and empties it, so a later take holds only what was logged since;
    // called for its effect alone, it discards earlier entries.
    static Log TakeLog()
    {
        Log log = g_RebuildLog;
        g_RebuildLog.clear();
        return log;
    }
};

TEST_F(LayoutTest, TheHighestPriorityThatSetsAPropertyWinsAndTheLargestAmongEquals)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> minWidths; // (priority, value) per element
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 50 at priority 1 beats 100 at priority 0, while a negative value is unset, so -1 gives way
    // to the 100 below it. NaN compares false with every number, so a plain test for less than
    // zero would not catch it, and priority 2 would wrongly win over the 7. With nothing set the
    // answer is 0.
    for (const Case& c : {Case{"priority 1 over 0", {{0, 100}, {1, 50}}, 50}, Case{"unset at 1 leaves 0", {{0, 100}, {1, -1}}, 100},
                          Case{"equal priorities: the larger", {{1, 30}, {1, 40}}, 40}, Case{"NaN is unset", {{2, nan}, {0, 7}}, 7},
                          Case{"none sets it", {{0, -1}}, 0}})
    {
        Ref<engine::RectTransform> rect = MakeRect(c.what);
        for (auto [priority, value] : c.minWidths)
        {
            Ref<SizedElement> element = Labelled<SizedElement>(rect.Get(), "e");
            element->priority = priority;
            element->minWidthValue = value;
        }
        EXPECT_EQ(LayoutUtility::GetMinWidth(rect), c.expected) << c.what;
    }
}

TEST_F(LayoutTest, PreferredSizeIsAtLeastTheMinimum)
{
    Ref<engine::RectTransform> rect = MakeRect("rect");
    Ref<SizedElement> element = Labelled<SizedElement>(rect.Get(), "e");
    element->minWidthValue = 80;
    element->preferredWidthValue = 20;
    element->preferredHeightValue = 5;
    element->flexibleHeightValue = 2;
    // The larger of minimum 80 and preferred 20. In the calls that take an axis, 0 is the width
    // and 1 the height.
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 80);
    EXPECT_EQ(LayoutUtility::GetPreferredSize(rect, 0), 80);
    EXPECT_EQ(LayoutUtility::GetPreferredSize(rect, 1), 5);
    EXPECT_EQ(LayoutUtility::GetFlexibleSize(rect, 1), 2);
    EXPECT_EQ(LayoutUtility::GetMinSize(rect, 1), 0);
}

TEST_F(LayoutTest, DisabledElementsAndNullRectsAnswerNothing)
{
    Ref<engine::RectTransform> rect = MakeRect("rect");
    Ref<SizedElement> element = Labelled<SizedElement>(rect.Get(), "e");
    element->preferredWidthValue = 60;
    element->set_enabled(false);
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 0);
    Ref<ui::ILayoutElement> source;
    // A null rect is answered before the property function or the default is looked at, so the
    // null function is not called and 9 is not returned.
    EXPECT_EQ(LayoutUtility::GetLayoutProperty(nullptr, nullptr, 9, source), 0); // 0, not the default
    EXPECT_EQ(source.Get(), nullptr);
}

TEST_F(LayoutTest, OneRebuilderServesTheOutermostGroupOfAChain)
{
    Ref<engine::RectTransform> outer = MakeRect("outer");
    Ref<engine::RectTransform> inner = MakeRect("inner", outer.Get());
    Ref<engine::RectTransform> leaf = MakeRect("leaf", inner.Get());
    Labelled<RecordingGroup>(outer.Get(), "outer");
    Labelled<RecordingGroup>(inner.Get(), "inner");
    Labelled<SizedElement>(leaf.Get(), "leaf");
    // Each mark climbs through the parents that carry a group and ends at outer, so three marks
    // leave one entry in the queue; a second one would repeat the calls listed below.
    LayoutRebuilder::MarkLayoutForRebuild(leaf);
    LayoutRebuilder::MarkLayoutForRebuild(inner);
    LayoutRebuilder::MarkLayoutForRebuild(outer);
    Frame();
    // Bottom-up calculations, top-down sets, horizontal before vertical, once for the one root.
    EXPECT_EQ(TakeLog(), (Log{"leaf:calcH", "inner:calcH", "outer:calcH", "outer:setH", "inner:setH", "leaf:calcV",
                              "inner:calcV", "outer:calcV", "outer:setV", "inner:setV"}));
}

TEST_F(LayoutTest, ARectWithoutAGroupAboveOrAControllerQueuesNothing)
{
    Ref<engine::RectTransform> parent = MakeRect("parent");
    Ref<engine::RectTransform> alone = MakeRect("alone", parent.Get());
    Labelled<SizedElement>(alone.Get(), "alone");
    // alone is a layout element, but neither it nor its parent controls a layout, so there is no
    // root to rebuild.
    LayoutRebuilder::MarkLayoutForRebuild(alone);
    LayoutRebuilder::MarkLayoutForRebuild(nullptr);
    Frame();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(LayoutTest, SelfControllersRunBeforeGroupsAndADisabledGroupBreaksTheChain)
{
    Ref<engine::RectTransform> outer = MakeRect("outer");
    Ref<engine::RectTransform> inner = MakeRect("inner", outer.Get());
    Ref<RecordingGroup> outerGroup = Labelled<RecordingGroup>(outer.Get(), "outer");
    Labelled<RecordingGroup>(inner.Get(), "inner");
    Labelled<RecordingFitter>(inner.Get(), "fitter");
    // A disabled group does not count when the chain is climbed, so inner becomes the root
    // although outer is its parent, and outer logs nothing.
    outerGroup->set_enabled(false);
    LayoutRebuilder::MarkLayoutForRebuild(inner);
    Frame();
    // On each axis the self controller sizes its rect before the group on the same object divides
    // that size among its children.
    EXPECT_EQ(TakeLog(), (Log{"inner:calcH", "fitter:selfH", "inner:setH", "inner:calcV", "fitter:selfV", "inner:setV"}));
}

// The passes find the children to visit in one search each: rect transforms carrying an element
// (calculation) or a controller (control), enabled or not; a child of a plain transform is none.
TEST_F(LayoutTest, ThePassesVisitTheRectChildrenWithElementsOrControllersInChildOrder)
{
    Ref<engine::RectTransform> root = MakeRect("root");
    MakeRect("bare", root.Get());
    // Child indices under root are bare 0, plain 1, grouped 2, fitted 3 and off 4. FindChildRect
    // answers in these, so plain takes up an index although it has no rect transform and is passed
    // over.
    Ref<engine::GameObject> plain = MakeObject("plain", root->get_gameObject().Get());
    Add<RecordingGroup>(plain.Get())->label = Text("plain");
    Ref<engine::RectTransform> grouped = MakeRect("grouped", root.Get());
    Ref<engine::RectTransform> fitted = MakeRect("fitted", root.Get());
    Ref<engine::RectTransform> off = MakeRect("off", root.Get());
    Labelled<RecordingGroup>(root.Get(), "root");
    Labelled<RecordingGroup>(grouped.Get(), "grouped");
    Labelled<RecordingFitter>(fitted.Get(), "fitted");
    Labelled<RecordingGroup>(off.Get(), "off")->set_enabled(false);
    TakeLog();
    LayoutRebuilder::MarkLayoutForRebuild(root);
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"grouped:calcH", "root:calcH", "root:setH", "grouped:setH", "fitted:selfH", "grouped:calcV",
                              "root:calcV", "root:setV", "grouped:setV", "fitted:selfV"}));

    const struct
    {
        // A start below 0 acts as 0, and one past the last child finds nothing. From 3, fitted is
        // stepped over because a fitter is no group, and off is found at 4 though its group is
        // disabled.
        int32_t start, found;
    } cases[] = {{-5, 2}, {0, 2}, {2, 2}, {3, 4}, {4, 4}, {5, -1}, {1000, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(root->FindChildRect(c.start, engine::TypeObjectOf<ui::ILayoutGroup>(), false), c.found) << c.start;
    EXPECT_EQ(root->FindChildRect(0, engine::TypeObjectOf<ui::ILayoutSelfController>(), false), 3);
    // Without a type, any rect child; active only, an inactive one is stepped over.
    EXPECT_EQ(root->FindChildRect(0, nullptr, false), 0);
    root->GetChild(0)->get_gameObject()->SetActive(false);
    EXPECT_EQ(root->FindChildRect(0, nullptr, true), 2);
    EXPECT_EQ(root->FindChildRect(0, nullptr, false), 0);
    off->get_gameObject()->SetActive(false);
    // Inactive differs from disabled: off's group was disabled all along and still found.
    // Switching its object off hides it, and only from an active-only search.
    EXPECT_EQ(root->FindChildRect(3, engine::TypeObjectOf<ui::ILayoutGroup>(), true), -1);
    EXPECT_EQ(root->FindChildRect(3, engine::TypeObjectOf<ui::ILayoutGroup>(), false), 4);

    // A group's collection: the active rect children up to the next with the component, whose index
    // it answers; the list grows by the children before it.
    auto children = tavrec::vm::New<tavrec::vm::corlib::List<Ref<engine::RectTransform>>>();
    tavrec::vm::ObjectRef into(reinterpret_cast<TavrecObjectHeader*>(children.Get()));
    // The walk stops at grouped, and neither child before it qualifies: bare is inactive and plain
    // has no rect transform.
    EXPECT_EQ(root->AddActiveRectChildren(0, engine::TypeObjectOf<ui::ILayoutGroup>(), into), 2);
    EXPECT_EQ(children->Count(), 0);
    // fitted is added. off is inactive, so it does not stop the walk although it has a group, and
    // -1 says that the end was reached.
    EXPECT_EQ(root->AddActiveRectChildren(3, engine::TypeObjectOf<ui::ILayoutGroup>(), into), -1);
    ASSERT_EQ(children->Count(), 1);
    EXPECT_EQ(children->Get(0).Get(), fitted.Get());
    // Without a type nothing stops the walk, so both active rect children are appended. The list
    // is not cleared first: fitted from the previous call stays at 0 and appears again at 2.
    EXPECT_EQ(root->AddActiveRectChildren(-5, nullptr, into), -1);
    ASSERT_EQ(children->Count(), 3);
    EXPECT_EQ(children->Get(1).Get(), grouped.Get());
    EXPECT_EQ(children->Get(2).Get(), fitted.Get());
    EXPECT_EQ(ovrintest::ThrownBy([&] { root->AddActiveRectChildren(0, nullptr, tavrec::vm::ObjectRef(nullptr)); }),
              "ArgumentException");
    EXPECT_EQ(ovrintest::ThrownBy([&] { root->AddActiveRectChildren(0, nullptr, tavrec::vm::ObjectRef(reinterpret_cast<TavrecObjectHeader*>(root.Get()))); }),
              "ArgumentException");
}

TEST_F(LayoutTest, RebuildersCompareByTheirRoot)
{
    Ref<engine::RectTransform> a = MakeRect("a");
    Ref<engine::RectTransform> b = MakeRect("b");
    LayoutRebuilder first{}, second{}, other{};
    first.CtorBody(a);
    second.CtorBody(a);
    other.CtorBody(b);
    // As the layout queue sees them: boxed, through the object's slots.
    auto box = [](LayoutRebuilder& r) {
        // Boxing copies the struct into a managed object, so two boxes of one root are distinct
        // objects and compare equal only through the rebuilder's own Equals. Their hash codes must
        // agree too, or a hashed queue could hold one root twice.
        return static_cast<tavrec::vm::ManagedObject*>(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<LayoutRebuilder>(), &r));
    };
    EXPECT_TRUE(box(first)->Equals(box(second)));
    EXPECT_FALSE(box(first)->Equals(box(other)));
    EXPECT_EQ(box(first)->GetHashCode(), box(second)->GetHashCode());
    EXPECT_EQ(tavrec::vm::String::ToUtf8(box(first)->ToString()),
              "(Layout Rebuilder for) " + tavrec::vm::String::ToUtf8(a->ToString()));
    EXPECT_FALSE(first.IsDestroyed());
    // Done last, since the string comparison above uses the living rect. IsDestroyed() has to
    // answer from the rect that the rebuilder holds.
    engine::Object::DestroyImmediate(a->get_gameObject());
    EXPECT_TRUE(first.IsDestroyed());
}

// The child searches keep their last answer while nothing they look at changes: each edit that can
// change it (a component added or removed, a child moved in, reordered, taken out or destroyed, a
// behaviour's script class, a plain transform replaced by a rect transform) is seen at once.
TEST_F(LayoutTest, AChildSearchSeesEveryEditOfTheChildrenTheirComponentsAndScriptClasses)
{
    Ref<engine::RectTransform> root = MakeRect("root");
    Labelled<RecordingGroup>(root.Get(), "root");
    MakeRect("a", root.Get());
    Ref<engine::RectTransform> b = MakeRect("b", root.Get());
    Ref<engine::RectTransform> c = MakeRect("c", root.Get());
    // Child indices under root are a 0, b 1, c 2 and plain 3; grouped begins outside. plain is
    // about to carry a group, but it is not found until a case gives it a rect transform.
    Ref<engine::GameObject> plain = MakeObject("plain", root->get_gameObject().Get());
    Labelled<RecordingGroup>(MakeRect("unrelated").Get(), "unrelated"); // the group's script exists
    Ref<SizedElement> sized = Labelled<SizedElement>(b.Get(), "b");
    Add<RecordingGroup>(plain.Get())->label = Text("plain");
    Ref<engine::RectTransform> grouped = MakeRect("grouped");
    Labelled<RecordingGroup>(grouped.Get(), "grouped");
    // The engine's behaviour keeps its wrapper's place across a script change; the old wrapper does not.
    auto* behaviour = static_cast<MonoBehaviour*>(
        ScriptingObjectGetNativePointer(ToScriptingObject(reinterpret_cast<TavrecObjectHeader*>(sized.Get()))));
    MonoScript* groupScript = AccessMonoManager()->FindScriptByClass(ScriptingClassFor(tavrec::vm::ClassOf<RecordingGroup>()));
    MonoScript* sizedScript = behaviour->GetScript();
    ASSERT_NE(groupScript, nullptr);
    ASSERT_NE(sizedScript, nullptr);

    // The passes themselves make the notes a steady frame keeps.
    LayoutRebuilder::MarkLayoutForRebuild(root);
    Frame();
    TakeLog();
    // Added after a frame has made its notes: if the second frame went by an old note for root's
    // children, c's fitter would not be called.
    Ref<RecordingFitter> fitter = Labelled<RecordingFitter>(c.Get(), "c");
    LayoutRebuilder::MarkLayoutForRebuild(root);
    Frame();
    const Log log = TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "c:selfH"), log.end());

    // The cases run in order, each from the state the one before it left. With the fitter gone no
    // controller remains, as b has only an element; grouped enters as the fifth child, index 4,
    // then moves to 0. b is found at 1 once its script or the script's class is the group's, and
    // plain at 3 once it has a rect transform.
    const struct
    {
        const char* edit;
        std::function<void()> run;
        int32_t found; // the first rect child with a controller, after the edit
    } cases[] = {
        {"a controller destroyed", [&] { engine::Object::DestroyImmediate(fitter); }, -1},
        {"a child with one moved in", [&] { grouped->SetParent(Ref<engine::Transform>(root.Get()), false); }, 4},
        {"it moved first", [&] { grouped->SetAsFirstSibling(); }, 0},
        {"it taken out", [&] { grouped->SetParent(Ref<engine::Transform>(), false); }, -1},
        {"a behaviour given a controller's script", [&] { behaviour->SetScript(groupScript); }, 1},
        {"and its own back", [&] { behaviour->SetScript(sizedScript); }, -1},
        {"its script's class changed", [&] { sizedScript->RebuildCache(tavrec::vm::ClassOf<RecordingGroup>()); }, 1},
        {"and changed back", [&] { sizedScript->RebuildCache(tavrec::vm::ClassOf<SizedElement>()); }, -1},
        {"a plain transform made a rect transform", [&] { plain->AddComponent(engine::TypeObjectOf<engine::RectTransform>()); }, 3},
        {"that child destroyed", [&] { engine::Object::DestroyImmediate(plain); }, -1},
    };
    const auto controllers = [] { return engine::TypeObjectOf<ui::ILayoutController>(); };
    for (const auto& k : cases)
    {
        // Without this search there might be no note for the edit to make stale.
        root->FindChildRect(0, controllers(), false); // noted before the edit
        k.run();
        // The first search must drop the old note; the second may answer from the new one, which
        // has to hold the same index.
        EXPECT_EQ(root->FindChildRect(0, controllers(), false), k.found) << k.edit;
        EXPECT_EQ(root->FindChildRect(0, controllers(), false), k.found) << k.edit << ", from the note";
        // A search that may not use the note agrees.
        EXPECT_EQ(root->FindChildRect(0, controllers(), true), k.found) << k.edit << ", active only";
    }
}
}
}
