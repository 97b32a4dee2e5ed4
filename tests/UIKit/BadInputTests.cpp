// What the kit does with what it cannot draw: a missing sprite, an atlas without a texture, a
// label without a font, a widget outside any panel; and the kit's tools on game objects.

#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "Platform/System/PlayerPrefs.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/UIKitFixture.h"

namespace uikittest
{
namespace
{
class BadInputTest : public UIKitTest
{
};

// Drawn as nothing, logged once per atlas and name; an empty name is no sprite, not a missing one.
TEST_F(BadInputTest, AMissingSpriteDrawsNothingAndIsLoggedOncePerAtlasAndName)
{
    ovrintest::LogCapture log;
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    Ref<uikit::UIAtlas> other = MakeAtlas("Other", {"s"});
    Ref<uikit::UISprite> missing = MakeSprite(panel->get_gameObject(), atlas, "gone", 0);
    // Same atlas and name as the sprite before it, so it must add no log line; the next one, on
    // another atlas, gets its own.
    MakeSprite(panel->get_gameObject(), atlas, "gone", 1);
    MakeSprite(panel->get_gameObject(), other, "gone", 2);
    MakeSprite(panel->get_gameObject(), atlas, "s", 3);
    // A sprite cleared to no name draws nothing and is not missing.
    Ref<uikit::UISprite> cleared = MakeSprite(panel->get_gameObject(), atlas, "", 4);
    Frame();
    // Has the sprite drawn afresh in a second frame, so the counts of 1 below also rule out a line
    // per frame.
    missing->MarkAsChanged();
    Frame();
    // Pairs are render queue and widget count. Of the five sprites only the one at depth 3 draws.
    EXPECT_EQ(CallsOf(panel), (std::vector<std::pair<int, int>>{{3000, 1}}));
    EXPECT_EQ(log.CountMessagesContaining("UIAtlas Atlas: no sprite named \"gone\""), 1u);
    EXPECT_EQ(log.CountMessagesContaining("UIAtlas Other: no sprite named \"gone\""), 1u);
    EXPECT_EQ(log.CountMessagesContaining("no sprite named \"\""), 0u);
    // The lookup gives null for an empty name and an unknown one alike; only the log tells them
    // apart.
    EXPECT_EQ(cleared->GetAtlasSprite().Get(), nullptr);
    EXPECT_EQ(missing->GetAtlasSprite().Get(), nullptr);
    // Named again correctly, it draws.
    missing->set_spriteName(Text("s"));
    Frame();
    // Depths 0 and 3 now share a material, and the undrawn sprites between them do not split the
    // run: one call of two widgets.
    EXPECT_EQ(CallsOf(panel), (std::vector<std::pair<int, int>>{{3000, 2}}));
}

TEST_F(BadInputTest, AnAtlasWithoutATextureAndALabelWithoutAFontDrawNothing)
{
    ovrintest::LogCapture log;
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> bare = MakeAtlas("Bare", {"s"});
    // Three ways to lack a texture follow: a material without one, an atlas without a material,
    // and no atlas at all.
    bare->get_spriteMaterial()->set_mainTexture(nullptr);
    MakeSprite(panel->get_gameObject(), bare, "s", 0);
    Ref<uikit::UIAtlas> noMaterial = Add<uikit::UIAtlas>(MakeObject("NoMaterial"));
    MakeSprite(panel->get_gameObject(), noMaterial, "s", 1);
    MakeSprite(panel->get_gameObject(), nullptr, "s", 2);
    Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject("Label", panel->get_gameObject()));
    label->set_text(Text("no font"));
    Add<uikit::UILabel>(MakeObject("Second", panel->get_gameObject()))->set_text(Text("none either"));
    Frame();
    EXPECT_EQ(panel->drawCalls->Count(), 0);
    // Two labels lack a font, so a line per label would count 2. None at all is accepted too.
    EXPECT_LE(log.CountMessagesContaining("a label without a font draws nothing"), 1u);
    // A null text reads back as the empty string, not as null.
    label->set_text(nullptr);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(label->get_text()), "");
    Ref<uikit::UITexture> texture = Add<uikit::UITexture>(MakeObject("Texture", panel->get_gameObject()));
    // There is no texture to take a size from here; the call has to cope with that and the widget
    // still draws nothing.
    texture->MakePixelPerfect();
    Frame();
    EXPECT_EQ(panel->drawCalls->Count(), 0);
}

