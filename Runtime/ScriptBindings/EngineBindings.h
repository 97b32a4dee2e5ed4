#pragma once
// The native halves of the least managed engine API: Object (and the object search), Resources,
// ScriptableObject, Component (with the component queries), Transform, Behaviour,
// MonoBehaviour (coroutines, invokes), AsyncOperation and Debug.

void RegisterEngineBindings();
