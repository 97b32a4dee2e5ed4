#pragma once
// Wake probes under the class IDs of the feature areas' and the scripting bridge's classes that the
// awake order distinguishes, over the serialization tests' registry with the script classes.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/UICanvas/Canvas.h"
#include "tests/Support/SerializeObjectProbe.h"

namespace serializetest
{
// StartSerializationRuntime with the script asset and the scripting manager, and every wake probe
// below standing under its class ID.
void StartScriptSerializationRuntime();
}

using RigidbodyWakeProbe = WakeProbe<Rigidbody, Rigidbody::kClassID>;
using CanvasWakeProbe = WakeProbe<Canvas, Canvas::kClassID>;
using AnimatorWakeProbe = WakeProbe<Animator, Animator::kClassID>;
using TerrainDataWakeProbe = WakeProbe<TerrainData, TerrainData::kClassID>;
using ScriptWakeProbe = WakeProbe<MonoBehaviour, MonoBehaviour::kClassID>;
