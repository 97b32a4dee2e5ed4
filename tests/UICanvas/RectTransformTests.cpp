// Rect transforms: the rectangle and local position a parent's rectangle gives, the setters'
// tolerance, outside moves of the local position, the order and reach of the size messages,
// re-parenting that keeps the world placement, the stored form, sizing to a sprite on add, and
// handlers that destroy what a walk has still to visit.

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/UICanvas/UICanvasTestClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using uicanvastest::MessageLog;

::testing::AssertionResult Near(const Vector3f& got, const Vector3f& expected, float tolerance = 1e-4f)
{
    // The bounds are inclusive, so a tolerance of 0 asks for exactly equal values. A NaN
    // coordinate makes its comparison false and so counts as a mismatch.
    if (std::fabs(got.x - expected.x) <= tolerance && std::fabs(got.y - expected.y) <= tolerance &&
        std::fabs(got.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    // Both values go into the message because EXPECT_TRUE on its own would report only that the
    // result was false.
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}
::testing::AssertionResult Near(const Rectf& got, const Rectf& expected, float tolerance = 1e-4f)
{
    // Position and size are compared field by field with one tolerance, so a rectangle of the
    // right size in the wrong place fails too.
    if (std::fabs(got.x - expected.x) <= tolerance && std::fabs(got.y - expected.y) <= tolerance &&
        std::fabs(got.width - expected.width) <= tolerance && std::fabs(got.height - expected.height) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.width << ", " << got.height
                                         << ") is not (" << expected.x << ", " << expected.y << ", "
                                         << expected.width << ", " << expected.height << ")";
}

// One element's complete placement, written as nested braces in the case tables. The braces are
// positional, so reordering the fields would silently change every table below.
struct Layout
{
    // The order is that of the stored form: the ten floats that the serialization test reads from
    // the end of the data follow it as well.
    Vector2f anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
};

// Elements are made in a scene owned by the fixture, while the message log and the hooks live
// outside it and are shared between tests. SetUp and TearDown therefore reset the shared part by
// hand.
class RectTransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        // The log outlives a single test, and most tests compare it as a whole, so entries left by
        // an earlier test would break them.
        MessageLog().clear();
    }
    void TearDown() override
    {
        // A handler left installed would run during the next test and could use static pointers to
        // objects of this one.
        uicanvastest::OnMessage() = nullptr;
        // Assigning an empty value clears the hooks together, whichever of them the test had set.
        GetRectTransformScriptHooks() = {};
    }

    // Without a parent the element is a root: no rectangle surrounds it, so its size is its size
    // delta alone.
    RectTransform& MakeElement(const char* name, Transform* parent = nullptr)
    {
        return uicanvastest::MakeElement(m_Scene, name, parent);
    }
    // The values go through the public setters one at a time, so an element may send size messages
    // while it passes through half-set layouts. Tests that check the log clear it after the last
    // Apply. A value within the setter's tolerance of the present one is not stored.
    static void Apply(RectTransform& rect, const Layout& layout)
    {
        rect.SetAnchorMin(layout.anchorMin);
        rect.SetAnchorMax(layout.anchorMax);
        rect.SetPivot(layout.pivot);
        rect.SetSizeDelta(layout.sizeDelta);
        rect.SetAnchoredPosition(layout.anchoredPosition);
    }
    // A root whose rectangle is (-50, -25, 100, 50).
    RectTransform& MakeParent()
    {
        // With the pivot in the middle, a size of 100 x 50 starts at -0.5 x 100 = -50 and -0.5 x
        // 50 = -25.
        RectTransform& parent = MakeElement("parent");
        parent.SetSizeDelta(Vector2f(100, 50));
        return parent;
    }

    ovrintest::TestScene m_Scene;
};

// The size is the anchor span plus the size delta, and the rectangle starts at minus pivot times
// size. The local position is the pivot's point within the anchor span plus the anchored position.
// For the inset case: width 100 - 20 = 80, height 50 - 10 = 40, x = -50 + 0 + 3 = -47, y = -25 +
// 50 + 4 = 29, and the rectangle starts at (0, -40).
TEST_F(RectTransformTest, TheParentsRectanglePlacesTheChild)
{
    struct Case
    {
        const char* what;
        bool rectParent;
        Layout layout;
        Vector3f localPosition;
        Rectf rect;
    };
    const Case cases[] = {
        {"stretched over the parent", true, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}}, {0, 0, 0}, {-50, -25, 100, 50}},
        {"anchored at the lower left", true, {{0, 0}, {0, 0}, {10, 20}, {30, 40}, {0, 0}}, {-40, -5, 0}, {0, 0, 30, 40}},
        {"stretched with insets, pivot top left", true, {{0, 0}, {1, 1}, {3, 4}, {-20, -10}, {0, 1}}, {-47, 29, 0},
         {0, -40, 80, 40}},
        {"a plain transform parent is a zero rectangle at its origin", false,
         {{0.2f, 0.3f}, {0.7f, 0.9f}, {5, 6}, {10, 20}, {0.25f, 0.75f}}, {5, 6, 0}, {-2.5f, -15, 10, 20}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Under a plain transform the anchors have nothing to span. The last case's anchors
        // therefore drop out: its position is the anchored (5, 6) and its size the size delta (10,
        // 20).
        Transform* parent = c.rectParent ? static_cast<Transform*>(&MakeParent())
                                         : m_Scene.MakeActive("plain").FindTransform();
        RectTransform& child = MakeElement("child", parent);
        Apply(child, c.layout);
        EXPECT_TRUE(Near(child.GetLocalPosition(), c.localPosition));
        EXPECT_TRUE(Near(child.GetRect(), c.rect));
    }
}

