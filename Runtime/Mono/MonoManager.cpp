#include "Runtime/Mono/MonoManager.h"

#include "Runtime/AssetFiles/AssetBundles/AssetBundleScriptHooks.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptStackTraces.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/Serialization/ScriptSerializationEnvironment.h"
#include "Runtime/Mono/Serialization/ScriptTransfers.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"

#include <algorithm>
#include <type_traits>

void MonoManager::RegisterClass()
{
    RegisterObjectClass<MonoManager>(&CreateMonoManager);
}

Object* CreateMonoManager(MemoryLabel label, ObjectCreationMode mode)
{
    return ProduceObject<MonoManager>(label, mode);
}

template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
    {
        // An ordered set: so its type tree says, while its binary form is an array's.
        transfer.BeginField("m_Scripts", "set", &m_Scripts, kMetaNone);
        transfer.BeginArray("Array", "Array", nullptr, kMetaNone);
        PPtr<MonoScript> element;
        transfer.Transfer(element, "data");
        transfer.EndArray();
        transfer.EndField();
        TRANSFER(m_AssemblyNames);
        return;
    }
    // Stored as the count and the references in instance-ID order.
    std::vector<PPtr<MonoScript>> scripts;
    for (int32_t instanceID : m_Scripts)
        scripts.emplace_back(instanceID);
    transfer.Transfer(scripts, "m_Scripts");
    // Most passes only read the references (the collector's marks every collection): the set is
    // made again only when one of them changed.
    const bool unchanged = scripts.size() == m_Scripts.size() &&
                           std::equal(m_Scripts.begin(), m_Scripts.end(), scripts.begin(),
                                      [](int32_t id, const PPtr<MonoScript>& script) { return script.GetInstanceID() == id; });
    if (!unchanged)
    {
        m_Scripts.clear();
        for (const PPtr<MonoScript>& script : scripts)
            if (!script.IsNull())
                m_Scripts.insert(script.GetInstanceID());
    }
    TRANSFER(m_AssemblyNames);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(MonoManager)

MonoManager::~MonoManager()
{
    // Only the hook this manager put in: a second manager made and dropped leaves the woken one's.
    if (m_InstalledLogEntryHook && GetLogEntryHook() == &ExtractScriptingStackTrace)
        SetLogEntryHook(nullptr);
}

void MonoManager::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    m_ScriptingReady = false;
    if (!IsScriptingRuntimeStarted())
        return;
    m_AssemblyImages.resize(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i].empty())
            continue;
        TavrecAssembly* assembly = tavrec::api::AssemblyOpen(ScriptingRootDomain(), m_AssemblyNames[i].c_str());
        // One that is not loaded stays null and lookups skip it: a game may list optional assemblies.
        m_AssemblyImages[i] = assembly != nullptr ? tavrec::api::AssemblyImage(assembly) : nullptr;
    }
    if (m_AssemblyNames.empty())
    {
        ErrorString(FormatLogMessage("The scripting manager lists no script assemblies (the engine API '%s' comes "
                                     "first): scripts cannot run.",
                                     kEngineAssembly).c_str());
        return;
    }
    // The engine classes are mirrored from entry 0: it must be the engine API, not merely loaded.
    const bool engineFirst =
        m_AssemblyImages[0] != nullptr && tavrec::api::ClassFromName(m_AssemblyImages[0], kEngineNamespace, "Object") != nullptr;
    if (!engineFirst)
        ErrorString(FormatLogMessage("The first script assembly must be the engine API '%s'; found '%s'.", kEngineAssembly,
                                     m_AssemblyNames[0].c_str()).c_str());
    SetScriptingAssemblyImages(m_AssemblyImages);
    LookupCommonClassesAndMethods();
    // A hook installed before (a host's or a test's capture) stays: it owns the entries.
    if (GetLogEntryHook() == nullptr)
    {
        SetLogEntryHook(&ExtractScriptingStackTrace);
        m_InstalledLogEntryHook = true;
    }
    const bool complete = HasRequiredCommonScriptingEntries();
    RebuildClassIDToScriptingClass();
    InstallScriptSerializationEnvironment();
    m_ScriptingReady = complete && engineFirst;
}

namespace
{
TavrecObjectHeader* WrapperOfInstanceID(int32_t instanceID, uint32_t)
{
    return ToManagedObject(ScriptingWrapperForInstanceID(instanceID));
}

int32_t InstanceIDOfWrapper(TavrecObjectHeader* wrapper)
{
    return ScriptingObjectGetInstanceID(ToScriptingObject(wrapper));
}
}

