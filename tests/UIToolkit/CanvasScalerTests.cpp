// The canvas scaler on a root canvas: the screen against a reference resolution, physical units
// through the screen's dots per inch, world canvases, what disabling gives back, and the settings
// whose formulas would divide by 0.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/UI/Layout/CanvasScaler.tav.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/UICanvas/Canvas.h"
#include "tests/UIToolkit/GraphicTestFixture.h"
#include "libtavrec/gc/Root.h"

#include <cmath>
#include <memory>

namespace uitest
{
namespace
{
using ScaleMode = ui::CanvasScaler::ScaleMode;
using MatchMode = ui::CanvasScaler::ScreenMatchMode;
using Unit = ui::CanvasScaler::Unit;

// A screen of a set size and dots per inch.
class FixedScreen : public ScreenManager
{
public:
    explicit FixedScreen(float dpi) : m_FixedDpi(dpi) {}
    // Answers the value given at construction, so the expected scales do not depend on the display
    // of the machine running the tests.
    float GetDPI() const override { return m_FixedDpi; }

private:
    float m_FixedDpi;
};

class CanvasScalerTest : public UITest
{
protected:
    // Against a reference of 800 by 600 this screen gives a width ratio of 1600 / 800 = 2 and a
    // height ratio of 600 / 600 = 1, so a result tells which side was used.
    void SetUp() override
    {
        UITest::SetUp();
        UseScreen(1600, 600, 0);
    }
    void TearDown() override
    {
        // The fixture's objects go first, while the screen manager they may ask still exists.
        UITest::TearDown();
        ReleaseScreenManager();
    }
    // Replaces the current screen manager, so a test may call it again midway; the old one has to
    // be released before the new one is installed.
    static void UseScreen(float width, float height, float dpi)
    {
        ReleaseScreenManager();
        InitScreenManager(std::make_unique<FixedScreen>(dpi));
        GetScreenManager()->SetScreenSize(width, height);
    }
    // A screen canvas with a scaler, its frame not yet run.
    Ref<ScalerProbe> MakeScaler(engine::GameObject* parent = nullptr)
    {
        Ref<engine::GameObject> go = MakeObject("canvas", parent);
        // Each call points m_Canvas at the newest canvas, and Scale and ReferencePixels read that
        // one, not the canvas of an earlier scaler.
        m_Canvas = Add<engine::Canvas>(go.Get());
        Native<::Canvas>(m_Canvas.Get())->SetRenderMode(kRenderModeScreenSpaceOverlay); // a new canvas is a world one
        return Add<ScalerProbe>(go.Get());
    }
    float Scale() const { return m_Canvas->get_scaleFactor(); }
    float ReferencePixels() const { return m_Canvas->get_referencePixelsPerUnit(); }

