#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

namespace
{
struct RegistrationNode
{
    MessageIdentifier* identifier;
    RegistrationNode* next;
};

struct RegistrationList
{
    RegistrationNode* first;
    RegistrationNode* last;
};

// Constant-initialised: identifiers of other translation units may be constructed before ours.
constinit RegistrationList* s_Registrations = nullptr;

// Allocation failure during static initialisation leaves the identifier off the list, unnumbered.
template <class T> T* AllocatePermanent()
{
    return static_cast<T*>(AllocLabelled(sizeof(T), kMemDefault, 16, __FILE__, __LINE__));
}

void AppendToRegistrationList(MessageIdentifier* identifier)
{
    if (s_Registrations == nullptr)
    {
        s_Registrations = AllocatePermanent<RegistrationList>();
        if (s_Registrations == nullptr)
            return;
        *s_Registrations = RegistrationList{nullptr, nullptr};
    }
    RegistrationNode* node = AllocatePermanent<RegistrationNode>();
    if (node == nullptr)
        return;
    *node = RegistrationNode{identifier, nullptr};
    if (s_Registrations->last != nullptr)
        s_Registrations->last->next = node;
    else
        s_Registrations->first = node;
    s_Registrations->last = node;
}
}

MessageIdentifier::MessageIdentifier(UnlistedTag, const char* name, uint32_t optionBits, int parameterClass,
                                     const char* scriptParameterType)
    : messageName(name), scriptParameterTypeName(scriptParameterType), messageID(-1),
      parameterClassID(parameterClass), options(optionBits)
{
}

MessageIdentifier::MessageIdentifier(const char* name, uint32_t optionBits, int parameterClass,
                                     const char* scriptParameterType)
    : MessageIdentifier(UnlistedTag{}, name, optionBits, parameterClass, scriptParameterType)
{
    AppendToRegistrationList(this);
}

MessageIdentifier MessageIdentifier::Unlisted(const char* name, uint32_t options, int parameterClassID,
                                              const char* scriptParameterTypeName)
{
    return MessageIdentifier(UnlistedTag{}, name, options, parameterClassID, scriptParameterTypeName);
}

std::vector<MessageIdentifier*> RegisteredMessageIdentifiers()
{
    std::vector<MessageIdentifier*> identifiers;
    for (RegistrationNode* node = s_Registrations != nullptr ? s_Registrations->first : nullptr;
         node != nullptr; node = node->next)
        identifiers.push_back(node->identifier);
    return identifiers;
}

void FreeMessageRegistrationList()
{
    if (s_Registrations == nullptr)
        return;
    for (RegistrationNode* node = s_Registrations->first; node != nullptr;)
    {
        RegistrationNode* next = node->next;
        FreeLabelled(node, kMemDefault);
        node = next;
    }
    FreeLabelled(s_Registrations, kMemDefault);
    s_Registrations = nullptr;
}

// Parameter classes: 1 GameObject, 2 Component, 43 Mesh, 50 Rigidbody2D, 53 Collider2D, 56 Collider.
MessageIdentifier kMsgOnTriggerEnter("OnTriggerEnter", kMessageToScripts, 56, nullptr);
MessageIdentifier kMsgOnTriggerExit("OnTriggerExit", kMessageToScripts, 56, nullptr);
MessageIdentifier kMsgOnTriggerStay("OnTriggerStay", kMessageToScripts, 56, nullptr);
MessageIdentifier kMsgOnCollisionEnter("OnCollisionEnter", kMessageToScripts, kMessageParameterCollision,
                                       nullptr);
MessageIdentifier kMsgOnCollisionExit("OnCollisionExit", kMessageToScripts, kMessageParameterCollision,
                                      nullptr);
MessageIdentifier kMsgOnCollisionStay("OnCollisionStay", kMessageToScripts, kMessageParameterCollision,
                                      nullptr);
