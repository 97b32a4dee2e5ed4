#pragma once
// Messages between scripts by method name, and destruction from scripts. A message reaches every
// behaviour of an active game object that has a method of the name, enabled or not; a returned
// enumerator runs as a coroutine. Handlers may destroy anything: each step looks objects up again
// without loading them, so a destroyed object is never reloaded and walked.

#include <cstdint>
#include <string>

class GameObject;
class Object;
struct TavrecObjectHeader;

// Whether some behaviour had the method and was called; an inactive game object gets nothing.
bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, TavrecObjectHeader* argument);
// The game object and then its whole hierarchy below, children taken before any call.
bool BroadcastMessageToGameObject(GameObject& gameObject, const char* methodName, TavrecObjectHeader* argument);
// The game object and then each of its ancestors.
bool SendMessageUpwardsToGameObject(GameObject& gameObject, const char* methodName, TavrecObjectHeader* argument);

// The script API's SendMessageOptions; RequireReceiver is every message call's default. The option
// has no effect: a message nobody receives is no error for scripts.
enum SendMessageOptions
{
    kRequireReceiver = 0,
    kDontRequireReceiver = 1,
};
// The script calls' forms of the three walks: the options are accepted and not used, and the
// result is not reported.
void SendMessageToGameObjectStd(GameObject& gameObject, const std::string& methodName, TavrecObjectHeader* argument, int options);
void BroadcastMessageToGameObjectPtr(GameObject& gameObject, const std::string& methodName, TavrecObjectHeader* argument, int options);
void SendMessageUpwardsToGameObjectStd(GameObject& gameObject, const std::string& methodName, TavrecObjectHeader* argument,
                                       int options);

// Script Destroy: the object (a behaviour disabled, a game object's behaviours and its direct
// children's disabled, when the delay is not positive) is destroyed at the next delayed-call pass.
void DestroyObjectFromScript(int32_t instanceID, float delay);
// Script DestroyImmediate: the object's destruction now, with the object model's checks; null does nothing.
void DestroyObjectNow(Object* object);
// The object that the instance ID names now, never loading it; null when it is gone.
Object* FindLiveObject(int32_t instanceID);
