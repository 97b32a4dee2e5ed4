#pragma once
// Making and destroying game objects and components, and messages to every active game object.
// The least of it that level loading and player start-up need so far.

#include <string>

class GameObject;
class Object;
struct MessageData;
struct MessageIdentifier;

// A game object with the named components (a null ends the list), activated once they are added.
GameObject* CreateActiveGameObjectWithComponents(const std::string& name, const char* firstComponentName, ...);
// A game object goes with its components and its transform's children; a component leaves its game
// object first. Null does nothing.
void DestroyObjectImmediate(Object* object, int skipDependencyCheck = 0);
// Every game object active in the hierarchy when the call starts, tagged ones first; one destroyed
// by an earlier receiver is skipped.
void BroadcastMessageToActiveObjects(const MessageIdentifier& message, MessageData& data);
