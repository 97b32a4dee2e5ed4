#pragma once
// Wake probes under the class IDs the awake order distinguishes.

#include "Runtime/Animation/Animator.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/UICanvas/Canvas.h"
#include "tests/AssetFiles/SerializeObjectProbe.h"

using ManagerWakeProbe = WakeProbe<GameManager, 202>;
using AssetWakeProbe = WakeProbe<NamedObject, 203>;
using RigidbodyWakeProbe = WakeProbe<Rigidbody, Rigidbody::kClassID>;
using CanvasWakeProbe = WakeProbe<Canvas, Canvas::kClassID>;
using GameObjectWakeProbe = WakeProbe<GameObject, GameObject::kClassID>;
using TransformWakeProbe = WakeProbe<Transform, Transform::kClassID>;
using AnimatorWakeProbe = WakeProbe<Animator, Animator::kClassID>;
using TerrainDataWakeProbe = WakeProbe<TerrainData, TerrainData::kClassID>;
using ScriptWakeProbe = WakeProbe<MonoBehaviour, MonoBehaviour::kClassID>;
