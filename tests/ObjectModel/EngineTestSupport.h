#pragma once
// What the object-model tests share: the runtime and every engine class, started once per process,
// and a probe class of our own for what the engine classes cannot show.

#include "Runtime/ObjectModel/BaseClasses/EditorExtension.h"

namespace ovrintest
{
// Runs the runtime initialisation list, registers every engine class and module and the probe
// class, and builds the class tree (idempotent).
void StartEngineForTests();

// The probe classes the tests register beside the engine's: this file's and the scene tests'.
inline constexpr int kTestProbeClassIDs[] = {31, 176, 177, 178};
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
