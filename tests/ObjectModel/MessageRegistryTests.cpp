/*
 * Checks how message definitions turn into numbers and how the registry answers for IDs and
 * classes outside the valid ranges. A registry takes a list of identifiers, orders them by name
 * and writes the resulting number into each one's messageID, with -1 standing for no number. The
 * first two tests read the shared registry from MessageRegistry::Get(), after the fixture has
 * started the engine. The other two build a local registry, so probe definitions and test handlers
 * go into that instance, and a LogCapture placed around the calls of interest collects the errors.
 */
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/ObjectModel/MessageRegistryTestSupport.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace messagetest;

namespace
{
// IDs follow a byte comparison of the names, so a name that is a prefix of another comes first:
// OnCollisionEnter is 12, OnCollisionEnter2D 13 and OnCollisionExit 14. Adding a numbered message
// therefore raises the ID of each name that sorts after it, and this table has to follow.
TEST_F(MessageRegistryTest, BuiltInMessagesAreNumberedInByteWiseNameOrder)
{
    struct Row
    {
        const MessageIdentifier* identifier;
        const char* name;
        int id;
    };
    // Rows stand in construction order, not ID order, because the loop compares the row index with
    // the position in RegisteredMessageIdentifiers(). A new message has to be inserted at the
    // matching place.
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
    // Ends the test on a size mismatch, since the loop below indexes the identifier list by row
    // position.
    ASSERT_EQ(RegisteredMessageIdentifiers().size(), std::size(rows));
    const MessageRegistry* registry = MessageRegistry::Get();
    ASSERT_NE(registry, nullptr);
    // One fewer than the 61 rows: OnDestroyedComponent carries no number, which leaves IDs 0 to
    // 59.
    EXPECT_EQ(registry->GetMessageCount(), 60);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(RegisteredMessageIdentifiers()[i], rows[i].identifier) << "construction order";
        EXPECT_EQ(rows[i].identifier->messageID, rows[i].id);
        // An unnumbered message is in the identifier list but has no entry that could be looked up
        // by ID.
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
    // With 60 messages the valid IDs are 0 to 59, so 60 is the first one past the end, and -1 is
    // what an unnumbered message carries. kRenderer is a valid class, which leaves the ID as the
    // reason for the false answer.
    for (int id : {-1, 60, 1000})
    {
        EXPECT_EQ(registry->MessageName(id), nullptr);
        EXPECT_EQ(registry->MessageParameterClassID(id), 0);
        EXPECT_EQ(registry->GetMessageIdentifier(id).messageID, -1);
        EXPECT_FALSE(registry->IsSupported(kRenderer, id));
    }
    // Here the message ID is valid and the class is not: -1 lies below the range and kClassCount
    // is the first value past it.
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
        // Compared with the line stored in the log entry. The parameter and script type cases
        // expect the same text, so this number is what tells them apart; it is not read when
        // expectedLog is null.
        int line;
    };
    const char* conflict =
        "There are conflicting definitions of the message: OnProbe. The parameter of one message "
        "has to be the same across all definitions of that message.";
    // Not const, because building a registry writes messageID into the duplicate. Each duplicate
    // differs from the first definition in at most one property, so a case provokes one kind of
    // conflict at a time.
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
        // Created anew for each case, so no registry starts from an identifier that an earlier
        // pass has already numbered.
        MessageIdentifier first =
            MessageIdentifier::Unlisted("OnProbe", kMessageToScripts, 100000, "ProbeType");
        MessageIdentifier earlier = MessageIdentifier::Unlisted("AProbe", 0, 0, nullptr);
        // Has to exist before the registry does, because the conflicts are logged while the
        // registry is constructed.
        ovrintest::LogCapture capture;
        MessageRegistry registry({&first, &c.duplicate, &earlier});
        // Three identifiers with two distinct names give two numbers. AProbe is passed last but
        // sorts before OnProbe, so it gets 0 and both OnProbe definitions share 1.
        EXPECT_EQ(registry.GetMessageCount(), 2);
        EXPECT_EQ(earlier.messageID, 0);
        EXPECT_EQ(first.messageID, 1);
        EXPECT_EQ(c.duplicate.messageID, 1);
        // Most telling in the parameter case, where keeping the duplicate instead would answer
        // 100001.
        EXPECT_EQ(registry.MessageParameterClassID(1), 100000) << "the first definition stays";
        if (c.expectedLog == nullptr)
        {
            EXPECT_EQ(capture.EntryCount(), 0u);
            continue;
        }
        // Ends the test unless there is exactly one entry, because the next line reads element 0.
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
    // Built over the engine's own identifiers, so the kMsg constants used below carry IDs that fit
    // this registry.
    MessageRegistry registry(RegisteredMessageIdentifiers());
    ovrintest::LogCapture capture;
    // Each of the four calls breaks one rule and costs one log entry: a message without a number,
    // a class below the range, a class past its end, and a default handler for a class past its
    // end.
    registry.RegisterHandler(kRenderer, kMsgOnDestroyedComponent, &RendererHandler, 0);
    registry.RegisterHandler(-1, kMsgOnLayersChanged, &RendererHandler, 0);
    registry.RegisterHandler(kClassCount, kMsgOnLayersChanged, &RendererHandler, 0);
    registry.RegisterDefaultHandler(kClassCount, &ScriptHandler, &CanHandleTest);
    EXPECT_EQ(capture.EntryCount(), 4u);
    registry.Build();
    // Scans the whole class range, since a handler accepted under a bad class ID could show up
    // under some other class.
    for (int classID = 0; classID < registry.GetClassCount(); ++classID)
        EXPECT_FALSE(registry.IsSupported(classID, kMsgOnLayersChanged.messageID)) << classID;
    EXPECT_EQ(registry.WillHandle(nullptr, kRenderer, kMsgOnDestroyedComponent.messageID), 0);
}
}
