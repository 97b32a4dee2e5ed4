// Sprite renderers drawn through the OpenGL ES 3.0 device on Mesa with the content folder's
// "Sprites-Default", one by one and merged into a dynamic batch: each frame is written as PNG (clean
// under pngcheck) and ImageMagick's compare finds no pixel that differs by more than 1% from raw GL
// drawing the same vertices, texture and tint with the test's own GLSL.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"
#include "Runtime/Rendering/BatchInstance.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// 2 x 2 texels, bottom row first: red, green, then blue and half-transparent white.
constexpr uint8_t kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

// One textured quad to draw, in a form both the engine path and the raw GL path can read. The raw
// path adds the move to the vertices and the batch path puts it in a matrix, but the one-by-one
// path does not apply it, so unbatched cases must keep moveX and moveY at 0.
struct Placed
{
    float left, bottom, right, top; // clip space, before the instance's move
    float moveX, moveY;             // the batch instance's translation
    ColorRGBAf tint;
};

class SpritePixelTest : public ovrintest::GLES30SceneTest
{
protected:
    // The engine starts before the base class sets up the device, and the texture and shader are
    // made after both, since uploading and compiling need a device to go to.
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        GLES30SceneTest::SetUp();
        Fragmora::InitializeGlobals();
        m_Scene = std::make_unique<ovrintest::TestScene>();
        m_Texture = CreateObjectFromCode<Texture2D>();
        m_Scene->Track(*m_Texture);
        // 2 x 2 texels of 4 bytes are 16 bytes, the size of kTexels, so the copy below fills the
        // image exactly. A larger kTexels would write past it.
        ASSERT_TRUE(m_Texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
        std::memcpy(m_Texture->GetRawImageData(), kTexels, sizeof kTexels);
        m_Texture->SetFilterMode(0); // point: each quarter of a quad one texel
        m_Texture->SetWrapMode(1);
        // The copy above changed the texture's memory on the CPU; this call passes the new texels
        // on for drawing.
        m_Texture->UpdateImageData();
        Shader* shader = CreateObjectFromCode<Shader>();
        m_Scene->Track(*shader);
        ASSERT_TRUE(shader->SetScript(FindContentShaderText("Sprites-Default.shader")));
        m_Material = Material::CreateMaterialForShader(shader, 0);
        m_Scene->Track(*m_Material);
        log.Clear(); // a shader made from code warns that it has no text until it gets its own
    }
    void TearDown() override
    {
        m_Scene.reset(); // the objects free their device resources while the context lives
        GLES30SceneTest::TearDown();
    }

    // Builds a sprite with the quad's own corners and a renderer that shows it. The move is left
    // out here, as it belongs to the batch instance and not to the sprite.
    SpriteRenderer& MakeSpriteRenderer(const Placed& placed)
    {
        Sprite& sprite = m_Scene->MakeDetached<Sprite>();
        SpriteRenderData& data = sprite.GetRenderDataForEdit();
        data.texture = PPtr<Texture2D>(m_Texture);
        for (int corner = 0; corner < 4; ++corner)
        {
            // Bit 0 of the corner picks right over left and bit 1 picks top over bottom: corner 2
            // is binary 10, so u = 0, v = 1, the top left. RawSpritesFrame numbers its corners the
            // same way.
            const float u = float(corner & 1), v = float(corner >> 1);
            data.vertices.push_back({Vector3f(u != 0 ? placed.right : placed.left, v != 0 ? placed.top : placed.bottom, 0.0f),
                                     Vector2f(u, v)});
        }
        // Two counter-clockwise triangles that share the diagonal from corner 1 to corner 2.
        data.indices = {0, 1, 2, 2, 1, 3};
        data.uvDirty = false; // the UVs above, not the ones a texture rectangle would give
        SpriteRenderer& renderer = m_Scene->AddComponent<SpriteRenderer>(m_Scene->MakeActive("sprite"));
        renderer.SetSprite(PPtr<Sprite>(&sprite));
        renderer.m_Color = placed.tint;
        return renderer;
    }

