// Dispatch over the class tree of the renderers and the script behaviour: nearest registering base,
// parameter checks and the script behaviour's default handler.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/ObjectModel/MessageRegistryTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace messagetest;

namespace
{
// Handlers on a small part of the class tree: Component, Renderer and SkinnedMeshRenderer register,
// MeshRenderer inherits from Renderer, and MonoBehaviour has the only default handler.
class MessageHandlerTest : public MessageRegistryTest
{
protected:
    // The order of registration matters: a later handler for the same class and message replaces
    // an earlier one, and the registry is queried only after Build().
    void SetUp() override
    {
        MessageRegistryTest::SetUp();
        registry.RegisterHandler(kComponent, kMsgOnLayersChanged, &ComponentHandler, 0);
        registry.RegisterHandler(kComponent, kMsgOnDidAddComponent, &ComponentHandler, kComponent);
        // Registered only to be replaced by the next line. If it ever ran, the renderer rows of
        // the matrix would no longer read "renderer ".
        registry.RegisterHandler(kRenderer, kMsgOnLayersChanged, &ReplacedHandler, 0);
        registry.RegisterHandler(kRenderer, kMsgOnLayersChanged, &RendererHandler, 0);
        registry.RegisterHandler(kRenderer, kMsgOnBecameVisible, &RendererHandler, 0);
        registry.RegisterHandler(kRenderer, kMsgOnTransformChanged, &RendererHandler,
                                 kMessageParameterInteger);
        registry.RegisterHandler(kSkinnedMeshRenderer, kMsgOnBecameVisible, &SkinnedHandler, 0);
        registry.RegisterDefaultHandler(kMonoBehaviour, &ScriptHandler, &CanHandleTest);
        // The capture starts after the matching registrations, so buildLog holds only what the
        // mismatching one below and Build() write.
        ovrintest::LogCapture capture;
        // The parameter type given here differs from the one the message declares. That yields the
        // single expected log entry and makes IsSupported answer false for this class and message.
        registry.RegisterHandler(kSkinnedMeshRenderer, kMsgOnCollisionEnter, &SkinnedHandler, kCollider);
        registry.Build();
        // Copied into the fixture because the capture ends with this function.
        buildLog = capture.Entries();
    }

    // Googletest builds a new fixture for each test, so registrations do not carry over from one
    // test to the next.
    MessageRegistry registry{RegisteredMessageIdentifiers()};
    std::vector<ovrintest::CapturedLogEntry> buildLog;
};

TEST_F(MessageHandlerTest, TheMatrixAnswersWhichClassHandlesWhichMessage)
{
    struct Case
    {
        int classID;
        const MessageIdentifier& message;
        // Kept apart from calls because the two can disagree: SkinnedMeshRenderer with
        // OnCollisionEnter is reported as unsupported, yet a dispatch still runs "skinned ".
        bool supported;
        const char* calls; // what a dispatch runs
    };
    const Case cases[] = {
        {kComponent, kMsgOnLayersChanged, true, "component "},
        {kRenderer, kMsgOnLayersChanged, true, "renderer "},     // the later registration replaced the first
        {kMeshRenderer, kMsgOnLayersChanged, true, "renderer "}, // nearest registering base wins
        {kMeshRenderer, kMsgOnBecameVisible, true, "renderer "},
        {kMeshRenderer, kMsgOnDidAddComponent, true, "component "},
        {kMeshRenderer, kMsgOnTransformChanged, true, "renderer "}, // expected parameter matches
        {kSkinnedMeshRenderer, kMsgOnBecameVisible, true, "skinned "},
        {kSkinnedMeshRenderer, kMsgOnLayersChanged, true, "renderer "},
        {kSkinnedMeshRenderer, kMsgOnCollisionEnter, false, "skinned "}, // parameter mismatch
        {kBehaviour, kMsgOnLayersChanged, true, "component "},
        {kBehaviour, kMsgOnBecameVisible, false, ""},
        {kMeshRenderer, kMsgOnBecameInvisible, false, ""}, // no class handles it
        {kMonoBehaviour, kMsgOnCollisionEnter, true, "script:12:7 "},
        {kMonoBehaviour, kMsgOnLayersChanged, true, "component "},       // own (inherited) handler first
        {kMonoBehaviour, kMsgOnTransformChanged, false, "script:47:7 "}, // no script option
        {Object::kClassID, kMsgOnLayersChanged, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.classID) + " " + c.message.messageName);
        EXPECT_EQ(registry.IsSupported(c.classID, c.message.messageID), c.supported);
        // The handlers append to this shared string, so it is emptied before each dispatch to keep
        // the rows apart.
        s_Calls.clear();
        // The integer type matches what the renderer's OnTransformChanged handler registered. The
        // 7 comes back as the last number in "script:12:7 ", which shows that the data reaches the
        // default handler.
        MessageData data = {kMessageParameterInteger, 7, nullptr};
        // Dispatched for unsupported rows too, so an empty calls string proves that nothing ran.
        registry.HandleMessage(nullptr, c.classID, c.message.messageID, data);
        EXPECT_EQ(s_Calls, c.calls);
    }
}