    tavrec::gc::Root<engine::Canvas> m_Canvas;
};

// A match between 0 and 1 blends the logarithms of the two ratios: halfway between log2 2 = 1 and
// log2 1 = 0 is 0.5, and 2^0.5 is the square root of 2, where a plain average would give 1.5. A
// match of 7 is held to 1. Expand takes the smaller ratio, Shrink the larger.
TEST_F(CanvasScalerTest, TheScreenAgainstTheReferenceResolutionGivesTheScale)
{
    const struct
    {
        MatchMode mode;
        float match, scale;
    } cases[] = {
        {MatchMode::MatchWidthOrHeight, 0, 2},           {MatchMode::MatchWidthOrHeight, 1, 1},
        {MatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)}, {MatchMode::MatchWidthOrHeight, 7, 1},
        {MatchMode::Expand, 0, 1},                       {MatchMode::Shrink, 0, 2},
    };
    for (const auto& c : cases)
    {
        Ref<ScalerProbe> scaler = MakeScaler();
        scaler->set_uiScaleMode(ScaleMode::ScaleWithScreenSize);
        scaler->set_screenMatchMode(c.mode);
        scaler->set_matchWidthOrHeight(c.match);
        scaler->set_referencePixelsPerUnit(50);
        scaler->Tick();
        EXPECT_FLOAT_EQ(Scale(), c.scale) << static_cast<int>(c.mode) << " match " << c.match;
        EXPECT_EQ(ReferencePixels(), 50);
    }
}

// The scale is the dots per inch over the units in an inch, and the reference pixels are 100 times
// those units over the sprite default of 96. Points on a screen reporting 0 fall back to 96: 96 /
// 72 for the scale and 100 * 72 / 96 = 75. The 200 and 254 rows show that the screen's own value
// changes the scale but not the 96 under the reference pixels. A unit outside the enum, 9 here,
// counts as inches.
TEST_F(CanvasScalerTest, PhysicalUnitsFollowTheScreensDotsPerInchOrTheFallback)
{
    const struct
    {
        float screenDpi;
        Unit unit;
        float scale, referencePixels;
    } cases[] = {
        {0, Unit::Points, 96.0f / 72, 75},
        {200, Unit::Inches, 200, 100.0f / 96},
        {254, Unit::Centimeters, 100, 100 * 2.54f / 96},
        {0, Unit::Picas, 16, 6.25f},
        {0, static_cast<Unit>(9), 96, 100.0f / 96},
    };
    for (const auto& c : cases)
    {
        UseScreen(1600, 600, c.screenDpi);
        Ref<ScalerProbe> scaler = MakeScaler();
        scaler->set_uiScaleMode(ScaleMode::ConstantPhysicalSize);
        scaler->set_physicalUnit(c.unit);
        scaler->Tick();
        EXPECT_FLOAT_EQ(Scale(), c.scale) << static_cast<int>(c.unit);
        EXPECT_FLOAT_EQ(ReferencePixels(), c.referencePixels) << static_cast<int>(c.unit);
    }
}

TEST_F(CanvasScalerTest, AWorldCanvasTakesTheDynamicPixelsAndANestedOneNothing)
{
    Ref<ScalerProbe> world = MakeScaler();
    Native<::Canvas>(m_Canvas.Get())->SetRenderMode(kRenderModeWorldSpace);
    world->set_dynamicPixelsPerUnit(3);
    // Set to show that a world canvas ignores the scale mode: the screen would give 2, not 3.
    world->set_uiScaleMode(ScaleMode::ScaleWithScreenSize);
    world->Tick();
    EXPECT_EQ(Scale(), 3);

    Ref<engine::GameObject> root = MakeObject("root");
    Add<engine::Canvas>(root.Get());
    // From here Scale reads the nested canvas, whose 1 shows that the 5 was never applied.
    Ref<ScalerProbe> nested = MakeScaler(root.Get());
    nested->set_scaleFactor(5);
    nested->Tick();
    EXPECT_EQ(Scale(), 1) << "only a root canvas is scaled";
}

TEST_F(CanvasScalerTest, DisablingGivesBackScaleOneAndEnablingAppliesAgain)
{
    Ref<ScalerProbe> scaler = MakeScaler();
    scaler->set_scaleFactor(2);
    scaler->set_referencePixelsPerUnit(64);
    scaler->Tick();
    EXPECT_EQ(Scale(), 2);
    scaler->set_enabled(false);
    EXPECT_EQ(Scale(), 1);
    EXPECT_EQ(ReferencePixels(), 100);
    scaler->set_enabled(true);
    // Enabling applies the kept settings at once, with no Tick in between.
    EXPECT_EQ(Scale(), 2);
    EXPECT_EQ(ReferencePixels(), 64);
    // Only a value that differs from the last written reaches the canvas.
    m_Canvas->set_scaleFactor(7);
    // The scaler last wrote 2 and works out 2 again, so it leaves the 7 alone.
    scaler->Tick();
    EXPECT_EQ(Scale(), 7);
}

TEST_F(CanvasScalerTest, SettingsThatWouldDivideByZeroKeepTheLastScale)
{
    Ref<ScalerProbe> scaler = MakeScaler();
    scaler->set_uiScaleMode(ScaleMode::ScaleWithScreenSize);
    scaler->Tick();
    // A scale of 2 differs from the 1 of a reset canvas, so the checks below can tell a kept scale
    // from a reset one.
    ASSERT_EQ(Scale(), 2);
    // Either side being 0 is enough to keep the scale, even the height, while the scale of 2 comes
    // from the width.
    for (engine::Vector2 reference : {engine::Vector2{0, 600}, engine::Vector2{800, 0}, engine::Vector2{0, 0}})
    {
        scaler->set_referenceResolution(reference);
        scaler->Tick();
        EXPECT_EQ(Scale(), 2) << reference.x << " × " << reference.y;
        EXPECT_EQ(ReferencePixels(), 100);
    }
    scaler->set_uiScaleMode(ScaleMode::ConstantPhysicalSize);
    // Only the reference pixels divide by this value. The scale alone would come to a finite 96 /
    // 72, yet it stays at 2 too: the two are applied together or not at all.
    scaler->set_defaultSpriteDPI(0);
    scaler->Tick();
    EXPECT_EQ(Scale(), 2);
    EXPECT_EQ(ReferencePixels(), 100);
    // A screen of no pixels scales to nothing rather than to a value that is not finite.
    UseScreen(0, 0, 0);
    scaler->set_uiScaleMode(ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution(engine::Vector2{800, 600});
    scaler->Tick();
    // Just finiteness is asked for: the logarithm of a ratio of 0 is minus infinity, and weighting
    // that by 0 gives NaN.
    EXPECT_TRUE(std::isfinite(Scale()));
}
}
}