TEST_F(RectTransformTest, ValuesWithinTheToleranceChangeNothingAndSendNothing)
{
    // Here stored is the value in place beforehand and set the one then passed to the setter;
    // changes says whether the setter must take it.
    struct Case
    {
        const char* what;
        Vector2f stored, set;
        bool changes;
    };
    const Case cases[] = {
        {"0.00005 below the absolute tolerance", {100, 100}, {100.00005f, 100}, false},
        {"0.00001 off an anchor", {0.50001f, 0.5f}, {0.5f, 0.5f}, false},
        {"0.0009 off 1000: the relative tolerance is 0.001", {1000.0009f, 0}, {1000, 0}, false},
        {"0.0002 off an anchor", {0.5f, 0.5f}, {0.5002f, 0.5f}, true},
        {"NaN is never equal", {0.5f, 0.5f}, {std::numeric_limits<float>::quiet_NaN(), 0.5f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RectTransform& parent = MakeParent();
        RectTransform& child = MakeElement("child", &parent);
        child.SetSizeDelta(Vector2f(0, 0));
        // With the upper anchor at 1 and no size delta, the width is (1 - anchorMin.x) x 100, so
        // an accepted change of the lower anchor also changes the size and must send a message.
        child.SetAnchorMax(Vector2f(1, 1));
        // Going through (0, 0) puts the anchor far from the stored value. Set straight onto a
        // nearby value such as 0.5, a stored 0.50001 would itself fall within the tolerance and be
        // dropped.
        child.SetAnchorMin(Vector2f(0, 0));
        child.SetAnchorMin(c.stored);
        // The setup calls above send messages of their own; from here the log holds only what the
        // setter under test causes.
        MessageLog().clear();
        const Rectf before = child.GetRect();
        child.SetAnchorMin(c.set);
        if (!c.changes)
        {
            EXPECT_EQ(child.GetAnchorMin(), c.stored);
            // Zero tolerance: a refused value must not even cause a slightly different rectangle.
            EXPECT_TRUE(Near(child.GetRect(), before, 0.0f));
            EXPECT_TRUE(MessageLog().empty());
            continue;
        }
        // The bytes are compared because a NaN is unequal to itself, so an ordinary comparison
        // would fail even when the value was stored.
        EXPECT_TRUE(std::memcmp(&child.GetAnchorMin(), &c.set, sizeof(Vector2f)) == 0);
        // Exactly one entry: the parent's rectangle does not depend on its child, so the parent
        // hears nothing.
        EXPECT_EQ(MessageLog(), std::vector<std::string>{"child.OnRectTransformDimensionsChange"});
    }
}

TEST_F(RectTransformTest, MovingTheLocalPositionMovesTheAnchoredPositionAndNothingElse)
{
    RectTransform& parent = MakeParent();
    RectTransform& child = MakeElement("child", &parent);
    // In the parent's 100 x 50 the anchors span 100 x 25, which gives a size of 90 x 45 and a
    // local position of (-50 + 25 + 4, -25 + 12.5 + 6) = (-21, -6.5).
    Apply(child, {{0, 0}, {1, 0.5f}, {4, 6}, {-10, 20}, {0.25f, 0.5f}});
    RectTransform& grandchild = MakeElement("grandchild", &child);
    // A fully stretched grandchild would show any change of the child's rectangle in its own
    // rectangle.
    Apply(grandchild, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    const Rectf rect = child.GetRect();
    const Rectf innerRect = grandchild.GetRect();
    const Vector3f local = child.GetLocalPosition();
    const Vector3f innerLocal = grandchild.GetLocalPosition();
    MessageLog().clear();

    child.SetLocalPosition(local + Vector3f(7, -3, 2));
    // The anchored position takes the x and y of the move: (4 + 7, 6 - 3) = (11, 3). It has no z,
    // so the 2 shows up in the local position alone.
    EXPECT_TRUE(Near(Vector3f(child.GetAnchoredPosition().x, child.GetAnchoredPosition().y, 0), Vector3f(11, 3, 0)));
    EXPECT_TRUE(Near(child.GetLocalPosition(), local + Vector3f(7, -3, 2)));
    EXPECT_TRUE(Near(child.GetRect(), rect));
    EXPECT_TRUE(Near(grandchild.GetRect(), innerRect));
    EXPECT_TRUE(Near(grandchild.GetLocalPosition(), innerLocal));
    EXPECT_TRUE(MessageLog().empty());
}

// Children before parents, and none where the rectangle stays: a fixed-size child keeps its
// rectangle however its parent grows.
TEST_F(RectTransformTest, SizeMessagesGoDeepestFirstAndOnlyWhereTheSizeChanged)
{
    RectTransform& root = MakeElement("root");
    // The stretched child is then 190 x 90 and its inner child 95 x 90, the sizes from which the
    // later growth is measured.
    root.SetSizeDelta(Vector2f(200, 100));
    RectTransform& stretched = MakeElement("stretched", &root);
    Apply(stretched, {{0, 0}, {1, 1}, {0, 0}, {-10, -10}, {0.5f, 0.5f}});
    RectTransform& inner = MakeElement("inner", &stretched);
    Apply(inner, {{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    RectTransform& fixedInner = MakeElement("fixedInner", &stretched);
    // Both anchors sit on the upper right corner of the stretched element, so this one moves with
    // the corner but has no span that could resize it.
    Apply(fixedInner, {{1, 1}, {1, 1}, {-5, -5}, {10, 10}, {0.5f, 0.5f}});
    RectTransform& fixed = MakeElement("fixed", &root);
    Apply(fixed, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {30, 30}, {0.5f, 0.5f}});
    const Vector3f fixedInnerBefore = fixedInner.GetLocalPosition();
    MessageLog().clear();

    root.SetSizeDelta(Vector2f(300, 100));
    // The two fixed-size elements are absent, and the root, whose setter started it all, comes
    // last.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"inner.OnRectTransformDimensionsChange",
                                                      "stretched.OnRectTransformDimensionsChange",
                                                      "root.OnRectTransformDimensionsChange"}));
    // The width is 300 - 10 = 290 about a centred pivot; the inner element takes half of it, 145.
    EXPECT_TRUE(Near(stretched.GetRect(), Rectf(-145, -45, 290, 90)));
    EXPECT_TRUE(Near(inner.GetRect(), Rectf(-72.5f, -45, 145, 90)));
    // The fixed child followed its anchor without a size message.
    EXPECT_TRUE(Near(fixedInner.GetLocalPosition(), fixedInnerBefore + Vector3f(50, 0, 0)));
    EXPECT_TRUE(Near(fixed.GetRect(), Rectf(-15, -15, 30, 30)));
}

TEST_F(RectTransformTest, AnAllZeroRectangleIsComputedOnFirstRead)
{
    // Made directly by class ID and not with MakeElement, so that no setter runs before the first
    // GetRect and the read itself has to produce the rectangle.
    Object* made = Object::CreateByClassID(RectTransform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    m_Scene.Track(*made);
    RectTransform& rect = *AsRectTransform(made);
    rect.Reset();
    EXPECT_TRUE(Near(rect.GetRect(), Rectf(-50, -50, 100, 100), 0.0f));
    // The cast helper answers null for a transform of the plain class and for a null pointer, so
    // callers can test its result without checking the class first.
    EXPECT_EQ(AsRectTransform(m_Scene.MakeActive("plain").FindTransform()), nullptr);
    EXPECT_EQ(AsRectTransform(nullptr), nullptr);
}

// The pivot's world position and the rectangle's size survive the move into a parent of another
// size, rotation, scale and place; the size delta absorbs the difference of the anchor spans.
TEST_F(RectTransformTest, ReparentingWithTheWorldPlacementKeptKeepsThePivotAndTheSize)
{
    RectTransform& first = MakeParent();
    first.SetPosition(Vector3f(10, 20, 0));
    RectTransform& second = MakeElement("second");
    second.SetSizeDelta(Vector2f(300, 80));
    second.SetPosition(Vector3f(-40, 5, 3));
    // Moved, turned and scaled, this parent maps a local position to quite another world position
    // than the first one does, so a child that merely kept its local position would fail the
    // check.
    second.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f));
    second.SetLocalScale(Vector3f(2, 2, 2));
    RectTransform& child = MakeElement("child", &first);
    // In the first parent the anchors span 80 x 20, so the size is 74 x 28. In the second they
    // span 240 x 32, and the size delta has to become (-166, -4) to keep it.
    Apply(child, {{0.1f, 0.2f}, {0.9f, 0.6f}, {3, -4}, {-6, 8}, {0.3f, 0.7f}});
    const Vector3f world = child.GetPosition();
    const Rectf rect = child.GetRect();

    ASSERT_TRUE(child.SetParent(&second, kWorldPositionStays));
    EXPECT_TRUE(Near(child.GetPosition(), world));
    EXPECT_TRUE(Near(Rectf(0, 0, child.GetRect().width, child.GetRect().height), Rectf(0, 0, rect.width, rect.height)));
    // 0.8 x 300 - 6 is the span; 74 - 234 is what the size delta took.
    EXPECT_NEAR(child.GetSizeDelta().x, -6 + (0.8f * 100 - 0.8f * 300), 1e-3f);

    // Without the world placement kept, the new parent's rectangle re-anchors the child.
    RectTransform& other = MakeElement("other", &first);
    Apply(other, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    ASSERT_TRUE(other.SetParent(&second, kLocalPositionStays));
    // It was 100 x 50 under the first parent; with its size delta left at zero it now covers the
    // whole 300 x 80.
    EXPECT_TRUE(Near(other.GetRect(), Rectf(-150, -40, 300, 80)));
}

TEST_F(RectTransformTest, StoredFormIsTheTransformsThenTenFloatsAndTheOldNameIsRecorded)
{
    RectTransform& rect = MakeElement("stored");
    Apply(rect, {{0.1f, 0.2f}, {0.3f, 0.4f}, {5, 6}, {7, 8}, {0.9f, 1.0f}});
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(rect);
    // Checked with ASSERT since the subtraction of 40 below would otherwise step in front of the
    // buffer.
    ASSERT_GE(bytes.size(), 40u);
    const float expected[10] = {0.1f, 0.2f, 0.3f, 0.4f, 5, 6, 7, 8, 0.9f, 1.0f};
    float tail[10];
    // Copied out and not read through a cast pointer, as the last 40 bytes need not be aligned for
    // float.
    std::memcpy(tail, bytes.data() + bytes.size() - 40, 40);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(tail[i], expected[i]) << "float " << i;
    Transform& plain = m_Scene.MakeDetached<Transform>();
    // What precedes the ten floats must be as long as a complete plain transform, so the
    // rectangle's fields are appended and nothing is added in between.
    EXPECT_EQ(bytes.size() - 40, ovrintest::WriteObject(plain).size());

    TypeTreeNode tree;
    GenerateObjectTypeTree(rect, tree, 0);
    EXPECT_EQ(tree.m_Type, "RectTransform");
    const char* names[] = {"m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot"};
    ASSERT_GE(tree.m_Children.size(), 5u);
    // Counted from the end, so the check does not depend on how many fields the base class writes.
    // The ASSERT above keeps this unsigned subtraction from wrapping.
    const size_t first = tree.m_Children.size() - 5;
    for (size_t i = 0; i < 5; ++i)
    {
        const TypeTreeNode& node = tree.m_Children[first + i];
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(node.m_Name, names[i]);
        EXPECT_EQ(node.m_Type, "Vector2f");
        EXPECT_EQ(node.m_MetaFlags, 0x200000u);
        ASSERT_EQ(node.m_Children.size(), 2u);
        // The components add no flags of their own; the tree builder hands them the vector's.
        for (const TypeTreeNode& component : node.m_Children)
        {
            EXPECT_EQ(component.m_Type, "float");
            EXPECT_EQ(component.m_ByteSize, 4);
            EXPECT_EQ(component.m_MetaFlags, node.m_MetaFlags);
        }
        EXPECT_EQ(node.m_Children[0].m_Name, "x");
        EXPECT_EQ(node.m_Children[1].m_Name, "y");
    }

    // Read back onto a fresh rect transform: the values, and the rectangle they give.
    RectTransform& read = MakeElement("read");
    ovrintest::ReadObject(read, bytes);
    // The data holds the five values but not the rectangle, which follows from them after the
    // load: -0.9 x 7 = -6.3 and -1 x 8 = -8.
    read.AfterLoad(0);
    EXPECT_EQ(read.GetSizeDelta(), Vector2f(7, 8));
    EXPECT_EQ(read.GetPivot(), Vector2f(0.9f, 1.0f));
    EXPECT_TRUE(Near(read.GetRect(), Rectf(-6.3f, -8, 7, 8)));

    const RenamedFieldRegistry::OldNames* old =
        RenamedFieldRegistry::Get()->Find("RectTransform", "m_AnchoredPosition");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->count("m_Position"), 1u);
}

TEST_F(RectTransformTest, AddedAtRunTimeTheSizeFollowsTheSprite)
{
    Sprite& sprite = m_Scene.MakeDetached<Sprite>();
    sprite.m_Rect = Rectf(0, 0, 200, 100);
    // At 100 pixels to the unit, 200 x 100 pixels make 2 x 1 units and the offset of 50 pixels
    // makes half a unit. The pivot then lies 1 + 0.5 = 1.5 units from the left edge: 1.5 / 2 =
    // 0.75.
    sprite.m_PixelsToUnits = 100;
    sprite.m_Offset = Vector2f(50, 0);
    struct Case
    {
        const char* what;
        Sprite* sprite;
        Vector2f sizeDelta, pivot;
    };
    const Case cases[] = {
        // 2 x 1 units; the bounds start half a unit left of the centre's pivot offset.
        {"with a sprite", &sprite, {2, 1}, {0.75f, 0.5f}},
        {"without a sprite", nullptr, {1, 1}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& gameObject = m_Scene.MakeActive("sprite");
        auto& renderer = *static_cast<SpriteRenderer*>(AddComponentProduce(gameObject, SpriteRenderer::kClassID,
                                                                           nullptr, nullptr, nullptr));
        m_Scene.Track(renderer);
        // The sprite has to be set before the rect transform is added, because the size is taken
        // during that addition. Instance ID 0 stands for no sprite.
        renderer.SetSprite(PPtr<Sprite>(c.sprite != nullptr ? c.sprite->GetInstanceID() : 0));
        Component* added = AddComponentProduce(gameObject, RectTransform::kClassID, nullptr, nullptr, nullptr);
        RectTransform* rect = AsRectTransform(added);
        ASSERT_NE(rect, nullptr);
        m_Scene.Track(*rect);
        // The object already had a plain transform; the added rect transform must have taken its
        // place.
        EXPECT_EQ(gameObject.FindTransform(), rect);
        EXPECT_TRUE(Near(Vector3f(rect->GetSizeDelta().x, rect->GetSizeDelta().y, 0),
                         Vector3f(c.sizeDelta.x, c.sizeDelta.y, 0)));
        EXPECT_TRUE(Near(Vector3f(rect->GetPivot().x, rect->GetPivot().y, 0), Vector3f(c.pivot.x, c.pivot.y, 0)));
    }
    // Without a sprite renderer the defaults stay.
    GameObject& plain = m_Scene.MakeActive("plain");
    RectTransform* rect =
        AsRectTransform(AddComponentProduce(plain, RectTransform::kClassID, nullptr, nullptr, nullptr));
    ASSERT_NE(rect, nullptr);
    m_Scene.Track(*rect);
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(100, 100));
}

TEST_F(RectTransformTest, RemovalIsBroadcastOnceToTheSubtreeAndDrivenValuesAreAppliedAgain)
{
    int reapplied = 0;
    static int* s_Reapplied = nullptr;
    // The hook below captures nothing and reaches the counter through this static. It is assigned
    // apart from its declaration because a static's initializer runs once only, and a repeated run
    // would keep the address of a dead local.
    s_Reapplied = &reapplied;
    RectTransform& root = MakeElement("root");
    RectTransform& child = MakeElement("child", &root);
    MakeElement("grandchild", &child);
    MessageLog().clear();

    // Without a hook nothing is called.
    child.Deactivate(0);
    EXPECT_TRUE(MessageLog().empty());

    GetRectTransformScriptHooks().reapplyDrivenProperties = [](RectTransform&) { ++*s_Reapplied; };
    child.Deactivate(2);
    // Here the parent comes before its child, the reverse of the size messages.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"child.OnRectTransformRemoved",
                                                      "grandchild.OnRectTransformRemoved"}));
    // The grandchild got the message, yet the hook ran once, for the deactivated element alone.
    // Loading the element then runs it again, which makes two.
    EXPECT_EQ(reapplied, 1);
    child.AfterLoad(0);
    EXPECT_EQ(reapplied, 2);
}

