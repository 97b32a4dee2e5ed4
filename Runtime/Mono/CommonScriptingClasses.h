#pragma once
// The managed classes and methods the engine itself calls or tests against, looked up by name once
// the script assemblies are loaded (LookupCommonClassesAndMethods, on the scripting manager's
// wake-up) and read without locks until the next wake-up. An entry not found is null.

#include "Runtime/Mono/ScriptingAPI.h"

#include <string>
#include <vector>

// What a missing entry means:
//  kRequired  scripts cannot run without it: "Unable to find ..." is logged, scripting is not ready;
//  kPlain     "Unable to find ..." is logged, scripting goes on;
//  kOptional  a module this player may leave out: silently null;
//  kLater     a class of an area that is not built yet (the GUI, math, animation, text, networking
//             and the other features): silently null until that area adds the class and turns its
//             row kPlain. Every entry not found, of any kind, is listed by
//             GetCommonScriptingEntriesNotFound.
enum class CommonEntryPresence
{
    kRequired,
    kPlain,
    kOptional,
    kLater,
};

// The entries in declaration order. CLASS(member, namespace, class, presence);
// METHOD(member, namespace, class, method, presence): the first method of that name in the class
// or its bases; ATTRIBUTE(member, class, presence): a class of namespace "OvrinEngine" in the
// first script assembly alone. The core library's entries (namespace System...) name
// "mscorlib.dll" in their messages, all others "OvrinEngine.dll".
#define OVRIN_COMMON_SCRIPTING_ENTRIES(CLASS, METHOD, ATTRIBUTE)                                                            \
    CLASS(monoBehaviour, "OvrinEngine", "MonoBehaviour", kRequired)                                                          \
    CLASS(component, "OvrinEngine", "Component", kRequired)                                                                  \
    CLASS(scriptableObject, "OvrinEngine", "ScriptableObject", kRequired)                                                    \
    CLASS(vector2, "OvrinEngine", "Vector2", kPlain)                                                                        \
    CLASS(vector3, "OvrinEngine", "Vector3", kPlain)                                                                        \
    CLASS(vector4, "OvrinEngine", "Vector4", kPlain)                                                                        \
    CLASS(rect, "OvrinEngine", "Rect", kPlain)                                                                              \
    CLASS(rectOffset, "OvrinEngine", "RectOffset", kPlain)                                                                  \
    CLASS(quaternion, "OvrinEngine", "Quaternion", kPlain)                                                                  \
    CLASS(matrix4x4, "OvrinEngine", "Matrix4x4", kPlain)                                                                     \
    CLASS(bounds, "OvrinEngine", "Bounds", kPlain)                                                                           \
    CLASS(resolution, "OvrinEngine", "Resolution", kPlain)                                                                   \
    CLASS(particle, "OvrinEngine", "Particle", kLater)                                                                       \
    CLASS(color, "OvrinEngine", "Color", kPlain)                                                                            \
    CLASS(color32, "OvrinEngine", "Color32", kPlain)                                                                        \
    CLASS(raycastHit, "OvrinEngine", "RaycastHit", kOptional)                                                                \
    CLASS(raycastHit2D, "OvrinEngine", "RaycastHit2D", kOptional)                                                            \
    CLASS(animationState, "OvrinEngine", "AnimationState", kOptional)                                                        \
    CLASS(collider, "OvrinEngine", "Collider", kOptional)                                                                    \
    CLASS(camera, "OvrinEngine", "Camera", kPlain)                                                                          \
    CLASS(renderTexture, "OvrinEngine", "RenderTexture", kLater)                                                             \
    CLASS(layerMask, "OvrinEngine", "LayerMask", kPlain)                                                                     \
    CLASS(serializeField, "OvrinEngine", "SerializeField", kPlain)                                                           \
    CLASS(systemEnum, "System", "Enum", kPlain)                                                                              \
    CLASS(iEnumerator, "System.Collections", "IEnumerator", kRequired)                                                       \
    CLASS(systemObject, "System", "Object", kRequired)                                                                       \
    CLASS(intPtr, "System", "IntPtr", kPlain)                                                                               \
    CLASS(uInt16, "System", "UInt16", kPlain)                                                                               \
    CLASS(uInt32, "System", "UInt32", kPlain)                                                                               \
    CLASS(int16, "System", "Int16", kPlain)                                                                                 \
    CLASS(boolean, "System", "Boolean", kRequired)                                                                           \
    CLASS(multicastDelegate, "System", "MulticastDelegate", kPlain)                                                         \
    CLASS(systemByte, "System", "Byte", kPlain)                                                                                   \
    CLASS(int32, "System", "Int32", kRequired)                                                                               \
    CLASS(int64, "System", "Int64", kPlain)                                                                                 \
    CLASS(systemString, "System", "String", kPlain)                                                                               \
    CLASS(single, "System", "Single", kRequired)                                                                             \
    CLASS(systemDouble, "System", "Double", kPlain)                                                                         \
    CLASS(waitForSeconds, "OvrinEngine", "WaitForSeconds", kRequired)                                                        \
    CLASS(waitForFixedUpdate, "OvrinEngine", "WaitForFixedUpdate", kRequired)                                                \
    CLASS(waitForEndOfFrame, "OvrinEngine", "WaitForEndOfFrame", kRequired)                                                  \
    CLASS(characterInfo, "OvrinEngine", "CharacterInfo", kLater)                                                             \
    METHOD(fontInvokeTextureRebuilt, "OvrinEngine", "Font", "InvokeTextureRebuilt_Internal", kLater)                        \
    METHOD(canvasSendWillRenderCanvases, "OvrinEngine", "Canvas", "SendWillRenderCanvases", kPlain)                        \
    METHOD(rectTransformSendReapplyDrivenProperties, "OvrinEngine", "RectTransform", "SendReapplyDrivenProperties",         \
           kPlain)                                                                                                           \
    CLASS(assetBundleCreateRequest, "OvrinEngine", "AssetBundleCreateRequest", kPlain)                                       \
    CLASS(www, "OvrinEngine", "WWW", kPlain)                                                                                 \
    CLASS(mesh, "OvrinEngine", "Mesh", kOptional)                                                                            \
    CLASS(coroutine, "OvrinEngine", "Coroutine", kRequired)                                                                  \
    CLASS(collision, "OvrinEngine", "Collision", kOptional)                                                                  \
    CLASS(contactPoint, "OvrinEngine", "ContactPoint", kOptional)                                                            \
    CLASS(controllerColliderHit, "OvrinEngine", "ControllerColliderHit", kOptional)                                          \
    CLASS(collision2D, "OvrinEngine", "Collision2D", kOptional)                                                              \
    CLASS(contactPoint2D, "OvrinEngine", "ContactPoint2D", kOptional)                                                        \
    CLASS(eventClass, "OvrinEngine", "Event", kLater)                                                                             \
    CLASS(engineObject, "OvrinEngine", "Object", kRequired)                                                                  \
    ATTRIBUTE(hideInInspector, "HideInInspector", kPlain)                                                                    \
    ATTRIBUTE(formerlySerializedAs, "FormerlySerializedAsAttribute", kOptional)                                              \
    ATTRIBUTE(serializePrivateVariables, "SerializePrivateVariables", kPlain)                                                \
    CLASS(iSerializationCallbackReceiver, "OvrinEngine", "ISerializationCallbackReceiver", kPlain)                           \
    METHOD(onBeforeSerialize, "OvrinEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize", kPlain)                  \
    METHOD(onAfterDeserialize, "OvrinEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize", kPlain)                \
    CLASS(rpcAttribute, "OvrinEngine", "RPC", kOptional)                                                                     \
    CLASS(hostData, "OvrinEngine", "HostData", kOptional)                                                                    \
    CLASS(bitStream, "OvrinEngine", "BitStream", kOptional)                                                                  \
    CLASS(networkPlayer, "OvrinEngine", "NetworkPlayer", kOptional)                                                          \
    CLASS(networkViewID, "OvrinEngine", "NetworkViewID", kOptional)                                                          \
    CLASS(networkMessageInfo, "OvrinEngine", "NetworkMessageInfo", kOptional)                                                \
    CLASS(guiStyle, "OvrinEngine", "GUIStyle", kPlain)                                                                      \
    CLASS(textGenerator, "OvrinEngine", "TextGenerator", kLater)                                                             \
    CLASS(animationCurve, "OvrinEngine", "AnimationCurve", kPlain)                                                          \
    CLASS(keyframe, "OvrinEngine", "Keyframe", kLater)                                                                       \
    CLASS(boneWeight, "OvrinEngine", "BoneWeight", kLater)                                                                   \
    METHOD(setupCoroutineInvokeMember, "OvrinEngine", "SetupCoroutine", "InvokeMember", kRequired)                           \
    METHOD(setupCoroutineInvokeStatic, "OvrinEngine", "SetupCoroutine", "InvokeStatic", kPlain)                              \
    METHOD(checkIsEditorScript, "OvrinEngine", "AttributeHelperEngine", "CheckIsEditorScript", kPlain)                       \
    METHOD(extractStackTrace, "OvrinEngine", "StackTraceUtility", "ExtractStackTrace", kPlain)                               \
    METHOD(extractStringFromException, "OvrinEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal", kPlain)     \
    METHOD(postprocessStacktrace, "OvrinEngine", "StackTraceUtility", "PostprocessStacktrace", kPlain)                       \
    METHOD(iEnumeratorMoveNext, "System.Collections", "IEnumerator", "MoveNext", kRequired)                                  \
    METHOD(callLogCallback, "OvrinEngine", "Application", "CallLogCallback", kPlain)                                         \
    METHOD(iEnumeratorCurrent, "System.Collections", "IEnumerator", "get_Current", kRequired)                                \
    METHOD(iDisposableDispose, "System", "IDisposable", "Dispose", kPlain)                                                   \
    METHOD(getRequiredComponents, "OvrinEngine", "AttributeHelperEngine", "GetRequiredComponents", kPlain)                   \
    METHOD(getParentTypeDisallowingMultipleInclusion, "OvrinEngine", "AttributeHelperEngine",                                \
           "GetParentTypeDisallowingMultipleInclusion", kPlain)                                                              \
    METHOD(guiUtilityBeginGUI, "OvrinEngine", "GUIUtility", "BeginGUI", kLater)                                              \
    METHOD(guiUtilityEndGUI, "OvrinEngine", "GUIUtility", "EndGUI", kLater)                                                  \
    METHOD(guiCallWindowDelegate, "OvrinEngine", "GUI", "CallWindowDelegate", kLater)                                        \
    CLASS(terrain, "OvrinEngine", "Terrain", kOptional)                                                                      \
    CLASS(detailPrototype, "OvrinEngine", "DetailPrototype", kOptional)                                                      \
    CLASS(treePrototype, "OvrinEngine", "TreePrototype", kOptional)                                                          \
    CLASS(treeInstance, "OvrinEngine", "TreeInstance", kOptional)                                                            \
    CLASS(splatPrototype, "OvrinEngine", "SplatPrototype", kOptional)                                                        \
    CLASS(animationEvent, "OvrinEngine", "AnimationEvent", kLater)                                                           \
    CLASS(assetBundleRequest, "OvrinEngine", "AssetBundleRequest", kPlain)                                                   \
    CLASS(resourceRequest, "OvrinEngine", "ResourceRequest", kPlain)                                                         \
    CLASS(asyncOperation, "OvrinEngine", "AsyncOperation", kRequired)                                                        \
    CLASS(cacheIndex, "OvrinEngine", "CacheIndex", kLater)                                                                   \
    CLASS(cachedFile, "OvrinEngine", "CachedFile", kOptional)                                                                \
    CLASS(eventClassSecondEntry, "OvrinEngine", "Event", kLater)                                                                  \
    CLASS(imageEffectOpaque, "OvrinEngine", "ImageEffectOpaque", kOptional)                                                  \
    CLASS(imageEffectTransformsToLDR, "OvrinEngine", "ImageEffectTransformsToLDR", kOptional)                                \
    METHOD(makeMasterEventCurrent, "OvrinEngine", "Event", "Internal_MakeMasterEventCurrent", kLater)                        \
    METHOD(doSendMouseEvents, "OvrinEngine", "SendMouseEvents", "DoSendMouseEvents", kPlain)                                 \
    METHOD(setProjectFolder, "OvrinEngine", "StackTraceUtility", "SetProjectFolder", kPlain)                                 \
    CLASS(gradient, "OvrinEngine", "Gradient", kPlain)                                                                       \
    CLASS(gradientColorKey, "OvrinEngine", "GradientColorKey", kLater)                                                       \
    CLASS(gradientAlphaKey, "OvrinEngine", "GradientAlphaKey", kLater)                                                       \
    CLASS(proceduralPropertyDescription, "OvrinEngine", "ProceduralPropertyDescription", kOptional)                          \
    CLASS(animatorStateInfo, "OvrinEngine", "AnimatorStateInfo", kLater)                                                     \
    CLASS(animatorTransitionInfo, "OvrinEngine", "AnimatorTransitionInfo", kLater)                                           \
    CLASS(animationInfo, "OvrinEngine", "AnimationInfo", kLater)                                                             \
    CLASS(skeletonBone, "OvrinEngine", "SkeletonBone", kLater)                                                               \
    CLASS(humanBone, "OvrinEngine", "HumanBone", kLater)                                                                     \
    CLASS(uiVertex, "OvrinEngine", "UIVertex", kLater)                                                                       \
    CLASS(uiCharInfo, "OvrinEngine", "UICharInfo", kLater)                                                                   \
    CLASS(uiLineInfo, "OvrinEngine", "UILineInfo", kLater)                                                                   \
    CLASS(gameCenterPlatform, "OvrinEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", kLater)                        \
    CLASS(gcScoreData, "OvrinEngine.SocialPlatforms.GameCenter", "GcScoreData", kLater)                                      \
    CLASS(gcAchievementData, "OvrinEngine.SocialPlatforms.GameCenter", "GcAchievementData", kLater)                          \
    CLASS(gcAchievementDescriptionData, "OvrinEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", kLater)    \
    CLASS(gcUserProfileData, "OvrinEngine.SocialPlatforms.GameCenter", "GcUserProfileData", kLater)                          \
    CLASS(webCamDevice, "OvrinEngine", "WebCamDevice", kOptional)                                                            \
    CLASS(display, "OvrinEngine", "Display", kLater)                                                                         \
    METHOD(displayRecreateDisplayList, "OvrinEngine", "Display", "RecreateDisplayList", kPlain)                              \
    METHOD(displayFireDisplaysUpdated, "OvrinEngine", "Display", "FireDisplaysUpdated", kPlain)                              \
    CLASS(adBannerView, "OvrinEngine", "ADBannerView", kOptional)                                                            \
    CLASS(adInterstitialAd, "OvrinEngine", "ADInterstitialAd", kOptional)                                                    \
    METHOD(fireBannerWasClicked, "OvrinEngine", "ADBannerView", "FireBannerWasClicked", kOptional)                           \
    METHOD(fireBannerWasLoaded, "OvrinEngine", "ADBannerView", "FireBannerWasLoaded", kOptional)                             \
    METHOD(fireInterstitialWasLoaded, "OvrinEngine", "ADInterstitialAd", "FireInterstitialWasLoaded", kOptional)             \
    CLASS(localNotification, "OvrinEngine", "LocalNotification", kOptional)                                                  \
    CLASS(remoteNotification, "OvrinEngine", "RemoteNotification", kOptional)                                               \
    /* The engine's own entries: classes its rules test against and the GUI's end after an exception. */                    \
    CLASS(behaviour, "OvrinEngine", "Behaviour", kRequired)                                                                  \
    CLASS(yieldInstruction, "OvrinEngine", "YieldInstruction", kRequired)                                                    \
    CLASS(transform, "OvrinEngine", "Transform", kOptional)                                                                  \
    METHOD(guiUtilityEndGUIFromException, "OvrinEngine", "GUIUtility", "EndGUIFromException", kOptional)

