/*
 * Gives the shared serialization start a callback that registers the script classes and then the
 * wake probes, so they all arrive with that start.
 */
#include "tests/Mono/WakeProbes.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

namespace
{
void RegisterScriptClassesAndWakeProbes()
{
    MonoScript::RegisterClass();
    MonoManager::RegisterClass();
    // Each probe is recorded with the Super and the name of the class it stands for.
    serializetest::AddProbeRecord<RigidbodyWakeProbe, Rigidbody::Super>("Rigidbody");
    serializetest::AddProbeRecord<CanvasWakeProbe, Canvas::Super>("Canvas");
    serializetest::AddProbeRecord<AnimatorWakeProbe, Animator::Super>("Animator");
    serializetest::AddProbeRecord<TerrainDataWakeProbe, TerrainData::Super>("TerrainData");
    serializetest::AddProbeRecord<ScriptWakeProbe, MonoBehaviour::Super>("MonoBehaviour");
}
}

void serializetest::StartScriptSerializationRuntime()
{
    StartSerializationRuntime(&RegisterScriptClassesAndWakeProbes);
}
