#pragma once
// Engine messages: every message is one static MessageIdentifier, constructed during static
// initialisation and kept on a process-wide registration list; the message registry numbers them
// at engine start (MessageHandler.h). Every send carries a MessageData.

#include <cstdint>
#include <vector>

struct ScriptingObject;

// Parameter kinds: parameter class IDs above the range of engine classes.
enum MessageParameterKind
{
    kMessageParameterInteger = 100000,
    kMessageParameterBoolean = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterScriptObject = 100003, // carried in MessageData::scriptObject
    kMessageParameterCollision = 100004,    // the physics module turns it into a script object
    kMessageParameterVelocity = 100005,     // three floats
    kMessageParameterAnimatorMove = 100006,
    kMessageParameterCollision2D = 100007, // the 2D physics module turns it into a script object
};

enum MessageOptions : uint32_t
{
    kMessageToScripts = 0x1,       // may reach a class's default handler
    kMessageNotNumbered = 0x2,     // keeps ID -1: can be neither registered nor sent
    kMessageOnlyWhenEnabled = 0x4, // scripts receive it only while their behaviour is enabled
};

// The argument of every send.
struct MessageData
{
    int32_t type;                  // parameter class ID of what data holds; 0 for nothing
    intptr_t data;                 // integer, boolean or float bits, or a pointer to the object or record
    ScriptingObject* scriptObject; // with kMessageParameterScriptObject; else null
};

struct MessageIdentifier
{
    // Stores the fields with ID -1 and appends the identifier to the registration list. Only for
    // identifiers of static storage duration: the list keeps the address.
    MessageIdentifier(const char* name, uint32_t options, int parameterClassID,
                      const char* scriptParameterTypeName);
    // Same fields, left off the registration list (copies, and identifiers numbered on their own).
    static MessageIdentifier Unlisted(const char* name, uint32_t options, int parameterClassID,
                                      const char* scriptParameterTypeName);

    const char* messageName;
    const char* scriptParameterTypeName; // null when the parameter has no script-side type
    int32_t messageID;                   // -1 until numbered
    int32_t parameterClassID;            // 0, an engine class ID or a MessageParameterKind
    uint32_t options;                    // MessageOptions

private:
    struct UnlistedTag
    {
    };
    MessageIdentifier(UnlistedTag, const char* name, uint32_t options, int parameterClassID,
                      const char* scriptParameterTypeName);
};

// Every listed identifier, in construction order; empty after FreeMessageRegistrationList.
std::vector<MessageIdentifier*> RegisteredMessageIdentifiers();
// Frees the list's nodes and head at shutdown; the identifiers themselves are static and stay.
void FreeMessageRegistrationList();

// The built-in messages, in construction order.
extern MessageIdentifier kMsgOnTriggerEnter;
extern MessageIdentifier kMsgOnTriggerExit;
extern MessageIdentifier kMsgOnTriggerStay;
extern MessageIdentifier kMsgOnCollisionEnter;
extern MessageIdentifier kMsgOnCollisionExit;
extern MessageIdentifier kMsgOnCollisionStay;
extern MessageIdentifier kMsgOnCollisionEnter2D;
extern MessageIdentifier kMsgOnCollisionExit2D;
extern MessageIdentifier kMsgOnCollisionStay2D;
extern MessageIdentifier kMsgOnTriggerEnter2D;
extern MessageIdentifier kMsgOnTriggerExit2D;
extern MessageIdentifier kMsgOnTriggerStay2D;
extern MessageIdentifier kMsgOnJointBreak;
extern MessageIdentifier kMsgOnTransformChanged;
extern MessageIdentifier kMsgOnBeforeTransformParentChanged;
extern MessageIdentifier kMsgOnTransformParentChanged;
extern MessageIdentifier kMsgOnTransformChildrenChanged;
extern MessageIdentifier kMsgOnParticleCollision;
extern MessageIdentifier kMsgOnDidModifyMeshValidity;
extern MessageIdentifier kMsgOnDidModifyMeshDelete;
extern MessageIdentifier kMsgOnDidModifyMeshBounds;
extern MessageIdentifier kMsgOnDidModifyMesh;
extern MessageIdentifier kMsgOnLayersChanged;
extern MessageIdentifier kMsgOnDestroyedComponent;
extern MessageIdentifier kMsgOnDidAddComponent;
extern MessageIdentifier kMsgOnBecameVisible;
extern MessageIdentifier kMsgOnBecameInvisible;
extern MessageIdentifier kMsgOnWillRenderObject;
extern MessageIdentifier kMsgOnPreCull;
extern MessageIdentifier kMsgOnPostRender;
extern MessageIdentifier kMsgOnPreRender;
extern MessageIdentifier kMsgOnControllerColliderHit;
extern MessageIdentifier kMsgOnAnimatorMove;
extern MessageIdentifier kMsgOnAnimatorMoveBuiltin;
extern MessageIdentifier kMsgOnAnimatorIK;
extern MessageIdentifier kMsgForceRecreateCollider;
extern MessageIdentifier kMsgRecreateRigidBodyDependencies2D;
extern MessageIdentifier kMsgOnServerInitialized;
extern MessageIdentifier kMsgOnPlayerConnected;
extern MessageIdentifier kMsgOnConnectedToServer;
extern MessageIdentifier kMsgOnPlayerDisconnected;
extern MessageIdentifier kMsgOnDisconnectedFromServer;
extern MessageIdentifier kMsgOnFailedToConnect;
extern MessageIdentifier kMsgOnFailedToConnectToMasterServer;
extern MessageIdentifier kMsgOnDisconnectedFromMasterServer;
extern MessageIdentifier kMsgOnMasterServerEvent;
extern MessageIdentifier kMsgOnLevelWasLoaded;
extern MessageIdentifier kMsgOnApplicationPause;
extern MessageIdentifier kMsgOnApplicationFocus;
extern MessageIdentifier kMsgOnApplicationQuit;
extern MessageIdentifier kMsgOnTerrainChanged;
extern MessageIdentifier kMsgSetLightmapIndex;
extern MessageIdentifier kMsgShiftLightmapIndex;
extern MessageIdentifier kMsgOnDidModifyAnimatorController;
extern MessageIdentifier kMsgOnDidModifyMotion;
extern MessageIdentifier kMsgOnDidVelocityChange;
extern MessageIdentifier kMsgOnDidModifyAvatar;
extern MessageIdentifier kMsgOnRectTransformRemoved;
extern MessageIdentifier kMsgOnRectTransformDimensionsChange;
extern MessageIdentifier kMsgOnCanvasGroupChanged;
extern MessageIdentifier kMsgOnCanvasHierarchyChanged;
