/*
 * Ties a camera to the flare manager: adding the layer registers the Camera of the same game
 * object, removing it takes that camera out again, and class initialisation installs the hook
 * through which flares are drawn.
 */
#include "Runtime/Rendering/FlareLayer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/FlareManager.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(FlareLayer)

namespace
{
// The Camera of the layer's game object, found by exact class.
Camera* FlareLayerCamera(FlareLayer& layer)
{
    GameObject* gameObject = layer.GetGameObjectPtr();
    Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    return camera != nullptr && camera->GetClassID() == Camera::kClassID ? camera : nullptr;
}

void InitializeFlareLayerClass()
{
    InstallFlareManagerHook();
}
}

FlareLayer::~FlareLayer()
{
    // Covers a layer destroyed while still registered; a repeated removal only erases a key that
    // is no longer there.
    RemoveFromManager();
}

void FlareLayer::AddToManager()
{
    if (Camera* camera = FlareLayerCamera(*this))
        FlareManager::Get().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    if (Camera* camera = FlareLayerCamera(*this))
        FlareManager::Get().RemoveCamera(*camera);
}

void RegisterClassCallbacks_FlareLayer()
{
    RegisterClassCallbacks(FlareLayer::kClassID, &FlareLayer::RegisterClass, &InitializeFlareLayerClass, nullptr,
                           nullptr);
}
