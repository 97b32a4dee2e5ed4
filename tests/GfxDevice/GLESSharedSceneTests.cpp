// One table of scenes drawn through both OpenGL ES devices: immediate mode, transforms, vertex
// colours, blending, lighting, fog, dynamic chunks and meshes. The OpenGL ES 3.0 device draws them
// in the test's process and writes each frame as PNG; the OpenGL ES 2.0 device draws them again in
// the ES 2.0 child, whose frames must match within 1/255 per channel (and under ImageMagick's
// compare). Texture combiners have their own scenes for both devices (TextureCombinerScenes.h).

#include "Platform/Graphics/PNGFile.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2VBO.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"
#include "tests/Support/TestPropertySheet.h"
#include "tests/GfxDevice/GLES20Scene.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/GfxDevice/TextureCombinerScenes.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// InES2ChildProcess sets this variable on the child's command line, so the one test body can tell
// which half of the comparison it has to run.
bool IsES2Child()
{
    return std::getenv("OVRIN_GLES2_CHILD") != nullptr;
}

// An entry's position in the table becomes its frame number, and parent and child pair their
// frames by it. A scene therefore has to draw the same thing in both processes, using nothing but
// device calls and the starting state that DrawSharedScenes sets.
struct SharedScene
{
    const char* name;
    std::function<void(GfxDevice&)> draw;
};

// The first arguments, 0 and 2, are the channel numbers under which DrawTwoQuadMesh files its
// positions and colours, and they match the 1u | 4u mask that DrawChunk asks for. A change to one
// of the three places has to be made in the others too.
VertexChannelAssigns PositionAndColorChannels()
{
    VertexChannelAssigns channels;
    channels.Bind(0, 1);
    channels.Bind(2, 2);
    return channels;
}

// Colour and alpha share one pair of factors. The empty braces zero the fields that are not set
// here, so no stray values reach CreateBlendState.
GfxBlendStateDescriptor BlendOf(int source, int dest)
{
    GfxBlendStateDescriptor blend{};
    blend.sourceColor = blend.sourceAlpha = source;
    blend.destColor = blend.destAlpha = dest;
    blend.writeMask = 15;
    return blend;
}

// Two quads side by side from a mesh: positions in a static stream, colours in a dynamic one.
void DrawTwoQuadMesh(GfxDevice& device)
{
    // The edge at x = 0 is stored twice, once for either quad, so each quad keeps a flat colour.
    // With shared vertices the two colours would blend into each other across the surface.
    const float positions[8][3] = {{-1, -1, 0}, {-1, 1, 0}, {0, 1, 0}, {0, -1, 0},
                                   {0, -1, 0},  {0, 1, 0},  {1, 1, 0}, {1, -1, 0}};
    // The positions take 8 * 12 = 96 bytes and the colours 8 * 4 = 32, so the block has 128 bytes
    // and the second stream starts at byte 96.
    std::vector<uint8_t> block(sizeof(positions) + 8 * 4);
    std::memcpy(block.data(), positions, sizeof(positions));
    for (int v = 0; v < 8; ++v)
    {
        const uint8_t color[4] = {static_cast<uint8_t>(v < 4 ? 200 : 30), 100, static_cast<uint8_t>(v < 4 ? 0 : 220), 255};
        std::memcpy(block.data() + sizeof(positions) + 4 * v, color, 4);
    }
    VertexBufferData data = {};
    data.channels[0] = {0, 0, 0, 3};
    data.channels[2] = {1, 0, 2, 1};
    // The stream masks repeat what the channel table says: stream 0 carries channel 0 at 12 bytes
    // a vertex, stream 1 carries channel 2 at 4 bytes a vertex. Mask, offset and stride must all
    // follow when the block's layout changes.
    data.streams[0] = {1u << 0, 0, 0, 12, 0};
    data.streams[1] = {1u << 2, static_cast<uint32_t>(sizeof(positions)), 0, 4, 0};
    data.buffer = block.data();
    data.dataSize = static_cast<int>(block.size());
    data.vertexCount = 8;
    const uint16_t indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    VBO* mesh = device.CreateVBO();
    // Stream 1, the colours, gets its mode before any vertex data is uploaded.
    mesh->SetVertexStreamMode(1, 2);
    // The concrete class is needed because the two index uploads differ: one takes a pointer and a
    // count, the other a struct that also carries a mask of the primitive types used. A device
    // with neither mesh class is reported as a failure instead of leaving an empty frame
    // unexplained.
    if (auto* es3 = dynamic_cast<GLES3VBO*>(mesh))
    {
        es3->UpdateVertexData(data);
        es3->UpdateIndexData(indices, 8);
        es3->DrawVBO(PositionAndColorChannels(), 0, 8, kPrimitiveQuads, 0, 8);
    }
    else if (auto* es2 = dynamic_cast<GLES2VBO*>(mesh))
    {
        es2->UpdateVertexData(data);
        es2->UpdateIndexData({indices, 8, 1u << kPrimitiveQuads});
        es2->DrawVBO(PositionAndColorChannels(), 0, 8, kPrimitiveQuads, 0, 8);
    }
    else
        ADD_FAILURE() << "no OpenGL ES mesh";
    device.DeleteVBO(mesh);
}

