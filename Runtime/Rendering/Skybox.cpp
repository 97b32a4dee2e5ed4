/*
 * Draws the sky on a cube centred on the camera and, as a component, stores the material for it.
 * RenderSkybox puts the cube's world matrix on the device, replaces the projection unless the
 * camera is stereo, and then chooses a drawing path from the active subshader's pass count. Both
 * paths read one constant vertex table, whose face order is therefore tied to the pass order of
 * six-pass shaders. The saver object made before the first matrix change has to live until drawing
 * ends.
 */
#include "Runtime/Rendering/Skybox.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshTexture/Mesh/VertexData.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <cstring>

OVRIN_IMPLEMENT_OBJECT_CLASS(Skybox)

namespace
{
// Copied byte for byte into the dynamic vertex chunk, so the fields must stay in the order of the
// channel mask in DrawFaces: position, then UV, 20 bytes without padding.
struct SkyVertex
{
    float x, y, z, u, v;
};

// Six faces of four corners: +z, -z, +x, -x, +y, -y.
constexpr SkyVertex kSkyCube[24] = {
    {-1, 1, 1, 0, 1},  {1, 1, 1, 1, 1},   {1, -1, 1, 1, 0},   {-1, -1, 1, 0, 0},
    {1, 1, -1, 0, 1},  {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0},
    {1, 1, 1, 0, 1},   {1, 1, -1, 1, 1},  {1, -1, -1, 1, 0},  {1, -1, 1, 0, 0},
    {-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1},  {-1, -1, 1, 1, 0},  {-1, -1, -1, 0, 0},
    {-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1},  {1, 1, 1, 1, 0},    {-1, 1, 1, 0, 0},
    {-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1},  {1, -1, -1, 1, 0},  {-1, -1, -1, 0, 0},
};

// The far plane pushed to infinity: the cube lands just in front of the far end of the range.
void PushFarPlaneToInfinity(Matrix4x4f& projection, float nearPlane)
{
    // As the far plane goes to infinity, the usual -(f+n)/(f-n) and -2fn/(f-n) tend to -1 and -2n.
    // Slightly smaller factors keep the depth below 1: with n = 0.003, a point 1000 away gets z =
    // 999.993 and w = 1000, a depth of about 0.999993.
    projection.Get(2, 2) = -0.99999899f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = -1.9999990f * nearPlane;
}

// The face number is also the pass number. A face whose chunk or pass cannot be had is left out
// and the others still draw.
void DrawFaces(GfxDevice& device, Material& material, Shader* shader, int subShader)
{
    const uint32_t channelMask = (1u << kVertexChannelPosition) | (1u << kVertexChannelUV);
    for (int face = 0; face < 6; ++face)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!vbo.GetChunk(channelMask, 4, 0, kPrimitiveQuads, &vertices, &indices))
            continue;
        std::memcpy(vertices, &kSkyCube[face * 4], sizeof(SkyVertex) * 4);
        vbo.ReleaseChunk(4, 0);
        if (const VertexChannelAssigns* channels = material.SetPassWithShader(face, shader, subShader))
            vbo.DrawChunk(*channels);
    }
}

// The corner's position doubles as its texture coordinate and the table's u and v go unused. Only
// the direction matters in a cube-map lookup, so the coordinates need no normalizing.
void DrawCubeMapPasses(GfxDevice& device, Material& material, Shader* shader, int subShader, int passCount)
{
    for (int pass = 0; pass < passCount; ++pass)
    {
        if (material.SetPassWithShader(pass, shader, subShader) == nullptr)
            continue;
        device.ImmediateBegin(kPrimitiveQuads);
        for (const SkyVertex& corner : kSkyCube)
        {
            device.ImmediateTexCoordAll(corner.x, corner.y, corner.z);
            device.ImmediateVertex(corner.x, corner.y, corner.z);
        }
        device.ImmediateEnd();
    }
}
}

template <class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", 0x800);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Skybox)

Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox.Resolve();
}

void Skybox::SetMaterial(Material* material)
{
    m_CustomSkybox = PPtr<Material>(material);
}

void Skybox::RenderSkybox(Material* material, Camera& camera)
{
    GfxDevice* device = CurrentGfxDevice();
    if (material == nullptr || device == nullptr)
        return;
    Shader* shader = material->GetShader();
    Fragmora::Shader* parsed = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (parsed == nullptr)
        return;
    DeviceMatricesSaver saved(*device);

    const float nearPlane = camera.GetNear() * 0.01f;
    const float farPlane = camera.GetFar();
    const Vector3f position = camera.GetTransformPosition();
    Matrix4x4f world;
    if (camera.IsStereoEnabled())
    {
        // The cube's corners stay inside the far plane.
        const float scale = farPlane * 0.99f * 0.57735026f;
        // 0.57735026 is 1/sqrt(3): a far plane of 1000 gives a scale of about 571.6 and corners
        // 990 away. This branch leaves the projection alone, so the cube has to fit its depth
        // range.
        world.SetScale(Vector3f(scale, scale, scale));
        world.Get(0, 3) = position.x;
        world.Get(1, 3) = position.y;
        world.Get(2, 3) = position.z;
        device->SetWorldMatrix(world.GetPtr());
    }
    else
    {
        // Well beyond the camera's far plane, which only works because the projection set below
        // has none.
        const float scale = farPlane * 10.0f;
        world.SetScale(Vector3f(scale, scale, scale));
        world.Get(0, 3) = position.x;
        world.Get(1, 3) = position.y;
        world.Get(2, 3) = position.z;
        Matrix4x4f projection = Matrix4x4f::identity;
        if (!camera.GetOrthographic())
            projection = camera.GetProjectionForNearPlane(nearPlane);
        PushFarPlaneToInfinity(projection, nearPlane);
        device->SetWorldMatrix(world.GetPtr());
        device->SetProjectionMatrix(projection);
    }

    const int subShader = parsed->GetActiveSubShaderIndex();
    const int passCount = parsed->GetActiveSubShader().GetPassCount();
    // The pass count alone decides, so a cube-map shader with exactly six passes would also be
    // drawn face by face.
    if (passCount == 6)
        DrawFaces(*device, *material, shader, subShader);
    else
        DrawCubeMapPasses(*device, *material, shader, subShader, passCount);
}

void RegisterClassCallbacks_Skybox()
{
    RegisterClassCallbacks(Skybox::kClassID, &Skybox::RegisterClass, nullptr, nullptr, nullptr);
}