// A size message's handler destroys a sibling the walk has still to visit and the element's own
// parent's game object. Each, detached on its way out, hears of its own new rectangle; the walk then
// skips the dead and ends at the root.
TEST_F(RectTransformTest, HandlersThatDestroyWhatTheWalkHasStillToVisit)
{
    RectTransform& root = MakeElement("root");
    RectTransform& first = MakeElement("first", &root);
    Apply(first, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    RectTransform& inner = MakeElement("inner", &first);
    Apply(inner, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    RectTransform& second = MakeElement("second", &root);
    Apply(second, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    static GameObject* s_Victims[2];
    // The game objects are noted before the walk starts; the handler has no captures and finds
    // them in the static array.
    s_Victims[0] = second.GetGameObjectPtr();
    s_Victims[1] = first.GetGameObjectPtr();
    uicanvastest::OnMessage() = [](Component& receiver, const std::string& message) {
        if (message == "OnRectTransformDimensionsChange" && std::string(receiver.GetGameObject().GetName()) == "inner")
        {
            // Removed before anything is destroyed: destroying the parent sends the inner element
            // a second size message, which would enter this handler again with victims already on
            // their way out.
            uicanvastest::OnMessage() = nullptr;
            DestroyObjectImmediate(s_Victims[0]);
            DestroyObjectImmediate(s_Victims[1]);
        }
    };
    MessageLog().clear();
    root.SetSizeDelta(Vector2f(10, 10));
    // The first entry is the walk's own. The next three come from inside the handler: the sibling
    // as it is detached, then the inner element and its parent, deepest first. After that the walk
    // has only the root left.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{
                                "inner.OnRectTransformDimensionsChange", "second.OnRectTransformDimensionsChange",
                                "inner.OnRectTransformDimensionsChange", "first.OnRectTransformDimensionsChange",
                                "root.OnRectTransformDimensionsChange"}));
    EXPECT_EQ(root.GetChildrenCount(), 0);
}
}