    // The same quads in raw GL: texture times the tint's bytes, blended by source alpha over black.
    std::vector<uint8_t> RawSpritesFrame(const std::vector<Placed>& sprites)
    {
        std::string error;
        GLuint program = ovrintest::LinkTestProgram(
            "#version 300 es\nin vec4 p;\nin vec4 c;\nin vec2 t;\nout vec4 vc;\nout vec2 vt;\n"
            "void main() { gl_Position = p; vc = c; vt = t; }\n",
            "#version 300 es\nprecision mediump float;\nuniform sampler2D s;\nin vec4 vc;\nin vec2 vt;\nout vec4 o;\n"
            "void main() { o = vc * texture(s, vt); }\n",
            error);
        EXPECT_NE(program, 0u) << error;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexels);
        // The default minifying filter reads mipmaps. With one level uploaded the texture would
        // then be incomplete and sample as black, so a filter without mipmaps has to be set.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Tightly packed at 24 bytes: 12 of position, 4 of colour, 8 of UV. The attribute pointers
        // below take their stride and offsets from this layout.
        struct Vertex
        {
            float x, y, z;
            uint8_t color[4];
            float u, v;
        };
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        for (const Placed& placed : sprites)
        {
            // The tint goes through bytes here, as it does in the sprite's vertices, so both draws
            // lose the same precision.
            ColorRGBA32 tint;
            Object::ColorToRGBA32(tint, placed.tint);
            // Index of the quad's first vertex in the shared buffer. The second quad has base 4
            // and gets the indices 4, 5, 6, 6, 5, 7.
            const uint16_t base = uint16_t(vertices.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                const float u = float(corner & 1), v = float(corner >> 1);
                // There is no matrix in this shader, so the move is added to the corners. A quad
                // from -1 to -0.5 in x with moveX 0.5 lands between -0.5 and 0.
                vertices.push_back({(u != 0 ? placed.right : placed.left) + placed.moveX,
                                    (v != 0 ? placed.top : placed.bottom) + placed.moveY, 0.0f,
                                    {tint.r, tint.g, tint.b, tint.a}, u, v});
            }
            for (uint16_t index : {0, 1, 2, 2, 1, 3})
                indices.push_back(uint16_t(base + index));
        }
        GLuint buffers[2] = {};
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        // Two bytes per index, matching GL_UNSIGNED_SHORT in the draw call.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        glUseProgram(program);
        // Texture unit 0, the one made active when the texture was bound.
        glUniform1i(glGetUniformLocation(program, "s"), 0);
        const GLint p = glGetAttribLocation(program, "p"), c = glGetAttribLocation(program, "c"),
                    t = glGetAttribLocation(program, "t");
        glEnableVertexAttribArray(GLuint(p));
        glEnableVertexAttribArray(GLuint(c));
        glEnableVertexAttribArray(GLuint(t));
        // Three floats feed a vec4, and GL fills the missing w with 1, so the positions reach clip
        // space unchanged.
        glVertexAttribPointer(GLuint(p), 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
        // GL_TRUE scales the bytes 0 to 255 into 0 to 1, so a tint byte of 255 leaves the texel as
        // it is.
        glVertexAttribPointer(GLuint(c), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        glVertexAttribPointer(GLuint(t), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, u)));
        // Without a depth test the quads blend in index order, each over those before it. Depth
        // and culling are set explicitly because the device may have left either on.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // For the half-transparent white texel under a tint alpha of 0.75, source alpha is about
        // 0.5 * 0.75 = 0.38, so over black a full channel ends near 0.38.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The colour mask also limits glClear, so it has to be opened before the clear.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        std::vector<uint8_t> frame = ReadFrame();
        // An attribute array left enabled could be fetched by the device's next draw, after its
        // buffer has been deleted.
        for (GLint location : {p, c, t})
            glDisableVertexAttribArray(GLuint(location));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(2, buffers);
        glDeleteTextures(1, &texture);
        glUseProgram(0);
        glDeleteProgram(program);
        // The device caches the state the raw draw changed.
        m_Device->InvalidateState();
        return frame;
    }

    // Draws the sprites with the material's pass, alone or as one batch, and compares the frame.
    void ExpectFrameMatches(const std::vector<Placed>& sprites, bool batched, const char* name)
    {
        // The raw frame is drawn and read back first. Both paths use the same context, so the
        // engine's draw must start after RawSpritesFrame has removed its objects and made the
        // device forget its cached state.
        const std::string rawPath =
            ovrintest::WriteScenePNG(m_Home.File(std::string(name) + "-raw.png"), RawSpritesFrame(sprites));
        std::vector<SpriteRenderer*> renderers;
        for (const Placed& placed : sprites)
            renderers.push_back(&MakeSpriteRenderer(placed));
        ovrintest::PrepareUnlitOpaqueFrame(*m_Device);
        // Applies the material's state and returns the vertex channels the pass reads, which both
        // ways of drawing need to lay out their vertices.
        const VertexChannelAssigns* channels = m_Material->SetPass(0);
        ASSERT_NE(channels, nullptr);
        if (batched)
        {
            std::vector<BatchInstance> instances;
            for (size_t i = 0; i < sprites.size(); ++i)
            {
                BatchInstance instance;
                // The instance carries the move as a translation, while the sprite's vertices stay
                // where MakeSpriteRenderer put them.
                instance.worldMatrix.SetTranslate(Vector3f(sprites[i].moveX, sprites[i].moveY, 0.0f));
                instance.renderer = renderers[i];
                instance.subsetIndex = 0;
                instance.transformType = 0;
                instances.push_back(instance);
            }
            SpriteRenderer::RenderBatch(instances.data(), int(instances.size()), *channels);
        }
        else
            for (SpriteRenderer* renderer : renderers)
                renderer->Render(0, *channels);
        const std::string drawnPath = ovrintest::WriteScenePNG(m_Home.File(std::string(name) + ".png"), ReadFrame());
        // The count comes back as text from the image comparison, hence the string "0".
        EXPECT_EQ(ovrintest::DifferingPixels(drawnPath, rawPath), "0") << name;
        // Covers the raw draw as well, since both ran on the same context.
        EXPECT_EQ(GLErrorCount(), 0) << name;
        // SetUp cleared the log, so an entry here comes from the drawing itself.
        EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
    }

    // Held by pointer so that TearDown can destroy it before the base class takes the device down.
    std::unique_ptr<ovrintest::TestScene> m_Scene;
    ovrintest::LogCapture log;
    // Plain pointers to objects tracked by m_Scene; they dangle once the scene is reset.
    Texture2D* m_Texture = nullptr;
    Material* m_Material = nullptr;
};

