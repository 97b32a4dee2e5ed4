// OvrinEngine.RectTransform, CanvasGroup and RectTransformUtility driven from managed code: the
// vectors through the bindings with the engine's tolerance, corners, edge insets and sizes along
// the anchors, rays and points in rectangles, layout flips, the group's flags, null arguments and
// receivers, and the driven-properties chain the engine raises after a load.

#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/Canvas/RectTransform.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/RectTransformScripts.tav.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::ArrayOf;
using tavrec::vm::Ref;

// Fixture that builds rect transforms natively and hands out their managed wrappers, so a test can
// set up one side and check the other.
class RectTransformScriptTest : public BridgeTest
{
protected:
    // An inactive game object whose transform is a rect transform, under parent when given.
    RectTransform& MakeRect(const char* name, RectTransform* parent = nullptr)
    {
        // The object is made first and the rect transform is then added as a component. The
        // returned component is what the tests work with from here on.
        GameObject& gameObject = MakeGameObject(name);
        auto* rect = ::AsRectTransform(
            AddComponentProduce(gameObject, ::RectTransform::kClassID, nullptr, nullptr, nullptr));
        // Keeps the local values as they are, so a new child starts with the default position
        // relative to its parent.
        if (parent != nullptr)
            rect->SetParent(parent, kLocalPositionStays);
        return *rect;
    }
    // The argument is the native class and the result the managed one of the same name, hence the
    // leading colons on the parameter.
    static engine::RectTransform* Managed(::RectTransform& rect)
    {
        return ManagedAs<engine::RectTransform>(ObjectToScriptingWrapper(&rect));
    }
    // A parent whose rectangle is (-50, -25, 100, 50), and a child stretched over it.
    engine::RectTransform* MakeStretchedChild()
    {
        // The pivot is left at its default, the centre, so a size of 100 by 50 puts the lower left
        // corner at (-50, -25).
        RectTransform& parent = MakeRect("parent");
        parent.SetSizeDelta(Vector2f(100, 50));
        RectTransform& child = MakeRect("child", &parent);
        // Anchors at 0 and 1 span the whole parent, and the size delta is added to that span. With
        // a delta of zero the child is exactly 100 by 50.
        child.SetAnchorMin(Vector2f(0, 0));
        child.SetAnchorMax(Vector2f(1, 1));
        child.SetSizeDelta(Vector2f(0, 0));
        return Managed(child);
    }
};

