/*
 * Skins meshes by drawing their vertices as points and capturing the shader's outputs in the
 * destination buffer. A record takes its interleaved source data first, then its bone poses, which
 * pick a way to pass the matrices, find or build a program and record a vertex array over the
 * source buffer. SkinOnGPU then puts a pointer to the record in a shared queue, and the call
 * marked as the last runs the whole queue. Programs, the queue, staging arrays and the list of
 * live records sit in one shared state without locking, so the calls belong on the thread that
 * owns the GL context.
 */
#include "Runtime/GfxDevice/OpenGLES30/TransformFeedbackSkinning.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VertexAttribs.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace
{
using SkinningProgram = TransformFeedbackSkinningInfo::Program;

// What all records share for the device's life.
struct SkinningSharedState
{
    // Records keep pointers to these entries. A std::map does not move its nodes on insertion, so
    // the pointers hold until the map is cleared.
    std::map<uint64_t, SkinningProgram> programs;
    // Created with the first program and attached to the later ones too; zero means not created
    // yet.
    GLuint fragmentShader = 0;
    // Sorted by program first, so jobs sharing one run together.
    std::map<std::pair<GLuint, GLuint>, TransformFeedbackSkinningInfo*> queue;
    // Holds one record's matrices between MapBones and UnmapBones, for a uniform buffer that was
    // not mapped. The next record overwrites it, so the upload cannot wait for the draw.
    std::vector<float> uniformStaging;
    std::vector<float> textureStaging;
    // Every live record, for a lost context.
    std::set<TransformFeedbackSkinningInfo*> records;
};

// A function-local static is built on first use, so the state does not depend on the order in
// which global objects are initialised.
SkinningSharedState& SkinningShared()
{
    static SkinningSharedState state;
    return state;
}

// Beyond this a bone count is taken for damaged data: rounding and sizes stay far from overflow.
constexpr int kMaxSkinningBones = 1 << 16;

// Four components make one vec4, ten vec4s are held back, and a bone takes three. With 1024
// components that is 256 - 10 = 246, and 246 / 3 = 82. Callers compare with less-than, so a
// rounded count of 80 passes and 88 does not.
int UniformMethodBoneLimit()
{
    return (GetGraphicsCaps().maxVertexUniformComponents / 4 - 10) / 3;
}

// A bone takes three vec4 rows of 16 bytes, hence 48. A block limit of 16384 bytes gives 341
// bones, so 336 fits and 344 does not.
bool UniformBufferMethodSupports(int boneCount)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.allowUniformBufferSkinning && caps.maxUniformBlockSize / 48 >= boneCount;
}

// The array grows but does not shrink, so it may be longer than asked and hold older values past
// the new ones. A later growth can move it, so the pointer is not to be kept.
float* GrownStaging(std::vector<float>& staging, int floatCount)
{
    if (staging.size() < static_cast<size_t>(floatCount))
        staging.resize(static_cast<size_t>(floatCount));
    return staging.data();
}

// The skinning binds its own texture on unit 0 behind the device's records: the next bind there
// must reach GL.
void ForgetTextureOnUnitZero(GfxDeviceGLES30& device)
{
    device.GetState().Unit(0).texture = -1;
}

// Keeps the matrices in its own array, because the queue runs later and other records may have
// passed their bones by then. It owns no GL objects, so there is nothing to unmap, unbind or
// forget.
class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(kUniform) {}
    float* MapBones(int floatCount) override
    {
        // The size must match exactly, not just suffice: Bind derives the vec4 count from it. For
        // 16 bones, 192 floats give 48 vec4s, the length of the shader's array.
        if (m_Bones.size() != static_cast<size_t>(floatCount))
            m_Bones.resize(static_cast<size_t>(floatCount));
        return m_Bones.data();
    }
    void UnmapBones() override {}
    void Bind(int bonesLocation) override
    {
        // glUniform4fv writes to the program in use, so Run makes the program current before
        // calling this.
        glUniform4fv(bonesLocation, static_cast<GLsizei>(m_Bones.size() / 4), m_Bones.data());
    }
    void Unbind() override {}
    bool SupportsBoneCount(int boneCount) const override { return boneCount < UniformMethodBoneLimit(); }
    void ForgetGLObjects() override {}

