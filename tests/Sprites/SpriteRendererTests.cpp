// The sprite renderer on the recording device: one-by-one draws, batch runs split at 2048 indices, the packed
// tint, the texture properties, the default material and the animation binding of "m_Sprite".

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/BuiltinResourceLookup.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"
#include "Runtime/Rendering/BatchInstance.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Runs the renderer against a device that logs its calls and keeps the vertex data written to it,
// so the tests can check chunk sizes and bytes without a GL context.
class SpriteRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        // The current device is global, so the earlier one is kept for TearDown to put back before
        // m_Device is destroyed.
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The query is global too. Left in place, it would change how later tests pack their
        // tints.
        SetColorSpaceQuery(nullptr);
        SetCurrentGfxDevice(m_Previous);
    }

    // A sprite of triangles quads of one unit each: 6 indices and 4 vertices a quad.
    Sprite& MakeSprite(uint32_t quads)
    {
        Sprite& sprite = m_Scene.MakeDetached<Sprite>();
        SpriteRenderData& data = sprite.GetRenderDataForEdit();
        for (uint32_t q = 0; q < quads; ++q)
        {
            // Indices are 16 bits wide, which allows 16384 quads of 4 vertices before the base
            // wraps. The largest sprite in these tests has 500 quads, or 2000 vertices.
            const uint16_t base = uint16_t(data.vertices.size());
            // Quad q covers x from q to q + 1 and shares no vertex with its neighbour, which keeps
            // the counts at exactly 4 vertices and 6 indices a quad.
            for (int corner = 0; corner < 4; ++corner)
                data.vertices.push_back({Vector3f(float(q + (corner & 1)), float(corner >> 1), 0.0f),
                                         Vector2f(float(corner & 1), float(corner >> 1))});
            for (uint16_t index : {0, 1, 2, 2, 1, 3})
                data.indices.push_back(uint16_t(base + index));
        }
        // The bounds follow this rectangle and not the vertices: the bounds test expects half
        // sizes of 1 by 0.5, while a single unit quad would give 0.5 by 0.5.
        sprite.m_Rect = Rectf(0.0f, 0.0f, 200.0f, 100.0f);
        return sprite;
    }

    // A null sprite gives a renderer with nothing to draw, which the batch test uses as an item to
    // skip.
    SpriteRenderer& MakeRenderer(Sprite* sprite)
    {
        SpriteRenderer& renderer = m_Scene.AddComponent<SpriteRenderer>(m_Scene.MakeActive("sprite"));
        if (sprite != nullptr)
            renderer.SetSprite(PPtr<Sprite>(sprite));
        return renderer;
    }

    // The instance points at the renderer without owning it, so the renderer must outlive the
    // batch call.
    static BatchInstance Instance(SpriteRenderer& renderer)
    {
        BatchInstance instance;
        instance.worldMatrix.SetIdentity();
        instance.renderer = &renderer;
        instance.subsetIndex = 0;
        instance.transformType = 0;
        return instance;
    }

    // The index counts of the chunks the device took, in order.
    std::vector<uint32_t> ChunkIndexCounts() const
    {
        std::vector<uint32_t> counts;
        // Comparing rfind at position 0 with 0 is a prefix test. Entries of other calls are passed
        // over, as is one that does not yield all four numbers.
        for (const std::string& entry : m_Device.log)
            if (entry.rfind("DynamicVBO::GetChunk", 0) == 0)
            {
                unsigned mask, vertices, indices, mode;
                if (std::sscanf(entry.c_str(), "DynamicVBO::GetChunk %u %u %u %u", &mask, &vertices, &indices,
                                &mode) == 4)
                    counts.push_back(indices);
            }
        return counts;
    }

    // Declared before m_Scene, so it is destroyed after the scene's objects.
    ovrintest::FakeGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    ovrintest::TestScene m_Scene;
};
} // namespace