// For values that went through float arithmetic. Where the exact stored bits matter, a test
// compares memory instead.
bool Same(engine::Vector2 a, engine::Vector2 b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f;
}
bool Same(engine::Vector3 a, engine::Vector3 b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}
// Only for failure messages, to show the value that was read.
std::string Text(engine::Vector2 v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

TEST_F(RectTransformScriptTest, VectorsCrossTheBindingsWithTheEnginesTolerance)
{
    engine::RectTransform* rect = MakeStretchedChild();
    // The rectangle comes from the stretched anchors: the size delta is zero, so the width of 100
    // is that of the parent.
    engine::Rect r = rect->get_rect();
    EXPECT_EQ(r.get_x(), -50.0f);
    EXPECT_EQ(r.get_width(), 100.0f);

    // A row writes "stored" first and "set" second. If the setter takes the two for equal, the
    // first value stays; otherwise the second replaces it.
    struct Case
    {
        const char* what;
        engine::Vector2 stored, set, expected;
    };
    // The tolerance grows with the values: a difference of 0.0009 is ignored at 1000, while 0.0002
    // is enough to be stored at 0.5.
    const Case cases[] = {
        {"0.00001 off is the same", {0.50001f, 0.5f}, {0.5f, 0.5f}, {0.50001f, 0.5f}},
        {"0.0009 off 1000 is the same", {1000.0009f, 0}, {1000, 0}, {1000.0009f, 0}},
        {"0.0002 off is stored", {0.5f, 0.5f}, {0.5002f, 0.5f}, {0.5002f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        // Far from the values in the table, so the next write is sure to be stored. Without it,
        // what the previous row left behind could be close enough for that write to be skipped.
        rect->set_anchorMin(engine::Vector2{-3, -3});
        rect->set_anchorMin(c.stored);
        rect->set_anchorMin(c.set);
        const engine::Vector2 got = rect->get_anchorMin();
        // Compares bits, since a comparison with a tolerance could not tell 0.50001 from 0.5,
        // which is the very difference in question.
        EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof got), 0) << c.what << ": " << Text(got);
    }
    // The anchors span the whole parent again, which the rectangle checked at the end relies on.
    rect->set_anchorMin(engine::Vector2{0, 0});
    rect->set_pivot(engine::Vector2{0, 1});
    rect->set_sizeDelta(engine::Vector2{-20, -10});
    rect->set_anchoredPosition(engine::Vector2{3, 4});
    EXPECT_TRUE(Same(rect->get_pivot(), engine::Vector2{0, 1}));
    EXPECT_TRUE(Same(rect->get_sizeDelta(), engine::Vector2{-20, -10}));
    EXPECT_TRUE(Same(rect->get_anchoredPosition(), engine::Vector2{3, 4}));
    // Never written through the binding, so it must still be what the fixture set.
    EXPECT_TRUE(Same(rect->get_anchorMax(), engine::Vector2{1, 1}));
    r = rect->get_rect();
    // The height is 50 - 10 = 40, and with the pivot at the top edge, y = 1, the rectangle reaches
    // from -40 to 0.
    EXPECT_EQ(r.get_y(), -40.0f);
    EXPECT_EQ(r.get_height(), 40.0f);
}

TEST_F(RectTransformScriptTest, CornersFillFourElementsOrLogAndLeaveTheArray)
{
    RectTransform& parent = MakeRect("parent");
    parent.SetSizeDelta(Vector2f(100, 50));
    engine::RectTransform* rect = Managed(parent);
    // Two elements more than there are corners, to show that the call writes the first four and no
    // others.
    auto corners = ArrayOf<engine::Vector3>::New(6);
    const engine::Vector3 untouched{7, 8, 9};
    corners[4] = untouched;
    corners[5] = untouched;
    rect->GetLocalCorners(corners);
    // The corners go clockwise from the lower left: lower left, upper left, upper right, lower
    // right. Callers index them by this order.
    const engine::Vector3 local[4] = {{-50, -25, 0}, {-50, 25, 0}, {50, 25, 0}, {50, -25, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Same(corners[i], local[i])) << i;
    EXPECT_TRUE(Same(corners[4], untouched));
    EXPECT_TRUE(Same(corners[5], untouched));

    // World corners go through the transform: moved by (10, 0, 5) and scaled by 2.
    parent.SetPosition(Vector3f(10, 0, 5));
    parent.SetLocalScale(Vector3f(2, 2, 2));
    rect->GetWorldCorners(corners);
    // The lower left corner (-50, -25, 0) is scaled first and moved second: -50 * 2 + 10 = -90,
    // -25 * 2 = -50 and 0 + 5 = 5. The upper right one gives 50 * 2 + 10 = 110 in the same way.
    EXPECT_TRUE(Same(corners[0], engine::Vector3{-90, -50, 5}));
    EXPECT_TRUE(Same(corners[2], engine::Vector3{110, 50, 5}));

    LogCapture log;
    // One element too few. The call must refuse the array as a whole and not fill the three it
    // could.
    auto small = ArrayOf<engine::Vector3>::New(3);
    small[0] = untouched;
    rect->GetLocalCorners(small);
    // A null array is logged like a short one and raises no exception. Each method names itself in
    // its message, so the two can be told apart.
    rect->GetWorldCorners(Ref<ArrayOf<engine::Vector3>>());
    EXPECT_TRUE(Same(small[0], untouched));
    EXPECT_TRUE(log.HasMessageContaining("Calling GetLocalCorners with an array that is null or has less than 4 elements."));
    EXPECT_TRUE(log.HasMessageContaining("Calling GetWorldCorners with an array that is null or has less than 4 elements."));
}

TEST_F(RectTransformScriptTest, EdgeInsetsAndSizesAlongTheAnchors)
{
    // Holds the edge and the state expected afterwards; the values for the other axis must be the
    // ones the rect started with.
    struct Case
    {
        engine::RectTransform::Edge edge;
        engine::Vector2 anchor, sizeDelta, anchoredPosition;
    };
    using Edge = engine::RectTransform::Edge;
    // Inset 10, size 100, pivot (0.5, 0.5), starting from anchors (0.3, 0.4), size (7, 8), position (1, 2).
    const Case cases[] = {
        {Edge::Right, {1, 0.4f}, {100, 8}, {-60, 2}},
        {Edge::Left, {0, 0.4f}, {100, 8}, {60, 2}},
        {Edge::Top, {0.3f, 1}, {7, 100}, {1, -60}},
        {Edge::Bottom, {0.3f, 0}, {7, 100}, {1, 60}},
    };
    // The anchors on the edge's axis move to that edge, and the pivot lies the inset plus half the
    // size inside it. For Left that is 10 + 100 * 0.5 = 60, for Right the same distance in the
    // negative direction, -60.
    for (const Case& c : cases)
    {
        // A new rect for each row, because the call changes anchors, size and position.
        engine::RectTransform* rect = Managed(MakeRect("edge"));
        rect->set_anchorMin(engine::Vector2{0.3f, 0.4f});
        rect->set_anchorMax(engine::Vector2{0.3f, 0.4f});
        rect->set_sizeDelta(engine::Vector2{7, 8});
        rect->set_anchoredPosition(engine::Vector2{1, 2});
        rect->SetInsetAndSizeFromParentEdge(c.edge, 10, 100);
        // Both anchors end up at the same point, so the rect has a fixed size and does not stretch
        // along that axis.
        EXPECT_TRUE(Same(rect->get_anchorMin(), c.anchor)) << int(c.edge) << " " << Text(rect->get_anchorMin());
        EXPECT_TRUE(Same(rect->get_anchorMax(), c.anchor)) << int(c.edge);
        EXPECT_TRUE(Same(rect->get_sizeDelta(), c.sizeDelta)) << int(c.edge) << " " << Text(rect->get_sizeDelta());
        EXPECT_TRUE(Same(rect->get_anchoredPosition(), c.anchoredPosition))
            << int(c.edge) << " " << Text(rect->get_anchoredPosition());
    }

    // 200 between anchors 0.25 and 0.75 of a parent 400 wide is the span itself.
    RectTransform& parent = MakeRect("wide");
    // The anchors of the child span (0.75 - 0.25) * 400 = 200. The size asked for is 200 as well,
    // so the size delta is 200 - 200 = 0, while the height keeps its default of 100.
    parent.SetSizeDelta(Vector2f(400, 100));
    engine::RectTransform* child = Managed(MakeRect("inside", &parent));
    child->set_anchorMin(engine::Vector2{0.25f, 0.5f});
    child->set_anchorMax(engine::Vector2{0.75f, 0.5f});
    child->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 200);
    EXPECT_TRUE(Same(child->get_sizeDelta(), engine::Vector2{0, 100})) << Text(child->get_sizeDelta());
    engine::RectTransform* alone = Managed(MakeRect("alone"));
    // Without a parent there is no span to subtract, so the size delta is the 200 asked for and
    // the width stays at 100.
    alone->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, 200);
    EXPECT_TRUE(Same(alone->get_sizeDelta(), engine::Vector2{100, 200}));
    std::string message;
    // The axis is used as an index into a vector. The value 2 is neither of its two components, so
    // the indexer raises the exception.
    EXPECT_EQ(ThrownBy([&] { alone->SetSizeWithCurrentAnchors(engine::RectTransform::Axis(2), 1); }, &message),
              "IndexOutOfRangeException");
    EXPECT_EQ(message, "Invalid Vector2 index!");
}