namespace
{
// The rectangle is stored before the moved local position is announced: a transform-changed handler
// already reads the new rectangle.
TEST_F(RectTransformTest, TheMoveNoticeComesWithTheNewRectangle)
{
    RectTransform& parent = MakeParent();
    RectTransform& child = MakeElement("child", &parent);
    // The pivot in the lower left corner matters: when the parent grows, that corner moves from
    // -50 to -150. With a centred pivot the local position would stay at 0 and no move would be
    // announced.
    Apply(child, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}});
    ovrintest::TestScene& scene = m_Scene;
    scene.AddComponent<SceneProbe>(*child.GetGameObjectPtr());
    static std::vector<float> s_WidthsSeen;
    // The list is static for the handler's sake and so survives a repeated run, whose checks must
    // not see the old widths.
    s_WidthsSeen.clear();
    static RectTransform* s_Child = &child;
    // Assigned again because the initializer above takes effect on the first run only.
    s_Child = &child;
    ovrintest::SceneHandler() = [](Component&, const std::string& what) {
        if (what == "OnTransformChanged")
            s_WidthsSeen.push_back(s_Child->GetRect().width);
    };
    parent.SetSizeDelta(Vector2f(300, 50));
    // TearDown does not reset this handler, so the test must do so itself, and before the ASSERT
    // that may leave early.
    ovrintest::SceneHandler() = nullptr;
    // Without this check the loop would pass on an empty list even if no notice had come at all.
    ASSERT_FALSE(s_WidthsSeen.empty());
    for (float width : s_WidthsSeen)
        EXPECT_EQ(width, 300.0f);
    EXPECT_TRUE(Near(child.GetLocalPosition(), Vector3f(-150, -25, 0)));
}
}