#define OVRIN_COMMON_CLASS_MEMBER(member, ...) TavrecClass* member = nullptr;
#define OVRIN_COMMON_METHOD_MEMBER(member, ...) ScriptingMethod member = nullptr;

struct CommonScriptingClasses
{
    OVRIN_COMMON_SCRIPTING_ENTRIES(OVRIN_COMMON_CLASS_MEMBER, OVRIN_COMMON_METHOD_MEMBER, OVRIN_COMMON_CLASS_MEMBER)
    // The runtime's array class of System.Single with rank 1, derived from that entry.
    TavrecClass* singleArray = nullptr;
};

#undef OVRIN_COMMON_CLASS_MEMBER
#undef OVRIN_COMMON_METHOD_MEMBER

// The record of the scripting manager that looked its entries up last; all null before.
const CommonScriptingClasses& GetCommonScriptingClasses();
// The record GetCommonScriptingClasses answers from now on.
void PublishCommonScriptingClasses(const CommonScriptingClasses& record);
// When record is the one answered: a copy of it is answered from now on (its owner is going).
void RetractCommonScriptingClasses(const CommonScriptingClasses& record);
// Every entry not found by the last lookup, in declaration order: "[assembly]Namespace.Class" or
// "[assembly]Namespace.Class::Method".
const std::vector<std::string>& GetCommonScriptingEntriesNotFound();
// Whether the last lookup found every kRequired entry; scripts do not run otherwise.
bool HasRequiredCommonScriptingEntries();

// ScriptingFindClass; when it finds nothing, logs "Unable to find type [%s]%s.%s" (assembly file,
// namespace, name) and answers null. The assembly file names the class in the message alone.
TavrecClass* FindScriptingClassOrLog(const char* assemblyFile, const char* nameSpace, const char* name);
// The first method of the name (any parameter count) in the named class, then its bases unless
// flags hold kSearchClassOnly; null when the class or the method is missing. Prints nothing.
ScriptingMethod FindScriptingMethodByFullName(const char* assemblyFile, const char* nameSpace, const char* className,
                                              const char* methodName, uint32_t flags);
// FindScriptingMethodByFullName with flags 0; when it finds nothing, logs
// "Unable to find method %s in [%s]%s.%s" (method, assembly file, namespace, class).
ScriptingMethod FindScriptingMethodOrLog(const char* assemblyFile, const char* nameSpace, const char* className,
                                         const char* methodName);