private:
    std::vector<float> m_Bones;
};

// Takes a pooled buffer for each set of bones and holds it from MapBones until Unbind. One set
// serves one draw; the next draw needs MapBones again.
class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(kUniformBuffer) {}
    ~UniformBufferTFMethod() override { ReleaseBuffer(); }
    float* MapBones(int floatCount) override
    {
        m_Size = floatCount * 4;
        // New poses may arrive before the earlier ones were drawn, so a buffer still held goes
        // back to the pool before its pointer is replaced.
        ReleaseBuffer();
        m_Buffer = DataBufferPoolGLES30::Get().GetBuffer(m_Size, kDataBufferUniformDynamic);
        m_Mapped = nullptr;
        if (GetGraphicsCaps().glesBuffersWrittenByMapping)
            m_Mapped = static_cast<float*>(m_Buffer->Map(0, m_Size, GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT));
        // A mapping GL refuses falls back to an upload from the staging array.
        return m_Mapped != nullptr ? m_Mapped : GrownStaging(SkinningShared().uniformStaging, floatCount);
    }
    void UnmapBones() override
    {
        // Both ways of filling the buffer end here: a mapped pointer is unmapped, otherwise the
        // floats wait in the shared staging array and are uploaded now, before another record
        // reuses it.
        if (m_Buffer == nullptr)
            return;
        if (m_Mapped != nullptr)
            m_Buffer->Unmap();
        else
            m_Buffer->UploadRange(0, m_Size, SkinningShared().uniformStaging.data());
        m_Mapped = nullptr;
        m_Buffer->MarkWritten();
    }
    void Bind(int) override
    {
        // Binding point 0 is the one BuildSkinningProgram assigns to the shader's block, so the
        // location argument is not needed.
        if (m_Buffer != nullptr)
            glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_Buffer->GetName());
    }
    void Unbind() override
    {
        // The use is marked while the buffer is still held; ReleaseBuffer gives up the pointer
        // right after.
        if (m_Buffer != nullptr)
            m_Buffer->MarkUsed();
        ReleaseBuffer();
    }
    bool SupportsBoneCount(int boneCount) const override { return UniformBufferMethodSupports(boneCount); }
    void ForgetGLObjects() override
    {
        if (m_Buffer != nullptr)
            m_Buffer->ForgetName();
        // The object is deleted instead of going back to the pool, since its GL name died with the
        // context. Clearing the pointer makes the destructor's ReleaseBuffer do nothing.
        delete m_Buffer;
        m_Buffer = nullptr;
        m_Mapped = nullptr;
    }

private:
    void ReleaseBuffer()
    {
        if (m_Buffer != nullptr)
            m_Buffer->Release();
        m_Buffer = nullptr;
    }

    DataBufferGLES30* m_Buffer = nullptr;
    // In bytes, four per float: 16 bones are 192 floats and 768 bytes.
    int32_t m_Size = 0;
    float* m_Mapped = nullptr;
};