TEST_F(RectTransformScriptTest, RaysAndPointsInRectangles)
{
    using Utility = engine::RectTransformUtility;
    // With no camera the screen point is used as the world x and y. The ray starts 100 in front of
    // the plane z = 0 and runs along positive z.
    engine::Ray ray = Utility::ScreenPointToRay(Ref<engine::Camera>(), engine::Vector2{10, 20});
    EXPECT_TRUE(Same(ray.get_origin(), engine::Vector3{10, 20, -100}));
    EXPECT_TRUE(Same(ray.get_direction(), engine::Vector3{0, 0, 1}));

    RectTransform& rect = MakeRect("rect");
    // Moves the rect away from the origin so that local and world results differ: (10, 20) on the
    // screen is (10 - 4, 20 - 5) = (6, 15) in the rect and (10, 20, 0) in the world.
    rect.SetPosition(Vector3f(4, 5, 0));
    // Starts at a value that is not a result of the test, so a call that writes nothing would be
    // noticed.
    engine::Vector2 local{9, 9};
    EXPECT_TRUE(Utility::ScreenPointToLocalPointInRectangle(Managed(rect), engine::Vector2{10, 20},
                                                            Ref<engine::Camera>(), local));
    EXPECT_TRUE(Same(local, engine::Vector2{6, 15})) << Text(local);
    engine::Vector3 world{};
    EXPECT_TRUE(Utility::ScreenPointToWorldPointInRectangle(Managed(rect), engine::Vector2{10, 20},
                                                            Ref<engine::Camera>(), world));
    EXPECT_TRUE(Same(world, engine::Vector3{10, 20, 0}));

    // Behind the ray's origin the plane is not met: no point, and zero written. (A quarter turn
    // leaves the normal 6e-8 off the plane of the ray, which then meets it far away.)
    rect.SetPosition(Vector3f(4, 5, -200));
    // The plane now lies at z = -200, while the ray starts at z = -100 and moves away from it.
    EXPECT_FALSE(Utility::ScreenPointToLocalPointInRectangle(Managed(rect), engine::Vector2{10, 20},
                                                             Ref<engine::Camera>(), local));
    // The (6, 15) of the earlier call is overwritten, so on failure a caller finds zero and not
    // its old value.
    EXPECT_TRUE(Same(local, engine::Vector2{0, 0}));
    // This call needs the rect for its plane and raises on null, unlike the calls below, which
    // have an answer for it.
    EXPECT_EQ(ThrownBy([&] {
                  Utility::ScreenPointToWorldPointInRectangle(Ref<engine::RectTransform>(), engine::Vector2{1, 2},
                                                              Ref<engine::Camera>(), world);
              }),
              "NullReferenceException");

    // Null arguments pass on: a null rect holds every point and snaps to nothing.
    EXPECT_TRUE(Utility::RectangleContainsScreenPoint(Ref<engine::RectTransform>(), engine::Vector2{-5, 1e9f},
                                                      Ref<engine::Camera>()));
    engine::Rect none = Utility::PixelAdjustRect(Ref<engine::RectTransform>(), Ref<engine::Canvas>());
    EXPECT_EQ(none.get_width(), 0.0f);
    const engine::Vector2 same =
        Utility::PixelAdjustPoint(engine::Vector2{1.3f, 2.7f}, Ref<engine::Transform>(), Ref<engine::Canvas>());
    EXPECT_TRUE(Same(same, engine::Vector2{1.3f, 2.7f}));
    // Without a camera the rectangle's world x and y are screen pixels.
    RectTransform& square = MakeRect("square");
    square.SetPivot(Vector2f(0, 0));
    // With the pivot in the lower left corner and the default size of 100 the square covers 0 to
    // 100 on both axes. The point (0, 100) lies on two of its borders and still counts as inside.
    EXPECT_TRUE(Utility::RectangleContainsScreenPoint(Managed(square), engine::Vector2{0, 100}, Ref<engine::Camera>()));
    // One pixel to the left of the border, at a height well within the square, so x alone decides.
    EXPECT_FALSE(Utility::RectangleContainsScreenPoint(Managed(square), engine::Vector2{-1, 50}, Ref<engine::Camera>()));
}

