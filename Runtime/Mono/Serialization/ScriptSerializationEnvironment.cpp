/*
 * Keeps the class table and the wrapper lookups in two globals, each replaced whole by its setter.
 */
#include "Runtime/Mono/Serialization/ScriptSerializationEnvironment.h"

namespace
{
ScriptSerializationClasses g_Classes;
ScriptWrapperLookups g_Lookups;
}

void SetScriptSerializationClasses(const ScriptSerializationClasses& classes)
{
    g_Classes = classes;
}

const ScriptSerializationClasses& GetScriptSerializationClasses()
{
    // The global itself, not a copy: a later set shows through references already held.
    return g_Classes;
}

void SetScriptWrapperLookups(const ScriptWrapperLookups& lookups)
{
    g_Lookups = lookups;
}

const ScriptWrapperLookups& GetScriptWrapperLookups()
{
    return g_Lookups;
}
