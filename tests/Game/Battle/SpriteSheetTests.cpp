// The texture sheet on a quad under the battle clock: frame offsets of a 4 by 2 sheet, the cap on a
// long frame, the end of a sheet that does not loop, its duration and facing, and its quad.

#include "Game/Battle/CSprite2DAnim.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "tests/Game/Battle/BattleFixture.h"

namespace battletest
{
namespace
{
using gamebattle::CSprite2DAnim;

// Checks a texture sheet's arithmetic in three steps: the offset of a given index, the index after
// stepped frames, and the facing and quad made from two positions and a texture. The sheets come
// from one helper, which sets the 4 by 2 tiles while the object is inactive and activates it last,
// so whatever runs on activation finds them.
Ref<CSprite2DAnim> MakeSheet(engine::GameObject* go, bool active = true)
{
    go->SetActive(false);
    Ref<CSprite2DAnim> sheet = engine::ComponentAs<CSprite2DAnim>(go->AddComponent(engine::TypeObjectOf<CSprite2DAnim>()).Get());
    sheet->uvAnimationTileX = 4;
    sheet->uvAnimationTileY = 2;
    go->SetActive(active);
    return sheet;
}

TEST_F(BattleTest, SheetFrameOffsets)
{
    Ref<CSprite2DAnim> sheet = MakeSheet(MakeObject("sheet").Get());
    EXPECT_EQ(sheet->size.x, 0.25f);
    EXPECT_EQ(sheet->size.y, 0.5f);
    struct Case
    {
        float index;
        float x, y;
    };
    // Rows count from the top of the texture while y grows upwards. Index 5 is column 5 % 4 = 1
    // and row 5 / 4 = 1, so x is 0.25 and y is 0; index 2 stays in the top row at y 0.5. A
    // fraction is dropped, so 7.9 shows cell 7.
    const Case cases[] = {{5.0f, 0.25f, 0.0f}, {2.0f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.5f}, {7.9f, 0.75f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        sheet->index = c.index;
        EXPECT_NEAR(sheet->FrameOffset().x, c.x, 1e-6f);
        EXPECT_NEAR(sheet->FrameOffset().y, c.y, 1e-6f);
    }
}

TEST_F(BattleTest, SheetStepsByCappedBattleTime)
{
    gamebattle::GameTime::Spawn();
    Ref<engine::GameObject> go = MakeObject("sheet");
    Ref<CSprite2DAnim> sheet = MakeSheet(go.Get());
    sheet->spriteCount = 8;
    EXPECT_EQ(sheet->OnInit(false, 3.0f), 0.8f) << "8 frames at 10 a second";
    EXPECT_EQ(sheet->OnInit(true, 3.0f), 3.0f);
    Frame(0.1f);
    sheet->index = 0.0f;
    // A 0.5 s hitch outside a battle passes whole to the clock, and the sheet takes 0.2 s of it.
    Frame(0.5f);
    EXPECT_NEAR(sheet->index, 2.0f, 1e-4f);
    EXPECT_NEAR(sheet->GetTime(), 0.25f, 1e-5f);
    // Each capped frame adds 0.2 s at 10 a second, two cells: two frames go from 2 to 6, and the
    // third reaches the count of 8 and wraps.
    Frame(0.5f);
    Frame(0.5f);
    EXPECT_NEAR(sheet->index, 6.0f, 1e-4f);
    Frame(0.5f);
    EXPECT_EQ(sheet->index, 0.0f) << "a looping sheet starts again";
    sheet->OnInitBuff(0);
    EXPECT_FALSE(sheet->mLoop);
    // From index 0, three capped frames reach 6 and leave the object alive; the fourth reaches 8.
    for (int i = 0; i < 3; ++i)
        Frame(0.5f);
    EXPECT_TRUE(engine::Object::op_Implicit(go));
    Frame(0.5f);
    EXPECT_FALSE(engine::Object::op_Implicit(go)) << "a sheet that does not loop ends its object";
}

TEST_F(BattleTest, SheetFacingAndQuad)
{
    Ref<engine::GameObject> go = MakeObject("sheet");
    go->SetActive(false);
    Ref<CSprite2DAnim> sheet = MakeSheet(go.Get(), false);
    sheet->mPosBegin = engine::Vector3{100, 0, 0};
    sheet->mPosEnd = engine::Vector3{0, 0, 0};
    auto texture = tavrec::vm::New<engine::Texture2D>(64, 32);
    m_Made.push_back(texture.Get());
    sheet->Maintexture = texture;
    sheet->locaScale = 0.5f;
    go->SetActive(true);
    EXPECT_EQ(go->get_transform()->get_localScale().x, -1.0f) << "flying left";
    sheet->mPosEnd = engine::Vector3{200, 0, 0};
    sheet->Onfangxiang();
    EXPECT_EQ(go->get_transform()->get_localScale().x, 1.0f);

    sheet->CreateParticle();
    ASSERT_NE(sheet->newEffect, nullptr);
    m_Made.push_back(sheet->newEffect.Get());
    EXPECT_EQ(sheet->Tilex, 8.0f) << "64 pixels by 0.5 over 4 columns";
    // 32 pixels by 0.5 over 2 rows.
    EXPECT_EQ(sheet->Tiley, 8.0f);
    EXPECT_EQ(sheet->spriteCount, 8) << "all the cells";
    EXPECT_EQ(sheet->mesh->get_vertexCount(), 4);
    EXPECT_TRUE(ReferenceEquals(sheet->newEffect->get_transform()->get_parent(), go->get_transform()));
    EXPECT_EQ(sheet->newEffect->get_transform()->get_localPosition().z, -1.0f);
}
}
}
