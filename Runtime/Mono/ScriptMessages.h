#pragma once
// Messages between scripts by method name, and destruction from scripts. A message reaches every
// behaviour of an active game object that has a method of the name, enabled or not; a returned
// enumerator runs as a coroutine. Handlers may destroy anything: each step looks objects up again
// without loading them, so a destroyed object is never reloaded and walked.

#include <cstdint>

class GameObject;
class Object;
struct TavrecObjectHeader;

// Whether some behaviour had the method and was called; an inactive game object gets nothing.
bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, TavrecObjectHeader* argument);
// The game object and then its whole hierarchy below, children taken before any call.
bool BroadcastMessageToGameObject(GameObject& gameObject, const char* methodName, TavrecObjectHeader* argument);
// The game object and then each of its ancestors.
bool SendMessageUpwardsToGameObject(GameObject& gameObject, const char* methodName, TavrecObjectHeader* argument);

// What SendMessageOptions says: a message nobody receives is an error unless told otherwise.
enum SendMessageOptions
{
    kRequireReceiver = 0,
    kDontRequireReceiver = 1,
};
// Logs "SendMessage <name> has no receiver!" for a required receiver that was not found.
void ReportMissingReceiver(bool received, const char* methodName, int options, int32_t contextInstanceID);

// Script Destroy: the object (a behaviour disabled, a game object's behaviours and its direct
// children's disabled, when the delay is not positive) is destroyed at the next delayed-call pass.
void DestroyObjectFromScript(int32_t instanceID, float delay);
// The object that the instance ID names now, never loading it; null when it is gone.
Object* FindLiveObject(int32_t instanceID);
