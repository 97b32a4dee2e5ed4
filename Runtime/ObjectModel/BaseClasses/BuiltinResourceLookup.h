#pragma once
// The built-in resources (the default resource file's objects, asked for by name and class) as the areas
// below the player reach them: the player installs the lookup at start-up; until then nothing is found.

class Object;

using BuiltinResourceLookup = Object* (*)(int classID, const char* name);
void SetBuiltinResourceLookup(BuiltinResourceLookup lookup);
// The resource, read on first use; null without the lookup or the resource.
Object* FindBuiltinResource(int classID, const char* name);
