// OvrinEngine.Canvas and OvrinEngine.CanvasRenderer from managed code against the engine's
// canvases: the root's scales, nesting and sorting as scripts read them, the vertex setters'
// limits, the will-render event and a destroyed receiver.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Canvas/Canvas.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasManager.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/CanvasScripts.tav.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace ovrintest
{
namespace
{
using tavrec::vm::ArrayOf;
using tavrec::vm::ListOf;
using tavrec::vm::New;
using tavrec::vm::Ref;
namespace corlib = tavrec::vm::corlib;

// Both vertex setters are checked against this text, which is matched as part of a log message.
constexpr const char* kTooMany = "Number of vertices set exceeds 65535, rendering of this element will be skipped";

// MakeUI builds the native objects and ManagedOf fetches their wrappers, so a test can set a value
// through one and read it through the other.
class CanvasScriptTest : public BridgeTest
{
protected:
    // An active UI game object under parent with a canvas (and a renderer when asked).
    GameObject& MakeUI(const char* name, GameObject* parent, const char* component)
    {
        // The trailing nullptr ends the variable list of component names and must stay last. Every
        // object gets a RectTransform besides the component asked for.
        GameObject* gameObject = CreateGameObjectWithComponentList(name, 0, 0, "RectTransform", component, nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        // The parent is set before activation, so a nested canvas or renderer becomes active in
        // its final place in the hierarchy.
        if (parent != nullptr)
            gameObject->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>(), kLocalPositionStays);
        gameObject->Activate();
        return *gameObject;
    }
    // Callers name only the managed type, and the native type is deduced from the pointer.
    template <class Managed, class Native>
    static Ref<Managed> ManagedOf(Native* native)
    {
        return ManagedAs<Managed>(ObjectToScriptingWrapper(native));
    }
    static Ref<ArrayOf<ovrinengine::UIVertex>> Vertices(int32_t count)
    {
        // The contents are never filled in, because the tests that use this only look at counts
        // and allocation.
        return ArrayOf<ovrinengine::UIVertex>::New(count);
    }
};

// Values are written through the nested canvas and read from the root, so a setter that kept them
// on the nested canvas would fail.
TEST_F(CanvasScriptTest, ScaleFactorAndReferencePixelsLiveOnTheRoot)
{
    GameObject& root = MakeUI("root", nullptr, "Canvas");
    GameObject& nested = MakeUI("nested", &root, "Canvas");
    Ref<ovrinengine::Canvas> rootCanvas = ManagedOf<ovrinengine::Canvas>(root.QueryComponent<Canvas>());
    Ref<ovrinengine::Canvas> nestedCanvas = ManagedOf<ovrinengine::Canvas>(nested.QueryComponent<Canvas>());
    EXPECT_TRUE(rootCanvas->get_isRootCanvas());
    EXPECT_FALSE(nestedCanvas->get_isRootCanvas());
    EXPECT_EQ(nestedCanvas->get_renderMode(), ovrinengine::RenderMode::WorldSpace);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float set;
        float expected;
    };
    // Zero, negative numbers and NaN all end at the minimum of 0.0001. NaN needs its own case
    // because a plain "less than the minimum" comparison is false for it and would let it through.
    for (const Case c : {Case{2.0f, 2.0f}, Case{0.0f, 0.0001f}, Case{-1.0f, 0.0001f}, Case{nan, 0.0001f}})
    {
        nestedCanvas->set_scaleFactor(c.set);
        EXPECT_EQ(rootCanvas->get_scaleFactor(), c.expected) << c.set;
        EXPECT_EQ(nestedCanvas->get_scaleFactor(), c.expected) << c.set;
        nestedCanvas->set_referencePixelsPerUnit(c.set);
        EXPECT_EQ(rootCanvas->get_referencePixelsPerUnit(), c.expected) << c.set;
    }
    // The expected order is read from the manager's current list and not written as a fixed
    // number, so it stays right however many canvases that list holds.
    EXPECT_EQ(nestedCanvas->get_renderOrder(), int32_t(GetCanvasManager()->GetCanvases().size()));
    // The order is signed: -1 set on the native canvas has to come back as -1 and not as a large
    // positive number.
    nested.QueryComponent<Canvas>()->SetSortingOrder(-1);
    EXPECT_EQ(nestedCanvas->get_sortingOrder(), -1);
}

// The count used is the smaller of the array length and the given size, and never below 0. Length
// 40 with size 100 gives 40, with size 10 gives 10 and with size -5 gives 0. At 70000 the limit is
// exceeded, so nothing is kept and a warning is logged.
TEST_F(CanvasScriptTest, ArrayVerticesTakeTheSmallerCountAndNeverANegativeOne)
{
    GameObject& root = MakeUI("root", nullptr, "Canvas");
    GameObject& element = MakeUI("element", &root, "CanvasRenderer");
    CanvasRenderer& native = *element.QueryComponent<CanvasRenderer>();
    Ref<ovrinengine::CanvasRenderer> renderer = ManagedOf<ovrinengine::CanvasRenderer>(&native);
    struct Case
    {
        int32_t length;
        int32_t size;
        int32_t expected;
        bool warns;
    };
    for (const Case c : {Case{40, 100, 40, false}, Case{40, 10, 10, false}, Case{40, -5, 0, false},
                         Case{70000, 70000, 0, true}, Case{0, 3, 0, false}})
    {
        // A new capture for each case keeps a warning from one round from satisfying the next.
        LogCapture log;
        renderer->SetVertices(Vertices(c.length), c.size);
        EXPECT_EQ(native.GetVertexCount(), c.expected) << c.length << " " << c.size;
        EXPECT_EQ(log.HasMessageContaining(kTooMany), c.warns) << c.size;
        if (c.expected == 0)
        {
            // All cases share one renderer, so after the rounds that stored 40 and 10 vertices a
            // count of 0 must also drop the old buffer.
            EXPECT_EQ(native.GetVertices(), nullptr) << "nothing allocated";
        }
    }
    // The explicit type of the null reference selects the array overload over the one that takes a
    // list.
    renderer->SetVertices(Ref<ArrayOf<ovrinengine::UIVertex>>(nullptr), 4);
    EXPECT_EQ(native.GetVertexCount(), 0) << "a null array has length 0";
}

// The limit itself is allowed: 65535 vertices are stored without a warning, and one more is
// refused as a whole, not cut down to the limit.
TEST_F(CanvasScriptTest, ListVerticesWarnFromSixtyFiveThousandFiveHundredThirtySix)
{
    GameObject& root = MakeUI("root", nullptr, "Canvas");
    GameObject& element = MakeUI("element", &root, "CanvasRenderer");
    CanvasRenderer& native = *element.QueryComponent<CanvasRenderer>();
    Ref<ovrinengine::CanvasRenderer> renderer = ManagedOf<ovrinengine::CanvasRenderer>(&native);
    for (const int32_t count : {65535, 65536})
    {
        // Each round needs its own list, since the refused one is emptied by the call.
        auto list = New<corlib::List<ovrinengine::UIVertex>>();
        for (int32_t i = 0; i < count; ++i)
            list->Add(ovrinengine::UIVertex{});
        LogCapture log;
        renderer->SetVertices(list);
        const bool tooMany = count > 65535;
        EXPECT_EQ(log.HasMessageContaining(kTooMany), tooMany) << count;
        EXPECT_EQ(list->Count(), tooMany ? 0 : count) << "the caller's list is emptied";
        // The first round left 65535 vertices on the renderer, so 0 after the second shows that a
        // refused list also clears what was there.
        EXPECT_EQ(native.GetVertexCount(), tooMany ? 0 : count);
    }
    // Unlike a null array, which counts as empty, a null list raises.
    EXPECT_EQ(ThrownBy([&] { renderer->SetVertices(ListOf<ovrinengine::UIVertex>(nullptr)); }),
              "NullReferenceException");
}

// The renderer has no canvas above it, which is what makes its depth -1. Colour and mask work all
// the same.
TEST_F(CanvasScriptTest, ColourMaskDepthAndADestroyedRenderer)
{
    GameObject& outside = MakeUI("outside", nullptr, "CanvasRenderer");
    CanvasRenderer& native = *outside.QueryComponent<CanvasRenderer>();
    Ref<ovrinengine::CanvasRenderer> renderer = ManagedOf<ovrinengine::CanvasRenderer>(&native);
    renderer->SetColor(ovrinengine::Color{0.25f, 0.5f, 0.75f, 1.0f});
    const ovrinengine::Color color = renderer->GetColor();
    EXPECT_EQ(color.g, 0.5f);
    renderer->set_isMask(true);
    EXPECT_TRUE(native.GetIsMask());
    EXPECT_EQ(renderer->get_absoluteDepth(), -1) << "outside any canvas";
    // Only the component is destroyed and its game object stays. The Ref keeps the wrapper, whose
    // calls must now raise, while the reference named native is no longer usable.
    DestroyObjectImmediate(&native);
    EXPECT_EQ(ThrownBy([&] { renderer->SetColor(ovrinengine::Color{1, 1, 1, 1}); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { renderer->Clear(); }), "NullReferenceException");
}

// Each handler appends its digit to heard, so the number records the order as well as the calls: 0
// becomes 1, then 1 * 10 + 2 = 12. The reverse order would give 21.
TEST_F(CanvasScriptTest, WillRenderHandlersRunInTheOrderAddedFromTheFrameHook)
{
    using bridgetest::WillRenderListener;
    // The counter is static and keeps its value between tests, so it is reset before each
    // measurement.
    WillRenderListener::heard = 0;
    ovrinengine::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(int32_t(WillRenderListener::heard), 0) << "no handler: nothing";
    // One listener is the target of both delegates, and each binds a different method.
    auto listener = New<WillRenderListener>();
    auto first = ovrinengine::Canvas::WillRenderCanvases::New<&WillRenderListener::First>(listener);
    auto second = ovrinengine::Canvas::WillRenderCanvases::New<&WillRenderListener::Second>(listener);
    ovrinengine::Canvas::add_willRenderCanvases(first);
    ovrinengine::Canvas::add_willRenderCanvases(second);
    ovrinengine::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(int32_t(WillRenderListener::heard), 12);
    // The engine's frame hook reaches the same event.
    WillRenderListener::heard = 0;
    CanvasManager::WillRenderHook();
    EXPECT_EQ(int32_t(WillRenderListener::heard), 12);
    // The event is static too. Handlers left on it would outlive this test and run in later ones.
    ovrinengine::Canvas::remove_willRenderCanvases(first);
    ovrinengine::Canvas::remove_willRenderCanvases(second);
}

// Equality of the two results also holds when both are null, so the test passes without the
// shader. The name and flags are checked only when there is a material.
TEST_F(CanvasScriptTest, DefaultMaterialsAreSharedOrNullWithoutTheirShaders)
{
    Ref<ovrinengine::Material> first = ovrinengine::Canvas::GetDefaultCanvasMaterial();
    Ref<ovrinengine::Material> again = ovrinengine::Canvas::GetDefaultCanvasMaterial();
    EXPECT_EQ(first.Get(), again.Get());
    if (Material* material = GetDefaultUIMaterial())
    {
        EXPECT_STREQ(material->GetName(), "Default UI Material");
        EXPECT_EQ(material->GetHideFlags(), unsigned(kHideAndDontSave));
    }
}

// A quad's corner copies the vertex template a script reads as UIVertex.simpleVert: a static of
// the struct's own type, set by the struct's class initialiser after the two defaults it uses.
TEST_F(CanvasScriptTest, QuadCornersCopyTheVertexTemplate)
{
    const ovrinengine::UIVertex corner = bridgetest::QuadCorners::At(3, -4);
    // This is a reference to the static itself and not a snapshot, so the later checks would
    // notice if building a corner had changed it.
    const ovrinengine::UIVertex& simple = ovrinengine::UIVertex::simpleVert;
    // Vectors with three components are padded with 0 to fill a row of four, and the two texture
    // coordinates share a row. The rows must line up with the expected table below.
    const float floats[][4] = {{corner.position.x, corner.position.y, corner.position.z, 0},
                               {corner.normal.x, corner.normal.y, corner.normal.z, 0},
                               {corner.uv0.x, corner.uv0.y, corner.uv1.x, corner.uv1.y},
                               {corner.tangent.x, corner.tangent.y, corner.tangent.z, corner.tangent.w}};
    const float expected[][4] = {{3, -4, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 0}, {1, 0, 0, -1}};
    for (size_t row = 0; row < std::size(expected); ++row)
        for (size_t column = 0; column < 4; ++column)
            EXPECT_EQ(floats[row][column], expected[row][column]) << row << ", " << column;
    EXPECT_EQ((std::array<uint8_t, 4>{corner.color.r, corner.color.g, corner.color.b, corner.color.a}),
              (std::array<uint8_t, 4>{255, 255, 255, 255}));
    // The corner is a copy: the template keeps its zero position.
    EXPECT_EQ(simple.position.x, 0.0f);
    EXPECT_EQ(simple.position.y, 0.0f);
    EXPECT_EQ(simple.normal.z, -1.0f);

    // Reflection sees a public static field of the struct's own type.
    TavrecClass* vertexClass = tavrec::vm::ClassOf<ovrinengine::UIVertex>();
    const TavrecField* found = nullptr;
    for (uint16_t i = 0; i < vertexClass->fieldCount; ++i)
        if (std::string_view(vertexClass->fields[i]->name) == "simpleVert")
            found = vertexClass->fields[i];
    // The fatal assertion stops the test here when the field is missing, since the next lines
    // dereference it.
    ASSERT_NE(found, nullptr);
    // The type of the field points back to the class that declares it.
    EXPECT_EQ(found->type->data, vertexClass);
    EXPECT_NE(found->type->attributes & tavrec::vm::kFieldAttrStatic, 0u);
    // Access is a value spread over several bits and not a single flag, so it is masked out and
    // compared whole, unlike the static bit above.
    EXPECT_EQ(found->type->attributes & tavrec::vm::kFieldAttrAccessMask, tavrec::vm::kFieldAttrPublic);
}
}
}