// A chunk of position and colour vertices (16 bytes each) drawn in the mode.
void DrawChunk(GfxDevice& device, int mode, const std::vector<float>& xy, const uint8_t color[4],
               const std::vector<uint16_t>& indices)
{
    // The calls keep a fixed order: get the chunk, fill it through the returned pointers, release
    // it with the counts written, then draw. xy holds two floats a vertex, so a list of 8 values
    // gives 4 vertices, all at z = 0 and in the same colour.
    DynamicVBO& dynamic = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indexOut = nullptr;
    const uint32_t count = static_cast<uint32_t>(xy.size() / 2);
    // Channels 0 and 2 make up the 16-byte vertex: 12 bytes of position, then 4 of colour. The
    // offsets in the loop below depend on that. A failed assertion leaves only this helper, and
    // the remaining scenes are still drawn.
    ASSERT_TRUE(dynamic.GetChunk(1u | 4u, count, static_cast<uint32_t>(indices.size()), mode, &vertices, &indexOut));
    auto* out = static_cast<uint8_t*>(vertices);
    for (uint32_t v = 0; v < count; ++v)
    {
        const float position[3] = {xy[v * 2], xy[v * 2 + 1], 0.0f};
        std::memcpy(out + 16 * v, position, 12);
        std::memcpy(out + 16 * v + 12, color, 4);
    }
    // Without indices the chunk is requested with an index count of 0, and indexOut is not
    // touched.
    if (!indices.empty())
        std::memcpy(indexOut, indices.data(), indices.size() * 2);
    dynamic.ReleaseChunk(count, static_cast<uint32_t>(indices.size()));
    dynamic.DrawChunk(PositionAndColorChannels());
}

// A texture of a red and a green texel, point sampled and clamped, on unit 0 as the only stage;
// eye-linear coordinates scaled by the texture matrix so that u runs from 0 to 1 across the target.
void DrawEyeLinearTexGen(GfxDevice& device)
{
    // The cast is to a reference, so a device of another kind throws std::bad_cast here rather
    // than handing on a null pointer.
    auto& threadable = dynamic_cast<GfxThreadableDevice&>(device);
    constexpr TextureID kTexture = 900101;
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    MakeRGBATexture(threadable, kTexture, 2, 1, texels);

    TestPropertySheet sheet;
    TestTexEnv environment;
    environment.textureID = kTexture;
    environment.dimension = 2;
    const int32_t property = Fragmora::PropertyID("_SharedSceneTex");
    sheet.SetTexture(property, 2, environment);
    Fragmora::TexEnvDescription stage{};
    stage.textureProperty = property;
    stage.textureDimension = 2;
    stage.colorCombiner = stage.alphaCombiner = CombinerWord(0, 1, 0); // the texture
    stage.constantColor.id = -1;
    TextureCombinersHandle* combiners = threadable.CreateTextureCombiners(1, &stage, &sheet, false, false);
    ASSERT_NE(combiners, nullptr);
    threadable.SetTextureCombiners(combiners, &sheet);
    // Only the first row changes, giving u = 0.5 * x + 0.5. The left edge, x = -1, gives 0, the
    // centre 0.5 and the right edge 1, so the point-sampled colour switches from red to green in
    // the middle. v stays equal to y, which makes no difference in a clamped texture one texel
    // high.
    Matrix4x4f scale = Matrix4x4f::identity;
    scale.Get(0, 0) = 0.5f;
    scale.Get(0, 3) = 0.5f;
    device.SetTextureTransform(0, 2, 3, false, scale.GetPtr());
    // A chunk, not immediate mode: the buffers feed positions to a unit whose coordinates are generated.
    const uint8_t white[4] = {255, 255, 255, 255};
    DrawChunk(device, 2, {-1, -1, -1, 1, 1, 1, 1, -1}, white, {});
    // The reset in DrawSharedScenes makes no SetTextureTransform call, so the scene itself puts
    // unit 0 back to an identity matrix and generation mode 0.
    device.SetTextureTransform(0, 2, 0, true, Matrix4x4f::identity.GetPtr());
    threadable.DeleteTextureCombiners(combiners);
    device.DeleteTexture(kTexture);
}

