/*
 * Gives the header's converter templates one ordinary function per engine class. The headers
 * included here supply the class definitions, so a binding that calls a converter by name needs
 * only the forward declaration. Two macros write the functions: one makes the converter that
 * returns null, the other adds the variant that throws.
 */
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/MeshRenderers/TrailRenderer.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/TextMesh.h"

// OVRIN_WRAPPER_CONVERTER(Camera) defines ScriptingWrapperToCamera, with the template's inline
// test expanded once in its body.
#define OVRIN_WRAPPER_CONVERTER(ClassName)                                                                   \
    ClassName* ScriptingWrapperTo##ClassName(ScriptingObject* wrapper)                                       \
    {                                                                                                        \
        return ScriptingWrapperTo<ClassName>(wrapper);                                                       \
    }

// Includes the plain converter, so a class is listed under one macro only; under both, it would be
// defined twice.
#define OVRIN_THROWING_WRAPPER_CONVERTER(ClassName)                                                          \
    OVRIN_WRAPPER_CONVERTER(ClassName)                                                                       \
    ClassName* ScriptingWrapperTo##ClassName##OrThrow(ScriptingObject* wrapper)                              \
    {                                                                                                        \
        return ScriptingWrapperToOrThrow<ClassName>(wrapper);                                                \
    }

// Keep this list in step with the header: a class with an OrThrow declaration there needs the
// throwing macro, or its callers do not link.
OVRIN_THROWING_WRAPPER_CONVERTER(Transform)
OVRIN_WRAPPER_CONVERTER(Camera)
OVRIN_THROWING_WRAPPER_CONVERTER(Light)
OVRIN_WRAPPER_CONVERTER(Material)
OVRIN_THROWING_WRAPPER_CONVERTER(Renderer)
OVRIN_WRAPPER_CONVERTER(Texture)
OVRIN_THROWING_WRAPPER_CONVERTER(MeshFilter)
OVRIN_THROWING_WRAPPER_CONVERTER(Mesh)
OVRIN_WRAPPER_CONVERTER(RenderTexture)
OVRIN_THROWING_WRAPPER_CONVERTER(TrailRenderer)
OVRIN_THROWING_WRAPPER_CONVERTER(TextMesh)
OVRIN_THROWING_WRAPPER_CONVERTER(SkinnedMeshRenderer)
