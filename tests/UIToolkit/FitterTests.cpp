// The fitters: a content size fitter sizes its rectangle to its elements' minimum or preferred size in
// the layout rebuild; an aspect ratio fitter keeps a ratio at once, from one side or against the
// parent, and leaves the rectangle alone for a ratio it cannot use.

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/UI/Layout/Fitters.tav.h"
#include "tests/UIToolkit/UITestFixture.h"

#include <limits>

namespace uitest
{
namespace
{
using FitMode = ui::ContentSizeFitter::FitMode;
using AspectMode = ui::AspectRatioFitter::AspectMode;
// NaN is unequal even to itself, which the check of the stored ratio in the last test has to allow
// for.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// MakeSized gives each test a rectangle of known size, and SizeOf reads back the resolved one. The
// content size fitter's tests run Frame() before checking the result, since the layout rebuild
// does the sizing; the aspect ratio fitter's tests run none, as its setters and enabling it fit at
// once.
class FitterTest : public UITest
{
protected:
    // A rect transform of the given size anchored at its parent's centre.
    Ref<engine::RectTransform> MakeSized(const char* name, engine::Vector2 size, engine::RectTransform* parent = nullptr)
    {
        Ref<engine::RectTransform> rect = MakeRect(name, parent);
        // With both anchors at one point the rectangle's size equals its size delta, whatever the
        // parent's size; anchors set apart would add a share of the parent.
        rect->set_anchorMin(engine::Vector2{0.5f, 0.5f});
        rect->set_anchorMax(engine::Vector2{0.5f, 0.5f});
        rect->set_sizeDelta(size);
        return rect;
    }
    static engine::Vector2 SizeOf(engine::RectTransform* rect) { return rect->get_rect().get_size(); }
};

TEST_F(FitterTest, AContentSizeFitterTakesTheResolvedMinimumOrPreferredSize)
{
    const struct
    {
        FitMode horizontal, vertical;
        // The size expected after the frame. An unconstrained axis keeps its start of 55 or 77:
        // the first row takes the preferred width 120 and keeps the height 77.
        float width, height;
    } cases[] = {
        {FitMode::PreferredSize, FitMode::Unconstrained, 120, 77},
        {FitMode::MinSize, FitMode::PreferredSize, 30, 40},
        {FitMode::Unconstrained, FitMode::MinSize, 55, 10},
    };
    for (const auto& c : cases)
    {
        Ref<engine::RectTransform> rect = MakeSized("fitted", engine::Vector2{55, 77});
        Ref<SizedElement> element = Add<SizedElement>(rect->get_gameObject().Get());
        element->label = Text("text");
        // The four values differ from one another and from the start size, so a mix-up of axes, or
        // of minimum and preferred, shows in the result.
        element->minWidthValue = 30;
        element->preferredWidthValue = 120;
        element->minHeightValue = 10;
        element->preferredHeightValue = 40;
        Ref<ui::ContentSizeFitter> fitter = Add<ui::ContentSizeFitter>(rect->get_gameObject().Get());
        fitter->set_horizontalFit(c.horizontal);
        fitter->set_verticalFit(c.vertical);
        EXPECT_EQ(SizeOf(rect.Get()).x, 55) << "only in the layout stage";
        Frame();
        EXPECT_EQ(SizeOf(rect.Get()).x, c.width) << static_cast<int>(c.horizontal);
        EXPECT_EQ(SizeOf(rect.Get()).y, c.height) << static_cast<int>(c.vertical);
    }
}

TEST_F(FitterTest, AContentSizeFitterLeavesAnAxisOfNoFiniteSizeAlone)
{
    Ref<engine::RectTransform> rect = MakeSized("fitted", engine::Vector2{55, 77});
    Ref<SizedElement> element = Add<SizedElement>(rect->get_gameObject().Get());
    element->label = Text("huge");
    element->preferredWidthValue = kInfinity;
    // 3e38 is huge but below the float limit of about 3.4e38, so it is finite and is taken as it
    // stands. The minimum is equally large, and a sum of the two would overflow to infinity.
    element->preferredHeightValue = 3e38f;
    element->minHeightValue = 3e38f;
    Ref<ui::ContentSizeFitter> fitter = Add<ui::ContentSizeFitter>(rect->get_gameObject().Get());
    fitter->set_horizontalFit(FitMode::PreferredSize);
    fitter->set_verticalFit(FitMode::PreferredSize);
    Frame();
    EXPECT_EQ(SizeOf(rect.Get()).x, 55);
    EXPECT_EQ(SizeOf(rect.Get()).y, 3e38f);
}

TEST_F(FitterTest, AnAspectRatioFitterSizesAtOnceFromASideOrAgainstTheParent)
{
    const struct
    {
        AspectMode mode;
        // The start is 100 by 40 in a parent of 200 by 100. Width control gives 100 / 2 = 50 high,
        // height control 40 * 2 = 80 wide. At ratio 1 the parent's full width needs a height of
        // 200, too much for fitting but right for covering, so fitting takes 100 by 100 and
        // covering 200 by 200. At ratio 4 the full width needs only 200 / 4 = 50.
        float ratio, width, height;
    } cases[] = {
        {AspectMode::WidthControlsHeight, 2, 100, 50},
        {AspectMode::HeightControlsWidth, 2, 80, 40},
        {AspectMode::FitInParent, 1, 100, 100},    // inside 200 × 100
        {AspectMode::EnvelopeParent, 1, 200, 200}, // covering it
        {AspectMode::FitInParent, 4, 200, 50},
        {AspectMode::None, 3, 100, 40},
    };
    for (const auto& c : cases)
    {
        Ref<engine::RectTransform> parent = MakeSized("parent", engine::Vector2{200, 100});
        Ref<engine::RectTransform> rect = MakeSized("kept", engine::Vector2{100, 40}, parent.Get());
        Ref<ui::AspectRatioFitter> fitter = Add<ui::AspectRatioFitter>(rect->get_gameObject().Get());
        // The ratio goes in before the mode, so the first fit in the tested mode already uses it.
        fitter->set_aspectRatio(c.ratio);
        fitter->set_aspectMode(c.mode);
        EXPECT_EQ(SizeOf(rect.Get()).x, c.width) << static_cast<int>(c.mode) << " ratio " << c.ratio;
        EXPECT_EQ(SizeOf(rect.Get()).y, c.height) << static_cast<int>(c.mode) << " ratio " << c.ratio;
        if (c.mode == AspectMode::FitInParent || c.mode == AspectMode::EnvelopeParent)
        {
            EXPECT_EQ(rect->get_anchoredPosition().x, 0) << "centred by the stretched anchors";
            EXPECT_EQ(rect->get_anchorMax().x, 1);
        }
    }
    // Under a parent that is no rect transform, the fit modes collapse to the anchors.
    Ref<engine::RectTransform> root = MakeSized("root", engine::Vector2{100, 40});
    Ref<ui::AspectRatioFitter> fitter = Add<ui::AspectRatioFitter>(root->get_gameObject().Get());
    fitter->set_aspectMode(AspectMode::FitInParent);
    // Size delta is what the rectangle has beyond its anchors' span, so 0 on both axes means that
    // nothing is left of the 100 by 40.
    EXPECT_EQ(root->get_sizeDelta().x, 0);
    EXPECT_EQ(root->get_sizeDelta().y, 0);
}

TEST_F(FitterTest, EnablingFitsAgainAndAnUnusableRatioLeavesTheRectAlone)
{
    Ref<engine::RectTransform> parent = MakeSized("parent", engine::Vector2{200, 100});
    Ref<engine::RectTransform> rect = MakeSized("kept", engine::Vector2{100, 40}, parent.Get());
    Ref<ui::AspectRatioFitter> fitter = Add<ui::AspectRatioFitter>(rect->get_gameObject().Get());
    fitter->set_aspectRatio(2);
    fitter->set_aspectMode(AspectMode::WidthControlsHeight);
    ASSERT_EQ(SizeOf(rect.Get()).y, 50);
    fitter->set_enabled(false);
    // Changed while the fitter is off, so the height of 50 below can only come from enabling it.
    rect->set_sizeDelta(engine::Vector2{100, 10});
    fitter->set_enabled(true);
    EXPECT_EQ(SizeOf(rect.Get()).y, 50) << "enabling fits again";
    fitter->set_aspectRatio(2);
    EXPECT_EQ(SizeOf(rect.Get()).y, 50);

    for (AspectMode mode : {AspectMode::WidthControlsHeight, AspectMode::HeightControlsWidth, AspectMode::FitInParent,
                            AspectMode::EnvelopeParent})
        for (float ratio : {0.0f, -1.0f, kNaN, kInfinity, -kInfinity})
        {
            Ref<engine::RectTransform> other = MakeSized("bad", engine::Vector2{100, 40}, parent.Get());
            Ref<ui::AspectRatioFitter> bad = Add<ui::AspectRatioFitter>(other->get_gameObject().Get());
            bad->set_aspectRatio(ratio);
            bad->set_aspectMode(mode);
            EXPECT_EQ(other->get_sizeDelta().x, 100) << static_cast<int>(mode) << " ratio " << ratio;
            EXPECT_EQ(other->get_sizeDelta().y, 40) << static_cast<int>(mode) << " ratio " << ratio;
            // With a usable ratio the two parent modes stretch the anchors to 1, so 0.5 shows that
            // a rejected ratio leaves the anchors alone too.
            EXPECT_EQ(other->get_anchorMax().x, 0.5f) << static_cast<int>(mode) << " ratio " << ratio;
            // False only for NaN, for which the equality check would fail even when it is stored
            // as written.
            if (ratio == ratio)
                EXPECT_EQ(bad->get_aspectRatio(), ratio) << "stored as written";
        }
}
}
}