TEST_F(SpriteRendererTest, RunsSplitAtTheIndexLimitAndSkipUndrawableItems)
{
    // 1200, 900 and 600 indices: the first alone (2100 > 2048), then the other two together.
    SpriteRenderer& a = MakeRenderer(&MakeSprite(200));
    SpriteRenderer& b = MakeRenderer(&MakeSprite(150));
    SpriteRenderer& c = MakeRenderer(&MakeSprite(100));
    SpriteRenderer& empty = MakeRenderer(nullptr); // skipped inside the run
    // The empty renderer sits between b and c on purpose: skipping it must not end the run, so b
    // and c still share a chunk.
    const BatchInstance items[4] = {Instance(a), Instance(b), Instance(empty), Instance(c)};
    VertexChannelAssigns channels;
    SpriteRenderer::RenderBatch(items, 4, channels);
    // The limit is tested before an item joins: 1200 + 900 = 2100 is too many, so a is flushed
    // alone, and 900 + 600 = 1500 fits.
    EXPECT_EQ((std::vector<uint32_t>{1200, 1500}), ChunkIndexCounts());
    EXPECT_TRUE(a.GetSprite()->HasRenderFence()); // stamped for the render thread

    // One sprite past the limit draws alone.
    m_Device.log.clear();
    // 500 quads make 3000 indices, over the limit by themselves. The waiting 600 are flushed
    // first, and the large sprite then goes out whole instead of being cut.
    SpriteRenderer& large = MakeRenderer(&MakeSprite(500));
    const BatchInstance alone[2] = {Instance(c), Instance(large)};
    SpriteRenderer::RenderBatch(alone, 2, channels);
    EXPECT_EQ((std::vector<uint32_t>{600, 3000}), ChunkIndexCounts());
}

TEST_F(SpriteRendererTest, ASingleDrawWritesTheTintedGeometryInTheChannelsAsked)
{
    SpriteRenderer& renderer = MakeRenderer(&MakeSprite(1));
    renderer.m_Color = ColorRGBAf(1.0f, 0.0f, 0.5f, 1.0f);
    VertexChannelAssigns channels;
    renderer.Render(0, channels);
    // Fatal on failure, because the checks below read the fourth vertex from the released data.
    ASSERT_EQ(4u, m_Device.dynamicVBO.releasedVertices);
    EXPECT_EQ(6u, m_Device.dynamicVBO.releasedIndices);
    // Position (12), colour (4), uv (8) per vertex when the pass asks for neither normals nor tangents.
    struct Vertex
    {
        Vector3f position;
        uint32_t color;
        Vector2f uv;
    };
    const auto* vertices = reinterpret_cast<const Vertex*>(m_Device.dynamicVBO.vertices.data());
    // Corner 3 is the top right of the unit quad, where position and UV are both (1, 1).
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 0.0f), vertices[3].position);
    // Red is in the lowest byte and alpha in the highest: 1.0, 0.0, 0.5, 1.0 become FF, 00, 80,
    // FF, with 127.5 rounded up to 128.
    EXPECT_EQ(0xFF8000FFu, vertices[3].color);
    EXPECT_EQ(Vector2f(1.0f, 1.0f), vertices[3].uv);
    // Bits 0, 2 and 3 are written even when the pass asks for nothing. Asking for everything adds
    // bits 1 and 5, and the other bits are dropped.
    EXPECT_EQ(0x2Fu, SpriteVertexChannels(0xFFu));
    EXPECT_EQ(0x0Du, SpriteVertexChannels(0x0u));
}

TEST_F(SpriteRendererTest, TheTintPacksLinearAndClamped)
{
    SpriteRenderer& renderer = MakeRenderer(nullptr);
    // Answering 1 selects linear colour. An sRGB value of 0.5 is about 0.214 in linear light, and
    // 0.214 * 255 rounds to 55. Alpha is not converted and stays 128.
    SetColorSpaceQuery([] { return 1; });
    renderer.m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(ColorRGBA32(55, 55, 55, 128).GetPacked(), renderer.GetPackedColor());
    // With no query the channels are packed without conversion, so the remaining cases show the
    // clamping alone.
    SetColorSpaceQuery(nullptr);
    renderer.m_Color = ColorRGBAf(2.0f, -1.0f, 1.0f, 0.0f);
    EXPECT_EQ(ColorRGBA32(255, 0, 255, 0).GetPacked(), renderer.GetPackedColor());
    // A NaN channel (from a script or a file) packs as 0; infinities clamp.
    renderer.m_Color = ColorRGBAf(std::nanf(""), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 0.2f);
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 51).GetPacked(), renderer.GetPackedColor());
}

