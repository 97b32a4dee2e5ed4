// A mesh filter and renderer, a skinned mesh renderer, a line and a trail read from arbitrary
// bytes as loading reads them, woken, then skinned and drawn into the recording device as a frame
// does. No input may crash, read or write outside what it names, or leave more behind than the
// next input replaces.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/MeshRenderers/LineRenderer.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshRenderers/TrailRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/BatchInstance.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"

namespace
{
using fuzzscene::AddTo;
using fuzzscene::MakeActive;
using fuzzscene::ReadPiece;

struct Objects
{
    MeshFilter* filter;
    MeshRenderer* renderer;
    SkinnedMeshRenderer* skinned;
    LineRenderer* line;
    TrailRenderer* trail;
    Mesh* mesh;
    ovrintest::FakeGfxDevice* device;
};

// A skinned quad with two bones and one blend shape, for the read references to find.
Mesh& MakeSkinnedQuad()
{
    Mesh& mesh = *CreateObjectFromCode<Mesh>();
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetTriangles(triangles, 6, 0, kPrimitiveTriangles);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    mesh.SetBindposes(poses, 2);
    const BoneInfluence skin[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
                                   {{1, 0, 0, 0}, {1, 1, 1, 1}}, {{1, 0, 0, 0}, {1, 1, 1, 1}}};
    mesh.SetBoneWeights(skin, 4);
    const uint32_t hashes[2] = {Animator::StringToHash("Bone0"), Animator::StringToHash("Bone1")};
    mesh.SetBoneNameHashes(hashes, 2);
    BlendShapeData& shapes = mesh.GetBlendShapeData();
    BlendShapeVertex offset;
    offset.vertex = Vector3f(0, 0, 1);
    offset.index = 2;
    shapes.vertices.push_back(offset);
    shapes.shapes.push_back({0, 1, false, false});
    shapes.fullWeights.push_back(100.0f);
    shapes.channels.push_back({"bulge", 0, 0, 1});
    return mesh;
}

const Objects& StartOnce()
{
    static ovrintest::FakeGfxDevice device;
    static const Objects objects = [] {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                     &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                                     &RegisterMeshRenderersTypes, &AddAnimationModule});
        SetCurrentGfxDevice(&device);
        InitRenderManager();
        Objects made;
        made.device = &device;
        GetRenderManagerPtr()->SetCurrentCamera(&AddTo<Camera>(MakeActive("camera")));
        made.mesh = &MakeSkinnedQuad();
        GameObject& drawn = MakeActive("drawn");
        made.filter = &AddTo<MeshFilter>(drawn);
        made.renderer = &AddTo<MeshRenderer>(drawn);
        GameObject& skinned = MakeActive("skinned");
        made.skinned = &AddTo<SkinnedMeshRenderer>(skinned);
        AddTo<Animator>(skinned);
        for (const char* bone : {"Bone0", "Bone1"})
            MakeActive(bone).QueryComponent<Transform>()->SetParent(skinned.QueryComponent<Transform>());
        made.line = &AddTo<LineRenderer>(MakeActive("line"));
        made.trail = &AddTo<TrailRenderer>(MakeActive("trail"));
        return made;
    }();
    return objects;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Objects& objects = StartOnce();
    // The first byte points the stored references at the fixture's objects or leaves them as read.
    const uint8_t links = fuzzinput::Take<uint8_t>(data, size);
    ReadPiece(*objects.filter, data, size);
    ReadPiece(*objects.renderer, data, size);
    ReadPiece(*objects.skinned, data, size);
    ReadPiece(*objects.line, data, size);
    ReadPiece(*objects.trail, data, size);
    if ((links & 1) != 0)
        objects.filter->SetSharedMesh(PPtr<Mesh>(objects.mesh));
    if ((links & 2) != 0)
    {
        objects.skinned->SetSharedMesh(objects.mesh);
        Transform* own = objects.skinned->QueryComponent<Transform>();
        objects.skinned->SetBones({PPtr<Transform>(own), PPtr<Transform>(own)});
    }
    if ((links & 0x20) != 0)
        objects.skinned->SetBones({}); // bones from the Animator's skeleton

    VertexChannelAssigns channels;
    channels.sourceMask = channels.targetMask = 1u | (links & 0x1Eu);
    objects.renderer->UpdateLocalAABB();
    for (int subset = -1; subset < 3; ++subset)
        objects.renderer->Render(subset, channels);
    BatchInstance instances[2] = {};
    for (BatchInstance& instance : instances)
    {
        instance.worldMatrix.SetIdentity();
        instance.renderer = objects.renderer;
        instance.subsetIndex = links >> 6;
    }
    MeshRenderer::RenderBatch(instances, 2, channels);

    objects.skinned->BecameVisible();
    objects.skinned->UpdateTransformInfo();
    SkinnedMeshRenderer::UpdateAllSkinning();
    objects.skinned->Render(0, channels);
    objects.skinned->BecameInvisible();

    objects.line->UpdateTransformInfo();
    objects.line->Render(0, channels);
    objects.trail->UpdateSceneMembership();
    objects.trail->UpdateTransformInfo();
    objects.trail->Render(0, channels);
    // The device's record of the calls goes with the input: left to grow, it makes libFuzzer's leak
    // scan run after every input (tens a second instead of tens of thousands).
    objects.device->log.clear();
    return 0;
}