// Stores a bone as one row of three RGBA float texels, one texel per matrix row. Three textures
// are used in turn, so new bones are not written into the texture that the latest draw read.
class TextureTFMethod : public TFMethod
{
public:
    explicit TextureTFMethod(GfxDeviceGLES30& device) : TFMethod(kTexture), m_Device(device)
    {
        glGenTextures(3, m_Textures);
    }
    ~TextureTFMethod() override { glDeleteTextures(3, m_Textures); }
    float* MapBones(int floatCount) override
    {
        // Twelve floats make a bone, so this is the rounded bone count: 192 floats give 16 rows.
        m_Rows = floatCount / 12;
        return GrownStaging(SkinningShared().textureStaging, floatCount);
    }
    void UnmapBones() override
    {
        m_Device.SetActiveTextureUnit(0);
        glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
        const float* texels = SkinningShared().textureStaging.data();
        if (m_TextureRows[m_Current] < m_Rows)
        {
            // Matrix rows must be read unblended, and 32-bit float textures are not filterable in
            // core OpenGL ES 3.0, so the filter has to be nearest. With the maximum level at 0,
            // the single level makes the texture complete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, m_Rows, 0, GL_RGBA, GL_FLOAT, texels);
        }
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_Rows, GL_RGBA, GL_FLOAT, texels);
        m_TextureRows[m_Current] = m_Rows;
        ForgetTextureOnUnitZero(m_Device);
    }
    void Bind(int) override
    {
        // Other texture work may have happened between the upload and the draw, so unit 0 is
        // selected and the texture bound again.
        m_Device.SetActiveTextureUnit(0);
        glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
        ForgetTextureOnUnitZero(m_Device);
    }
    void Unbind() override
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        // Moves on after a draw, not after an upload: poses sent twice before a draw overwrite the
        // same texture. The index runs 0, 1, 2, 0.
        m_Current = (m_Current + 1) % 3;
    }
    bool SupportsBoneCount(int boneCount) const override { return GetGraphicsCaps().maxTextureSize >= boneCount; }
    void ForgetGLObjects() override
    {
        // glDeleteTextures ignores zero names, so the destructor that follows cannot delete
        // textures of a new context that reuse the old numbers.
        for (GLuint& texture : m_Textures)
            texture = 0;
    }

private:
    GfxDeviceGLES30& m_Device;
    GLuint m_Textures[3] = {};
    int m_Current = 0;
    int m_Rows = 0;
    int m_TextureRows[3] = {};
};

TFMethod* MakeTFMethod(int kind, GfxDeviceGLES30& device)
{
    if (kind == TFMethod::kUniform)
        return new UniformTFMethod();
    if (kind == TFMethod::kUniformBuffer)
        return new UniformBufferTFMethod();
    return new TextureTFMethod(device);
}

// OpenGL ES needs a fragment shader to link a program, though this one does not run while
// rasterisation is discarded.
const char kSkinningFragmentSource[] = "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\n"
                                       "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
// sizeof counts the terminating zero, hence the subtraction. A change to the text must change this
// number too.
static_assert(sizeof(kSkinningFragmentSource) - 1 == 111);

// Compiles the text; false (logged through the failure's format with the start of the GL log) when
// GL refuses it.
bool CompileSkinningShader(GLuint shader, const std::string& source, const char* failureFormat)
{
    const char* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == 1)
        return true;
    // Zero-filled, so the error text is a valid string even if GL writes no log. The format passed
    // in needs exactly one %s.
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    ErrorStringFormat(failureFormat, log);
    return false;
}

