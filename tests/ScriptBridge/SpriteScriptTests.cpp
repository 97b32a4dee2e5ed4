// OvrinEngine.Sprite, SpriteRenderer and Sprites.DataUtility through their stubs and bindings: the sprite's
// rectangles and borders, the tight-packing refusal, the renderer's sprite and the sliced-sprite geometry.

#include "Managed/Engine/Rendering/Sprite.h"
#include "Managed/Engine/Rendering/SpriteDataUtility.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"
#include "libtavrec/gc/Root.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;

// Sprites made here go into m_Objects by instance ID rather than by pointer, so a test may destroy
// its own sprite and leave only a stale ID in the list.
class SpriteScriptTest : public BridgeTest
{
protected:
    ::Sprite& MakeSprite()
    {
        ::Sprite* sprite = CreateObjectFromCode<::Sprite>();
        m_Objects.push_back(sprite->GetInstanceID());
        sprite->m_Rect = Rectf(0.0f, 0.0f, 100.0f, 50.0f);
        sprite->m_Border = Vector4f(10.0f, 20.0f, 30.0f, 40.0f);
        sprite->m_PixelsToUnits = 32.0f;
        // The trimmed rectangle is smaller than m_Rect and sits at uneven offsets, so the four
        // paddings come out different and a swapped side shows up in the checks.
        SpriteRenderData& data = sprite->GetRenderDataForEdit();
        data.textureRect = Rectf(7.0f, 8.0f, 80.0f, 40.0f);
        data.textureRectOffset = Vector2f(5.0f, 6.0f);
        return *sprite;
    }
    template <class T> static T* Wrapped(Object* object)
    {
        // Both casts are unchecked: T has to be the managed class that belongs to the native
        // object passed in.
        return static_cast<T*>(ToManagedObject(ObjectToScriptingWrapper(object)));
    }
};

TEST_F(SpriteScriptTest, TheSpritesValuesAndGeometryReachScripts)
{
    ::Sprite& sprite = MakeSprite();
    // The root holds the managed wrapper for the whole test, including the part after the native
    // sprite is gone.
    tavrec::gc::Root<engine::Sprite> managed(Wrapped<engine::Sprite>(&sprite));
    EXPECT_EQ(managed->get_rect().get_width(), 100.0f);
    EXPECT_EQ(managed->get_pixelsPerUnit(), 32.0f);
    EXPECT_EQ(managed->get_border().z, 30.0f);
    EXPECT_EQ(managed->get_texture().Get(), nullptr);
    EXPECT_EQ(managed->get_textureRect().get_x(), 7.0f);

    // Padding from the trimmed rectangle; the minimum size from the borders; no texture: the whole of it.
    const engine::Vector4 padding = engine::sprites::DataUtility::GetPadding(managed.Get());
    // Left and bottom are the trim offset itself, 5 and 6. Right is 100 - 80 - 5 = 15 and top is
    // 50 - 40 - 6 = 4.
    EXPECT_EQ(padding.x, 5.0f);
    EXPECT_EQ(padding.y, 6.0f);
    EXPECT_EQ(padding.z, 15.0f);
    EXPECT_EQ(padding.w, 4.0f);
    const engine::Vector2 minimum = engine::sprites::DataUtility::GetMinSize(managed.Get());
    // Opposite borders add up: 10 + 30 = 40 across and 20 + 40 = 60 upwards.
    EXPECT_EQ(minimum.x, 40.0f);
    EXPECT_EQ(minimum.y, 60.0f);
    EXPECT_EQ(engine::sprites::DataUtility::GetOuterUV(managed.Get()).z, 1.0f);

    // A tightly packed sprite has no texture rectangle to give.
    sprite.GetRenderDataForEdit().settingsRaw = kSpritePacked;
    std::string message;
    // The packed flag stands alone here, without the rectangle flag, and that makes the getter
    // throw instead of returning the stored rectangle.
    EXPECT_EQ(ThrownBy([&] { managed->get_textureRect(); }, &message), "OvrinException");
    EXPECT_EQ(message, "Sprite is not rectangle-packed. TextureRect is invalid.");
    // With both flags set the rectangle is valid again. The width is the trimmed 80, not the 100
    // of the sprite's own rectangle.
    sprite.GetRenderDataForEdit().settingsRaw = kSpritePacked | kSpritePackedAsRectangle;
    EXPECT_EQ(managed->get_textureRect().get_width(), 80.0f);

    // Destroyed: the empty NullReferenceException.
    Object::DestroyByInstanceID(sprite.GetInstanceID());
    EXPECT_EQ(ThrownBy([&] { managed->get_rect(); }), "NullReferenceException");
    // The static helper receives the sprite as an argument, yet a dead native object behind it
    // raises the same exception as a property read.
    EXPECT_EQ(ThrownBy([&] { engine::sprites::DataUtility::GetPadding(managed.Get()); }),
              "NullReferenceException");
}

TEST_F(SpriteScriptTest, TheRenderersSpriteIsSetClearedAndKeptByItsStaleID)
{
    // The component names are a variable argument list, so the closing nullptr is what ends it.
    GameObject& owner =
        *CreateGameObjectWithComponentList("sprite", 0, 0, "Transform", "SpriteRenderer", nullptr);
    m_Objects.push_back(owner.GetInstanceID());
    auto& renderer =
        *static_cast<::SpriteRenderer*>(owner.FindComponentOfClassID(::SpriteRenderer::kClassID));
    tavrec::gc::Root<engine::SpriteRenderer> managed(Wrapped<engine::SpriteRenderer>(&renderer));
    ::Sprite& sprite = MakeSprite();
    managed->set_sprite(Wrapped<engine::Sprite>(&sprite));
    EXPECT_EQ(renderer.GetSprite().GetInstanceID(), sprite.GetInstanceID());
    managed->set_sprite(nullptr);
    EXPECT_EQ(renderer.GetSprite().GetInstanceID(), 0);

    ::Sprite& gone = MakeSprite();
    // The ID is copied first because the reference dangles once the sprite is destroyed.
    const int32_t goneID = gone.GetInstanceID();
    tavrec::gc::Root<engine::Sprite> goneWrapper(Wrapped<engine::Sprite>(&gone));
    Object::DestroyByInstanceID(goneID);
    managed->set_sprite(goneWrapper.Get());
    // A wrapper whose sprite is destroyed is not treated as null: its old ID is stored and
    // resolves to nothing, whereas a null argument stores 0.
    EXPECT_EQ(renderer.GetSprite().GetInstanceID(), goneID);
    EXPECT_EQ(renderer.GetSprite().Resolve(), nullptr);
}
}
}
