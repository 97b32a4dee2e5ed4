#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/ObjectModel/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Class IDs of the engine's class tree used below.
const int kComponent = 2;
const int kBehaviour = 8;
const int kMeshRenderer = 23;
const int kRenderer = 25;
const int kMonoBehaviour = 114;
const int kSkinnedMeshRenderer = 137;
const int kCollider = 56;

std::string s_Calls;
MessageData s_LastTestData;
int s_CanHandleAnswer = 0;

void ComponentHandler(Object*, int, MessageData&)
{
    s_Calls += "component ";
}
void RendererHandler(Object*, int, MessageData&)
{
    s_Calls += "renderer ";
}
void SkinnedHandler(Object*, int, MessageData&)
{
    s_Calls += "skinned ";
}
void ReplacedHandler(Object*, int, MessageData&)
{
    s_Calls += "replaced ";
}
void ScriptHandler(Object*, int messageID, MessageData& data)
{
    s_Calls += "script:" + std::to_string(messageID) + ":" + std::to_string(data.data) + " ";
}
int CanHandleTest(Object*, int, MessageData& data)
{
    s_Calls += "test ";
    s_LastTestData = data;
    return s_CanHandleAnswer;
}

class MessageRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        s_Calls.clear();
        s_CanHandleAnswer = 0;
    }
};

TEST_F(MessageRegistryTest, BuiltInMessagesAreNumberedInByteWiseNameOrder)
{
    struct Row
    {
        const MessageIdentifier* identifier;
        const char* name;
        int id;
    };
    const Row rows[] = {
        {&kMsgOnTriggerEnter, "OnTriggerEnter", 50},
        {&kMsgOnTriggerExit, "OnTriggerExit", 52},
        {&kMsgOnTriggerStay, "OnTriggerStay", 54},
        {&kMsgOnCollisionEnter, "OnCollisionEnter", 12},
        {&kMsgOnCollisionExit, "OnCollisionExit", 14},
        {&kMsgOnCollisionStay, "OnCollisionStay", 16},
        {&kMsgOnCollisionEnter2D, "OnCollisionEnter2D", 13},
        {&kMsgOnCollisionExit2D, "OnCollisionExit2D", 15},
        {&kMsgOnCollisionStay2D, "OnCollisionStay2D", 17},
        {&kMsgOnTriggerEnter2D, "OnTriggerEnter2D", 51},
        {&kMsgOnTriggerExit2D, "OnTriggerExit2D", 53},
        {&kMsgOnTriggerStay2D, "OnTriggerStay2D", 55},
        {&kMsgOnJointBreak, "OnJointBreak", 33},
        {&kMsgOnTransformChanged, "OnTransformChanged", 47},
        {&kMsgOnBeforeTransformParentChanged, "OnBeforeTransformParentChanged", 9},
        {&kMsgOnTransformParentChanged, "OnTransformParentChanged", 49},
        {&kMsgOnTransformChildrenChanged, "OnTransformChildrenChanged", 48},
        {&kMsgOnParticleCollision, "OnParticleCollision", 37},
        {&kMsgOnDidModifyMeshValidity, "OnDidModifyMeshValidity", 26},
        {&kMsgOnDidModifyMeshDelete, "OnDidModifyMeshDelete", 25},
        {&kMsgOnDidModifyMeshBounds, "OnDidModifyMeshBounds", 24},
        {&kMsgOnDidModifyMesh, "OnDidModifyMesh", 23},
        {&kMsgOnLayersChanged, "OnLayersChanged", 34},
        {&kMsgOnDestroyedComponent, "OnDestroyedComponent", -1},
        {&kMsgOnDidAddComponent, "OnDidAddComponent", 20},
        {&kMsgOnBecameVisible, "OnBecameVisible", 8},
        {&kMsgOnBecameInvisible, "OnBecameInvisible", 7},
        {&kMsgOnWillRenderObject, "OnWillRenderObject", 56},
        {&kMsgOnPreCull, "OnPreCull", 41},
        {&kMsgOnPostRender, "OnPostRender", 40},
        {&kMsgOnPreRender, "OnPreRender", 42},
        {&kMsgOnControllerColliderHit, "OnControllerColliderHit", 19},
        {&kMsgOnAnimatorMove, "OnAnimatorMove", 2},
        {&kMsgOnAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin", 3},
        {&kMsgOnAnimatorIK, "OnAnimatorIK", 1},
        {&kMsgForceRecreateCollider, "ForceRecreateCollider", 0},
        {&kMsgRecreateRigidBodyDependencies2D, "RecreateRigidBodyDependencies2D", 57},
        {&kMsgOnServerInitialized, "OnServerInitialized", 45},
        {&kMsgOnPlayerConnected, "OnPlayerConnected", 38},
        {&kMsgOnConnectedToServer, "OnConnectedToServer", 18},
        {&kMsgOnPlayerDisconnected, "OnPlayerDisconnected", 39},
        {&kMsgOnDisconnectedFromServer, "OnDisconnectedFromServer", 30},
        {&kMsgOnFailedToConnect, "OnFailedToConnect", 31},
        {&kMsgOnFailedToConnectToMasterServer, "OnFailedToConnectToMasterServer", 32},
        {&kMsgOnDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", 29},
        {&kMsgOnMasterServerEvent, "OnMasterServerEvent", 36},
        {&kMsgOnLevelWasLoaded, "OnLevelWasLoaded", 35},
        {&kMsgOnApplicationPause, "OnApplicationPause", 5},
        {&kMsgOnApplicationFocus, "OnApplicationFocus", 4},
        {&kMsgOnApplicationQuit, "OnApplicationQuit", 6},
        {&kMsgOnTerrainChanged, "OnTerrainChanged", 46},
        {&kMsgSetLightmapIndex, "SetLightmapIndex", 58},
        {&kMsgShiftLightmapIndex, "ShiftLightmapIndex", 59},
        {&kMsgOnDidModifyAnimatorController, "OnDidModifyAnimatorController", 21},
        {&kMsgOnDidModifyMotion, "OnDidModifyMotion", 27},
        {&kMsgOnDidVelocityChange, "OnDidVelocityChange", 28},
        {&kMsgOnDidModifyAvatar, "OnDidModifyAvatar", 22},
        {&kMsgOnRectTransformRemoved, "OnRectTransformRemoved", 44},
        {&kMsgOnRectTransformDimensionsChange, "OnRectTransformDimensionsChange", 43},
        {&kMsgOnCanvasGroupChanged, "OnCanvasGroupChanged", 10},
        {&kMsgOnCanvasHierarchyChanged, "OnCanvasHierarchyChanged", 11},
    };
    ASSERT_EQ(RegisteredMessageIdentifiers().size(), std::size(rows));
    const MessageRegistry* registry = MessageRegistry::Get();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->GetMessageCount(), 60);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(RegisteredMessageIdentifiers()[i], rows[i].identifier) << "construction order";
        EXPECT_EQ(rows[i].identifier->messageID, rows[i].id);
        if (rows[i].id < 0)
            continue;
        EXPECT_STREQ(registry->MessageName(rows[i].id), rows[i].name);
        EXPECT_EQ(registry->MessageParameterClassID(rows[i].id), rows[i].identifier->parameterClassID);
        MessageIdentifier copy = registry->GetMessageIdentifier(rows[i].id);
        EXPECT_EQ(copy.messageID, rows[i].id);
        EXPECT_EQ(copy.options, rows[i].identifier->options);
        EXPECT_EQ(copy.scriptParameterTypeName, rows[i].identifier->scriptParameterTypeName);
    }
}