TEST_F(SpritePixelTest, ASingleSpriteTintedAndBlended)
{
    // The texel borders fall in the middle of the quad, at x = (-0.75 + 0.5) / 2 = -0.125 and y =
    // (-0.5 + 1.0) / 2 = 0.25, so all four texels show under the tint.
    ExpectFrameMatches({{-0.75f, -0.5f, 0.5f, 1.0f, 0, 0, ColorRGBAf(1.0f, 0.5f, 0.25f, 0.75f)}}, false, "single");
}

TEST_F(SpritePixelTest, SpritesOneByOneOverlapInOrder)
{
    // The quads overlap from -0.5 to 0.25 in x and from -0.75 to 0.5 in y. The second is
    // translucent, so drawing them in the other order would give different colours there.
    ExpectFrameMatches({{-1.0f, -1.0f, 0.25f, 0.5f, 0, 0, ColorRGBAf(1, 1, 1, 1)},
                        {-0.5f, -0.75f, 1.0f, 1.0f, 0, 0, ColorRGBAf(0.5f, 1.0f, 1.0f, 0.5f)}},
                       false, "one-by-one");
}

// The batch moves each sprite by its instance's matrix on the CPU; the raw peer moves the vertices.
TEST_F(SpritePixelTest, ABatchOfMovedSpritesDrawsAsTheQuadsDrawnOneByOne)
{
    // The first two sprites have the same corners and differ in move and tint, so a batch that
    // ignored the matrices would stack them. Moved, they span x from -0.75 to -0.25 and from -0.5
    // to 0.
    ExpectFrameMatches({{-1.0f, -1.0f, -0.5f, -0.5f, 0.25f, 0.0f, ColorRGBAf(1, 1, 1, 1)},
                        {-1.0f, -1.0f, -0.5f, -0.5f, 0.5f, 1.0f, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f)},
                        {-0.25f, -0.25f, 0.5f, 0.5f, 0.375f, -0.5f, ColorRGBAf(0.25f, 0.5f, 1.0f, 0.5f)}},
                       true, "batched");
}
}
