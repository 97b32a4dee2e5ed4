#include "tests/Support/EngineTestSupport.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/SceneTestSupport.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ObjectTestProbe)

ObjectTestProbe::~ObjectTestProbe()
{
    // Destroying from a destructor runs with the object mutex already held.
    Object::DeleteObject(child);
}

namespace ovrintest
{
namespace
{
const void* s_ClassRegistryKey = nullptr;
const char kEngineClassSet[] = "engine";
}

bool ClassRegistryHolds(const void* key)
{
    return s_ClassRegistryKey == key;
}

void ClaimClassRegistry(const void* key)
{
    // Classes a test registered by hand before any start-up stay.
    if (s_ClassRegistryKey != nullptr)
        Object::ClearClassRegistry();
    s_ClassRegistryKey = key;
}

void StartEngineAreas(std::initializer_list<ClassRegistration> registrations)
{
    static bool s_Started = false;
    if (s_Started)
    {
        // Another set took the registry since: the engine's records again, from their callbacks.
        if (!ClassRegistryHolds(kEngineClassSet))
        {
            ClaimClassRegistry(kEngineClassSet);
            RunClassRegistrationCallbacks();
        }
        return;
    }
    s_Started = true;
    InitEngineRuntimeOnce();
    ClaimClassRegistry(kEngineClassSet);
    for (ClassRegistration registration : registrations)
        registration();
    // The areas that register as engine modules added their entries: their classes register now,
    // once, as the player's composition has them do after every area.
    if (GetEngineModuleCount() > 0)
        InitializeModules(nullptr);
    RunClassRegistrationCallbacks();
    MessageRegistry::Create();
    InitManagerClassIDTable();
    RunClassInitializeCallbacks();
    MessageRegistry::Get()->Build();
}

void RegisterObjectModelTestProbes()
{
    RegisterClassCallbacks(ObjectTestProbe::kClassID, &ObjectTestProbe::RegisterClass, nullptr, nullptr, nullptr);
    RegisterSceneTestClasses();
    RegisterComponentRuleProbe();
}
}
