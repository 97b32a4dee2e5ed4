#pragma once
// What the render loops share beside BaseRenderer: the lightmap keywords and state of a pass, the
// per-object scale and LOD fade, and drawing a mesh at once.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Rendering/BaseRenderer.h"

class GfxDevice;
class LightmapSettings;
class Material;
class Mesh;
class VBO;
struct VertexChannelAssigns;

void SetDeviceWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
// The material of a built-in shader found by name, kept by instanceID and made again when it or its
// shader went; null while the shader cannot be found.
Material* BuiltinShaderMaterial(int32_t& instanceID, const char* shaderName);
// Whether the index names a lightmap of the list that has its texture.
bool HasLightmapTexture(const LightmapSettings* settings, int lightmapIndex);
// The lightmap keywords, textures ("ovrin_Lightmap", "ovrin_LightmapInd", "ovrin_LightmapThird", black where
// missing) and "ovrin_LightmapST" of a pass; with setMatrix also the fixed-function "ovrin_LightmapMatrix".
// An index without a lightmap texture (255, 254, past the table, a lost texture) sets the "_OFF" keywords,
// binds nothing and returns false.
bool ApplyLightmapState(const LightmapSettings* settings, int lightmapIndex, const Vector4f& scaleOffset,
                        bool setMatrix);
// (0, 0, lodFade, invScale) as "ovrin_Scale"; "ENABLE_LOD_FADE" unless lodFade is 0.999.
void ApplyObjectScaleAndLODFade(GfxDevice& device, float lodFade, float invScale);

// Draws one sub-mesh of mesh from vbo; an index outside the mesh's sub-meshes (or any index on a
// mesh without one) draws nothing.
void DrawMeshSubsetRange(VBO& vbo, const Mesh& mesh, const VertexChannelAssigns& channels, int subMeshIndex);
// Through the mesh's shared vertex buffer for the channels' mask; nothing without one.
void DrawMeshSubset(const VertexChannelAssigns& channels, Mesh& mesh, int subMeshIndex);
// With the current camera's view and the given world matrix; subMeshIndex -1 draws every sub-mesh.
// The device's view and world matrices are restored afterwards.
void DrawMeshNow(const VertexChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex,
                 int transformType);
void DrawMeshNowAtPose(const VertexChannelAssigns& channels, Mesh& mesh, const Vector3f& position,
                       const Quaternionf& rotation, int subMeshIndex);