// Links the program of a key. A failed build gives an entry with program 0: the key is not tried
// again, so the error is logged once.
SkinningProgram BuildSkinningProgram(uint32_t channelMap, int bonesPerVertex, int kind, int boneCount)
{
    SkinningSharedState& shared = SkinningShared();
    if (shared.fragmentShader == 0)
    {
        shared.fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
        CompileSkinningShader(shared.fragmentShader, kSkinningFragmentSource,
                              "ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s");
    }
    SkinningProgram entry;
    GLuint program = glCreateProgram();
    GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    const std::string source =
        TransformFeedbackSkinningInfo::VertexShaderSource(channelMap, bonesPerVertex, kind, boneCount);
    bool built = CompileSkinningShader(vertexShader, source,
                                       "ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s");
    if (built)
    {
        glAttachShader(program, vertexShader);
        glAttachShader(program, shared.fragmentShader);
        // The order here is the byte layout of the destination vertex: position, normal, tangent.
        // With all three a vertex takes 12 + 12 + 16 = 40 bytes. GL reads the list at link time,
        // so it has to be set before glLinkProgram.
        std::vector<const char*> varyings;
        if (channelMap & kSkinPositionChannel)
            varyings.push_back("out_pos");
        if (channelMap & kSkinNormalChannel)
            varyings.push_back("out_normal");
        if (channelMap & kSkinTangentChannel)
            varyings.push_back("out_tangent");
        glTransformFeedbackVaryings(program, static_cast<GLsizei>(varyings.size()), varyings.data(),
                                    GL_INTERLEAVED_ATTRIBS);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != 1)
        {
            char log[512] = {};
            glGetProgramInfoLog(program, sizeof(log), nullptr, log);
            ErrorStringFormat("ERROR: Unable to link Transform Feedback shader! Error: \n%s", log);
            built = false;
        }
    }
    if (!built)
    {
        glDeleteProgram(program);
        glDeleteShader(vertexShader);
        // Reads and drops a pending GL error, so that it does not surface at a later, unrelated
        // check.
        glGetError();
        return entry;
    }
    entry.program = program;
    entry.vertexShader = vertexShader;
    // The lookup takes the block's name, MtxBlock, not its instance name. Its binding belongs to
    // the program and can be set here, while the texture's sampler uniform needs the program in
    // use and is set in EnsureProgramAndVertexArray.
    if (kind == TFMethod::kUniformBuffer)
    {
        entry.bonesLocation = static_cast<int32_t>(glGetUniformBlockIndex(program, "MtxBlock"));
        glUniformBlockBinding(program, static_cast<GLuint>(entry.bonesLocation), 0);
    }
    else
        entry.bonesLocation = glGetUniformLocation(program, "bones");
    // An input the generated shader lacks, such as the weights with one bone per vertex, gives -1,
    // and MakeVertexArray skips it.
    entry.vertexLocation = glGetAttribLocation(program, "in_vertex");
    entry.normalLocation = glGetAttribLocation(program, "in_normal");
    entry.tangentLocation = glGetAttribLocation(program, "in_tangent");
    entry.boneIndicesLocation = glGetAttribLocation(program, "in_boneIndices");
    entry.boneWeightsLocation = glGetAttribLocation(program, "in_boneWeights");
    glGetError();
    return entry;
}
} // namespace

// Tries the uniform array, then the uniform block. The texture is the last resort and is returned
// without a check of its limit, so UpdateBonePoses asks SupportsBoneCount afterwards.
int ChooseTFMethodKind(int roundedBoneCount)
{
    if (roundedBoneCount < UniformMethodBoneLimit())
        return TFMethod::kUniform;
    if (UniformBufferMethodSupports(roundedBoneCount))
        return TFMethod::kUniformBuffer;
    return TFMethod::kTexture;
}

uint64_t TransformFeedbackSkinningInfo::ProgramKey(uint32_t channelMap, int bonesPerVertex, int methodKind,
                                                   int roundedBoneCount)
{
    // Fields sit side by side: channels in bits 0 to 15, bones per vertex in 16 to 18, kind in 19
    // to 24, bone count from 25 up. Four bones per vertex add 4 << 16 = 262144, and 16 bones add
    // 16 << 25 = 536870912. A field that outgrows its mask would make different programs share a
    // key.
    return uint64_t{channelMap & 0xFFFFu} + (uint64_t(bonesPerVertex & 7) << 16) + (uint64_t(methodKind & 63) << 19) +
           (uint64_t(static_cast<uint32_t>(roundedBoneCount)) << 25);
}