TEST_F(SpriteRendererTest, SettingASpriteBindsItsTextureOnceAndTheBoundsFollowIt)
{
    Texture2D& texture = m_Scene.MakeDetached<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(64, 32, kTexFormatRGBA32, 0, 1, 0));
    Sprite& sprite = MakeSprite(1);
    // The texture has to be in the sprite before MakeRenderer, since it is SetSprite that copies
    // the texture's properties into the block.
    sprite.GetRenderDataForEdit().texture = PPtr<Texture2D>(&texture);
    SpriteRenderer& renderer = MakeRenderer(&sprite);
    PropertyOverrideBlock* block = renderer.GetCustomProperties();
    ASSERT_NE(nullptr, block);
    // The last two components hold the texture's width and height in texels, here 64 and 32.
    const float* texel = block->FindVector(Fragmora::PropertyID("_MainTex_TexelSize"));
    ASSERT_NE(nullptr, texel);
    EXPECT_EQ(64.0f, texel[2]);
    EXPECT_EQ(32.0f, texel[3]);
    const uint32_t hash = renderer.GetPropertyBlockHash();
    renderer.SetSprite(PPtr<Sprite>(&sprite)); // the same sprite: nothing changes
    // An equal hash means that the property block was not altered by setting the same sprite
    // again.
    EXPECT_EQ(hash, renderer.GetPropertyBlockHash());

    renderer.UpdateLocalAABB();
    EXPECT_EQ(Vector3f(1.0f, 0.5f, 0.1f), renderer.GetTransformInfo().localAABB.GetExtent());
}

TEST_F(SpriteRendererTest, ResetInstallsTheDefaultMaterialAndClipsSwapSpritesByObjectCurves)
{
    // The lookup lambda captures nothing, so it reaches the material through a static. The static
    // is assigned anew on each run, as the material belongs to that run's scene.
    static Material* s_Default = nullptr;
    s_Default = &m_Scene.MakeDetached<Material>();
    SetBuiltinResourceLookup(
        [](int classID, const char* name) -> Object*
        {
            return classID == Material::kClassID && std::string(name) == "Sprites-Default.mat" ? s_Default
                                                                                               : nullptr;
        });
    SpriteRenderer& renderer = MakeRenderer(nullptr);
    renderer.Reset();
    ASSERT_EQ(1, renderer.GetMaterialCount());
    EXPECT_TRUE(renderer.GetMaterial(0) == PPtr<Material>(s_Default));
    // Removed before the scene goes, or later lookups would return a destroyed material.
    SetBuiltinResourceLookup(nullptr);

    IAnimationBinding* binding = FindIAnimationBinding(SpriteRenderer::kSpriteBindingType);
    ASSERT_NE(nullptr, binding);
    EXPECT_EQ(SpriteRenderer::kClassID, GetIAnimationBindingClassID(SpriteRenderer::kSpriteBindingType));
    GenericBinding generic;
    EXPECT_FALSE(binding->GenerateBinding("m_Sprite", false, generic)); // a float curve
    EXPECT_TRUE(binding->GenerateBinding("m_Sprite", true, generic));
    Sprite& next = MakeSprite(2);
    BoundCurve bound;
    bound.targetObject = &renderer;
    // An object curve carries instance IDs. The binding turns the ID into the renderer's sprite,
    // which the last two checks read back both as an ID and as an object.
    binding->SetPPtrValue(bound, next.GetInstanceID());
    EXPECT_EQ(next.GetInstanceID(), binding->GetPPtrValue(bound));
    EXPECT_EQ(&next, renderer.GetSprite().Resolve());
}