void MonoManager::InstallScriptSerializationEnvironment() const
{
    const CommonScriptingClasses& common = GetCommonClasses();
    ScriptSerializationClasses classes;
    // A type whose class its area has not built yet stays null: its fields are left out.
    classes.vector2 = common.vector2;
    classes.vector3 = common.vector3;
    classes.vector4 = common.vector4;
    classes.rect = common.rect;
    classes.quaternion = common.quaternion;
    classes.matrix4x4 = common.matrix4x4;
    classes.bounds = common.bounds;
    classes.color = common.color;
    classes.color32 = common.color32;
    classes.layerMask = common.layerMask;
    classes.animationCurve = common.animationCurve;
    classes.gradient = common.gradient;
    classes.rectOffset = common.rectOffset;
    classes.guiStyle = common.guiStyle;
    classes.engineObject = common.engineObject;
    classes.monoBehaviour = common.monoBehaviour;
    classes.scriptableObject = common.scriptableObject;
    classes.serializeField = common.serializeField;
    classes.serializePrivateVariables = common.serializePrivateVariables;
    classes.serializationCallbackReceiver = common.iSerializationCallbackReceiver;
    classes.onBeforeSerialize = common.onBeforeSerialize;
    classes.onAfterDeserialize = common.onAfterDeserialize;
    for (TavrecImage* image : m_AssemblyImages)
        if (image != nullptr)
            classes.scriptImages.push_back(image);
    SetScriptSerializationClasses(classes);
    ScriptWrapperLookups lookups;
    lookups.instanceIDToWrapper = &WrapperOfInstanceID;
    lookups.wrapperInstanceID = &InstanceIDOfWrapper;
    SetScriptWrapperLookups(lookups);
    InstallStoredBehaviourLayout();
}

TavrecImage* MonoManager::GetAssemblyImage(int index) const
{
    return index >= 0 && size_t(index) < m_AssemblyImages.size() ? m_AssemblyImages[size_t(index)] : nullptr;
}

int MonoManager::GetAssemblyIndex(const TavrecImage* image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (m_AssemblyImages[i] == image)
            return int(i);
    return -1;
}

namespace
{
// The engine API's AttributeHelperEngine method called with the type of klass's runtime class;
// null when the class has none, the method is not there or it threw (logged).
TavrecObjectHeader* AskAttributeHelper(const TavrecMethod* method, const ScriptingClass* klass)
{
    if (method == nullptr || klass == nullptr || klass->managed == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.AddObject(ToScriptingObject(
        reinterpret_cast<TavrecObjectHeader*>(tavrec::api::TypeGetObject(tavrec::api::ClassType(klass->managed)))));
    return ToManagedObject(invocation.Invoke());
}

ScriptingClass* ScriptingClassOfType(TavrecObjectHeader* type)
{
    return type != nullptr ? ScriptingClassFor(tavrec::api::ClassFromSystemType(
                                 reinterpret_cast<tavrec::vm::corlib::SystemType*>(type)))
                           : nullptr;
}

bool AsksAttributeHelper(const TavrecMethod* method, const ScriptingClass* klass)
{
    return method != nullptr && klass != nullptr && klass->managed != nullptr;
}
}

// A class of the runtime asks its attributes through the engine API; a record made by hand (tests
// of the component rules without the engine API) carries its answers itself.
ScriptingClass* MonoManager::GetScriptTypeDisallowingMultiple(const ScriptingClass* klass)
{
    const TavrecMethod* helper = GetCommonScriptingClasses().getParentTypeDisallowingMultipleInclusion;
    if (AsksAttributeHelper(helper, klass))
        return ScriptingClassOfType(AskAttributeHelper(helper, klass));
    for (const ScriptingClass* level = klass; level != nullptr; level = level->parent)
        if (level->disallowMultiple)
            return const_cast<ScriptingClass*>(level);
    return nullptr;
}

// Null entries stay: the caller skips them.
std::vector<ScriptingClass*> MonoManager::GetRequiredComponents(const ScriptingClass* klass)
{
    std::vector<ScriptingClass*> required;
    const TavrecMethod* helper = GetCommonScriptingClasses().getRequiredComponents;
    if (AsksAttributeHelper(helper, klass))
    {
        auto* types = reinterpret_cast<TavrecArray*>(AskAttributeHelper(helper, klass));
        const uint32_t count = ScriptingArrayLength(types);
        for (uint32_t i = 0; i < count; ++i)
            required.push_back(ScriptingClassOfType(
                *static_cast<TavrecObjectHeader**>(ScriptingArrayWordAddress(types, i))));
        return required;
    }
    for (const ScriptingClass* level = klass; level != nullptr; level = level->parent)
        required.insert(required.end(), level->requiredComponents.begin(), level->requiredComponents.end());
    return required;
}

MonoManager* AccessMonoManager()
{
    return static_cast<MonoManager*>(AccessScriptingManager());
}

namespace
{
// A bundle's script records are checked against the scripts the scripting manager lists.
bool FindBundleScript(const std::string& className, const std::string& nameSpace, const std::string& assemblyName,
                      AssetBundleScriptMatch& match)
{
    MonoManager* manager = AccessMonoManager();
    const MonoScript* script = manager != nullptr ? manager->FindScript(className, nameSpace, assemblyName) : nullptr;
    if (script == nullptr)
        return false;
    match.propertiesHash = script->GetPropertiesHash();
    match.fullClassName = script->GetFullClassName();
    return true;
}

void InstallBundleScriptLookup()
{
    SetAssetBundleScriptLookup(&FindBundleScript);
}

void UninstallBundleScriptLookup()
{
    SetAssetBundleScriptLookup(nullptr);
}

// With the runtime's start rather than the class registration: programs and tests that make a
// scripting manager without registering the engine's classes check bundles against it as well.
[[maybe_unused]] const int s_BundleScriptLookupEntry =
    AddRuntimeInitCleanupEntry(0, &InstallBundleScriptLookup, &UninstallBundleScriptLookup, 0);
}

void RegisterClassCallbacks_MonoManager()
{
    RegisterClassCallbacks(MonoManager::kClassID, &MonoManager::RegisterClass, nullptr, nullptr, nullptr);
}
