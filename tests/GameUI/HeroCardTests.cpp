// The hero card over fixture rows: the badge and stars by quality, a prefab with too few star
// objects, the description's line breaks, the flip's two sides and its blocked taps, Init on a
// flipped card, a card that cannot turn, and a hero the tables lack.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Hero/UIHeroCardBase.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <cstdint>
#include <string>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIHeroCardBase;
using tavrec::vm::New;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;

// Swaps the static hero table for a three-row one before each test and puts the old one back
// afterwards, so rows edited here do not reach other tests. The card is made once the rows are in
// place.
class HeroCardTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        // The old table goes into a root before the static is overwritten, which keeps it alive
        // until TearDown restores it.
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        ConfigsData::cfg_hero = New<HeroRows>();
        // Key, id and quality are the same number in each row, so Init(6) shows the hero of
        // quality 6.
        for (uint32_t quality : {5u, 6u, 7u})
        {
            auto hero = New<ConfigsData::Hero>();
            hero->id = quality;
            hero->quality = quality;
            hero->color = 4;
            hero->name = Text("Card");
            hero->about = Text("first/nsecond/n");
            hero->card = Text("hero_card");
            hero->pos = engine::Vector3{1.0f, 2.0f, 0.0f};
            hero->scale = engine::Vector3{2.0f, 2.0f, 1.0f};
            ConfigsData::cfg_hero->Set(quality, hero);
        }
        m_Card = MakeCard(3).Get();
    }
    void TearDown() override
    {
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        ScriptFrameTest::TearDown();
    }

    // Takes the number of star objects because the card's behaviour depends on whether the prefab
    // has enough of them. It runs one frame before returning, so Start has happened by the time a
    // test calls Init.
    Ref<UIHeroCardBase> MakeCard(int stars)
    {
        Ref<engine::GameObject> go = MakeObject("Card");
        Ref<UIHeroCardBase> card = Add<UIHeroCardBase>(go);
        card->lb_name = Add<uikit::UILabel>(MakeObject("Name", go));
        card->lb_heroDesc = Add<uikit::UILabel>(MakeObject("About", go));
        card->sp_quality = Add<uikit::UISprite>(MakeObject("Badge", go));
        card->te_heroCard = Add<uikit::UITexture>(MakeObject("Picture", go));
        card->go_descBg = MakeObject("Back", go);
        // The back begins hidden and the tween disabled, so a shown back in a test comes from a
        // flip.
        card->go_descBg->SetActive(false);
        card->tw = Add<uikit::TweenRotation>(go).Get();
        card->tw->set_enabled(false);
        for (int i = 0; i < stars; ++i)
            card->stars->Add(MakeObject("Star", go));
        Frame(); // Start
        return card;
    }
    // Reads each star's own active flag, so the state of its parents does not affect the count.
    static int ActiveStars(Ref<UIHeroCardBase> card)
    {
        int on = 0;
        for (int32_t i = 0; i < card->stars->Count(); ++i)
            on += Ref<engine::GameObject>(card->stars->Get(i))->get_activeSelf() ? 1 : 0;
        return on;
    }
    void Tap() { m_Card->get_gameObject()->SendMessage(Text("OnClick")); }
    bool BackShown() const { return m_Card->go_descBg->get_activeSelf(); }

    tavrec::gc::Root<UIHeroCardBase> m_Card;

private:
    tavrec::gc::Root<HeroRows> m_HeroesWas;
};

