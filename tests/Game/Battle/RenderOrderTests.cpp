// Render queues of effect trees and heroes, the sheet and scrolling texture animators and the timed
// destruction, under the engine's stepped clock.

#include "Game/Battle/AnimationSpriteSheet3.tav.h"
#include "Game/Battle/AnimationUV2.tav.h"
#include "Game/Battle/CDestroy.tav.h"
#include "Game/Battle/CRenderQueue.tav.h"
#include "Game/Battle/CRenderQueueHero.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Renderer.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"
#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"

namespace battletest
{
namespace
{
// Adds a component by type and hands it back under that type, so callers can set its own fields.
template <class T> Ref<T> Add(engine::GameObject* go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

class RenderOrderTest : public BattleTest
{
protected:
    // An object under parent (a root for null) drawing with the material.
    Ref<engine::Renderer> MakeRenderer(const char* name, engine::GameObject* parent, engine::Material* material)
    {
        Ref<engine::GameObject> go = MakeObject(name);
        if (parent != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        go->AddComponent(engine::TypeObjectOf<engine::MeshFilter>());
        Ref<engine::Renderer> renderer = Add<engine::MeshRenderer>(go.Get());
        renderer->set_material(material);
        return renderer;
    }
};

TEST_F(RenderOrderTest, CRenderQueueSetsTheWholeTreeWithoutARendererAtItsRoot)
{
    // The root has no renderer of its own and the grandchild hangs below another renderer, so the
    // walk has to go on past both.
    Ref<engine::GameObject> root = MakeObject("effect");
    Ref<engine::Material> shared = MakeMaterial();
    Ref<engine::Renderer> child = MakeRenderer("child", root.Get(), shared.Get());
    Ref<engine::Renderer> grandchild = MakeRenderer("grandchild", child->get_gameObject().Get(), shared.Get());
    Ref<engine::Renderer> other = MakeRenderer("other", nullptr, shared.Get());
    Ref<gamebattle::CRenderQueue> queue = Add<gamebattle::CRenderQueue>(root.Get());
    // Set before the first frame, in which the component applies it.
    queue->renderQueue = 3100;
    Frame(0.1f);
    EXPECT_EQ(child->get_material()->get_renderQueue(), 3100);
    EXPECT_EQ(grandchild->get_material()->get_renderQueue(), 3100);
    EXPECT_NE(shared->get_renderQueue(), 3100) << "the tree's own instances, not the shared material";
    // Read through the shared material, because get_material would give this renderer an instance
    // of its own.
    EXPECT_NE(other->get_sharedMaterial()->get_renderQueue(), 3100);
}

TEST_F(RenderOrderTest, CRenderQueueHeroOrdersTheSharedMaterials)
{
    // Where the component can find the material: an animation assigned to it, one held by a
    // ZemmoHero on the same object, a renderer on the object itself, or nowhere.
    enum class Hero { AnimationSet, FoundOnTheHero, OwnRenderer, Nothing };
    for (Hero hero : {Hero::AnimationSet, Hero::FoundOnTheHero, Hero::OwnRenderer, Hero::Nothing})
    {
        SCOPED_TRACE(int(hero));
        // Made anew in each pass, since the 4000 written into a shared material would stay for the
        // next. The twin is drawn by nothing and shows the default queue that the last pass
        // expects.
        Ref<engine::Material> shared = MakeMaterial();
        Ref<engine::Material> twin = MakeMaterial();
        Ref<boneanim::BoneAnimation> animation;
        Ref<engine::GameObject> go;
        if (hero == Hero::OwnRenderer)
            go = MakeRenderer("hero", nullptr, shared.Get())->get_gameObject();
        else
            go = MakeObject("hero");
        if (hero == Hero::AnimationSet || hero == Hero::FoundOnTheHero)
        {
            // The character's own object, drawn with the shared material.
            Ref<engine::GameObject> body = MakeObject("body");
            body->get_transform()->SetParent(go->get_transform(), false);
            animation = Add<boneanim::BoneAnimation>(body.Get());
            animation->atlasMaterial = shared;
            const std::vector<uint8_t> bytes = bonekit::EncodeCharacter(bonewriter::MakeChainCharacter(2, {"hero_stand"}));
            auto array = tavrec::vm::ArrayOf<uint8_t>::New(int32_t(bytes.size()));
            std::copy(bytes.begin(), bytes.end(), array->Data());
            animation->LoadCharacter(array, Managed("hero.bytes"));
            MakeRenderer("sharing", nullptr, shared.Get());
        }
        if (hero == Hero::FoundOnTheHero)
            Add<gamebattle::ZemmoHero>(go.Get())->boneAnimation = animation;
        Ref<gamebattle::CRenderQueueHero> queue = Add<gamebattle::CRenderQueueHero>(go.Get());
        if (hero == Hero::AnimationSet)
            queue->boneAnimation = animation;
        ovrintest::LogCapture log;
        Frame(0.1f);
        EXPECT_EQ(shared->get_renderQueue(), hero == Hero::Nothing ? twin->get_renderQueue() : 4000);
        // The three passes that find a material log no such message; the last logs exactly one.
        EXPECT_EQ(log.CountMessagesContaining("CRenderQueueHero: neither a bone animation's renderer"), hero == Hero::Nothing ? 1u : 0u);
    }
}

TEST_F(BattleTest, SheetAndScrollingTextures)
{
    Ref<engine::GameObject> go = MakeObject("sheet");
    Ref<gamebattle::AnimationSpriteSheet3> sheet = Add<gamebattle::AnimationSpriteSheet3>(go.Get());
    struct Case
    {
        float time;
        float x, y;
    };
    // Frame int(time x 24) mod 8 of 4 by 2, rows from the top.
    const Case cases[] = {{1.0f, 0.0f, 0.5f}, {1.125f, 0.75f, 0.5f}, {1.25f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.5f}};
    // At 1.125 s the frame is 27 mod 8 = 3, the last column of the top row: x = 3 / 4. At 1.25 s
    // it is 30 mod 8 = 6, column 2 of the lower row: x = 2 / 4. The y offset counts from the
    // bottom, so the top row has 0.5 and the lower one 0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        const engine::Vector2 offset = sheet->FrameOffset(c.time);
        EXPECT_NEAR(offset.x, c.x, 1e-5f);
        EXPECT_NEAR(offset.y, c.y, 1e-5f);
    }
    // Without a renderer each frame does nothing.
    Frame(0.125f);
    Ref<gamebattle::AnimationUV2> scroll = Add<gamebattle::AnimationUV2>(go.Get());
    // The starting speed is 0.5 a second: 0.9 + 0.5 * 0.125 = 0.9625.
    EXPECT_NEAR(scroll->Scrolled(0.9f, 0.125f), 0.9625f, 1e-5f);
    // The sum is 1.0425; the excess is dropped, not carried over as 0.0425.
    EXPECT_EQ(scroll->Scrolled(0.98f, 0.125f), 0.0f) << "past 1 it wraps to 0";
    scroll->speed = -0.5f;
    // Here 0.02 - 0.0625 = -0.0425 gives exactly 1 in the same way.
    EXPECT_EQ(scroll->Scrolled(0.02f, 0.125f), 1.0f) << "below 0 it wraps to 1";
    Frame(0.125f);
}

TEST_F(BattleTest, CDestroyRemovesItsObjectTwoSecondsAfterStart)
{
    Ref<engine::GameObject> go = MakeObject("spark");
    Add<gamebattle::CDestroy>(go.Get());
    Frame(0.25f); // its start
    // Quarter seconds are exact in binary, so no rounding error builds up over these frames.
    for (int i = 0; i < 7; ++i)
        Frame(0.25f);
    EXPECT_TRUE(engine::Object::op_Implicit(go)) << "1.75 s";
    // The first of these two frames reaches exactly 2 s and the second 2.25 s, so the check
    // doesn't hang on whether the object goes at the limit or just past it.
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_FALSE(engine::Object::op_Implicit(go));
}
}
}
