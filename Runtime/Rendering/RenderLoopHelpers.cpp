#include "Runtime/Rendering/RenderLoopHelpers.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/ShaderKeywords.h"

void SetDeviceWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->SetWorldMatrixAndType(matrix.GetPtr(), transformType);
}

void ApplyObjectScaleAndLODFade(GfxDevice& device, float lodFade, float invScale)
{
    Vector4f& scale = device.GetBuiltinParamValues().objectVector;
    scale = Vector4f(0.0f, 0.0f, lodFade, invScale);
    // 0.999 is the value that means "no cross-fade in progress".
    const int keyword = ShaderKeywordMap::GetOrCreate("ENABLE_LOD_FADE");
    if (lodFade == 0.999f)
        GlobalShaderKeywords().Disable(keyword);
    else
        GlobalShaderKeywords().Enable(keyword);
}

void DrawMeshSubsetRange(VBO& vbo, const Mesh& mesh, const VertexChannelAssigns& channels, int subMeshIndex)
{
    // A negative index, or any index of a mesh without sub-meshes, names nothing to draw; only an
    // index past the last one falls back to the last.
    const uint32_t count = mesh.GetSubMeshCount();
    if (subMeshIndex < 0 || count == 0)
        return;
    const SubMesh& subMesh = mesh.GetSubMesh(std::min(uint32_t(subMeshIndex), count - 1));
    vbo.DrawVBO(channels, subMesh.firstByte, subMesh.indexCount, subMesh.topology, subMesh.firstVertex,
                subMesh.vertexCount);
}

void DrawMeshSubset(const VertexChannelAssigns& channels, Mesh& mesh, int subMeshIndex)
{
    if (VBO* vbo = mesh.GetSharedVBO(channels.sourceMask))
        DrawMeshSubsetRange(*vbo, mesh, channels, subMeshIndex);
}

void DrawMeshNow(const VertexChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex,
                 int transformType)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    if (RenderManager* manager = GetRenderManagerPtr())
        if (Camera* camera = manager->GetCurrentCamera())
            device->SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    SetDeviceWorldMatrixAndType(matrix, transformType);
    if (subMeshIndex == -1)
    {
        for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshSubset(channels, mesh, int(i));
    }
    else
        DrawMeshSubset(channels, mesh, subMeshIndex);
    device->SetViewMatrix(savedView.GetPtr());
    device->SetWorldMatrix(savedWorld.GetPtr());
}

void DrawMeshNowAtPose(const VertexChannelAssigns& channels, Mesh& mesh, const Vector3f& position,
                       const Quaternionf& rotation, int subMeshIndex)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMeshNow(channels, mesh, matrix, subMeshIndex, 0);
}
