#pragma once
// The native halves of the least managed engine API: Object, Component, Transform, Behaviour,
// MonoBehaviour (coroutines, invokes), AsyncOperation and Debug.

void RegisterEngineBindings();
