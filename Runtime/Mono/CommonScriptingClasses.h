#pragma once
// The managed classes and methods the engine itself calls or tests against, looked up by name once
// the script assemblies are loaded. A required entry that is missing is reported by name; an
// optional one (a module's class this game does not link) stays null and its feature is off.

#include "Runtime/Mono/ScriptingAPI.h"

#include <string>
#include <vector>

struct CommonScriptingClasses
{
    // The core library.
    TavrecClass* systemObject = nullptr;
    TavrecClass* int32 = nullptr;
    TavrecClass* boolean = nullptr;
    TavrecClass* single = nullptr;
    TavrecClass* singleArray = nullptr;
    TavrecClass* iEnumerator = nullptr;
    ScriptingMethod iEnumeratorMoveNext = nullptr;
    ScriptingMethod iEnumeratorCurrent = nullptr;
    // The engine API.
    TavrecClass* engineObject = nullptr;
    TavrecClass* component = nullptr;
    TavrecClass* behaviour = nullptr;
    TavrecClass* monoBehaviour = nullptr;
    TavrecClass* scriptableObject = nullptr;
    TavrecClass* transform = nullptr;
    TavrecClass* coroutine = nullptr;
    TavrecClass* yieldInstruction = nullptr;
    TavrecClass* waitForSeconds = nullptr;
    TavrecClass* waitForFixedUpdate = nullptr;
    TavrecClass* waitForEndOfFrame = nullptr;
    TavrecClass* asyncOperation = nullptr;
    // Calls by name whose argument the engine cannot pass: InvokeMember(behaviour, name, argument).
    TavrecClass* setupCoroutine = nullptr;
    ScriptingMethod setupCoroutineInvokeMember = nullptr;
    // Optional: classes of modules this player may not have.
    TavrecClass* renderTexture = nullptr;
    TavrecClass* bitStream = nullptr;
    TavrecClass* networkMessageInfo = nullptr;
    TavrecClass* collision = nullptr;
    TavrecClass* collision2D = nullptr;
    TavrecClass* rpcAttribute = nullptr;
    TavrecClass* imageEffectTransformsToLDR = nullptr;
    TavrecClass* imageEffectOpaque = nullptr;
    // The immediate-mode GUI's begin and end around OnGUI.
    TavrecClass* guiUtility = nullptr;
    ScriptingMethod guiUtilityBeginGUI = nullptr;
    ScriptingMethod guiUtilityEndGUI = nullptr;
    ScriptingMethod guiUtilityEndGUIFromException = nullptr;
};

const CommonScriptingClasses& GetCommonScriptingClasses();
// Looks every entry up again (core library first, then the loaded assemblies) and answers the
// names of the required ones that were not found, "Namespace.Class" or "Namespace.Class::Method";
// each is also logged as an error.
std::vector<std::string> FillCommonScriptingClasses();
