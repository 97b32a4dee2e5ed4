#include "Runtime/Mono/CommonScriptingClasses.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"

namespace
{
CommonScriptingClasses s_Common;

struct ClassEntry
{
    TavrecClass* CommonScriptingClasses::*slot;
    const char* nameSpace;
    const char* name;
    bool required;
};

const ClassEntry kClassEntries[] = {
    {&CommonScriptingClasses::systemObject, "System", "Object", true},
    {&CommonScriptingClasses::int32, "System", "Int32", true},
    {&CommonScriptingClasses::boolean, "System", "Boolean", true},
    {&CommonScriptingClasses::single, "System", "Single", true},
    {&CommonScriptingClasses::iEnumerator, "System.Collections", "IEnumerator", true},
    {&CommonScriptingClasses::engineObject, kEngineNamespace, "Object", true},
    {&CommonScriptingClasses::component, kEngineNamespace, "Component", true},
    {&CommonScriptingClasses::behaviour, kEngineNamespace, "Behaviour", true},
    {&CommonScriptingClasses::monoBehaviour, kEngineNamespace, "MonoBehaviour", true},
    {&CommonScriptingClasses::scriptableObject, kEngineNamespace, "ScriptableObject", true},
    {&CommonScriptingClasses::transform, kEngineNamespace, "Transform", false},
    {&CommonScriptingClasses::coroutine, kEngineNamespace, "Coroutine", true},
    {&CommonScriptingClasses::yieldInstruction, kEngineNamespace, "YieldInstruction", true},
    {&CommonScriptingClasses::waitForSeconds, kEngineNamespace, "WaitForSeconds", true},
    {&CommonScriptingClasses::waitForFixedUpdate, kEngineNamespace, "WaitForFixedUpdate", true},
    {&CommonScriptingClasses::waitForEndOfFrame, kEngineNamespace, "WaitForEndOfFrame", true},
    {&CommonScriptingClasses::asyncOperation, kEngineNamespace, "AsyncOperation", true},
    {&CommonScriptingClasses::setupCoroutine, kEngineNamespace, "SetupCoroutine", true},
    {&CommonScriptingClasses::renderTexture, kEngineNamespace, "RenderTexture", false},
    {&CommonScriptingClasses::bitStream, kEngineNamespace, "BitStream", false},
    {&CommonScriptingClasses::networkMessageInfo, kEngineNamespace, "NetworkMessageInfo", false},
    {&CommonScriptingClasses::collision, kEngineNamespace, "Collision", false},
    {&CommonScriptingClasses::collision2D, kEngineNamespace, "Collision2D", false},
    {&CommonScriptingClasses::rpcAttribute, kEngineNamespace, "RPC", false},
    {&CommonScriptingClasses::imageEffectTransformsToLDR, kEngineNamespace, "ImageEffectTransformsToLDR", false},
    {&CommonScriptingClasses::imageEffectOpaque, kEngineNamespace, "ImageEffectOpaque", false},
    {&CommonScriptingClasses::guiUtility, kEngineNamespace, "GUIUtility", false},
};
}

const CommonScriptingClasses& GetCommonScriptingClasses()
{
    return s_Common;
}

std::vector<std::string> FillCommonScriptingClasses()
{
    s_Common = CommonScriptingClasses();
    std::vector<std::string> missing;
    for (const ClassEntry& entry : kClassEntries)
    {
        TavrecClass* klass = ScriptingFindClass(entry.nameSpace, entry.name);
        s_Common.*entry.slot = klass;
        if (klass == nullptr && entry.required)
            missing.push_back(std::string(entry.nameSpace) + "." + entry.name);
    }
    if (s_Common.single != nullptr)
        s_Common.singleArray = tavrec::api::ArrayClassOf(s_Common.single, 1);
    if (s_Common.iEnumerator != nullptr)
    {
        s_Common.iEnumeratorMoveNext = ScriptingFindMethod(s_Common.iEnumerator, "MoveNext", 0);
        s_Common.iEnumeratorCurrent = ScriptingFindMethod(s_Common.iEnumerator, "get_Current", 0);
        if (s_Common.iEnumeratorMoveNext == nullptr)
            missing.push_back("System.Collections.IEnumerator::MoveNext");
        if (s_Common.iEnumeratorCurrent == nullptr)
            missing.push_back("System.Collections.IEnumerator::get_Current");
    }
    if (s_Common.setupCoroutine != nullptr)
    {
        s_Common.setupCoroutineInvokeMember = ScriptingFindMethod(s_Common.setupCoroutine, "InvokeMember", 3);
        if (s_Common.setupCoroutineInvokeMember == nullptr)
            missing.push_back("OvrinEngine.SetupCoroutine::InvokeMember");
    }
    if (s_Common.guiUtility != nullptr)
    {
        s_Common.guiUtilityBeginGUI = ScriptingFindMethod(s_Common.guiUtility, "BeginGUI", -1);
        s_Common.guiUtilityEndGUI = ScriptingFindMethod(s_Common.guiUtility, "EndGUI", -1);
        s_Common.guiUtilityEndGUIFromException = ScriptingFindMethod(s_Common.guiUtility, "EndGUIFromException", -1);
    }
    for (const std::string& name : missing)
        ErrorString(FormatLogMessage("The engine's script class '%s' was not found: scripts cannot run.", name.c_str()).c_str());
    return missing;
}