// Builds the text in the order GLSL needs: constants, inputs, outputs, GET_MATRIX, main. Input and
// output names must match those BuildSkinningProgram looks up and captures. The bone count is
// compiled in as the array size or the texture height.
std::string TransformFeedbackSkinningInfo::VertexShaderSource(uint32_t channelMap, int bonesPerVertex, int kind,
                                                              int boneCount)
{
    const bool normals = (channelMap & kSkinNormalChannel) != 0, tangents = (channelMap & kSkinTangentChannel) != 0;
    std::string s = "#version 300 es\n\nconst int max_bone_count = " + std::to_string(boneCount) +
                    ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
                    "const highp float half_texel = 0.5 * max_bone_count_inv; \nin vec3 in_vertex;\n";
    if (normals)
        s += "in vec3 in_normal;\n";
    if (tangents)
        s += "in vec4 in_tangent;\n";
    // These types follow BoneWords: one index alone, two weights with two indices, and four with
    // four for other values.
    if (bonesPerVertex == 2)
        s += "in ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 1)
        s += "in int in_boneIndices;\n";
    else
        s += "in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n";
    s += "out vec3 out_pos;\n";
    if (normals)
        s += "out vec3 out_normal;\n";
    if (tangents)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    // GET_MATRIX makes matrix rows the columns of a mat4, which is why main multiplies with the
    // vector on the left. The texture variant samples texel centres: for bone 3 of 16, 3/16 + 1/32
    // = 0.21875, the middle of row 3; 0.166, 0.5 and 0.833 are the middles of three texels across.
    if (kind == TFMethod::kUniform)
        s += "uniform vec4 bones[max_bone_count*3];\n#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], "
             "bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    else if (kind == TFMethod::kUniformBuffer)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n#define GET_MATRIX(idx) mat4( "
             "Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else // a vertex shader's samplers default to lowp, which loses bits of the float texels
        s += "uniform highp sampler2D bones;\n#define GET_MATRIX(idx) mat4("
             "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 1)
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    else
    {
        // The first bone counts without a test; the others are fetched when their weight is above
        // zero. Weights are not normalised, so they must sum to one or the position is scaled.
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
             "\tif(in_boneWeights[1] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex != 2)
            s += "\tif(in_boneWeights[2] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n "
                 "\tif(in_boneWeights[3] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
    }
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // The fourth component is 0, so translation drops out and normalize measures just the
    // direction. A tangent's own w passes through unchanged.
    if (normals)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangents)
        s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

TransformFeedbackSkinningInfo::TransformFeedbackSkinningInfo(GfxDeviceGLES30& device) : m_Device(device)
{
    SkinningShared().records.insert(this);
}

// The program is not deleted here, because it belongs to the shared cache and other records may
// use it.
TransformFeedbackSkinningInfo::~TransformFeedbackSkinningInfo()
{
    SkinningShared().records.erase(this);
    auto& queue = SkinningShared().queue;
    // A job left in the queue would make RunBatch call a destroyed record. Erasing returns the
    // next iterator, so the walk goes on safely past removed jobs.
    for (auto job = queue.begin(); job != queue.end();)
        job = job->second == this ? queue.erase(job) : std::next(job);
    if (m_SourceBuffer != 0)
    {
        // The name is forgotten before it is deleted, since GL may give the same number to a new
        // buffer.
        GLES3ForgetBuffer(m_SourceBuffer);
        glDeleteBuffers(1, &m_SourceBuffer);
    }
    if (m_VertexArray != 0)
        glDeleteVertexArrays(1, &m_VertexArray);
    if (m_TransformFeedback != 0)
        glDeleteTransformFeedbacks(1, &m_TransformFeedback);
    delete m_Method;
}

// Counts 4-byte words: one index, or as many float weights as integer indices, so 2 + 2 or 4 + 4.
int TransformFeedbackSkinningInfo::BoneWords() const
{
    return bonesPerVertex == 1 ? 1 : bonesPerVertex == 2 ? 4 : 8;
}

int TransformFeedbackSkinningInfo::WordsPerVertex() const
{
    // A stride of 40 with four bones gives 10 + 8 = 18 words, or 72 bytes. Stride bytes beyond a
    // multiple of four are left out.
    return stride / 4 + BoneWords();
}