// The table is built on the first call and shared by later ones. The texture scene must stay last,
// because the test checks its red and green halves through frames.back().
const std::vector<SharedScene>& SharedScenes()
{
    // Being static, the colours can be named by lambdas that capture nothing, and they still exist
    // when a scene is drawn after this function has returned.
    static const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f}, teal[4] = {0.0f, 0.5f, 0.5f, 1.0f},
                       white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    static const std::vector<SharedScene> scenes = {
        {"immediate quad", [](GfxDevice& d) { DrawImmediateQuad(d, -1, 1, 0, orange); }},
        {"two immediate quads",
         [](GfxDevice& d) {
             DrawImmediateQuad(d, -1, 0, 0, orange);
             DrawImmediateQuad(d, 0, 1, 0, teal);
         }},
        {"quad moved and scaled by the world matrix",
         [](GfxDevice& d) {
             // The quad's x range of -1 to 0 becomes -0.75 to 0.25, and its height is halved. An
             // ignored or transposed matrix would therefore show in the frame.
             Matrix4x4f world = Matrix4x4f::identity;
             world.SetTranslate(Vector3f(0.25f, 0.0f, 0.0f));
             world.Get(1, 1) = 0.5f;
             d.SetWorldMatrix(world.GetPtr());
             DrawImmediateQuad(d, -1, 0, 0, teal);
         }},
        {"vertex colours interpolated over triangles and a strip",
         [](GfxDevice& d) {
             // A colour holds for the vertices that come after it until the next one is set. Here
             // every corner has its own, while in the strip below the first two vertices are
             // yellow and the last two cyan, which gives a gradient from bottom to top.
             d.ImmediateBegin(kPrimitiveTriangles);
             d.ImmediateColor(1, 0, 0, 1);
             d.ImmediateVertex(-1, -1, 0);
             d.ImmediateColor(0, 1, 0, 1);
             d.ImmediateVertex(1, -1, 0);
             d.ImmediateColor(0, 0, 1, 1);
             d.ImmediateVertex(-1, 1, 0);
             d.ImmediateEnd();
             d.ImmediateBegin(kPrimitiveTriangleStripDeprecated);
             d.ImmediateColor(1, 1, 0, 1);
             d.ImmediateVertex(0.2f, 0.2f, 0);
             d.ImmediateVertex(1, 0.2f, 0);
             d.ImmediateColor(0, 1, 1, 1);
             d.ImmediateVertex(0.2f, 1, 0);
             d.ImmediateVertex(1, 1, 0);
             d.ImmediateEnd();
         }},
        {"lines",
         [](GfxDevice& d) {
             // Vertices are taken in pairs: the first two make a horizontal line at y = -0.5, the
             // last two a vertical one at x = 0.5.
             d.ImmediateBegin(kPrimitiveLines);
             d.ImmediateColor(1, 1, 1, 1);
             d.ImmediateVertex(-1, -0.5f, 0);
             d.ImmediateVertex(1, -0.5f, 0);
             d.ImmediateVertex(0.5f, -1, 0);
             d.ImmediateVertex(0.5f, 1, 0);
             d.ImmediateEnd();
         }},
        {"alpha blending over a quad",
         [](GfxDevice& d) {
             DrawImmediateQuad(d, -1, 1, 0, orange);
             // Half of (0, 0.5, 1) over half of (1, 0.5, 0) gives 0.5 in all three colour
             // channels, so the overlap turns grey while the uncovered part stays orange.
             const GfxBlendStateDescriptor alpha = BlendOf(5, 10);
             d.SetBlendState(d.CreateBlendState(&alpha), 0.0f);
             const float halfTeal[4] = {0.0f, 0.5f, 1.0f, 0.5f};
             DrawImmediateQuad(d, -0.5f, 1, 0, halfTeal);
         }},
        {"a directional light on the material",
         [](GfxDevice& d) {
             const float diffuse[4] = {1.0f, 0.5f, 0.25f, 1.0f};
             d.SetMaterial(black, diffuse, black, black, 0.0f);
             d.SetAmbient(black);
             GfxVertexLight light = {};
             // The vector (0.6, 0, -0.8) has length 1, as 0.36 + 0.64 = 1, so the result does not
             // depend on whether a device normalises it.
             light.position[0] = 0.6f;
             light.position[2] = -0.8f;
             light.color[0] = light.color[1] = light.color[2] = light.color[3] = 0.75f;
             light.type = 1;
             d.SetLight(0, light);
             d.DisableLights(1);
             d.SetLightingFlags(true, false, false);
             DrawImmediateQuad(d, -1, 1, 0, white);
         }},
        {"linear fog over a quad half way into it",
         [](GfxDevice& d) {
             // A corner at (1, 1, -50) becomes (100, 100, 50, 100) in clip space and (1, 1, 0.5)
             // after the divide by w, so the quad still fills the target. Clip z equals the eye
             // distance of 50, half way along a fog range of 0 to 100, and red and blue mix in
             // equal parts.
             Matrix4x4f projection = Matrix4x4f::identity;
             projection.Get(0, 0) = projection.Get(1, 1) = 100.0f;
             projection.Get(2, 2) = -1.0f;
             projection.Get(3, 3) = 100.0f;
             d.SetProjectionMatrix(projection);
             GfxFogParams fog = {1, {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f, 100.0f, 0.0f};
             d.EnableFog(fog);
             const float red[4] = {1, 0, 0, 1};
             DrawImmediateQuad(d, -1, 1, -50.0f, red);
         }},
        {"dynamic chunks: quads, a strip and indexed triangles",
         [](GfxDevice& d) {
             const uint8_t yellow[4] = {255, 255, 0, 255}, cyan[4] = {0, 255, 255, 255}, pink[4] = {255, 64, 128, 255};
             DrawChunk(d, 2, {-1, -1, -1, 0, 0, 0, 0, -1}, yellow, {});
             DrawChunk(d, 1, {0, -1, 1, -1, 0, 0, 1, 0}, cyan, {});
             // Four corners with six indices: triangles 0, 1, 2 and 0, 2, 3 share the diagonal
             // from corner 0 to corner 2.
             DrawChunk(d, 0, {-1, 0, -1, 1, 0.5f, 1, 0.5f, 0}, pink, {0, 1, 2, 0, 2, 3});
         }},
        {"a mesh with a static and a dynamic stream", [](GfxDevice& d) { DrawTwoQuadMesh(d); }},
        {"texture coordinates from eye positions through a texture matrix", DrawEyeLinearTexGen},
    };
    return scenes;
}