TEST_F(RectTransformScriptTest, FlipsMirrorTheLayoutAndTwiceRestoreIt)
{
    using Utility = engine::RectTransformUtility;
    RectTransform& root = MakeRect("root");
    RectTransform& child = MakeRect("child", &root);
    RectTransform& grandchild = MakeRect("grandchild", &child);
    // All three get the same values, so any difference after a flip comes from their place in the
    // hierarchy. The values are unequal on the two axes, which makes a mixed-up axis visible.
    for (RectTransform* rect : {&root, &child, &grandchild})
    {
        rect->SetAnchorMin(Vector2f(0.1f, 0.2f));
        rect->SetAnchorMax(Vector2f(0.3f, 0.6f));
        rect->SetPivot(Vector2f(0.25f, 0.75f));
        rect->SetAnchoredPosition(Vector2f(5, -6));
        rect->SetSizeDelta(Vector2f(11, 22));
    }
    // Axis 0 with both flags true: keep the positioning of the rect itself, and go on to its
    // children. The root therefore has its pivot mirrored, 1 - 0.25 = 0.75, but keeps its position
    // and anchors.
    Utility::FlipLayoutOnAxis(Managed(root), 0, true, true);
    EXPECT_TRUE(Same(Managed(root)->get_pivot(), engine::Vector2{0.75f, 0.75f}));
    EXPECT_TRUE(Same(Managed(root)->get_anchoredPosition(), engine::Vector2{5, -6}));
    EXPECT_TRUE(Same(Managed(root)->get_anchorMin(), engine::Vector2{0.1f, 0.2f}));
    // The flag that keeps the positioning holds for the root alone. Child and grandchild have
    // their position and anchors mirrored as well.
    for (RectTransform* rect : {&child, &grandchild})
    {
        engine::RectTransform* managed = Managed(*rect);
        EXPECT_TRUE(Same(managed->get_pivot(), engine::Vector2{0.75f, 0.75f}));
        EXPECT_TRUE(Same(managed->get_anchoredPosition(), engine::Vector2{-5, -6}));
        // Mirroring swaps the roles of the anchors so that the minimum stays the smaller one: the
        // new minimum is 1 - 0.3 = 0.7 and the new maximum 1 - 0.1 = 0.9. The y values do not
        // change.
        EXPECT_TRUE(Same(managed->get_anchorMin(), engine::Vector2{0.7f, 0.2f})) << Text(managed->get_anchorMin());
        EXPECT_TRUE(Same(managed->get_anchorMax(), engine::Vector2{0.9f, 0.6f}));
    }
    // The same call again gives back the start values: 1 - 0.75 = 0.25 for the pivot and 5 from -5
    // for the position.
    Utility::FlipLayoutOnAxis(Managed(root), 0, true, true);
    for (RectTransform* rect : {&root, &child, &grandchild})
    {
        engine::RectTransform* managed = Managed(*rect);
        EXPECT_TRUE(Same(managed->get_pivot(), engine::Vector2{0.25f, 0.75f}));
        EXPECT_TRUE(Same(managed->get_anchoredPosition(), engine::Vector2{5, -6}));
        EXPECT_TRUE(Same(managed->get_anchorMin(), engine::Vector2{0.1f, 0.2f}));
        EXPECT_TRUE(Same(managed->get_anchorMax(), engine::Vector2{0.3f, 0.6f}));
    }

    // Swaps x and y instead of mirroring, with both flags false. The child is back at its start
    // values here, so a pivot of (0.25, 0.75) becomes (0.75, 0.25) and a size of (11, 22) becomes
    // (22, 11).
    Utility::FlipLayoutAxes(Managed(child), false, false);
    engine::RectTransform* managed = Managed(child);
    EXPECT_TRUE(Same(managed->get_pivot(), engine::Vector2{0.75f, 0.25f}));
    EXPECT_TRUE(Same(managed->get_sizeDelta(), engine::Vector2{22, 11}));
    // The sign travels with its component: (5, -6) becomes (-6, 5).
    EXPECT_TRUE(Same(managed->get_anchoredPosition(), engine::Vector2{-6, 5}));
    EXPECT_TRUE(Same(managed->get_anchorMin(), engine::Vector2{0.2f, 0.1f}));
    EXPECT_TRUE(Same(managed->get_anchorMax(), engine::Vector2{0.6f, 0.3f}));
    EXPECT_TRUE(Same(Managed(grandchild)->get_sizeDelta(), engine::Vector2{11, 22})) << "not recursive";

    // A null rect returns; a bad axis fails in the indexer.
    Utility::FlipLayoutOnAxis(Ref<engine::RectTransform>(), 0, false, true);
    Utility::FlipLayoutAxes(Ref<engine::RectTransform>(), false, true);
    // The axis is used as a vector index here too, so 2 is out of range even with both flags
    // false.
    EXPECT_EQ(ThrownBy([&] { Utility::FlipLayoutOnAxis(Managed(root), 2, false, false); }), "IndexOutOfRangeException");
}

