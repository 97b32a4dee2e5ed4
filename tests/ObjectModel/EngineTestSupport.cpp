/*
 * Starts the engine runtime at most once per process for the object tests, and supplies a probe
 * class whose destructor destroys its child object.
 */
#include "tests/ObjectModel/EngineTestSupport.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/ObjectModel/SceneTestSupport.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ObjectTestProbe)

ObjectTestProbe::~ObjectTestProbe()
{
    // Destroying from a destructor runs with the object mutex already held.
    Object::DeleteObject(child);
}

namespace ovrintest
{
void StartEngineForTests()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitEngineRuntimeOnce();
    RegisterSceneTestClasses();
    InitializeEngine();
    // Comes before the run of callbacks, so that run finds the probe registered.
    RegisterClassCallbacks(ObjectTestProbe::kClassID, &ObjectTestProbe::RegisterClass, nullptr, nullptr, nullptr);
    RunClassRegistrationCallbacks();
}
}