void TransformFeedbackSkinningInfo::UpdateSourceData(const void* vertices, const void* boneInfluences, bool dirty)
{
    // Computed in 64 bits so that a huge vertex count reaches the INT_MAX test instead of
    // wrapping. A stride below 12 could not hold the position.
    const int64_t bytes = int64_t{WordsPerVertex()} * vertexCount * 4;
    if (vertices == nullptr || boneInfluences == nullptr || vertexCount <= 0 || stride < 12 || bytes > INT_MAX)
    {
        ErrorStringFormat("GPU skinning refuses source data of %d vertices of %d bytes", vertexCount, stride);
        return;
    }
    bool changed = false;
    if (m_SourceBuffer == 0)
    {
        glGenBuffers(1, &m_SourceBuffer);
        changed = true;
    }
    if (m_SourceBufferSize < bytes)
    {
        // The uniform target is used as a plain upload slot: the array buffer binding stays as it
        // was, and glBindBuffer does not touch the indexed uniform binding points.
        glBindBuffer(GL_UNIFORM_BUFFER, m_SourceBuffer);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        m_SourceBufferSize = static_cast<int32_t>(bytes);
        changed = true;
    }
    m_HasSourceData = true;
    // With a large enough buffer, the caller's dirty flag alone decides whether data is copied, so
    // it must be set when the contents or the layout change.
    if (!changed && !dirty)
        return;
    const size_t vertexBytes = static_cast<size_t>(stride / 4) * 4, boneBytes = static_cast<size_t>(BoneWords()) * 4;
    std::vector<uint8_t> interleaved(static_cast<size_t>(bytes));
    const auto* vertex = static_cast<const uint8_t*>(vertices);
    const auto* bones = static_cast<const uint8_t*>(boneInfluences);
    for (size_t v = 0, count = static_cast<size_t>(vertexCount); v < count; ++v)
    {
        uint8_t* out = interleaved.data() + v * (vertexBytes + boneBytes);
        // Reading steps by the full stride while writing steps by the trimmed size. With a stride
        // of 42, 40 bytes are copied from every 42.
        std::memcpy(out, vertex + v * static_cast<size_t>(stride), vertexBytes);
        std::memcpy(out + vertexBytes, bones + v * boneBytes, boneBytes);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, m_SourceBuffer);
    // glBufferData replaces the whole store, so GL can keep the old one for draws still reading
    // it; glBufferSubData writes into the existing store.
    if (GetGraphicsCaps().glesBuffersWrittenByMapping)
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(bytes), interleaved.data(), GL_STATIC_DRAW);
    else
        glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(bytes), interleaved.data());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void TransformFeedbackSkinningInfo::UpdateBonePoses(int boneCount, const Matrix4x4f* poses)
{
    if (boneCount < 1 || boneCount > kMaxSkinningBones || poses == nullptr)
    {
        ErrorStringFormat("GPU skinning refuses %d bone poses", boneCount);
        return;
    }
    // Rounds up to a multiple of eight: 13 becomes 16, 16 stays, 17 becomes 24. The count is part
    // of the program key, so nearby counts share a program.
    const int rounded = (boneCount + 7) / 8 * 8;
    // A method that still supports the new count is kept, even if ChooseTFMethodKind would now
    // pick another.
    if (rounded != m_BoneCount && m_Method != nullptr && !m_Method->SupportsBoneCount(rounded))
    {
        delete m_Method;
        m_Method = nullptr;
    }
    m_BoneCount = rounded;
    if (m_Method == nullptr)
        m_Method = MakeTFMethod(ChooseTFMethodKind(rounded), m_Device);
    if (!m_Method->SupportsBoneCount(rounded))
    {
        // Even the texture holds fewer rows: nothing can carry these bones.
        ErrorStringFormat("GPU skinning cannot pass %d bones on this GPU", boneCount);
        m_Program = nullptr;
        return;
    }
    // Room is made for the rounded count, but the loop fills boneCount bones. Vertices must not
    // refer to the padding rows.
    float* rows = m_Method->MapBones(rounded * 12);
    for (int bone = 0; bone < boneCount; ++bone)
    {
        const float* m = poses[bone].GetPtr();
        float* out = rows + bone * 12;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                out[row * 4 + column] = m[column * 4 + row];
    }
    m_Method->UnmapBones();
    EnsureProgramAndVertexArray();
}

void TransformFeedbackSkinningInfo::EnsureProgramAndVertexArray()
{
    // A changed key brings a new vertex array as well as a program, because attribute locations
    // can differ between programs.
    const uint64_t key = ProgramKey(channelMap, bonesPerVertex, m_Method->kind, m_BoneCount);
    if (m_VertexArray != 0 && key == m_ProgramKey)
        return;
    auto& programs = SkinningShared().programs;
    auto found = programs.find(key);
    if (found == programs.end())
        found = programs.emplace(key, BuildSkinningProgram(channelMap, bonesPerVertex, m_Method->kind, m_BoneCount)).first;
    m_Program = &found->second;
    m_ProgramKey = key;
    if (m_Program->program == 0)
        return;
    if (m_Method->kind == TFMethod::kTexture)
    {
        // glUniform1i acts on the program in use. The sampler is pointed at unit 0, where
        // TextureTFMethod binds its texture.
        m_Device.UseProgramCached(m_Program->program);
        glUniform1i(m_Program->bonesLocation, 0);
    }
    MakeVertexArray();
}

