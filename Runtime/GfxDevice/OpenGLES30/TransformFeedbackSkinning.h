#pragma once
// Skinning on the GPU through transform feedback: the source vertices with their bone data sit in
// a GL buffer, a generated vertex shader blends up to four bone matrices per vertex, and the
// skinned positions, normals and tangents are captured straight into the destination vertex
// buffer with rasterisation off. The bone matrices reach the shader as a uniform array, a uniform
// block or a float texture, chosen by the rounded bone count and the device's limits. Requests
// wait in a queue sorted by program until the frame's last one.

#include "Runtime/GfxDevice/GPUSkinningInfo.h"

#include <cstdint>
#include <string>

class DataBufferGLES30;
class GfxDeviceGLES30;

// How the bone matrices reach the shader: three rows of four floats per bone.
class TFMethod
{
public:
    enum Kind : int32_t
    {
        kUniform = 0,
        kUniformBuffer = 1,
        kTexture = 2,
    };

    explicit TFMethod(int32_t methodKind) : kind(methodKind) {}
    virtual ~TFMethod() = default;
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    // Room for at least floatCount floats to write the matrices into.
    virtual float* MapBones(int floatCount) = 0;
    virtual void UnmapBones() = 0;
    // Right before the draw, with the program in use.
    virtual void Bind(int bonesLocation) = 0;
    virtual void Unbind() = 0;
    virtual bool SupportsBoneCount(int boneCount) const = 0;
    // The context died with the method's GL objects: they are dropped without GL calls.
    virtual void ForgetGLObjects() = 0;

    const int32_t kind;
};

// The method a new record takes for a rounded bone count, from the capability record.
int ChooseTFMethodKind(int roundedBoneCount);

class TransformFeedbackSkinningInfo : public GPUSkinningInfo
{
public:
    // A program of the cache; a build that failed keeps program 0 so that it is not tried again.
    struct Program
    {
        unsigned program = 0;
        unsigned vertexShader = 0;
        int32_t bonesLocation = -1;
        int32_t vertexLocation = -1, normalLocation = -1, tangentLocation = -1;
        int32_t boneIndicesLocation = -1, boneWeightsLocation = -1;
    };

    explicit TransformFeedbackSkinningInfo(GfxDeviceGLES30& device);
    ~TransformFeedbackSkinningInfo() override;

    // Records with null data or more bytes than a GL buffer takes are refused with an error.
    void UpdateSourceData(const void* vertices, const void* boneInfluences, bool dirty) override;
    void UpdateBonePoses(int boneCount, const Matrix4x4f* poses) override;
    // A record without a usable program, source data or destination is not queued.
    void SkinOnGPU(bool lastThisFrame) override;

    // The shared programs and fragment shader are deleted (device teardown).
    static void ReleaseSharedResources();
    // The context died with every GL name: programs and the records' objects are forgotten without
    // GL calls; a record skins again once it has been given its source data and bones anew.
    static void ForgetContextResources();
    static size_t GetCachedProgramCount();
    static size_t GetQueuedJobCount();
    // The generated vertex shader's text.
    static std::string VertexShaderSource(uint32_t channelMap, int bonesPerVertex, int methodKind,
                                                int roundedBoneCount);
    static uint64_t ProgramKey(uint32_t channelMap, int bonesPerVertex, int methodKind, int roundedBoneCount);

    unsigned GetSourceBuffer() const { return m_SourceBuffer; }
    int GetSourceBufferSize() const { return m_SourceBufferSize; }
    const TFMethod* GetMethod() const { return m_Method; }
    int GetRoundedBoneCount() const { return m_BoneCount; }
    const Program* GetProgram() const { return m_Program; }

private:
    int WordsPerVertex() const;
    int BoneWords() const;
    // Looks the program up (building it on a miss) and makes the vertex array that feeds it.
    void EnsureProgramAndVertexArray();
    void MakeVertexArray();
    // One queued job: the vertices through the program into the destination's output buffer.
    void Run();
    static void RunBatch(GfxDeviceGLES30& device);
    void ForgetGLObjects();

    GfxDeviceGLES30& m_Device;
    unsigned m_SourceBuffer = 0;
    int32_t m_SourceBufferSize = 0;
    TFMethod* m_Method = nullptr;
    int32_t m_BoneCount = 0;
    unsigned m_VertexArray = 0;
    unsigned m_TransformFeedback = 0;
    const Program* m_Program = nullptr;
    uint64_t m_ProgramKey = 0;
    bool m_HasSourceData = false;
};