TEST_F(SpriteRendererTest, AStoredObjectCurveSwapsTheSpriteThroughTheBindingCache)
{
    Sprite& first = MakeSprite(1);
    SpriteRenderer& renderer = MakeRenderer(&first);
    GenericBinding generic;
    // Class ID and custom type together lead the binding cache to the sprite binding, and the flag
    // marks the curve as one of objects instead of floats.
    generic.classID = SpriteRenderer::kClassID;
    generic.customType = SpriteRenderer::kSpriteBindingType;
    generic.isPPtrCurve = true;
    ASSERT_TRUE(FindIAnimationBinding(SpriteRenderer::kSpriteBindingType)->GenerateBinding("m_Sprite", true, generic));
    Transform& transform = *renderer.GetGameObject().QueryComponent<Transform>();
    BoundCurve bound;
    // The search starts at the transform and finds the renderer on the same game object. The
    // result is the class of the objects that the curve assigns, or -1 when nothing was bound.
    ASSERT_EQ(Sprite::kClassID, BindPPtrCurve(generic, transform, bound));
    EXPECT_EQ(&renderer, bound.targetObject);
    EXPECT_EQ(SpriteRenderer::kSpriteBindingType, bound.kind);
    EXPECT_EQ(first.GetInstanceID(), GetBoundPPtrValue(bound));
    Sprite& next = MakeSprite(2);
    // False does not mean that the write failed: the sprite has changed, as the next two checks
    // show.
    EXPECT_FALSE(SetBoundPPtrValue(bound, next.GetInstanceID())) << "custom bindings report no change";
    EXPECT_EQ(&next, renderer.GetSprite().Resolve());
    EXPECT_EQ(next.GetInstanceID(), GetBoundPPtrValue(bound));
    // A game object without a sprite renderer binds nothing.
    BoundCurve none;
    EXPECT_EQ(-1, BindPPtrCurve(generic, *m_Scene.MakeActive("bare").QueryComponent<Transform>(), none));
    EXPECT_EQ(nullptr, none.targetObject);
}

// A stored sprite whose indices reach past its vertices (none at all, or fewer than they name) is
// refused its triangles on load, with one error naming it, and draws nothing alone or in a batch.
TEST_F(SpriteRendererTest, AStoredSpriteWhoseIndicesPassItsVerticesDrawsNothing)
{
    // One stored sprite: how many of its four vertices are kept, the indices saved with them, and
    // whether it should still draw after loading.
    struct Row
    {
        const char* what;
        size_t keptVertices;
        std::vector<uint16_t> indices;
        bool draws;
    };
    // Four vertices allow the indices 0 to 3, so 4 is the first bad one. 65535 guards the 16-bit
    // edge, where adding one to the largest index would wrap to 0 and make it look valid.
    const Row rows[] = {{"whole", 4, {0, 1, 2, 2, 1, 3}, true},
                        {"no vertices", 0, {0, 1, 2}, false},
                        {"an index one past", 4, {0, 1, 4}, false},
                        {"the largest index", 4, {0, 1, 65535}, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Sprite& stored = MakeSprite(1);
        stored.SetName("tile");
        SpriteRenderData& data = stored.GetRenderDataForEdit();
        data.vertices.resize(row.keptVertices);
        data.indices = row.indices;
        // A second object receives the data, so what is drawn has passed through writing and
        // reading and is not the geometry set up above.
        Sprite& read = m_Scene.MakeDetached<Sprite>();
        // Made anew for each row, so the count below covers just this sprite's reading and
        // AfterLoad.
        ovrintest::LogCapture log;
        ovrintest::ReadObject(read, ovrintest::WriteObject(stored));
        read.AfterLoad(0);
        EXPECT_EQ(log.CountMessagesContaining("Sprite 'tile' has indices past its"), row.draws ? 0u : 1u);
        // Drops the device calls of the row before, since the chunk counts below are for this row
        // alone.
        m_Device.log.clear();
        SpriteRenderer& renderer = MakeRenderer(&read);
        VertexChannelAssigns channels;
        renderer.Render(0, channels);
        const BatchInstance items[2] = {Instance(renderer), Instance(renderer)};
        SpriteRenderer::RenderBatch(items, 2, channels);
        // A whole sprite gives 6 indices drawn alone, then one chunk of 12 for the batch of two. A
        // refused sprite must not even ask the device for a chunk.
        EXPECT_EQ(ChunkIndexCounts(), row.draws ? (std::vector<uint32_t>{6, 12}) : std::vector<uint32_t>{});
    }
}