TEST_F(MessageHandlerTest, AMismatchingExpectedParameterIsLoggedAndLeftOut)
{
    // An assertion rather than an expectation, since the lines below read element 0.
    ASSERT_EQ(buildLog.size(), 1u);
    EXPECT_EQ(buildLog[0].message,
              "The message: OnCollisionEnter in the class with classID: 137 uses a parameter "
              "type that is different from the message's parameter type: 56 != 100004.");
    EXPECT_EQ(buildLog[0].mode, kLogModeError);
    EXPECT_EQ(buildLog[0].line, 150);
    EXPECT_EQ(buildLog[0].file, "");
}

TEST_F(MessageHandlerTest, WillHandleAsksTheCanHandleTestOnlyForScriptMessages)
{
    struct Case
    {
        int classID;
        const MessageIdentifier& message;
        // What the script behaviour's test will reply. Some rows set it to the opposite of the
        // expected result, so a wrong consultation shows up: OnLayersChanged has the answer 0 but
        // must give 1.
        int answer;
        int expected;
        const char* calls;
    };
    const Case cases[] = {
        {kMonoBehaviour, kMsgOnCollisionEnter, 1, 1, "test "},
        {kMonoBehaviour, kMsgOnCollisionEnter, 0, 0, "test "},
        {kMonoBehaviour, kMsgOnTransformChanged, 1, 0, ""},
        {kMonoBehaviour, kMsgOnLayersChanged, 0, 1, ""}, // a handler of its own
        {kRenderer, kMsgOnCollisionEnter, 1, 0, ""},
        {kSkinnedMeshRenderer, kMsgOnBecameVisible, 0, 1, ""},
        {-1, kMsgOnBecameVisible, 1, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.classID) + " " + c.message.messageName);
        s_Calls.clear();
        s_CanHandleAnswer = c.answer;
        // Filled with values other than zero so that the checks below can tell that the test was
        // handed cleared data. The pointer is only compared, not followed.
        s_LastTestData = {5, 5, reinterpret_cast<ScriptingObject*>(8)};
        EXPECT_EQ(registry.WillHandle(nullptr, c.classID, c.message.messageID), c.expected);
        EXPECT_EQ(s_Calls, c.calls);
        // When the test did not run, s_LastTestData still holds the values set above, so there is
        // nothing to check.
        if (s_Calls == "test ")
        {
            EXPECT_EQ(s_LastTestData.type, 0);
            EXPECT_EQ(s_LastTestData.data, 0);
            EXPECT_EQ(s_LastTestData.scriptObject, nullptr);
        }
    }
}

TEST_F(MessageHandlerTest, TheMatrixCoversEveryRegisteredClass)
{
    // IDs are visited in ascending order, so the last one with a class record is the largest. Gaps
    // between IDs do not matter.
    int largest = 0;
    for (int classID = 0; classID < kClassCount; ++classID)
    {
        if (Object::FindClassRecord(classID) != nullptr)
            largest = classID;
    }
    // Class IDs index from zero: if the largest were 137, at least 138 classes would have to be
    // covered.
    EXPECT_GE(registry.GetClassCount(), largest + 1);
    EXPECT_EQ(registry.GetMessageCount(), 60);
}
}