MessageIdentifier kMsgOnCollisionEnter2D("OnCollisionEnter2D", kMessageToScripts,
                                         kMessageParameterCollision2D, nullptr);
MessageIdentifier kMsgOnCollisionExit2D("OnCollisionExit2D", kMessageToScripts, kMessageParameterCollision2D,
                                        nullptr);
MessageIdentifier kMsgOnCollisionStay2D("OnCollisionStay2D", kMessageToScripts, kMessageParameterCollision2D,
                                        nullptr);
MessageIdentifier kMsgOnTriggerEnter2D("OnTriggerEnter2D", kMessageToScripts, 53, nullptr);
MessageIdentifier kMsgOnTriggerExit2D("OnTriggerExit2D", kMessageToScripts, 53, nullptr);
MessageIdentifier kMsgOnTriggerStay2D("OnTriggerStay2D", kMessageToScripts, 53, nullptr);
MessageIdentifier kMsgOnJointBreak("OnJointBreak", kMessageToScripts, kMessageParameterFloat, nullptr);
MessageIdentifier kMsgOnTransformChanged("OnTransformChanged", 0, kMessageParameterInteger, nullptr);
MessageIdentifier kMsgOnBeforeTransformParentChanged("OnBeforeTransformParentChanged", kMessageToScripts, 0,
                                                     nullptr);
MessageIdentifier kMsgOnTransformParentChanged("OnTransformParentChanged", kMessageToScripts, 0, nullptr);
MessageIdentifier kMsgOnTransformChildrenChanged("OnTransformChildrenChanged", kMessageToScripts, 0, nullptr);
MessageIdentifier kMsgOnParticleCollision("OnParticleCollision", kMessageToScripts, 1, nullptr);
MessageIdentifier kMsgOnDidModifyMeshValidity("OnDidModifyMeshValidity", 0, 0, nullptr);
MessageIdentifier kMsgOnDidModifyMeshDelete("OnDidModifyMeshDelete", 0, 43, nullptr);
MessageIdentifier kMsgOnDidModifyMeshBounds("OnDidModifyMeshBounds", 0, 0, nullptr);
MessageIdentifier kMsgOnDidModifyMesh("OnDidModifyMesh", 0, 0, nullptr);
MessageIdentifier kMsgOnLayersChanged("OnLayersChanged", 0, 0, nullptr);
MessageIdentifier kMsgOnDestroyedComponent("OnDestroyedComponent", kMessageNotNumbered, 0, nullptr);
MessageIdentifier kMsgOnDidAddComponent("OnDidAddComponent", 0, 2, nullptr);
MessageIdentifier kMsgOnBecameVisible("OnBecameVisible", kMessageToScripts, 0, nullptr);
MessageIdentifier kMsgOnBecameInvisible("OnBecameInvisible", kMessageToScripts, 0, nullptr);
MessageIdentifier kMsgOnWillRenderObject("OnWillRenderObject", kMessageToScripts | kMessageOnlyWhenEnabled, 0,
                                         nullptr);
MessageIdentifier kMsgOnPreCull("OnPreCull", kMessageToScripts | kMessageOnlyWhenEnabled, 0, nullptr);
MessageIdentifier kMsgOnPostRender("OnPostRender", kMessageToScripts | kMessageOnlyWhenEnabled, 0, nullptr);
MessageIdentifier kMsgOnPreRender("OnPreRender", kMessageToScripts | kMessageOnlyWhenEnabled, 0, nullptr);
MessageIdentifier kMsgOnControllerColliderHit("OnControllerColliderHit", kMessageToScripts,
                                              kMessageParameterScriptObject, nullptr);
MessageIdentifier kMsgOnAnimatorMove("OnAnimatorMove", kMessageToScripts | kMessageOnlyWhenEnabled, 0,
                                     nullptr);
MessageIdentifier kMsgOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, kMessageParameterAnimatorMove,
                                            nullptr);