TEST_F(RectTransformScriptTest, CanvasGroupFlagsAndRaycastValidity)
{
    GameObject& gameObject = MakeGameObject("group");
    auto* group = static_cast<::CanvasGroup*>(
        AddComponentProduce(gameObject, ::CanvasGroup::kClassID, nullptr, nullptr, nullptr));
    auto* managed = ManagedAs<engine::CanvasGroup>(ObjectToScriptingWrapper(group));
    // The state of a new group, which the stored data below turns round flag by flag.
    EXPECT_TRUE(managed->get_interactable());
    EXPECT_TRUE(managed->get_blocksRaycasts());
    EXPECT_FALSE(managed->get_ignoreParentGroups());

    // The values change only through stored data: the tail holds the alpha and the three flags.
    std::vector<uint8_t> bytes;
    // The group is written out, changed in the bytes and read back. Offsets are counted from the
    // end because the flags come last, so the length of the data before them does not matter.
    WriteObjectToBuffer(*group, bytes, 0);
    // Fourth, third and second byte from the end are the interactable flag, the raycast flag and
    // the one for ignoring parent groups. Each gets the opposite of its default, so a mixed-up
    // pair would show.
    bytes[bytes.size() - 4] = 0;
    bytes[bytes.size() - 3] = 0;
    bytes[bytes.size() - 2] = 1;
    ReadObjectFromBuffer(*group, bytes, 0);
    EXPECT_FALSE(managed->get_interactable());
    EXPECT_FALSE(managed->get_blocksRaycasts());
    EXPECT_TRUE(managed->get_ignoreParentGroups());
    // The group blocks no raycasts now, so no location is valid for one.
    EXPECT_FALSE(managed->IsRaycastLocationValid(engine::Vector2{1, 2}, Ref<engine::Camera>()));
    // Only the raycast flag is set again. The location becomes valid although the group is still
    // not interactable, and the extreme coordinate shows that the position plays no part.
    bytes[bytes.size() - 3] = 1;
    ReadObjectFromBuffer(*group, bytes, 0);
    EXPECT_TRUE(managed->IsRaycastLocationValid(engine::Vector2{-1e9f, 0}, Ref<engine::Camera>()));

    // A destroyed receiver raises, for the group and the rect transform alike.
    RectTransform& rect = MakeRect("gone");
    // The wrapper has to be fetched while the native object lives. The checks below need a managed
    // object whose native side is gone.
    engine::RectTransform* managedRect = Managed(rect);
    DestroyObjectImmediate(group);
    // Destroys the game object, and the rect transform goes with it.
    DestroyObjectImmediate(rect.GetGameObjectPtr());
    EXPECT_EQ(ThrownBy([&] { managed->get_blocksRaycasts(); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managedRect->get_rect(); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managedRect->set_pivot(engine::Vector2{0, 0}); }), "NullReferenceException");
}

