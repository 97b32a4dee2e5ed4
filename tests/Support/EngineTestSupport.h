#pragma once
// The engine started for a test executable from its areas' registrations alone, and the probe
// classes of the core's tests (this file's, the scene tests' and the component-rule tests') for what
// the engine classes cannot show.

#include "Runtime/ObjectModel/BaseClasses/EditorExtension.h"

#include <initializer_list>

namespace ovrintest
{
// Registers class callbacks: an area's Register<Area>Types(), the tests' probe classes, or adds the
// entry of an area that registers as an engine module (AddPhysicsModule, RegisterUIModule, ...).
using ClassRegistration = void (*)();

// Once per process (later calls do nothing): the runtime initialisation list and the main thread's
// allocators, released again at exit; each registration in the order given (the areas lowest layer
// first, then the probes) and the classes of the modules they added; then the class registry built
// as the engine's start-up builds it: the register callbacks and the derived-class matrix, the
// message registry, the manager class IDs and the classes' initialise callbacks.
void StartEngineAreas(std::initializer_list<ClassRegistration> registrations);

// Test programs that register different classes under the same IDs (the engine's, the
// serialization tests' probes) take turns in the one class registry: each start-up names its set.
// Whether the registry holds the set named key now.
bool ClassRegistryHolds(const void* key);
// Empties the registry of the set another start-up put there, for the caller to fill with the set
// named key.
void ClaimClassRegistry(const void* key);

// The start-up of the calling test executable (idempotent). Each test folder whose tests start the
// engine defines it once: below the player with StartEngineAreas and the registrations of the areas
// it links, in the player's folders through the player's own start-up.
void StartEngineForTests();

// Registers the callbacks of the probe classes the tests register beside the engine's: this file's,
// the scene tests' and the component-rule tests'.
void RegisterObjectModelTestProbes();

// Their class IDs.
inline constexpr int kTestProbeClassIDs[] = {31, 176, 177, 178, 179};
inline bool IsTestProbeClass(int classID)
{
    for (int probe : kTestProbeClassIDs)
        if (probe == classID)
            return true;
    return false;
}
}

// Records its Reset and AfterLoad calls, and destroys its child object when it is destroyed.
class ObjectTestProbe : public EditorExtension
{
    OVRIN_DECLARE_OBJECT_CLASS(ObjectTestProbe, EditorExtension, 31)
public:
    using Super::Super;
    ~ObjectTestProbe() override;
    void Reset() override { ++resetCount; }
    void AfterLoad(int mode) override { afterLoadMode = mode; }

    Object* child = nullptr;
    int resetCount = 0;
    int afterLoadMode = -1;
};
