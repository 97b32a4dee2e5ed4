// A terrain drawn through the OpenGL ES 3.0 device on Mesa by its renderer's one-frame patch
// renderers: two splats weighted half and half by the alphamap show red on the left and green on
// the right, through the splat passes near the camera and through the base map far from it alike,
// with no background showing through the patches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"

namespace
{
// Builds a small terrain from in-memory textures and shaders, draws it from above and checks the
// pixels read back. SetUp registers the shaders before it makes the terrain, so a test body starts
// with a renderer ready to use. DrawFrame picks the patch levels, lets the renderer queue patch
// renderers on the scene's shared intermediate list, then draws and empties that list and returns
// the frame. The terrain is 64 units across and the frame 64 pixels, so one pixel covers one unit.
constexpr int kTerrainFrame = 64;

// Unlit: the splats weighted by the control map's red and green, or the base map.
std::string UnlitTerrainShader(const std::string& name, bool splats)
{
    // The unit numbers here pair with the sampler names declared in the fragment text below; a
    // sampler renamed in one place must be renamed in the other.
    const std::string textures = splats ? "SetTexture 0 [_Control] 2D 0\nSetTexture 1 [_Splat0] 2D 1\n"
                                          "SetTexture 2 [_Splat1] 2D 2\n"
                                        : "SetTexture 0 [_MainTex] 2D 0\n";
    const std::string fragment =
        splats ? "uniform sampler2D _Control;\nuniform sampler2D _Splat0;\nuniform sampler2D _Splat1;\n"
                 "in highp vec2 uv;\nout mediump vec4 _glesFragData;\nvoid main ()\n{\n"
                 "  mediump vec4 w = texture(_Control, uv);\n"
                 "  _glesFragData = vec4((w.x * texture(_Splat0, uv) + w.y * texture(_Splat1, uv)).xyz, 1.0);\n}\n"
               : "uniform sampler2D _MainTex;\nin highp vec2 uv;\nout mediump vec4 _glesFragData;\n"
                 "void main ()\n{\n  _glesFragData = vec4(texture(_MainTex, uv).xyz, 1.0);\n}\n";
    // Both variants share the properties and the vertex program, and differ only in their texture
    // bindings and fragment text. Culling is off, so the winding of the patch triangles cannot
    // affect the result.
    return "Shader \"" + name +
           "\" {\nProperties {\n_Control (\"c\", 2D) = \"red\" {}\n_Splat0 (\"s0\", 2D) = \"white\" {}\n"
           "_Splat1 (\"s1\", 2D) = \"white\" {}\n_MainTex (\"m\", 2D) = \"white\" {}\n}\n"
           "SubShader {\nTags { \"SplatCount\" = \"4\" }\nPass {\nCull Off\nProgram \"vp\" {\nSubProgram \"gles3 \" {\n"
           "Bind \"vertex\" Vertex\nBind \"texcoord\" TexCoord0\n" +
           textures +
           "\"!!GLES3#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord0;\n"
           "uniform highp mat4 glstate_matrix_mvp;\nout highp vec2 uv;\nvoid main ()\n{\n"
           "  gl_Position = (glstate_matrix_mvp * _glesVertex);\n  uv = _glesMultiTexCoord0.xy;\n}\n#endif\n"
           "#ifdef FRAGMENT\n" +
           fragment + "#endif\n\"\n}\n}\n}\n}\n}\n";
}

class TerrainPixelGL : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Frame.width = m_Frame.height = kTerrainFrame;
        GLES30SceneTest::SetUp();
        Fragmora::InitializeGlobals();
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetGameManagerSlot(kScriptMapperSlot, m_Mapper);
        for (const char* name : {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass",
                                 "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Diffuse"})
        {
            Shader* shader = Track(CreateObjectFromCode<Shader>());
            // Only "Diffuse" gets the base map variant; the two splatmap names get the weighted
            // one. A failed assertion leaves SetUp before the terrain exists, and the test body is
            // then skipped.
            ASSERT_TRUE(shader->SetScript(UnlitTerrainShader(std::string("Test/") + name, std::string(name) != "Diffuse")));
            m_Mapper->AddShader(shader, name);
        }
        MakeTerrain();
    }
    // Tears down from user to used: queued patch renderers, the terrain renderer, its data, then
    // the tracked shaders and textures. The mapper slot is emptied before the mapper is deleted so
    // that it never holds a dangling pointer, and the base fixture goes last.
    void TearDown() override
    {
        GetRendererScene().GetIntermediateRenderers().Clear();
        m_Renderer.reset();
        Object::DeleteObject(m_Data);
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        SetGameManagerSlot(kScriptMapperSlot, nullptr);
        Object::DeleteObject(m_Mapper);
        GLES30SceneTest::TearDown();
    }

    // Hands the object to TearDown for deletion and returns it, so a creation call can be wrapped
    // in place.
    template <class T> T* Track(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }
    // Fills the texture with one repeated texel. It copies four bytes per pixel, so the format
    // must be a 32-bit one and the texel must hold at least four bytes, in the format's own
    // channel order.
    Texture2D* SolidTexture(int width, int height, int format, const std::vector<uint8_t>& texel)
    {
        Texture2D* texture = Track(NewTexture2DObject(0, kMemTexture));
        texture->Resize(width, height, format, false);
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        uint8_t* bytes = texture->GetRawImageData();
        for (int i = 0; i < width * height; ++i)
            std::memcpy(bytes + i * 4, texel.data(), 4);
        texture->UpdateImageDataKeepMips();
        return texture;
    }

    // A hill 64 units across; splat 0 red on the alphamap's left half, splat 1 green on its right.
    void MakeTerrain()
    {
        m_Data = CreateObjectFromCode<TerrainData>();
        std::vector<int16_t> heights(65 * 65);
        // Heights grow with the squared distance from the centre sample: 0 at (32, 32), 12800 at
        // the middle of a side and 100 * 2048 / 8 = 25600 at a corner, which still fits int16_t.
        for (int x = 0; x < 65; ++x)
            for (int z = 0; z < 65; ++z)
                heights[size_t(z + x * 65)] = int16_t(100 * ((x - 32) * (x - 32) + (z - 32) * (z - 32)) / 8);
        m_Data->GetHeightmap().SetScale(Vector3f(1.0f, 20.0f, 1.0f));
        // Two levels need 16 * 4 + 1 = 65 samples a side, which gives 4 x 4 patches at level 0.
        m_Data->GetHeightmap().SetHeights(2, heights);
        SplatDatabase& splats = m_Data->GetSplatDatabase();
        for (const std::vector<uint8_t>& colour : {std::vector<uint8_t>{255, 0, 0, 255}, {0, 255, 0, 255}})
        {
            SplatPrototype splat;
            splat.texture = PPtr<Texture2D>(SolidTexture(2, 2, kTexFormatRGBA32, colour));
            splat.tileSize = Vector2f(64.0f, 64.0f);
            splats.GetSplatPrototypes().push_back(splat);
        }
        Texture2D* alphamap = SolidTexture(16, 16, kTexFormatARGB32, {0, 0, 0, 0});
        uint8_t* bytes = alphamap->GetRawImageData();
        // Each alphamap column spans 64 / 16 = 4 units, so the weight changes over at x = 32. In
        // row 0, column 7 sets byte 29 (red) and column 8 sets byte 34 (green).
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 16; ++column)
                bytes[(row * 16 + column) * 4 + (column < 8 ? 1 : 2)] = 255; // ARGB: red or green weight
        alphamap->UpdateImageDataKeepMips();
        splats.GetAlphaTextures().push_back(PPtr<Texture2D>(alphamap));
        splats.SetAlphamapResolution(16);
        splats.SetBaseMapResolution(64);
        // The base map is made from the splats and their weights, so this comes after the
        // prototypes, the alphamap and both resolutions are set.
        splats.RebuildBaseMap(true);
        m_Renderer = std::make_unique<TerrainRenderer>(PPtr<TerrainData>(m_Data), Vector3f(0.0f, 0.0f, 0.0f), -1);
    }

    // Looks straight down: terrain x to screen x, z to screen y, the height into depth.
    std::vector<uint8_t> DrawFrame(const Vector3f& camera, float distanceFactor, float basemapDistance)
    {
        // The camera only steers the choice of levels and of near patches; the view below is
        // fixed. Neighbour levels are repaired before Render, so the patches are queued with their
        // final levels.
        m_Renderer->SelectLOD(camera, distanceFactor, 0, basemapDistance);
        m_Renderer->EnforceNeighborLevels();
        m_Renderer->Render(nullptr, 0, false, nullptr);
        ovrintest::PrepareUnlitOpaqueFrame(*m_Device);
        m_Device->SetViewport(0, 0, kTerrainFrame, kTerrainFrame);
        Matrix4x4f view;
        view.SetIdentity();
        // Maps x from 0..64 to -1..1, and z likewise to the vertical axis. Depth becomes -0.01 *
        // height, so a point 20 units high lands at -0.2, in front of one at 0.
        view.Get(0, 0) = 1.0f / 32.0f;
        view.Get(0, 3) = -1.0f;
        view.Get(1, 1) = 0.0f;
        view.Get(1, 2) = 1.0f / 32.0f;
        view.Get(1, 3) = -1.0f;
        view.Get(2, 1) = -0.01f;
        view.Get(2, 2) = 0.0f;
        m_Device->SetViewMatrix(view.GetPtr());
        m_Device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
        for (size_t i = 0; i < list.Count(); ++i)
        {
            auto* renderer = static_cast<IntermediateRenderer*>(list.GetNodes()[i].renderer);
            Material* material = renderer->GetMaterial(0).Resolve();
            // The ASSERT macros need a function returning void, so this one records the failure
            // with EXPECT and skips the patch by hand.
            EXPECT_NE(material, nullptr);
            if (material == nullptr)
                continue;
            const VertexChannelAssigns* channels = material->SetPass(0);
            EXPECT_NE(channels, nullptr);
            if (channels != nullptr)
                renderer->Render(0, *channels);
        }
        // Without this the next case would draw this frame's patches again.
        list.Clear();
        return ReadFrame(m_Frame);
    }

    // Checks the colours strictly for x below 28 and from 36 up. The eight columns between, one
    // alphamap texel on either side of the seam, need only be covered by some mix of red and
    // green. The first gap ends this check, but the calling test goes on to its next case.
    static void ExpectHalvesAndNoGaps(const std::vector<uint8_t>& frame, const char* what)
    {
        for (int y = 0; y < kTerrainFrame; ++y)
            for (int x = 0; x < kTerrainFrame; ++x)
            {
                const uint8_t* p = &frame[(size_t(y) * kTerrainFrame + size_t(x)) * 4];
                const ovrintest::Pixel pixel = {p[0], p[1], p[2], p[3]};
                // No background: every pixel of the footprint is some patch's.
                ASSERT_GT(pixel[0] + pixel[1], 200) << what << " at " << x << ", " << y;
                if (x < kTerrainFrame / 2 - 4)
                    ovrintest::ExpectNear(pixel, {255, 0, 0, 255}, what);
                if (x >= kTerrainFrame / 2 + 4)
                    ovrintest::ExpectNear(pixel, {0, 255, 0, 255}, what);
            }
    }

    ScriptMapper* m_Mapper = nullptr;
    TerrainData* m_Data = nullptr;
    std::unique_ptr<TerrainRenderer> m_Renderer;
    // Objects made through Track, deleted in TearDown; the terrain data and the mapper are deleted
    // separately.
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(TerrainPixelGL, SplatPassesNearAndTheBaseMapFarShowTheSameSplats)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        Vector3f camera;
        float distanceFactor;
        float basemapDistance;
    };
    // An infinite distance factor splits every patch down to level 0. The base map distance then
    // selects the path: 1e6 puts all patches in the splat passes, 0 leaves none near enough for
    // them.
    const Case cases[] = {
        {"splat passes at full detail", {32, 400, 32}, inf, 1e6f},
        {"base map at full detail", {32, 400, 32}, inf, 0.0f},
        // Detail falling off from a corner: patches of several levels, stitched where they meet.
        {"mixed levels", {2, 30, 2}, 1000.0f, 30.0f},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> frame = DrawFrame(c.camera, c.distanceFactor, c.basemapDistance);
        std::string file = c.what;
        std::replace(file.begin(), file.end(), ' ', '-');
        // The image is written before the checks, so a failing frame can still be looked at.
        // Spaces in the case name become hyphens, as in "mixed-levels.png".
        ovrintest::WriteScenePNG(m_Home.File(file + ".png"), frame, kTerrainFrame, kTerrainFrame);
        // When set, the variable names a directory that receives a second copy.
        if (const char* keep = std::getenv("TR1C_KEEP"))
            ovrintest::WriteScenePNG(std::string(keep) + "/" + file + ".png", frame, kTerrainFrame, kTerrainFrame);
        ExpectHalvesAndNoGaps(frame, c.what);
        EXPECT_EQ(GLErrorCount(), 0) << c.what;
    }
    // The mixed frame really mixed levels.
    int levels = 0;
    // Repeats the arguments of the "mixed levels" case and must be kept in step with it. Each
    // drawn level sets one bit, so levels 0 and 1 give binary 11 and a count of 2; a single level
    // would give 1 and fail.
    m_Renderer->SelectLOD(Vector3f(2, 30, 2), 1000.0f, 0, 30.0f);
    for (const QuadTreeNode& node : m_Renderer->GetNodes())
        if (node.state == kQuadTreeNodeDrawn)
            levels |= 1 << node.level;
    EXPECT_GT(__builtin_popcount(unsigned(levels)), 1);
}