void TransformFeedbackSkinningInfo::MakeVertexArray()
{
    if (m_VertexArray != 0)
        glDeleteVertexArrays(1, &m_VertexArray);
    glGenVertexArrays(1, &m_VertexArray);
    glBindVertexArray(m_VertexArray);
    // glVertexAttribPointer stores the currently bound array buffer in the vertex array, so the
    // source buffer must exist and be bound first. Later growth keeps the buffer's name, and the
    // array stays valid.
    GLES3BindArrayBuffer(m_SourceBuffer);
    const GLsizei vertexStride = WordsPerVertex() * 4;
    auto floats = [&](GLint location, int count, uintptr_t offset) {
        if (location < 0)
            return;
        glVertexAttribPointer(static_cast<GLuint>(location), count, GL_FLOAT, GL_FALSE, vertexStride,
                              reinterpret_cast<const void*>(offset));
        glEnableVertexAttribArray(static_cast<GLuint>(location));
    };
    auto integers = [&](GLint location, int count, uintptr_t offset) {
        if (location < 0)
            return;
        glVertexAttribIPointer(static_cast<GLuint>(location), count, GL_INT, vertexStride,
                               reinterpret_cast<const void*>(offset));
        glEnableVertexAttribArray(static_cast<GLuint>(location));
    };
    // Position is at 0, the normal at 12, and the tangent at 24, or at 12 without normals.
    uintptr_t offset = 0;
    floats(m_Program->vertexLocation, 3, offset);
    offset += 12;
    if (channelMap & kSkinNormalChannel)
    {
        floats(m_Program->normalLocation, 3, offset);
        offset += 12;
    }
    if (channelMap & kSkinTangentChannel)
        floats(m_Program->tangentLocation, 4, offset);
    // The bone data follows the caller's whole vertex.
    const uintptr_t bones = static_cast<uintptr_t>(stride / 4) * 4;
    // Weights come before indices. With a stride of 40 and four bones, weights start at 40,
    // indices at 56, and the next vertex at 72.
    if (bonesPerVertex == 1)
        integers(m_Program->boneIndicesLocation, 1, bones);
    else
    {
        const int count = bonesPerVertex == 2 ? 2 : 4;
        floats(m_Program->boneWeightsLocation, count, bones);
        integers(m_Program->boneIndicesLocation, count, bones + static_cast<uintptr_t>(count) * 4);
    }
    glBindVertexArray(0);
    GLES3BindArrayBuffer(0);
}

void TransformFeedbackSkinningInfo::SkinOnGPU(bool lastThisFrame)
{
    // The dynamic_cast here is what allows the static_cast in Run.
    const bool usable = m_Program != nullptr && m_Program->program != 0 && m_VertexArray != 0 && m_HasSourceData &&
                        dynamic_cast<GLES3VBO*>(destVBO) != nullptr && vertexCount > 0;
    if (usable)
    {
        if (m_TransformFeedback == 0)
            glGenTransformFeedbacks(1, &m_TransformFeedback);
        // The queue holds a pointer, not a copy: vertex count, destination and bones are read when
        // the batch runs, so they must stay valid until then. The record's own feedback object
        // keeps its key apart from other records with the same program.
        SkinningShared().queue.emplace(std::make_pair(m_Program->program, m_TransformFeedback), this);
    }
    // Stands outside the test above, so an unusable last record still lets the waiting jobs run.
    if (lastThisFrame)
        RunBatch(m_Device);
}