// A widget with no panel above it is kept and drawn as soon as one appears there.
TEST_F(BadInputTest, AWidgetOutsideAnyPanelIsDrawnWhenAPanelAppearsAboveIt)
{
    Ref<engine::GameObject> holder = MakeObject("Holder");
    Ref<uikit::UISprite> sprite = MakeSprite(holder, MakeAtlas("Atlas", {"s"}), "s", 0);
    Frame();
    EXPECT_EQ(sprite->panel.Get(), nullptr);
    EXPECT_EQ(sprite->drawCall.Get(), nullptr);
    // Added to the sprite's parent while the sprite itself is left untouched, so the next frame
    // has to find the new panel without any change to the widget.
    Ref<uikit::UIPanel> panel = Add<uikit::UIPanel>(holder);
    Frame();
    EXPECT_EQ(sprite->panel.Get(), panel.Get());
    EXPECT_EQ(CallsOf(panel), (std::vector<std::pair<int, int>>{{3000, 1}}));
    // A nearer panel takes it over; the outer one's call goes.
    Ref<uikit::UIPanel> inner = Add<uikit::UIPanel>(sprite->get_gameObject());
    Frame();
    EXPECT_EQ(sprite->panel.Get(), inner.Get());
    EXPECT_EQ(panel->drawCalls->Count(), 0);
    EXPECT_EQ(inner->drawCalls->Count(), 1);
    // Moved out from under every panel: kept, drawn by none.
    engine::Object::DestroyImmediate(inner);
    sprite->get_transform()->set_parent(nullptr);
    uikit::NGUITools::MarkParentAsChanged(sprite->get_gameObject());
    Frame();
    EXPECT_EQ(sprite->panel.Get(), nullptr);
    EXPECT_EQ(panel->drawCalls->Count(), 0);
    // Now a root object, it no longer goes when Holder is destroyed, so it needs its own entry in
    // m_Made.
    m_Made.push_back(sprite->get_gameObject().Get());
}

TEST_F(BadInputTest, AddChildResetsTheCopyUnderItsParent)
{
    Ref<engine::GameObject> parent = MakeObject("Parent");
    parent->set_layer(5);
    // Scales of 2 and 7 tell the outcomes apart: keeping the prefab's local scale would give 7,
    // keeping its world scale 7 / 2 = 3.5, and only a reset gives 1.
    parent->get_transform()->set_localScale(engine::Vector3{2.0f, 2.0f, 2.0f});
    Ref<engine::GameObject> prefab = MakeObject("Prefab");
    prefab->get_transform()->set_localPosition(engine::Vector3{3.0f, 4.0f, 5.0f});
    prefab->get_transform()->set_localScale(engine::Vector3{7.0f, 7.0f, 7.0f});
    Ref<engine::GameObject> copy = uikit::NGUITools::AddChild(parent, prefab);
    ASSERT_TRUE(engine::Object::op_Implicit(copy));
    EXPECT_EQ(copy->get_transform()->get_parent().Get(), parent->get_transform().Get());
    EXPECT_EQ(copy->get_transform()->get_localPosition().x, 0.0f);
    EXPECT_EQ(copy->get_transform()->get_localScale().y, 1.0f);
    // The layer comes from the parent; the prefab was never given layer 5.
    EXPECT_EQ(copy->get_layer(), 5);
    Ref<engine::GameObject> empty = uikit::NGUITools::AddChild(parent);
    EXPECT_EQ(empty->get_transform()->get_parent().Get(), parent->get_transform().Get());
    // With neither parent nor prefab an object is still made, at the root of the scene.
    EXPECT_EQ(uikit::NGUITools::AddChild(nullptr, nullptr)->get_transform()->get_parent().Get(), nullptr);
    uikit::NGUITools::SetActive(copy, false);
    EXPECT_FALSE(copy->get_activeSelf());
    // Null is accepted here and in the Destroy below; both pass simply by returning.
    uikit::NGUITools::SetActive(nullptr, true);
    uikit::NGUITools::Destroy(nullptr);
    uikit::NGUITools::Destroy(empty);
    // The destroyed object can still be asked for its transform here, but its parent link is
    // already gone, so code walking the parent's children no longer meets it.
    EXPECT_EQ(empty->get_transform()->get_parent().Get(), nullptr) << "leaves its parent at once";
}

TEST_F(BadInputTest, TheSoundVolumeIsThePreferenceSound)
{
    uikit::NGUITools::set_soundVolume(0.25f);
    EXPECT_FLOAT_EQ(uikit::NGUITools::get_soundVolume(), 0.25f);
    // The fallback of 1 differs from the 0.25 stored, so a missing key would fail this check.
    EXPECT_FLOAT_EQ(PlayerPrefsGetFloat("Sound", 1.0f), 0.25f);
    // Volume first, key second: the setter writes the preference, so the reverse order would leave
    // the key behind for later tests.
    uikit::NGUITools::set_soundVolume(1.0f);
    PlayerPrefsDeleteKey("Sound");
    // The value depends on when the test runs, so only its sign can be checked.
    EXPECT_GE(uikit::RealTime::get_time(), 0.0f);
}
}
}