TEST_F(RectTransformScriptTest, TheEngineRaisesTheDrivenChainAfterALoadInTheOrderAdded)
{
    using Handler = engine::RectTransform::ReapplyDrivenProperties;
    // Two recorders that differ in their label, which is the part of an event that tells who was
    // called and so in which order.
    auto first = tavrec::vm::New<bridgetest::DrivenRecorder>();
    first->label = tavrec::vm::String::New("first");
    auto second = tavrec::vm::New<bridgetest::DrivenRecorder>();
    second->label = tavrec::vm::String::New("second");
    // The delegates are kept in variables because the same ones are needed again to remove them.
    Ref<Handler> firstHandler = Handler::New<&bridgetest::DrivenRecorder::OnReapply>(first);
    Ref<Handler> secondHandler = Handler::New<&bridgetest::DrivenRecorder::OnReapply>(second);

    RectTransform& rect = MakeRect("driven");
    TakeEvents();
    // Run once before a handler is added: an empty chain must be passed over quietly.
    rect.AfterLoad(0);
    EXPECT_TRUE(TakeEvents().empty()) << "no handler";

    // The chain belongs to the class and not to a rect, so handlers stay registered until they are
    // removed. That is why the test takes out both before it ends.
    engine::RectTransform::add_reapplyDrivenProperties(firstHandler);
    engine::RectTransform::add_reapplyDrivenProperties(secondHandler);
    rect.AfterLoad(0);
    EXPECT_EQ(TakeEvents(), (Events{"first:driven", "second:driven"}));
    // The managed entry point raises the same chain in the same order as the engine's call after a
    // load.
    engine::RectTransform::SendReapplyDrivenProperties(Managed(rect));
    EXPECT_EQ(TakeEvents(), (Events{"first:driven", "second:driven"}));

    engine::RectTransform::remove_reapplyDrivenProperties(firstHandler);
    // Deactivating a rect raises the chain too. With the first handler removed, the second must
    // still be called.
    rect.Deactivate(0);
    EXPECT_EQ(TakeEvents(), (Events{"second:driven"}));
    engine::RectTransform::remove_reapplyDrivenProperties(secondHandler);
    // The chain is empty again after the last removal, and sending must cope with that as it did
    // before the first handler.
    engine::RectTransform::SendReapplyDrivenProperties(Managed(rect));
    EXPECT_TRUE(TakeEvents().empty());

    // The tracker keeps nothing.
    engine::DrivenRectTransformTracker tracker{};
    // A null driver is accepted. No state is compared afterwards; the two calls just have to
    // return without raising.
    tracker.Add(Ref<engine::Object>(), Managed(rect), engine::DrivenTransformProperties::All);
    tracker.Clear();
}
}
}
