/*
 * Ties a stored class name, namespace and assembly name to a live managed class. Loading, on
 * either path, looks the class up by these names and takes a share in its MonoScriptCache record,
 * which then answers for class and kind; the destructor gives the share back. Until a record is
 * held, the answers are the ones set directly on the script.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "libtavrec/api/RuntimeApi.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(MonoScript)

template <class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // A script asset stores no text: the named object's fields, then its own.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kMetaNotEditable);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kMetaNotEditable);
    transfer.Transfer(m_ClassName, "m_ClassName", kMetaNotEditable);
    // Strings vary in length, so each is followed by padding before the next field. The order of
    // these calls is the stored layout.
    transfer.Align();
    transfer.Transfer(m_Namespace, "m_Namespace", kMetaNotEditable);
    transfer.Align();
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kMetaNotEditable);
    transfer.Align();
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMetaHidden);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(MonoScript)

MonoScript::~MonoScript()
{
    MonoScriptCache::Release(m_ScriptCache);
    // Its behaviours fall back to the class they were made with.
    NoteComponentSearchEdit();
}

void MonoScript::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Bit 2 says AfterLoadThreaded has already built the cache; a mode of 4, as CreateForClass
    // passes, leaves the bit clear and builds it here.
    if ((mode & 2) == 0)
        RebuildCache(FindClassByNames());
}

void MonoScript::AfterLoadThreaded()
{
    Super::AfterLoadThreaded();
    RebuildCache(FindClassByNames());
}

TavrecClass* MonoScript::FindClassByNames() const
{
    if (!IsScriptingRuntimeStarted())
        return nullptr;
    TavrecAssembly* assembly = tavrec::api::AssemblyOpen(ScriptingRootDomain(), m_AssemblyName.c_str());
    if (assembly == nullptr)
        return nullptr;
    return tavrec::api::ClassFromName(tavrec::api::AssemblyImage(assembly), m_Namespace.c_str(), m_ClassName.c_str());
}

void MonoScript::RebuildCache(TavrecClass* klass)
{
    if (!IsScriptingRuntimeStarted())
        return;
    // Released before the new record is fetched: if this script was the last holder, the old
    // record goes and the class is examined afresh instead of being found again.
    MonoScriptCache::Release(m_ScriptCache);
    m_ScriptCache = MonoScriptCache::BuildAndRetain(klass, GetInstanceID());
    NoteComponentSearchEdit();
}

ScriptingClass* MonoScript::GetScriptClass() const
{
    // A held record wins even when its class is null, so a missing script does not fall back to
    // m_ScriptClass.
    if (m_ScriptCache != nullptr)
        return m_ScriptCache->scriptClass != nullptr ? m_ScriptCache->scriptClass : ScriptingClassFor(m_ScriptCache->klass);
    return m_ScriptClass;
}

int32_t MonoScript::GetScriptKind() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptKind : m_ScriptKind;
}

MonoScript* MonoScript::CreateForClass(TavrecClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoScript* script = CreateObjectFromCode<MonoScript>();
    script->Reset();
    script->m_ClassName = tavrec::api::ClassName(klass);
    script->m_Namespace = tavrec::api::ClassNamespace(klass);
    std::string image = tavrec::api::ClassImageName(klass);
    // "Game" becomes "Game.dll" and "Game.dll" stays. The length test comes first because size() -
    // 4 would wrap around for shorter names.
    if (image.size() < 4 || image.compare(image.size() - 4, 4, ".dll") != 0)
        image += ".dll";
    script->m_AssemblyName = image;
    if (MonoManager* manager = AccessMonoManager())
        manager->RegisterScript(*script);
    // Must follow the naming above, since the class is looked up again by those names.
    script->AfterLoad(4);
    return script;
}

std::string MonoScript::GetFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

void RegisterClassCallbacks_MonoScript()
{
    RegisterClassCallbacks(MonoScript::kClassID, &MonoScript::RegisterClass, nullptr, nullptr, nullptr);
}
