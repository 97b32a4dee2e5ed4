// The GUI's input event record and the frame's event queue.

#include "Runtime/IMGUI/InputEvent.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The x position serves as a label, by which a test can tell events of the same type apart.
InputEvent EventOfType(int32_t type, float x = 0)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, 0);
    return event;
}

// The queue is shared by the whole process, so it is emptied on both sides of a test and events
// cannot pass from one test to the next.
class GUIEventQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { GetGUIEventQueue().Clear(); }
    void TearDown() override { GetGUIEventQueue().Clear(); }
};
}

TEST(InputEventTest, ANewEventIsIgnoreWithEveryFieldZero)
{
    const InputEvent event;
    EXPECT_EQ(event.type, 11);
    EXPECT_EQ(event.mousePosition, Vector2f(0, 0));
    EXPECT_EQ(event.delta, Vector2f(0, 0));
    EXPECT_EQ(event.button, 0);
    EXPECT_EQ(event.modifiers, 0);
    EXPECT_EQ(event.pressure, 0.0f);
    EXPECT_EQ(event.clickCount, 0);
    EXPECT_EQ(event.character, 0);
    EXPECT_EQ(event.keyCode, 0);
    EXPECT_EQ(event.commandName, nullptr);
}

TEST(InputEventTest, CopiesAndAssignmentsOwnTheirCommandNames)
{
    // Held on the heap so that it can be destroyed before the copies are read. A copy that shared
    // the name's pointer would then be left pointing at freed memory.
    auto source = std::make_unique<InputEvent>();
    source->type = kGUIEventExecuteCommand;
    source->SetCommandName("Copy");
    InputEvent copy(*source);
    InputEvent assigned;
    assigned.SetCommandName("Old");
    assigned = *source;
    ASSERT_NE(copy.commandName, source->commandName);
    ASSERT_NE(assigned.commandName, source->commandName);
    source.reset();
    EXPECT_STREQ(copy.commandName, "Copy");
    EXPECT_STREQ(assigned.commandName, "Copy");
    EXPECT_EQ(assigned.type, kGUIEventExecuteCommand);

    // Assigning an event without a name clears the destination's; self-assignment keeps it.
    InputEvent& alias = copy;
    // An assignment that freed the old name before copying the new one would lose it here, where
    // both are the same event.
    copy = alias;
    EXPECT_STREQ(copy.commandName, "Copy");
    assigned = InputEvent();
    EXPECT_EQ(assigned.commandName, nullptr);
}

TEST_F(GUIEventQueueTest, IgnoreIsDroppedAndPopReturnsOldestFirst)
{
    GUIEventQueue& queue = GetGUIEventQueue();
    queue.QueueEvent(EventOfType(kGUIEventIgnore));
    EXPECT_EQ(queue.GetSize(), 0u);

    // Filled with values that no queued event has, to show that a failed pop leaves the caller's
    // event untouched.
    InputEvent output = EventOfType(kGUIEventKeyUp, 99);
    EXPECT_FALSE(queue.PopEvent(output));
    EXPECT_EQ(output.type, kGUIEventKeyUp);
    EXPECT_EQ(output.mousePosition.x, 99);

    for (int i = 0; i < 3; ++i)
        queue.QueueEvent(EventOfType(kGUIEventMouseDown, static_cast<float>(i)));
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(queue.PopEvent(output));
        EXPECT_EQ(output.mousePosition.x, static_cast<float>(i));
    }
    EXPECT_FALSE(queue.PopEvent(output));
}
