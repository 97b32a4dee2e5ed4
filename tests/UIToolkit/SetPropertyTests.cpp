// SetPropertyUtility: a setter stores the new value and answers true only when it differs.

#include "Managed/UI/Utility/SetPropertyUtility.tav.h"
#include "tests/UIToolkit/UITestFixture.h"

#include <cmath>
#include <limits>

namespace uitest
{
namespace
{
using SetPropertyTest = UITest;
using ui::SetPropertyUtility;

// Each case hands a local variable to a setter by reference, then mostly checks both the returned
// flag and what the variable holds afterwards. The three setters differ in what they count as
// equal, so the same NaN is a change for a colour channel but not for a plain float.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(SetPropertyTest, SetColorComparesEachChannelExactly)
{
    struct Case
    {
        engine::Color stored;
        engine::Color next;
        bool changed;
    };
    // The second case differs only in alpha, 1 against 0.99, so a setter that skipped alpha or
    // allowed a 0.01 tolerance would fail. Negative zero equals zero, hence no change; NaN equals
    // nothing, so storing it again reports one.
    for (Case c : {Case{{1, 0.5f, 0, 1}, {1, 0.5f, 0, 1}, false}, Case{{1, 0.5f, 0, 1}, {1, 0.5f, 0, 0.99f}, true},
                   Case{{0, 0, 0, 0}, {-0.0f, 0, 0, 0}, false}, Case{{kNaN, 0, 0, 1}, {kNaN, 0, 0, 1}, true}})
    {
        engine::Color current = c.stored;
        EXPECT_EQ(SetPropertyUtility::SetColor(current, c.next), c.changed);
        engine::Color expected = c.changed ? c.next : c.stored;
        // NaN would fail the comparison even when stored correctly, so that case passes on isnan
        // alone.
        EXPECT_EQ(std::isnan(current.r) || current.r == expected.r, true);
        EXPECT_EQ(current.a, expected.a);
    }
}

TEST_F(SetPropertyTest, SetStructUsesTheValuesOwnEquality)
{
    float stored = 2;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(stored, 2.0f));
    EXPECT_TRUE(SetPropertyUtility::SetStruct(stored, 3.0f));
    EXPECT_EQ(stored, 3.0f);
    float nan = kNaN;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(nan, kNaN)); // NaN equals NaN for a float's Equals
    int32_t origin = 1;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(origin, 1));
    EXPECT_TRUE(SetPropertyUtility::SetStruct(origin, 3));
    EXPECT_EQ(origin, 3);
    ui::CanvasUpdate stage = ui::CanvasUpdate::Layout;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(stage, ui::CanvasUpdate::Layout));
}

TEST_F(SetPropertyTest, SetClassComparesByTheStoredObjectsEquality)
{
    Ref<engine::GameObject> first = MakeObject("first");
    Ref<engine::GameObject> second = MakeObject("second");
    Ref<engine::GameObject> stored = nullptr;
    // Null over null is no change, so the comparison must cope with having no stored object to
    // ask.
    EXPECT_FALSE(SetPropertyUtility::SetClass(stored, Ref<engine::GameObject>(nullptr)));
    EXPECT_TRUE(SetPropertyUtility::SetClass(stored, first));
    EXPECT_EQ(stored.Get(), first.Get());
    EXPECT_FALSE(SetPropertyUtility::SetClass(stored, first));
    EXPECT_TRUE(SetPropertyUtility::SetClass(stored, second));
    EXPECT_EQ(stored.Get(), second.Get());
    EXPECT_TRUE(SetPropertyUtility::SetClass(stored, Ref<engine::GameObject>(nullptr)));
    EXPECT_EQ(stored.Get(), nullptr);

    // A destroyed object equals null under the engine's equality: replacing it by null is no change.
    stored = first;
    engine::Object::DestroyImmediate(first);
    EXPECT_FALSE(SetPropertyUtility::SetClass(stored, Ref<engine::GameObject>(nullptr)));
    // Answering false also means not writing: the variable still holds the non-null reference to
    // the destroyed object.
    EXPECT_EQ(stored.Get(), first.Get());
}
}
}
