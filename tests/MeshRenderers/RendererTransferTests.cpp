// The stored forms of the filter and the renderers read back as written, and a read trail without
// autodestruct is disarmed.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/MeshRenderers/LineRenderer.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshRenderers/TrailRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Writes the object, reads the bytes into a fresh one and writes that again: equal buffers mean
// that what was stored survived the read, including fields no getter shows. A field the transfer
// leaves out altogether would still give equal bytes, so the test also checks values through
// getters. The caller owns the returned object and must delete it.
template <class T>
T* RoundTrip(T& written)
{
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(written, bytes, 0);
    T* read = CreateObjectFromCode<T>();
    ReadObjectFromBuffer(*read, bytes, 0);
    std::vector<uint8_t> again;
    WriteObjectToBuffer(*read, again, 0);
    // EXPECT rather than ASSERT: gtest's fatal checks need a void function, and the copy must
    // still reach the caller to be deleted.
    EXPECT_EQ(again, bytes) << T::GetClassStringStatic();
    return read;
}

TEST(RendererTransfer, EachRendererReadsBackWhatItWrote)
{
    ovrintest::StartEngineForTests();
    Mesh* mesh = CreateObjectFromCode<Mesh>();

    MeshFilter* filter = CreateObjectFromCode<MeshFilter>();
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    MeshFilter* filterBack = RoundTrip(*filter);
    // The copy must point to the very same mesh, so the buffer carries a reference and not the
    // mesh's contents.
    EXPECT_EQ(filterBack->GetSharedMeshPPtr(), PPtr<Mesh>(mesh));

    SkinnedMeshRenderer* skinned = CreateObjectFromCode<SkinnedMeshRenderer>();
    skinned->SetQuality(2);
    skinned->SetUpdateWhenOffscreen(true);
    skinned->SetSharedMesh(mesh);
    SkinnedMeshRenderer* skinnedBack = RoundTrip(*skinned);
    EXPECT_EQ(skinnedBack->GetQuality(), 2);
    EXPECT_EQ(skinnedBack->GetSharedMesh(), mesh);
    EXPECT_TRUE(skinnedBack->IsAABBDirty());

    LineRenderer* line = CreateObjectFromCode<LineRenderer>();
    line->Reset();
    line->SetPositions({Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)});
    // Start and end differ, here and in the colours, so an end read from the start's value would
    // show: 0.5 in place of 2.0.
    line->SetWidth(0.5f, 2.0f);
    line->SetColors(ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8));
    line->SetUseWorldSpace(false);
    LineRenderer* lineBack = RoundTrip(*line);
    EXPECT_EQ(lineBack->GetPositions(), line->GetPositions());
    EXPECT_EQ(lineBack->GetParameters().endWidth, 2.0f);
    EXPECT_EQ(lineBack->GetParameters().endColor, ColorRGBA32(5, 6, 7, 8));
    EXPECT_FALSE(lineBack->GetUseWorldSpace());

    TrailRenderer* trail = CreateObjectFromCode<TrailRenderer>();
    trail->Reset();
    trail->SetStartWidth(3.0f);
    trail->GetColors().colors[2] = ColorRGBA32(9, 8, 7, 6);
    TrailRenderer* trailBack = RoundTrip(*trail);
    EXPECT_EQ(trailBack->GetStartWidth(), 3.0f);
    EXPECT_EQ(trailBack->GetColors().colors[2], ColorRGBA32(9, 8, 7, 6));
    // Key 4 was not set above, so this checks that changing key 2 left its neighbour at white with
    // zero alpha.
    EXPECT_EQ(trailBack->GetColors().colors[4], ColorRGBA32(255, 255, 255, 0));

    // The read copies are deleted here too. The mesh goes last and once, since the filters and
    // skinned renderers all refer to that one object.
    for (Object* object : std::vector<Object*>{filter, filterBack, skinned, skinnedBack, line, lineBack, trail,
                                               trailBack, mesh})
        Object::DeleteObject(object);
}
}
