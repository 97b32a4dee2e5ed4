// The canvas update registry: at the will-render event every queued element is rebuilt once per
// stage, layout shallowest first and before any graphic stage; throwers are logged and the rest
// still run; destroyed elements are purged; the loops refuse changes to their own queue.

#include "tests/Support/LogCapture.h"
#include "tests/UIToolkit/UITestFixture.h"

#include <string>
#include <vector>

namespace uitest
{
namespace
{
using Log = std::vector<std::string>;
using Registry = ui::CanvasUpdateRegistry;

// Runs the canvas update registry through whole frames and compares the exact order of the
// rebuilds. Tests queue recording elements, call Frame, and read g_RebuildLog, where each rebuild
// leaves the element's name and stage number: 0 to 2 are the layout stages, 3 and 4 the graphic
// ones. The log grows across frames until a test clears it. Where messages matter, a LogCapture is
// opened before the frame and searched for texts such as this one.
constexpr const char* kAddInsideGraphicLoop =
    "Trying to add Element late for graphic rebuild while we are already inside a graphic rebuild loop. This is not supported.";

class RegistryTest : public UITest
{
protected:
    // The registry takes its elements through the interface, so the concrete recording element is
    // wrapped as one here.
    static Ref<ui::ICanvasElement> AsElement(RecordingElement* element) { return Ref<ui::ICanvasElement>(element); }
};

// The deep element is queued first, so plain queue order would fail. A stage finishes for all
// elements before the next begins, and the order by depth holds in each.
TEST_F(RegistryTest, ShallowerElementsAreRebuiltFirstInEveryLayoutStage)
{
    auto deep = MakeElement("deep", MakeAtDepth("deep", 3).Get());
    auto shallow = MakeElement("shallow", MakeAtDepth("shallow", 1).Get());
    Registry::RegisterCanvasElementForLayoutRebuild(AsElement(deep.Get()));
    Registry::RegisterCanvasElementForLayoutRebuild(AsElement(shallow.Get()));
    Frame();
    EXPECT_EQ(g_RebuildLog, (Log{"shallow:0", "deep:0", "shallow:1", "deep:1", "shallow:2", "deep:2"}));
}

TEST_F(RegistryTest, LayoutStagesRunBeforeGraphicStagesAndEachElementOncePerStage)
{
    auto graphic = MakeElement("graphic");
    auto layout = MakeElement("layout");
    // Both elements are queued three times, yet appear once per stage, so a repeated registration
    // adds nothing. The graphic one goes in first each time and still runs after all the layout
    // stages.
    for (int i = 0; i < 3; ++i)
    {
        Registry::RegisterCanvasElementForGraphicRebuild(AsElement(graphic.Get()));
        Registry::RegisterCanvasElementForLayoutRebuild(AsElement(layout.Get()));
    }
    Frame();
    EXPECT_EQ(g_RebuildLog, (Log{"layout:0", "layout:1", "layout:2", "graphic:3", "graphic:4"}));
    g_RebuildLog.clear();
    Frame(); // the queues were emptied
    EXPECT_TRUE(g_RebuildLog.empty());
}

TEST_F(RegistryTest, AThrowerIsLoggedWithItsTransformAndTheNextElementStillRuns)
{
    Ref<engine::Transform> place = MakeAtDepth("thrower", 0);
    auto thrower = MakeElement("thrower", place.Get());
    // The throw comes in one stage only, hence the single message below. The element stays in the
    // queue and is rebuilt again in the stage after it.
    thrower->throwInStage = static_cast<int>(ui::CanvasUpdate::Layout);
    auto next = MakeElement("next", MakeAtDepth("next", 2).Get());
    Registry::RegisterCanvasElementForLayoutRebuild(AsElement(thrower.Get()));
    Registry::RegisterCanvasElementForLayoutRebuild(AsElement(next.Get()));
    ovrintest::LogCapture log;
    Frame();
    EXPECT_EQ(g_RebuildLog, (Log{"thrower:0", "next:0", "thrower:1", "next:1", "thrower:2", "next:2"}));
    ASSERT_EQ(log.CountMessagesContaining("rebuild failed"), 1u);
    // The message is tied to the instance ID of the element's transform, which leads from the log
    // to the object in the scene.
    for (const ovrintest::CapturedLogEntry& entry : log.Entries())
        if (entry.message.find("rebuild failed") != std::string::npos)
            EXPECT_EQ(entry.instanceID, place->GetInstanceID());
    // Both flags must be down again even after a throw, since a registry that believed itself
    // inside a loop would refuse later changes.
    EXPECT_FALSE(Registry::IsRebuildingLayout());
    EXPECT_FALSE(Registry::IsRebuildingGraphics());
}

TEST_F(RegistryTest, DestroyedElementsArePurgedBeforeTheStages)
{
    auto gone = MakeElement("gone");
    auto kept = MakeElement("kept");
    Registry::RegisterCanvasElementForLayoutRebuild(AsElement(gone.Get()));
    Registry::RegisterCanvasElementForGraphicRebuild(AsElement(gone.Get()));
    Registry::RegisterCanvasElementForGraphicRebuild(AsElement(kept.Get()));
    // Set after the registrations, so the element is already in both queues when the frame starts.
    // None of its stages appears in the log.
    gone->destroyed = true;
    Frame();
    EXPECT_EQ(g_RebuildLog, (Log{"kept:3", "kept:4"}));
}

TEST_F(RegistryTest, AnElementAddedDuringPrelayoutIsVisitedInTheSameFrame)
{
    auto first = MakeElement("first");
    auto late = MakeElement("late");
    // The late element joins the layout queue while stage 0 is running and still gets its own
    // stage 0, so elements added there are not put off to the next stage.
    first->addInPrelayout = AsElement(late.Get());
    Registry::RegisterCanvasElementForLayoutRebuild(AsElement(first.Get()));
    Frame();
    EXPECT_EQ(g_RebuildLog, (Log{"first:0", "late:0", "first:1", "late:1", "first:2", "late:2"}));
}

TEST_F(RegistryTest, AGraphicQueuedAgainDuringPreRenderIsRefusedWithTheError)
{
    auto late = MakeElement("late");
    // The element asks to be queued again from within its own graphic rebuild. The refusal does
    // not disturb the running loop: stage 4 still follows.
    late->requeueInPreRender = true;
    Registry::RegisterCanvasElementForGraphicRebuild(AsElement(late.Get()));
    ovrintest::LogCapture log;
    Frame();
    EXPECT_EQ(g_RebuildLog, (Log{"late:3", "late:4"}));
    EXPECT_EQ(log.CountMessagesContaining(kAddInsideGraphicLoop), 1u);
    g_RebuildLog.clear();
    Frame(); // it was not queued for the next frame either
    EXPECT_TRUE(g_RebuildLog.empty());
}

TEST_F(RegistryTest, UnregisteringRemovesFromBothQueues)
{
    auto element = MakeElement("element");
    Registry::RegisterCanvasElementForLayoutRebuild(AsElement(element.Get()));
    Registry::RegisterCanvasElementForGraphicRebuild(AsElement(element.Get()));
    // A single call outside the loops empties both queues of the element, so neither layout nor
    // graphic stages run.
    Registry::UnRegisterCanvasElementForRebuild(AsElement(element.Get()));
    Frame();
    EXPECT_TRUE(g_RebuildLog.empty());
}

TEST_F(RegistryTest, RemovalInsideALoopLeavesThatLoopsQueueAndLogsOnce)
{
    auto remover = MakeElement("remover");
    // Placed deeper than the remover, so that the remover acts before the victim's turn in each
    // stage.
    auto victim = MakeElement("victim", MakeAtDepth("victim", 1).Get());
    remover->removeInLoops = AsElement(victim.Get());
    Registry::RegisterCanvasElementForLayoutRebuild(AsElement(remover.Get()));
    Registry::RegisterCanvasElementForLayoutRebuild(AsElement(victim.Get()));
    Registry::RegisterCanvasElementForGraphicRebuild(AsElement(remover.Get()));
    Registry::RegisterCanvasElementForGraphicRebuild(AsElement(victim.Get()));
    // The remover's second graphic registration is a duplicate and adds no further rebuilds.
    Registry::RegisterCanvasElementForGraphicRebuild(AsElement(remover.Get()));
    ovrintest::LogCapture log;
    Frame();
    // In Prelayout the layout queue keeps the victim and the graphic queue loses it; in PreRender
    // the graphic queue is left alone, and so the victim is not rebuilt there.
    EXPECT_EQ(g_RebuildLog, (Log{"remover:0", "victim:0", "remover:1", "victim:1", "remover:2", "victim:2", "remover:3",
                                 "remover:4"}));
    // One message comes from Prelayout and one from PreRender, as each call is refused only for
    // the queue being worked through. By PreRender the victim has already left the graphic queue,
    // so the message does not depend on its being there.
    EXPECT_EQ(log.CountMessagesContaining(
                  "Trying to remove Element victim from rebuild list while we are already inside a rebuild loop. This is not supported."),
              2u);
}

TEST_F(RegistryTest, WithEmptyQueuesAFrameOnlyTogglesTheFlags)
{
    ovrintest::LogCapture log;
    Frame();
    EXPECT_TRUE(g_RebuildLog.empty());
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_FALSE(Registry::IsRebuildingLayout());
    EXPECT_FALSE(Registry::IsRebuildingGraphics());
    // Two calls give the same object: there is one shared registry, which is why queues left
    // filled would carry over to later tests.
    EXPECT_EQ(Registry::get_instance().Get(), Registry::get_instance().Get());
}
}
}
