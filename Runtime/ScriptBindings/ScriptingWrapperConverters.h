#pragma once
// Converters from managed wrappers to the native engine objects they stand for, as the native script
// bindings receive them. Every converter checks the object's class with the derived-class test, the
// pointer the wrapper caches included: a wrapper may reach a binding of another class.

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

class Camera;
class Light;
class Material;
class Mesh;
class MeshFilter;
class Renderer;
class RenderTexture;
class SkinnedMeshRenderer;
class TextMesh;
class Texture;
class TrailRenderer;
class Transform;

// Null for a null wrapper, instance ID 0, an object that is gone and cannot be loaded, and an
// object that is not a T.
// Every binding's receiver goes through it: the bound wrapper's test is inline in the binding (gcc
// would otherwise call it as a function), the lookup by instance ID out of line.
template <class T> [[gnu::noinline]] T* ScriptingWrapperToByInstanceID(int32_t instanceID)
{
    return ObjectCast<T>(ResolveInstanceID(instanceID));
}
template <class T> [[gnu::always_inline]] inline T* ScriptingWrapperTo(ScriptingObject* wrapper)
{
    const int32_t instanceID = ScriptingObjectGetInstanceID(wrapper);
    if (instanceID == 0)
        return nullptr;
    Object* object = ScriptingObjectGetNativePointer(wrapper);
    if (object == nullptr) [[unlikely]]
        return ScriptingWrapperToByInstanceID<T>(instanceID);
    return ObjectCast<T>(object);
}

// As ScriptingWrapperTo; null raises the managed NullReferenceException and does not return.
template <class T> [[gnu::always_inline]] inline T* ScriptingWrapperToOrThrow(ScriptingObject* wrapper)
{
    T* object = ScriptingWrapperTo<T>(wrapper);
    if (object == nullptr)
        ScriptingThrowNullReference(wrapper);
    return object;
}

// The wrapper's instance ID unresolved, for bindings that only store the reference.
template <class T> PPtr<T> ScriptingWrapperToPPtr(ScriptingObject* wrapper)
{
    return PPtr<T>(ScriptingObjectGetInstanceID(wrapper));
}

Transform* ScriptingWrapperToTransform(ScriptingObject* wrapper);
Transform* ScriptingWrapperToTransformOrThrow(ScriptingObject* wrapper);
Camera* ScriptingWrapperToCamera(ScriptingObject* wrapper);
Light* ScriptingWrapperToLight(ScriptingObject* wrapper);
Light* ScriptingWrapperToLightOrThrow(ScriptingObject* wrapper);
Material* ScriptingWrapperToMaterial(ScriptingObject* wrapper);
Renderer* ScriptingWrapperToRenderer(ScriptingObject* wrapper);
Renderer* ScriptingWrapperToRendererOrThrow(ScriptingObject* wrapper);
Texture* ScriptingWrapperToTexture(ScriptingObject* wrapper);
MeshFilter* ScriptingWrapperToMeshFilter(ScriptingObject* wrapper);
MeshFilter* ScriptingWrapperToMeshFilterOrThrow(ScriptingObject* wrapper);
Mesh* ScriptingWrapperToMesh(ScriptingObject* wrapper);
Mesh* ScriptingWrapperToMeshOrThrow(ScriptingObject* wrapper);
RenderTexture* ScriptingWrapperToRenderTexture(ScriptingObject* wrapper);
TrailRenderer* ScriptingWrapperToTrailRenderer(ScriptingObject* wrapper);
TrailRenderer* ScriptingWrapperToTrailRendererOrThrow(ScriptingObject* wrapper);
TextMesh* ScriptingWrapperToTextMesh(ScriptingObject* wrapper);
TextMesh* ScriptingWrapperToTextMeshOrThrow(ScriptingObject* wrapper);
SkinnedMeshRenderer* ScriptingWrapperToSkinnedMeshRenderer(ScriptingObject* wrapper);
SkinnedMeshRenderer* ScriptingWrapperToSkinnedMeshRendererOrThrow(ScriptingObject* wrapper);
