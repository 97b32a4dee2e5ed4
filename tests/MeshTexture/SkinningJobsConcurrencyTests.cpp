// Many skinning jobs of one frame run by the device's job group on the scheduler's workers: each
// mapped buffer ends as the job skinned alone would leave it, and the jobs' memory is released.

#include "Runtime/MeshTexture/Mesh/BlendShapeData.h"
#include "Runtime/MeshTexture/Mesh/MeshSkinning.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// These sizes run through the whole test: each of the 40 sources fills 100 vertices of 40 bytes,
// the serial pass writes a 4000-byte reference from each, and every frame compares that many bytes
// per buffer.
constexpr int kRenderers = 40;
constexpr int kVertices = 100;
// Position and normal take 12 bytes each and the four-float tangent 16, so MakeJob's offsets of 12
// and 24 must change together with this stride.
constexpr int kStride = 40; // position, normal, tangent: 4000 bytes fit the fake's stream
constexpr int kBones = 6;

// One renderer's source data; the job it queues owns a copy of its matrices and weights.
struct SkinnedSource
{
    explicit SkinnedSource(uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        vertices.resize(size_t(kVertices) * kStride);
        for (size_t i = 0; i < vertices.size() / 4; ++i)
        {
            const float f = value(random);
            std::memcpy(vertices.data() + i * 4, &f, 4);
        }
        for (float& m : matrices)
            m = value(random);
        // Consecutive seeds cycle through the three bone counts, and even seeds add a blend shape,
        // so any six seeds in a row cover all six combinations: seed 3 has one bone and no shape,
        // seed 6 one bone with a shape.
        bonesPerVertex = seed % 3 == 0 ? 1 : seed % 3 == 1 ? 2 : 4;
        // A one-bone record is just the bone index. Otherwise all weights come first and then all
        // indices, so two bones take 4 words: weight, weight, index, index.
        const size_t recordWords = bonesPerVertex == 1 ? 1 : size_t(bonesPerVertex) * 2;
        influences.resize(kVertices * recordWords);
        for (int v = 0; v < kVertices; ++v)
        {
            uint32_t* record = influences.data() + v * recordWords;
            for (int k = 0; k < bonesPerVertex; ++k)
            {
                const int32_t bone = int32_t(random() % kBones);
                if (bonesPerVertex == 1)
                {
                    std::memcpy(record, &bone, 4);
                    continue;
                }
                // Equal weights sum to 1 even when the random draw names the same bone twice.
                const float weight = 1.0f / float(bonesPerVertex);
                std::memcpy(record + k, &weight, 4);
                std::memcpy(record + bonesPerVertex + k, &bone, 4);
            }
        }
        // Every other renderer has a blend shape moving its first ten vertices.
        if (seed % 2 == 0)
        {
            for (uint32_t v = 0; v < 10; ++v)
            {
                BlendShapeVertex record;
                record.vertex = Vector3f(0.5f, float(v), -1.0f);
                record.index = v;
                shapes.vertices.push_back(record);
            }
            shapes.shapes.push_back({0, 10, false, false});
            shapes.fullWeights.push_back(100.0f);
            shapes.channels.push_back({"bulge", 0, 0, 1});
        }
    }

    // The job points into this object for vertices, influences and shapes, so the source must
    // neither move nor die until the job has run. The output pointer is left for whoever runs the
    // job, who also takes over releasing its buffers.
    SkinMeshInfo MakeJob() const
    {
        SkinMeshInfo job;
        job.bonesPerVertex = bonesPerVertex;
        job.influences = influences.data();
        job.boneCount = kBones;
        job.inVertices = vertices.data();
        job.inStride = job.outStride = kStride;
        job.normalOffset = 12;
        job.tangentOffset = 24;
        job.skinNormals = job.skinTangents = true;
        job.vertexCount = kVertices;
        job.blendShapeWeightCount = shapes.channels.empty() ? 0 : 1;
        job.blendShapes = &shapes;
        // The bone and blend weight counts are set before this call, and the copies below write
        // into the memory it provides.
        job.AllocateBuffers();
        std::memcpy(job.boneMatrices, matrices, sizeof matrices);
        if (job.blendShapeWeights != nullptr)
            job.blendShapeWeights[0] = 60.0f;
        return job;
    }

    std::vector<uint8_t> vertices;
    float matrices[kBones * 16];
    int bonesPerVertex;
    std::vector<uint32_t> influences;
    BlendShapeData shapes;
};

TEST(SkinningJobsConcurrency, AFrameOfJobsOnTheWorkersEqualsEachJobSkinnedAlone)
{
    ovrintest::StartEngineForTests();
    CreateJobScheduler();
    ovrintest::FakeGfxDevice device;
    std::vector<SkinnedSource> sources;
    std::vector<std::vector<uint8_t>> alone;
    for (int r = 0; r < kRenderers; ++r)
    {
        sources.emplace_back(uint32_t(r + 1));
        // The job is skinned and released before the next emplace_back, which may move the sources
        // it points into.
        SkinMeshInfo job = sources.back().MakeJob();
        alone.emplace_back(size_t(kVertices) * kStride);
        job.outVertices = alone.back().data();
        ASSERT_TRUE(DeformSkinnedMeshCPU(job));
        job.ReleaseBuffers();
    }
    for (int frame = 0; frame < 3; ++frame)
    {
        std::vector<VBO*> buffers;
        device.BeginSkinningJobs(kRenderers);
        // The list of sources no longer grows here, so the pointers held by queued jobs stay valid
        // until the group has finished.
        for (const SkinnedSource& source : sources)
        {
            buffers.push_back(device.CreateVBO());
            ASSERT_TRUE(device.QueueSkinningJob(source.MakeJob(), buffers.back()));
        }
        device.EndSkinningJobs(); // waits for the group, unmaps and frees every job's memory
        for (int r = 0; r < kRenderers; ++r)
        {
            const auto& stream = static_cast<ovrintest::FakeVBO*>(buffers[size_t(r)])->stream0;
            // The comparison is bitwise, without tolerance, because scheduling must not change a
            // single bit of the result. The stream has to be read before its buffer is deleted
            // below.
            EXPECT_EQ(std::memcmp(stream.data(), alone[size_t(r)].data(), alone[size_t(r)].size()), 0)
                << "renderer " << r << " frame " << frame;
            device.DeleteVBO(buffers[size_t(r)]);
        }
    }
    DestroyJobScheduler();
}
}