MessageIdentifier kMsgOnAnimatorIK("OnAnimatorIK", kMessageToScripts | kMessageOnlyWhenEnabled,
                                   kMessageParameterInteger, nullptr);
MessageIdentifier kMsgForceRecreateCollider("ForceRecreateCollider", 0, 0, nullptr);
MessageIdentifier kMsgRecreateRigidBodyDependencies2D("RecreateRigidBodyDependencies2D", 0, 50, nullptr);
MessageIdentifier kMsgOnServerInitialized("OnServerInitialized", kMessageToScripts, kMessageParameterInteger,
                                          "NetworkPlayer");
MessageIdentifier kMsgOnPlayerConnected("OnPlayerConnected", kMessageToScripts, kMessageParameterInteger,
                                        "NetworkPlayer");
MessageIdentifier kMsgOnConnectedToServer("OnConnectedToServer", kMessageToScripts, 0, nullptr);
MessageIdentifier kMsgOnPlayerDisconnected("OnPlayerDisconnected", kMessageToScripts,
                                           kMessageParameterInteger, "NetworkPlayer");
MessageIdentifier kMsgOnDisconnectedFromServer("OnDisconnectedFromServer", kMessageToScripts,
                                               kMessageParameterInteger, "NetworkDisconnection");
MessageIdentifier kMsgOnFailedToConnect("OnFailedToConnect", kMessageToScripts, kMessageParameterInteger,
                                        "NetworkConnectionError");
MessageIdentifier kMsgOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", kMessageToScripts,
                                                      kMessageParameterInteger, "NetworkConnectionError");
MessageIdentifier kMsgOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", kMessageToScripts,
                                                     kMessageParameterInteger, "NetworkDisconnection");
MessageIdentifier kMsgOnMasterServerEvent("OnMasterServerEvent", kMessageToScripts, kMessageParameterInteger,
                                          "MasterServerEvent");
MessageIdentifier kMsgOnLevelWasLoaded("OnLevelWasLoaded", kMessageToScripts, kMessageParameterInteger,
                                       nullptr);
MessageIdentifier kMsgOnApplicationPause("OnApplicationPause", kMessageToScripts, kMessageParameterBoolean,
                                         nullptr);
MessageIdentifier kMsgOnApplicationFocus("OnApplicationFocus", kMessageToScripts, kMessageParameterBoolean,
                                         nullptr);
MessageIdentifier kMsgOnApplicationQuit("OnApplicationQuit", kMessageToScripts, 0, nullptr);
MessageIdentifier kMsgOnTerrainChanged("OnTerrainChanged", kMessageToScripts, kMessageParameterInteger,
                                       "TerrainChangedFlags");
MessageIdentifier kMsgSetLightmapIndex("SetLightmapIndex", kMessageToScripts, kMessageParameterInteger,
                                       nullptr);
MessageIdentifier kMsgShiftLightmapIndex("ShiftLightmapIndex", kMessageToScripts, kMessageParameterInteger,
                                         nullptr);
MessageIdentifier kMsgOnDidModifyAnimatorController("OnDidModifyAnimatorController", 0, 0, nullptr);
MessageIdentifier kMsgOnDidModifyMotion("OnDidModifyMotion", 0, 0, nullptr);
MessageIdentifier kMsgOnDidVelocityChange("OnDidVelocityChange", kMessageOnlyWhenEnabled,
                                          kMessageParameterVelocity, nullptr);
MessageIdentifier kMsgOnDidModifyAvatar("OnDidModifyAvatar", 0, 0, nullptr);
MessageIdentifier kMsgOnRectTransformRemoved("OnRectTransformRemoved", kMessageToScripts, 0, nullptr);
MessageIdentifier kMsgOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", kMessageToScripts, 0,
                                                      nullptr);
MessageIdentifier kMsgOnCanvasGroupChanged("OnCanvasGroupChanged", kMessageToScripts, 0, nullptr);
MessageIdentifier kMsgOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", 0, 0, nullptr);
