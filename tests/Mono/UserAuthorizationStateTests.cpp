/*
 * Drives the process-wide authorization state through its cycle: a request records modes and an
 * optional operation, a reply clears them and completes the operation, and a dialog update makes
 * or removes the dialog object to match. The state outlives each test, so the fixture ends every
 * one with a reply and then an update.
 */
#include "Runtime/Mono/UserAuthorizationState.h"

#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
class FinishedOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }
};

struct CompletionCounts
{
    int completions = 0;
    int cleanups = 0;
};

// The data pointer is the counter given to SetCompletionCallback, which has to stay alive until
// the reply has run both callbacks.
void CountCompletion(Object*, void* data)
{
    ++static_cast<CompletionCounts*>(data)->completions;
}

void CountCleanup(void* data)
{
    ++static_cast<CompletionCounts*>(data)->cleanups;
}

class UserAuthorizationStateTests : public testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    void TearDown() override
    {
        // Leave the process-wide record as start-up made it.
        m_State.Reply();
        // This has to follow the reply: the dialog goes away in the first update that finds no
        // request pending.
        m_State.UpdateDialog();
    }

    UserAuthorizationState& m_State = GetUserAuthorizationState();
};
}

TEST_F(UserAuthorizationStateTests, NothingPendingAtStart)
{
    EXPECT_EQ(m_State.GetRequestedModes(), 0);
    EXPECT_EQ(m_State.UpdateDialog(), nullptr);
    EXPECT_EQ(m_State.GetDialogInstanceID(), 0);
}

TEST_F(UserAuthorizationStateTests, ReplyCompletesTheOperationOnceAndReleasesIt)
{
    FinishedOperation* operation = new FinishedOperation;
    CompletionCounts counts;
    ObjectTestProbe* owner = CreateObjectFromCode<ObjectTestProbe>(); // completions run for a live owner
    operation->SetCompletionCallback(&CountCompletion, owner, &counts, &CountCleanup);
    ASSERT_TRUE(m_State.Request(0x3, operation));
    // One reference belongs to this test from creation, the other to the pending request.
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    EXPECT_EQ(m_State.GetRequestedModes(), 0x3);

    m_State.Reply();
    EXPECT_EQ(m_State.GetRequestedModes(), 0);
    EXPECT_EQ(counts.completions, 1);
    EXPECT_EQ(counts.cleanups, 1);
    // The reply gave up the request's reference, so the test still owns the last one and releases
    // it below.
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    m_State.Reply(); // nothing pending: no second completion
    EXPECT_EQ(counts.completions, 1);
    operation->Release();
    Object::DeleteObject(owner);
}

TEST_F(UserAuthorizationStateTests, OneRequestAtATime)
{
    // A request without an operation is accepted; there is then nothing to complete on reply.
    ASSERT_TRUE(m_State.Request(0x1, nullptr));
    ovrintest::LogCapture log;
    EXPECT_FALSE(m_State.Request(0x2, nullptr));
    EXPECT_TRUE(log.HasMessageContaining("A user authorization request is already pending"));
    // The refused modes are not merged in: the mask stays 0x1 and does not become 0x3.
    EXPECT_EQ(m_State.GetRequestedModes(), 0x1);
}

TEST_F(UserAuthorizationStateTests, DialogLivesWhileTheRequestIsPending)
{
    ASSERT_TRUE(m_State.Request(0x1, nullptr));
    {
        ovrintest::LogCapture log; // the dialog's script class may not be loaded here
        m_State.UpdateDialog();
    }
    // The ID is kept instead of the pointer so that the lookup at the end can ask for the dialog
    // after it has been deleted.
    const int dialogID = m_State.GetDialogInstanceID();
    ASSERT_NE(dialogID, 0);
    GameObject* dialog = ObjectCast<GameObject>(Object::FindByInstanceIDUnlocked(dialogID));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetHideFlags(), 1u);
    EXPECT_TRUE(dialog->IsSelfActive());
    EXPECT_STREQ(dialog->GetName(), "");
    {
        ovrintest::LogCapture log;
        m_State.UpdateDialog();
    }
    EXPECT_EQ(m_State.GetDialogInstanceID(), dialogID); // made once

    m_State.Reply();
    // The reply alone is not what this checks: the update after it returns null, resets the ID and
    // leaves no object under the old one.
    EXPECT_EQ(m_State.UpdateDialog(), nullptr);
    EXPECT_EQ(m_State.GetDialogInstanceID(), 0);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(dialogID), nullptr);
}
