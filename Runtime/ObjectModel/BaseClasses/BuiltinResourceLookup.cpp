#include "Runtime/ObjectModel/BaseClasses/BuiltinResourceLookup.h"

namespace
{
BuiltinResourceLookup s_Lookup = nullptr;
}

void SetBuiltinResourceLookup(BuiltinResourceLookup lookup)
{
    s_Lookup = lookup;
}

Object* FindBuiltinResource(int classID, const char* name)
{
    return s_Lookup != nullptr ? s_Lookup(classID, name) : nullptr;
}
