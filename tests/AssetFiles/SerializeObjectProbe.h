#pragma once
// Engine classes of the serialization tests, registered on a started runtime.

#include "Runtime/AssetFiles/Serialize/ObjectTransfer.h"
#include "tools/ContentWriter/SampleTypes.h"

#include <string>
#include <vector>

namespace serializetest
{
inline constexpr char kProbeName[] = "SerializeProbe";
using ProbeReference = samplecontent::TestReference<kProbeName>;

// Runs the runtime initialisation list and registers the probe classes (once per process).
void StartSerializationRuntime();
}

// An engine object with fields of several kinds and two references, one strong. It records the
// order of its repair and wake-up calls.
class SerializeProbe : public Object
{
    OVRIN_DECLARE_OBJECT_CLASS(SerializeProbe, Object, 200)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    SerializeProbe(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    // Clamps a negative speed, as class repairs do.
    void CheckConsistency() override;
    void AfterLoad(int mode) override;

    int32_t m_Speed = 0;
    std::string m_Title;
    serializetest::ProbeReference m_Strong;
    serializetest::ProbeReference m_Weak;
    std::vector<std::string> m_Calls;
    uint32_t m_LastReadOptions = 0;
};

// The same fields per class but laid out per instance, as script behaviours are.
class SerializeScriptProbe : public Object
{
    OVRIN_DECLARE_OBJECT_CLASS(SerializeScriptProbe, Object, 201)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    SerializeScriptProbe(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    bool IsScriptBehaviour() const override { return true; }

    bool m_HasExtraField = false;
    int32_t m_Value = 0;
    int32_t m_Extra = 0;
    int m_AfterLoadMode = -1;
    void AfterLoad(int mode) override { m_AfterLoadMode = mode; }
};