TEST_F(MessageRegistryTest, IDsOutsideTheNumberingAnswerEmpty)
{
    const MessageRegistry* registry = MessageRegistry::Get();
    for (int id : {-1, 60, 1000})
    {
        EXPECT_EQ(registry->MessageName(id), nullptr);
        EXPECT_EQ(registry->MessageParameterClassID(id), 0);
        EXPECT_EQ(registry->GetMessageIdentifier(id).messageID, -1);
        EXPECT_FALSE(registry->IsSupported(kRenderer, id));
    }
    EXPECT_FALSE(registry->IsSupported(-1, 0));
    EXPECT_FALSE(registry->IsSupported(kClassCount, 0));
}

TEST_F(MessageRegistryTest, DuplicateDefinitionsKeepTheFirstAndLogConflicts)
{
    struct Case
    {
        const char* what;
        MessageIdentifier duplicate;
        const char* expectedLog; // null: no entry
        int line;
    };
    const char* conflict =
        "There are conflicting definitions of the message: OnProbe. The parameter of one message "
        "has to be the same across all definitions of that message.";
    Case cases[] = {
        {"identical", MessageIdentifier::Unlisted("OnProbe", kMessageToScripts, 100000, "ProbeType"), nullptr,
         0},
        {"parameter", MessageIdentifier::Unlisted("OnProbe", kMessageToScripts, 100001, "ProbeType"),
         conflict, 56},
        {"script type", MessageIdentifier::Unlisted("OnProbe", kMessageToScripts, 100000, nullptr), conflict,
         64},
        {"options", MessageIdentifier::Unlisted("OnProbe", 0, 100000, "ProbeType"),
         "There are conflicting options of the message: OnProbe", 71},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MessageIdentifier first =
            MessageIdentifier::Unlisted("OnProbe", kMessageToScripts, 100000, "ProbeType");
        MessageIdentifier earlier = MessageIdentifier::Unlisted("AProbe", 0, 0, nullptr);
        ovrintest::LogCapture capture;
        MessageRegistry registry({&first, &c.duplicate, &earlier});
        EXPECT_EQ(registry.GetMessageCount(), 2);
        EXPECT_EQ(earlier.messageID, 0);
        EXPECT_EQ(first.messageID, 1);
        EXPECT_EQ(c.duplicate.messageID, 1);
        EXPECT_EQ(registry.MessageParameterClassID(1), 100000) << "the first definition stays";
        if (c.expectedLog == nullptr)
        {
            EXPECT_EQ(capture.EntryCount(), 0u);
            continue;
        }
        ASSERT_EQ(capture.EntryCount(), 1u);
        ovrintest::CapturedLogEntry entry = capture.Entries()[0];
        EXPECT_EQ(entry.message, c.expectedLog);
        EXPECT_EQ(entry.mode, kLogModeError);
        EXPECT_EQ(entry.line, c.line);
        EXPECT_EQ(entry.file, "");
    }
}

