#pragma once
// The engine's built-in resources as the bindings reach them (Resources.GetBuiltinResource, the
// GUI's default skin): the player installs the loader; null is answered until then.

class Object;

// The object registered under name with exactly that class, loaded on first use; null when none.
using BuiltinResourceLoader = Object* (*)(int classID, const char* name);
void SetBuiltinResourceLoader(BuiltinResourceLoader loader);
Object* LoadBuiltinResource(int classID, const char* name);