TEST_F(HeroCardTest, TheBadgeAndStarsFollowTheQuality)
{
    struct Case
    {
        uint32_t quality;
        const char* badge;
        int stars;
    };
    // One card goes through all three cases. The step from three stars to one also proves that
    // stars lit by an earlier Init are put out again.
    for (const Case& c : {Case{5, "2", 2}, Case{6, "3", 3}, Case{7, "1", 1}})
    {
        SCOPED_TRACE(c.quality);
        m_Card->Init(c.quality);
        EXPECT_EQ(Utf8(m_Card->sp_quality->get_spriteName()), c.badge);
        EXPECT_EQ(ActiveStars(m_Card.Get()), c.stars);
    }
    EXPECT_EQ(Utf8(m_Card->lb_heroDesc->get_text()), "first\nsecond\n") << "\"/n\" is a line break";
    EXPECT_EQ(m_Card->te_heroCard->get_transform()->get_localScale().x, 2.0f) << "the row's scale";
    EXPECT_EQ(m_Card->te_heroCard->get_transform()->get_localPosition().y, 2.0f) << "the row's place";

    Ref<UIHeroCardBase> twoStars = MakeCard(2);
    // One star is lit by hand first, so a count of 0 means that Init switched it off and did not
    // merely leave it alone.
    Ref<engine::GameObject>(twoStars->stars->Get(0))->SetActive(true);
    twoStars->Init(6);
    EXPECT_EQ(ActiveStars(twoStars), 0) << "a prefab with two star objects shows none";
}

TEST_F(HeroCardTest, ATapFlipsTheCardAndTapsDuringTheFlipAreIgnored)
{
    m_Card->Init(5);
    EXPECT_EQ(m_Card->tw->duration, 0.5f);
    Tap();
    // isBg changes at the tap itself, half a flip before the back becomes visible. It tells which
    // side the card is heading for, while turnNext tells whether a new tap is accepted.
    EXPECT_TRUE(m_Card->isBg);
    EXPECT_FALSE(m_Card->turnNext);
    EXPECT_FALSE(BackShown()) << "the back shows once the card stands edge-on";
    Tap(); // ignored: the flip runs
    EXPECT_TRUE(m_Card->isBg);
    // The cap of six frames makes a flip that does not finish fail the next expectation and not
    // hang the test.
    for (int i = 0; i < 6 && !m_Card->turnNext; ++i)
        Frame();
    EXPECT_TRUE(m_Card->turnNext) << "the flip has finished";
    EXPECT_TRUE(BackShown());
    Tap();
    EXPECT_FALSE(m_Card->isBg);
    for (int i = 0; i < 6 && !m_Card->turnNext; ++i)
        Frame();
    EXPECT_TRUE(m_Card->turnNext);
    EXPECT_FALSE(BackShown()) << "flipped back to the front";
}

TEST_F(HeroCardTest, InitOnAFlippedCardShowsTheFrontAtOnceAndCancelsThePendingSide)
{
    m_Card->Init(5);
    Tap();
    m_Card->Init(6); // before SetBg has run
    EXPECT_FALSE(m_Card->isBg);
    EXPECT_TRUE(m_Card->turnNext);
    // Enough frames for a whole flip, so a SetBg left pending by the tap would have shown the back
    // by now.
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_FALSE(BackShown()) << "the pending SetBg was cancelled";
    // A unit quaternion with w of 1 is no rotation, so the card faces front again.
    EXPECT_EQ(m_Card->get_transform()->get_localRotation().w, 1.0f);
}

TEST_F(HeroCardTest, ACardThatCannotTurnIgnoresTapsAndIsNotResetByInit)
{
    m_Card->Init(5);
    Tap();
    for (int i = 0; i < 6; ++i)
        Frame();
    // An assertion, because the checks below mean nothing unless the card really lies on its back.
    ASSERT_TRUE(BackShown());
    m_Card->canTurn = false;
    Tap();
    EXPECT_TRUE(m_Card->isBg);
    // Init turns a flipped card to the front when it can turn; with canTurn false it leaves the
    // side alone.
    m_Card->Init(7);
    EXPECT_TRUE(m_Card->isBg) << "not reset";
    EXPECT_TRUE(BackShown());
}

TEST_F(HeroCardTest, AHeroTheTablesLackShowsAnEmptyNameStarsAndDescription)
{
    // A known hero fills the card first, so the empty texts and dark stars below must come from
    // the second Init.
    m_Card->Init(6);
    m_Card->Init(4712);
    EXPECT_EQ(Utf8(m_Card->lb_name->get_text()), "");
    EXPECT_EQ(Utf8(m_Card->sp_quality->get_spriteName()), "");
    EXPECT_EQ(Utf8(m_Card->lb_heroDesc->get_text()), "");
    EXPECT_EQ(ActiveStars(m_Card.Get()), 0);
    m_Card->SetDesc(Text("free text"));
}
}
}