void TransformFeedbackSkinningInfo::Run()
{
    if (GetGraphicsCaps().glesIsEmulator)
        glFlush();
    // The feedback object is bound first because the output buffer binding is stored in it.
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, m_TransformFeedback);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, static_cast<GLES3VBO*>(destVBO)->GetSkinningOutputBuffer());
    m_Device.UseProgramCached(m_Program->program);
    m_Method->Bind(m_Program->bonesLocation);
    glBindVertexArray(m_VertexArray);
    // The mode must match the draw. Points give one captured vertex per source vertex, in the same
    // order, so the output needs room for vertexCount captured vertices.
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, 0, vertexCount);
    glEndTransformFeedback();
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    m_Method->Unbind();
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
}

void TransformFeedbackSkinningInfo::RunBatch(GfxDeviceGLES30& device)
{
    auto& queue = SkinningShared().queue;
    if (queue.empty())
        return;
    // One switch covers the whole batch: vertices are captured, and nothing reaches the
    // framebuffer.
    glEnable(GL_RASTERIZER_DISCARD);
    for (auto& job : queue)
        job.second->Run();
    queue.clear();
    glDisable(GL_RASTERIZER_DISCARD);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    glBindVertexArray(0);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    // The jobs and the reset above change uniform binding 0 without going through the device's
    // records, so the record of that slot is dropped.
    device.GetState().constantBuffers.ForgetBoundBuffer(0);
}

size_t TransformFeedbackSkinningInfo::GetCachedProgramCount()
{
    return SkinningShared().programs.size();
}

size_t TransformFeedbackSkinningInfo::GetQueuedJobCount()
{
    return SkinningShared().queue.size();
}

void TransformFeedbackSkinningInfo::ForgetGLObjects()
{
    m_SourceBuffer = 0;
    m_SourceBufferSize = 0;
    m_VertexArray = 0;
    m_TransformFeedback = 0;
    m_Program = nullptr;
    m_HasSourceData = false;
    // The method forgets its names before it is deleted, so its destructor cannot act on objects
    // of the new context. With no method, vertex array or bone count left, the next
    // UpdateBonePoses builds everything afresh.
    if (m_Method != nullptr)
        m_Method->ForgetGLObjects();
    delete m_Method;
    m_Method = nullptr;
    m_BoneCount = 0;
}

void TransformFeedbackSkinningInfo::ForgetContextResources()
{
    SkinningSharedState& shared = SkinningShared();
    // Walks the live records, not the queue, since records that are not queued hold dead names
    // too. The records stay registered.
    for (TransformFeedbackSkinningInfo* record : shared.records)
        record->ForgetGLObjects();
    shared.programs.clear();
    shared.fragmentShader = 0;
    shared.queue.clear();
}

// Meant for when no record will be used again: records are not told, and their program pointers
// refer to entries of the map cleared here.
void TransformFeedbackSkinningInfo::ReleaseSharedResources()
{
    SkinningSharedState& shared = SkinningShared();
    for (auto& entry : shared.programs)
    {
        if (entry.second.program != 0)
            glDeleteProgram(entry.second.program);
        if (entry.second.vertexShader != 0)
            glDeleteShader(entry.second.vertexShader);
    }
    shared.programs.clear();
    if (shared.fragmentShader != 0)
        glDeleteShader(shared.fragmentShader);
    shared.fragmentShader = 0;
    shared.queue.clear();
}

// The device's entry points.

GPUSkinningInfo* GfxDeviceGLES30::CreateGPUSkinningInfo()
{
    // Null tells the caller that this device cannot skin this way.
    if (!GetGraphicsCaps().hasTransformFeedbackSkinning)
        return nullptr;
    return new TransformFeedbackSkinningInfo(*this);
}

void GfxDeviceGLES30::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    // Deleting through the base runs the record's destructor, which takes it out of the queue;
    // null is allowed.
    delete info;
}

void GfxDeviceGLES30::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (info != nullptr)
        info->SkinOnGPU(lastThisFrame);
}

void GfxDeviceGLES30::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* boneInfluences,
                                           bool dirty)
{
    if (info != nullptr)
        info->UpdateSourceData(vertices, boneInfluences, dirty);
}

void GfxDeviceGLES30::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    if (info != nullptr)
        info->UpdateBonePoses(boneCount, poses);
}