TEST_F(MessageRegistryTest, UnnumberedMessagesCanBeNeitherRegisteredNorSent)
{
    MessageRegistry registry(RegisteredMessageIdentifiers());
    ovrintest::LogCapture capture;
    registry.RegisterHandler(kRenderer, kMsgOnDestroyedComponent, &RendererHandler, 0);
    registry.RegisterHandler(-1, kMsgOnLayersChanged, &RendererHandler, 0);
    registry.RegisterHandler(kClassCount, kMsgOnLayersChanged, &RendererHandler, 0);
    registry.RegisterDefaultHandler(kClassCount, &ScriptHandler, &CanHandleTest);
    EXPECT_EQ(capture.EntryCount(), 4u);
    registry.Build();
    for (int classID = 0; classID < registry.GetClassCount(); ++classID)
        EXPECT_FALSE(registry.IsSupported(classID, kMsgOnLayersChanged.messageID)) << classID;
    EXPECT_EQ(registry.WillHandle(nullptr, kRenderer, kMsgOnDestroyedComponent.messageID), 0);
}

// Handlers on a small part of the class tree: Component, Renderer and SkinnedMeshRenderer register,
// MeshRenderer inherits from Renderer, and MonoBehaviour has the only default handler.
class MessageHandlerTest : public MessageRegistryTest
{
protected:
    void SetUp() override
    {
        MessageRegistryTest::SetUp();
        registry.RegisterHandler(kComponent, kMsgOnLayersChanged, &ComponentHandler, 0);
        registry.RegisterHandler(kComponent, kMsgOnDidAddComponent, &ComponentHandler, kComponent);
        registry.RegisterHandler(kRenderer, kMsgOnLayersChanged, &ReplacedHandler, 0);
        registry.RegisterHandler(kRenderer, kMsgOnLayersChanged, &RendererHandler, 0);
        registry.RegisterHandler(kRenderer, kMsgOnBecameVisible, &RendererHandler, 0);
        registry.RegisterHandler(kRenderer, kMsgOnTransformChanged, &RendererHandler,
                                 kMessageParameterInteger);
        registry.RegisterHandler(kSkinnedMeshRenderer, kMsgOnBecameVisible, &SkinnedHandler, 0);
        registry.RegisterDefaultHandler(kMonoBehaviour, &ScriptHandler, &CanHandleTest);
        ovrintest::LogCapture capture;
        registry.RegisterHandler(kSkinnedMeshRenderer, kMsgOnCollisionEnter, &SkinnedHandler, kCollider);
        registry.Build();
        buildLog = capture.Entries();
    }

    MessageRegistry registry{RegisteredMessageIdentifiers()};
    std::vector<ovrintest::CapturedLogEntry> buildLog;
};

TEST_F(MessageHandlerTest, TheMatrixAnswersWhichClassHandlesWhichMessage)
{
    struct Case
    {
        int classID;
        const MessageIdentifier& message;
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
        s_Calls.clear();
        MessageData data = {kMessageParameterInteger, 7, nullptr};
        registry.HandleMessage(nullptr, c.classID, c.message.messageID, data);
        EXPECT_EQ(s_Calls, c.calls);
    }
}

TEST_F(MessageHandlerTest, AMismatchingExpectedParameterIsLoggedAndLeftOut)
{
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
        s_LastTestData = {5, 5, reinterpret_cast<ScriptingObject*>(8)};
        EXPECT_EQ(registry.WillHandle(nullptr, c.classID, c.message.messageID), c.expected);
        EXPECT_EQ(s_Calls, c.calls);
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
    int largest = 0;
    for (int classID = 0; classID < kClassCount; ++classID)
    {
        if (Object::FindClassRecord(classID) != nullptr)
            largest = classID;
    }
    EXPECT_GE(registry.GetClassCount(), largest + 1);
    EXPECT_EQ(registry.GetMessageCount(), 60);
}
}