// Each scene from the same start: identity transforms, opaque blending, no lighting, fog or
// texture stages, a black target.
std::vector<std::vector<uint8_t>> DrawSharedScenes(GfxThreadableDevice& device)
{
    // Scenes run one after another on the same device, so whatever a scene changes must either be
    // set again below or be undone by the scene itself. A new kind of state in the table needs one
    // of the two, or the frames start to depend on the table's order.
    std::vector<std::vector<uint8_t>> frames;
    for (const SharedScene& scene : SharedScenes())
    {
        SCOPED_TRACE(scene.name);
        // This comes before the other state calls, so whatever it resets is set again before the
        // scene draws.
        device.InvalidateState();
        device.SetViewport(0, 0, kSceneSize, kSceneSize);
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device.SetProjectionMatrix(Matrix4x4f::identity);
        const GfxBlendStateDescriptor opaque = BlendOf(1, 0);
        device.SetBlendState(device.CreateBlendState(&opaque), 0.0f);
        device.SetLightingFlags(false, false, false);
        device.DisableFog();
        // A set of zero stages is bound to take away the stages of an earlier scene. It can be
        // deleted straight away because the scenes without textures do not refer to it by handle.
        TextureCombinersHandle* none = device.CreateTextureCombiners(0, nullptr, nullptr, false, false);
        device.SetTextureCombinersThreadable(none, nullptr, nullptr);
        device.DeleteTextureCombiners(none);
        const float black[4] = {0, 0, 0, 1};
        device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
        scene.draw(device);
        // Four bytes a pixel make each row a multiple of 4, so GL's default pack alignment adds no
        // padding and the buffer fits exactly.
        std::vector<uint8_t> frame(kSceneSize * kSceneSize * 4);
        // The read comes from the framebuffer bound at this moment, so a scene must not leave
        // another one bound. It also waits for the scene's drawing to finish.
        glReadPixels(0, 0, kSceneSize, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Scene 3 on the ES 3.0 side becomes scene3-es3.png in the folder. The parent writes and the child
// reads through this one function, which keeps their names in step.
std::string FramePath(const std::string& folder, size_t scene, const char* device)
{
    return folder + "/scene" + std::to_string(scene) + "-" + device + ".png";
}

// The file is checked by an outside tool as well, so an error shared by the project's own PNG
// writer and reader cannot go unnoticed. pngcheck must be on the path; its messages are joined to
// the output so that a failure shows them.
void WriteCheckedPNG(const std::string& path, const std::vector<uint8_t>& frame)
{
    std::string error;
    ASSERT_TRUE(WritePNGFile(path, kSceneSize, kSceneSize, frame, error)) << error;
    int status = -1;
    const std::string check = RunCommandOutput("pngcheck -q " + path + " 2>&1", &status);
    EXPECT_EQ(status, 0) << check;
}

// The ES 2.0 scene on the child's ES 2.0 context; its frames must match the ES 3.0 frames.
void DrawAndCompareOnES2(const std::string& folder)
{
    GLES20Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    const std::vector<std::vector<uint8_t>> frames = DrawSharedScenes(*scene.device);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(SharedScenes()[i].name);
        int width = 0, height = 0;
        std::vector<uint8_t> es3;
        std::string error;
        ASSERT_TRUE(ReadPNGFile(FramePath(folder, i, "es3"), width, height, es3, error)) << error;
        // Equal sizes are required before the loop, which indexes both frames with one counter.
        ASSERT_EQ(es3.size(), frames[i].size());
        int different = 0;
        // Both bytes are widened to int before the subtraction, so the difference may be negative
        // and does not wrap. 127 against 128 passes, while 126 against 128 is counted.
        for (size_t byte = 0; byte < es3.size(); ++byte)
            different += std::abs(es3[byte] - frames[i][byte]) > 1;
        EXPECT_EQ(different, 0) << "channels more than 1/255 apart";
        const std::string es2Path = FramePath(folder, i, "es2");
        WriteCheckedPNG(es2Path, frames[i]);
        // The AE metric counts the pixels that differ by more than the fuzz, so matching frames
        // print 0. ImageMagick writes the metric to the error stream, hence the redirection, and
        // null: discards the difference image.
        EXPECT_EQ(RunCommandOutput("compare -metric AE -fuzz 1% " + FramePath(folder, i, "es3") + " " + es2Path +
                                   " null: 2>&1"),
                  "0");
    }
}

// The ES 3.0 side is the scene fixture; the ES 2.0 child makes its own device instead.
class GLESSharedSceneTest : public GLES30SceneTest
{
protected:
    // The child skips the fixture's start because an ES 3.0 device cannot be had under its ES 2.0
    // override. m_Device must therefore not be used on the child's path.
    void SetUp() override
    {
        if (!IsES2Child())
            GLES30SceneTest::SetUp();
    }
};

// Parent and child both run this body. The parent draws and stores its frames first, then passes
// their folder on and starts the child, which finds the files already complete.
TEST_F(GLESSharedSceneTest, EachSceneReadsBackTheSameOnBothDevices)
{
    const char* folder = std::getenv("OVRIN_SHARED_SCENE_FOLDER");
    if (IsES2Child())
    {
        ASSERT_NE(folder, nullptr);
        DrawAndCompareOnES2(folder);
        return;
    }
    // Frames are stored with rows as GL reads them, bottom first, on both sides.
    const std::vector<std::vector<uint8_t>> frames = DrawSharedScenes(*m_Device);
    for (size_t i = 0; i < frames.size(); ++i)
        WriteCheckedPNG(FramePath(m_Home.Path(), i, "es3"), frames[i]);
    // The generated coordinates reach the texture: red on the left half, green on the right.
    EXPECT_EQ(At(frames.back(), 3, 8), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(frames.back(), 12, 8), (Pixel{0, 255, 0, 255}));
    // The child inherits the parent's environment, so the folder is set before it starts. The last
    // argument replaces a value left over from the shell.
    setenv("OVRIN_SHARED_SCENE_FOLDER", m_Home.Path().c_str(), 1);
    // The answer can be ignored: the child has returned above, so this is the parent, and a failed
    // child is recorded as a test failure inside the call.
    InES2ChildProcess();
    unsetenv("OVRIN_SHARED_SCENE_FOLDER");
}
}
}
