// Canvases and their renderers in a scene: rect driving, nesting and sorting, the manager's list,
// the render list with masks and nested canvases, dirty bits, stencil copies, and what stays safe
// when canvases and renderers go away or move.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/UICanvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

// Declared weak so that a build without a sanitizer runtime still links. The symbol's address is
// then null, which the allocation test checks before it calls it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                          void (*)(const volatile void*)) __attribute__((weak));

namespace
{
using canvastest::CanvasTest;

// The sanitizer calls the hook on whichever thread allocates, so the count and the switch are both
// atomic. An allocation by any thread counts while the switch is on.
std::atomic<int> s_Allocations{0};
std::atomic<bool> s_Counting{false};
// Runs inside malloc, so it must not allocate itself: an allocation here would enter the hook
// again. Once installed it stays for the rest of the process, and s_Counting limits it to the
// measured frame.
void CountAllocation(const volatile void*, size_t)
{
    if (s_Counting.load())
        ++s_Allocations;
}
// The installer takes a pair of hooks; frees are of no interest to the count.
void IgnoreFree(const volatile void*)
{
}

// Namespace variables, so that the lambdas in SetUp can read them without a capture.
int s_ScreenWidth = 1024, s_ScreenHeight = 768;

// Adds a fixed screen of 1024 by 768 to the canvas fixture, so that overlay rects have known
// numbers.
class CanvasSceneTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        // The engine must be up before the hooks are set. A fatal failure in the base SetUp
        // returns only from that function, so the hooks are set even then and TearDown still
        // resets them.
        CanvasTest::SetUp();
        GetCanvasScreenHooks() = {[] { return s_ScreenWidth; }, [] { return s_ScreenHeight; }};
    }
    // The hooks are global and would carry this screen size into tests of other fixtures. TearDown
    // runs before the fixture's destructor, so the scene is taken down with empty hooks.
    void TearDown() override { GetCanvasScreenHooks() = {}; }
    // Flattens the render list to one number per entry: -1 for a nested canvas's placeholder,
    // otherwise the mask kind, where the tests expect 0 for a plain renderer, 1 where a mask opens
    // and 2 where it closes. It reads the list as it stands, so Prepare must run first.
    static std::vector<int32_t> EntryKinds(Canvas& canvas)
    {
        std::vector<int32_t> kinds;
        for (const CanvasRenderEntry& entry : canvas.GetRenderData().entries)
            kinds.push_back(entry.isNestedCanvas ? -1 : entry.maskKind);
        return kinds;
    }
};

TEST_F(CanvasSceneTest, NewCanvasDefaults)
{
    // The canvas is added by hand because MakeCanvas would set its render mode and hide the
    // default.
    GameObject& gameObject = MakeUI("canvas");
    Canvas& canvas = scene.AddComponent<Canvas>(gameObject);
    EXPECT_EQ(canvas.GetRenderMode(), kRenderModeWorldSpace);
    EXPECT_EQ(canvas.GetPlaneDistance(), 100.0f);
    EXPECT_EQ(canvas.GetScaleFactor(), 1.0f);
    EXPECT_EQ(canvas.GetReferencePixelsPerUnit(), 100.0f);
    EXPECT_TRUE(canvas.GetReceivesEvents());
}

TEST_F(CanvasSceneTest, OverlayRootCoversTheScreenAtItsScale)
{
    Canvas& canvas = MakeCanvas("overlay");
    canvas.SetScaleFactor(2.0f);
    RectTransform& rect = *canvas.QueryComponent<RectTransform>();
    // The size is the screen divided by the scale, 1024 / 2 by 768 / 2, so that size times scale
    // covers the screen again. The position is the screen's centre in pixels and is not divided;
    // the two pairs are equal here only because the scale is 2.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(512, 384));
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(512, 384, 0));
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2, 2, 2));
}

TEST_F(CanvasSceneTest, CameraCanvasScalesToUnitsPerPixel)
{
    // The expected scale depends on the pixel height of the camera's view, so the window size is
    // fixed first.
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, 1024, 768));
    GameObject& cameraObject = scene.MakeActive("camera");
    Camera& camera = scene.AddComponent<Camera>(cameraObject);
    camera.SetFieldOfView(60.0f);
    Canvas& canvas = MakeCanvas("camera canvas", nullptr, kRenderModeScreenSpaceCamera);
    canvas.SetCamera(&camera);
    canvas.UpdateCanvasRectTransform(true);
    const Vector3f scale = canvas.QueryComponent<Transform>()->GetLocalScale();
    // The height the camera sees at the default plane distance of 100 is 2 * 100 * tan(30 degrees)
    // = 115.47 units; spread over 768 pixels that is 0.150352 units per pixel.
    EXPECT_NEAR(scale.x, 0.150352f, 1e-6f);
    // In front of the camera at the plane distance.
    EXPECT_NEAR(canvas.QueryComponent<Transform>()->GetPosition().z, 100.0f, 1e-4f);
    // The render manager outlives this test, so the large window must not stay behind for the
    // tests that follow.
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, 128, 128));
}

TEST_F(CanvasSceneTest, ScaleAndReferenceSettersClampAndIgnoreNaN)
{
    Canvas& root = MakeCanvas("root");
    Canvas& nested = MakeCanvas("nested", root.GetGameObjectPtr());
    ASSERT_EQ(nested.GetParentCanvas(), &root);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float set;
        float expected;
    };
    // Zero and negative values are raised to the floor of 0.0001. NaN comes last, so the value it
    // has to leave in place is the 0.0001 of the case before it.
    for (const Case c : {Case{3.0f, 3.0f}, Case{0.0f, 0.0001f}, Case{-1.0f, 0.0001f}, Case{nan, 0.0001f}})
    {
        // Set on the nested canvas and read on the root: the scale belongs to the root, and a
        // nested canvas passes both the write and the read on to it.
        nested.SetScaleFactor(c.set);
        EXPECT_EQ(root.GetScaleFactor(), c.expected) << c.set;
        EXPECT_EQ(nested.GetScaleFactor(), c.expected) << "a nested canvas reads the root's";
        nested.SetReferencePixelsPerUnit(c.set);
        EXPECT_EQ(root.GetReferencePixelsPerUnit(), c.expected) << "NaN is ignored here too: " << c.set;
    }
}

TEST_F(CanvasSceneTest, OverlaySortingOrdersKeepAddOrderWithinEqualOrders)
{
    CanvasManager& manager = *GetCanvasManager();
    // The manager's list may already hold canvases, so only the part past this index is compared.
    const size_t before = manager.GetCanvases().size();
    std::vector<Canvas*> made;
    // Two canvases share order 5 with an order 0 between them. The list must put the second canvas
    // first and then keep the two fives in the order they were added: made[1], made[0], made[2].
    for (int16_t order : {int16_t(5), int16_t(0), int16_t(5)})
    {
        GameObject& gameObject = MakeUI("sorted");
        // The canvas gets its mode and sorting order while its object is inactive, so that
        // activation brings it to the manager with both already set.
        gameObject.Deactivate(0);
        Canvas& canvas = scene.AddComponent<Canvas>(gameObject);
        canvas.SetRenderMode(kRenderModeScreenSpaceOverlay);
        canvas.SetSortingOrder(order);
        gameObject.Activate();
        made.push_back(&canvas);
    }
    const std::vector<Canvas*> list(manager.GetCanvases().begin() + long(before), manager.GetCanvases().end());
    EXPECT_EQ(list, (std::vector<Canvas*>{made[1], made[0], made[2]}));
}

TEST_F(CanvasSceneTest, OverrideSortingMovesBetweenParentAndManager)
{
    CanvasManager& manager = *GetCanvasManager();
    Canvas& root = MakeCanvas("root");
    Canvas& nested = MakeCanvas("nested", root.GetGameObjectPtr());
    // GetCanvasIndex returns the list's size for a canvas that is not in the list, so equality
    // means absent and a smaller index means present.
    EXPECT_EQ(manager.GetCanvasIndex(&nested), int(manager.GetCanvases().size()));
    EXPECT_EQ(root.GetNestedCanvases(), (std::vector<Canvas*>{&nested}));
    // A canvas with a parent is held in one place at a time: in its parent's nested list, or in
    // the manager's list while it overrides sorting. Both places are checked after each switch,
    // since a canvas in both would be drawn twice and one in neither not at all.
    nested.SetOverrideSorting(true);
    nested.CheckConsistency();
    EXPECT_LT(manager.GetCanvasIndex(&nested), int(manager.GetCanvases().size()));
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    nested.SetOverrideSorting(false);
    nested.CheckConsistency();
    EXPECT_EQ(manager.GetCanvasIndex(&nested), int(manager.GetCanvases().size()));
    EXPECT_EQ(root.GetNestedCanvases(), (std::vector<Canvas*>{&nested}));
}

TEST_F(CanvasSceneTest, DisabledMiddleCanvasReparentsTheOneBelow)
{
    Canvas& top = MakeCanvas("top");
    Canvas& middle = MakeCanvas("middle", top.GetGameObjectPtr());
    Canvas& bottom = MakeCanvas("bottom", middle.GetGameObjectPtr());
    ASSERT_EQ(bottom.GetParentCanvas(), &middle);
    // Disabling takes the canvas out of the chain but leaves its object active, so the canvas
    // below must look past it to the next enabled one. The disabled canvas gives up its own parent
    // too.
    middle.SetEnabled(false);
    EXPECT_EQ(bottom.GetParentCanvas(), &top);
    EXPECT_EQ(top.GetNestedCanvases(), (std::vector<Canvas*>{&bottom}));
    EXPECT_EQ(middle.GetParentCanvas(), nullptr);
    // Enabling has to do more than attach the middle canvas to the top: it must also take the
    // bottom canvas back from the top.
    middle.SetEnabled(true);
    EXPECT_EQ(bottom.GetParentCanvas(), &middle);
}

TEST_F(CanvasSceneTest, HooksAreHarmlessWithoutCanvasesOrManager)
{
    // The hooks are static functions without an object, so each must find the manager itself. This
    // loop runs them with a manager but without any canvas made by the test.
    for (void (*hook)() : {&CanvasManager::CanvasRectHook, &CanvasManager::CameraPlacementHook,
                           &CanvasManager::WillRenderHook, &CanvasManager::WorldCanvasHook,
                           &CanvasManager::CameraCanvasHook, &CanvasManager::OverlayRenderHook})
        hook();
    // The same kind of call with no manager at all, as can happen when a frame hook outlasts it.
    CanvasManager::Destroy();
    for (void (*hook)() : {&CanvasManager::CanvasRectHook, &CanvasManager::OverlayRenderHook})
        hook();
    // The manager is shared by the tests, and the fixture's SetUp asserts that there is one.
    CanvasManager::Create();
}

TEST_F(CanvasSceneTest, MasksCloseAfterTheirSubtreeInnerFirst)
{
    Canvas& canvas = MakeCanvas("canvas");
    Material& material = MakeMaterial();
    CanvasRenderer& outer = MakeQuad("outer", *canvas.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    CanvasRenderer& inner = MakeQuad("inner", *outer.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    MakeQuad("child", *inner.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    MakeQuad("sibling", *canvas.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    outer.SetIsMask(true);
    inner.SetIsMask(true);
    canvas.Prepare();
    // Masks nest like brackets. Outer opens (entry 0), inner opens (1), child draws (2), inner
    // closes (3), outer closes (4), and the sibling at 5 is drawn after both have closed, so it is
    // not clipped.
    EXPECT_EQ(EntryKinds(canvas), (std::vector<int32_t>{1, 1, 0, 2, 2, 0}));
    // A mask holds a second handle to its closing entry, beside the main handle to its opening
    // one. Both must give the right index, or a change to the mask would update some other
    // renderer's entry.
    EXPECT_EQ(inner.GetMaskEndHandle().entryIndex, 3);
    EXPECT_EQ(outer.GetMaskEndHandle().entryIndex, 4);
}

TEST_F(CanvasSceneTest, NestedCanvasPlaceholderAndAbsoluteDepths)
{
    Canvas& parent = MakeCanvas("parent");
    Material& material = MakeMaterial();
    // The order in which the children are made is their order under the parent, and the depths
    // below follow from it.
    CanvasRenderer& p1 = MakeQuad("P1", *parent.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    Canvas& nested = MakeCanvas("N", parent.GetGameObjectPtr());
    CanvasRenderer& n1 = MakeQuad("N1", *nested.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    CanvasRenderer& n2 = MakeQuad("N2", *nested.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    CanvasRenderer& p2 = MakeQuad("P2", *parent.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    parent.Prepare();
    nested.Prepare();
    // The nested canvas appears in its parent's list as a single placeholder, not as its two
    // renderers, and it splits the parent's entries into those drawn before it and those drawn
    // after.
    EXPECT_EQ(EntryKinds(parent), (std::vector<int32_t>{0, -1, 0}));
    // Depth runs through the whole tree: P1 is 0, the nested renderers take 1 and 2, and P2 goes
    // on at 3. The placeholder uses no depth of its own, but the parent must count the renderers
    // inside the nested canvas to number P2.
    EXPECT_EQ(p1.GetAbsoluteDepth(), 0);
    EXPECT_EQ(n1.GetAbsoluteDepth(), 1);
    EXPECT_EQ(n2.GetAbsoluteDepth(), 2);
    EXPECT_EQ(p2.GetAbsoluteDepth(), 3);
    // The skip values run parallel to the submeshes, so the two sizes must agree.
    EXPECT_EQ(parent.GetBatches().at(0).subMeshSkip.size(), SubMeshCount(parent));
}

TEST_F(CanvasSceneTest, RendererDirtyBitsAndQueue)
{
    CanvasManager& manager = *GetCanvasManager();
    Canvas& canvas = MakeCanvas("canvas");
    Material& material = MakeMaterial();
    CanvasRenderer& renderer = MakeQuad("quad", *canvas.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    // Prepare consumes the changes made while the quad was built: it clears the renderer's bits
    // and empties the canvas's queue, which gives the checks below a clean start.
    canvas.Prepare();
    ASSERT_EQ(renderer.GetDirtyFlags(), 0);
    EXPECT_EQ(manager.CountDirtyRenderers(&canvas), 0u);

    renderer.SetColor(renderer.GetColor());
    EXPECT_EQ(renderer.GetDirtyFlags(), kCanvasDirtyColor) << "the same colour still raises the bit";
    EXPECT_EQ(manager.CountDirtyRenderers(&canvas), 1u);
    // The queue counts renderers and not changes, so a second change before the next Prepare adds
    // nothing.
    renderer.SetColor(ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(manager.CountDirtyRenderers(&canvas), 1u) << "queued once";
    canvas.Prepare();

    // Unlike SetColor, SetMaterial compares with what is already set and returns without raising a
    // bit.
    renderer.SetMaterial(&material, nullptr);
    EXPECT_EQ(renderer.GetDirtyFlags(), 0) << "the same material and texture raise nothing";
    EXPECT_EQ(manager.CountDirtyRenderers(&canvas), 0u);

    // Clear on an inactive object still reaches the entry.
    renderer.GetGameObjectPtr()->Deactivate(0);
    renderer.Clear();
    canvas.Prepare();
    // The index is read from the handle after Prepare, because a rebuilt list may have put the
    // entry elsewhere.
    const CanvasRenderEntry& entry = canvas.GetRenderData().entries[size_t(renderer.GetMainHandle().entryIndex)];
    EXPECT_EQ(entry.vertexCount, 0);
    EXPECT_EQ(entry.material, 0);
    EXPECT_EQ(entry.color.r, 1.0f);
}

// A renderer stores only its component part: the managed graphic rebuilds everything else, so
// neither its vertices nor its colour reach the bytes, and its tree opens "Base" of its own type.
TEST_F(CanvasSceneTest, RendererStoresOnlyItsComponentPart)
{
    Canvas& canvas = MakeCanvas("canvas");
    Material& material = MakeMaterial();
    CanvasRenderer& renderer = MakeQuad("quad", *canvas.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    // Taken after MakeQuad, so the renderer already holds vertices and a material here. Equal
    // bytes later show that changing the colour, the mask flag and the vertices does not reach
    // storage.
    const std::vector<uint8_t> before = ovrintest::WriteObject(renderer);
    renderer.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 0.5f));
    renderer.SetIsMask(true);
    renderer.SetVertices(canvastest::Quad(0, 0, 20, 30, ColorRGBA32(1, 2, 3, 4)).data(), 4);
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(renderer);
    EXPECT_EQ(bytes, before) << "run-time state never reaches the stored bytes";
    // The game object's reference alone: m_FileID and m_PathID, 4 bytes each.
    EXPECT_EQ(bytes.size(), 8u);

    TypeTreeNode tree;
    // The tree has to describe the same data as the bytes: one child, the reference to the game
    // object, which accounts for all 8 of them.
    GenerateObjectTypeTree(renderer, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "CanvasRenderer");
    ASSERT_EQ(tree.m_Children.size(), 1u);
    EXPECT_EQ(tree.m_Children[0].m_Name, "m_GameObject");
    EXPECT_EQ(tree.m_Children[0].m_Type, "PPtr<GameObject>");
    EXPECT_EQ(tree.m_Children[0].m_MetaFlags, kMetaLinkReference);

    // Reading the bytes back changes nothing the graphic built.
    ovrintest::ReadObject(renderer, bytes);
    EXPECT_EQ(renderer.GetColor().r, 0.25f);
    EXPECT_TRUE(renderer.GetIsMask());
}

// The mask's stencil bit is the mask depth (the popcount of its reference 2^d - 1), so that the
// third and later nested masks write the bit their children test.
TEST_F(CanvasSceneTest, StencilCopiesByMaskDepth)
{
    Canvas& canvas = MakeCanvas("canvas");
    const int32_t stencil = Fragmora::PropertyID("_Stencil"), writeMask = Fragmora::PropertyID("_StencilWriteMask"),
                  readMask = Fragmora::PropertyID("_StencilReadMask"), op = Fragmora::PropertyID("_StencilOp"),
                  colorMask = Fragmora::PropertyID("_ColorMask");
    struct Case
    {
        // The value on the base material, from which the renderer derives its two copies.
        float stencil;
        // For the copy that opens the mask. In each row its read mask is the base's own value, so
        // it draws only where the masks around it have written.
        float maskReference, maskWrite, maskRead;
        // For the copy that closes the mask. Its read mask equals its reference, so it tests the
        // outer masks' bits and the mask's own bit, and writes only the latter.
        float endReference, endWrite, endRead;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Base 3 has two bits set, so the mask is at depth 2: it writes bit 1 << 2 = 4 with reference
    // 3 | 4 = 7. At 1e9 the reference is held to 255 and the written bit to 128, the top bit of an
    // 8-bit stencil. Infinity is treated as 0 for the reference and write mask. In both odd cases
    // the opening copy's read mask keeps the raw value.
    const Case cases[] = {{0, 1, 1, 0, 1, 1, 1},   {1, 3, 2, 1, 3, 2, 3},        {3, 7, 4, 3, 7, 4, 7},
                          {7, 15, 8, 7, 15, 8, 15}, {1e9f, 255, 128, 1e9f, 255, 128, 255}, {inf, 1, 1, inf, 1, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stencil);
        Material& base = MakeStencilMaterial();
        base.SetFloat(stencil, c.stencil);
        CanvasRenderer& renderer = MakeQuad("mask", *canvas.GetGameObjectPtr(), &base, 0, 0, 1, 1);
        renderer.SetIsMask(true);
        // Repeated on purpose: the second call finds the renderer already a mask, and every value
        // below must still be derived from the base material and not from the first copy.
        renderer.SetIsMask(true);
        Material* mask = ResolveInstanceIDAs<Material>(renderer.GetStencilMaterialID());
        Material* end = ResolveInstanceIDAs<Material>(renderer.GetStencilEndMaterialID());
        ASSERT_NE(mask, nullptr);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(mask->GetFloat(stencil), c.maskReference);
        EXPECT_EQ(mask->GetFloat(writeMask), c.maskWrite);
        EXPECT_EQ(mask->GetFloat(readMask), c.maskRead);
        EXPECT_EQ(mask->GetFloat(op), 2.0f);
        EXPECT_EQ(end->GetFloat(stencil), c.endReference);
        EXPECT_EQ(end->GetFloat(writeMask), c.endWrite);
        EXPECT_EQ(end->GetFloat(readMask), c.endRead);
        EXPECT_EQ(end->GetFloat(op), 1.0f);
        // For a shader that takes its colour mask from this property, 0 keeps the closing draw out
        // of the picture.
        EXPECT_EQ(end->GetFloat(colorMask), 0.0f);
        EXPECT_EQ(mask->GetHideFlags(), unsigned(kHideAndDontSave));
        // Kept before the flag is cleared, since the renderer's own ID is 0 afterwards. The lookup
        // below goes by ID because the mask pointer no longer refers to a live object by then.
        const int32_t maskID = mask->GetInstanceID();
        renderer.SetIsMask(false);
        EXPECT_EQ(Object::FindByInstanceIDLocked(maskID), nullptr);
        EXPECT_EQ(renderer.GetStencilMaterialID(), 0);
        EXPECT_EQ(renderer.GetStencilEndMaterialID(), 0);
    }
}

TEST_F(CanvasSceneTest, CanvasDyingBeforeItsRenderersLeavesNothingDangling)
{
    CanvasManager& manager = *GetCanvasManager();
    Canvas& root = MakeCanvas("root");
    Material& material = MakeMaterial();
    Canvas& nested = MakeCanvas("nested", root.GetGameObjectPtr());
    CanvasRenderer& renderer = MakeQuad("quad", *nested.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    root.Prepare();
    renderer.SetColor(ColorRGBAf(0, 1, 0, 1));
    ASSERT_EQ(manager.CountDirtyRenderers(&nested), 1u);
    // Used only as a key to look up the queue; it is not dereferenced after the canvas is
    // destroyed.
    const Canvas* dead = &nested;
    // Destroys the canvas component and not its game object, so the renderer lives on with a
    // queued change and no canvas.
    DestroyObjectImmediate(&nested);
    EXPECT_FALSE(manager.HasDirtyEntry(dead)) << "a dead nested canvas keeps no queue";
    EXPECT_EQ(renderer.GetCanvas(), nullptr);
    // A change made while the renderer has no canvas has nowhere to be queued and must simply be
    // kept on the renderer.
    renderer.SetColor(ColorRGBAf(0, 0, 1, 1));
    root.Prepare();
    EXPECT_EQ(renderer.GetCanvas(), &root) << "the rebuild attached it to the root";
    EXPECT_TRUE(renderer.GetMainHandle().IsLinked());
    DestroyObjectImmediate(&root);
    // The handle points into the canvas's render data, which goes with the canvas. If it stayed
    // linked, the SetColor and SetVertices calls below would write to freed memory.
    EXPECT_FALSE(renderer.GetMainHandle().IsLinked());
    renderer.SetColor(ColorRGBAf(1, 1, 1, 1));
    const std::vector<UIVertex> quad = canvastest::Quad(0, 0, 1, 1);
    renderer.SetVertices(quad.data(), 4);
}

// The queue's mark on a renderer lasts as long as its entry: once the canvas has synced it, or the
// renderer has left its canvas, the next change queues it again.
TEST_F(CanvasSceneTest, ARendererIsQueuedAgainAfterEachSyncAndMove)
{
    CanvasManager& manager = *GetCanvasManager();
    Canvas& a = MakeCanvas("A");
    Canvas& b = MakeCanvas("B");
    Material& material = MakeMaterial();
    CanvasRenderer& renderer = MakeQuad("quad", *a.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    CanvasRenderer& other = MakeQuad("other", *a.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    a.Prepare();
    b.Prepare();
    for (int frame = 0; frame < 3; ++frame)
    {
        renderer.SetColor(ColorRGBAf(0, 1, 0, 1));
        other.SetColor(ColorRGBAf(0, 0, 1, 1));
        renderer.SetColor(ColorRGBAf(1, 0, 0, 1));
        // Three changes on two renderers make two entries.
        EXPECT_EQ(manager.CountDirtyRenderers(&a), 2u) << "frame " << frame;
        a.Prepare();
        EXPECT_EQ(manager.CountDirtyRenderers(&a), 0u);
        EXPECT_EQ(renderer.GetDirtyFlags(), 0);
    }
    renderer.SetColor(ColorRGBAf(0, 1, 0, 1));
    // The renderer is still queued under A when it moves. The move must drop that entry and clear
    // the mark as well; with the mark left on, the next SetColor would take the renderer for
    // queued and B would not learn of it.
    renderer.QueryComponent<Transform>()->SetParent(b.QueryComponent<Transform>());
    renderer.SetColor(ColorRGBAf(1, 1, 0, 1));
    EXPECT_EQ(manager.CountDirtyRenderers(&a), 0u);
    EXPECT_EQ(manager.CountDirtyRenderers(&b), 1u) << "queued under its new canvas";
    other.SetColor(ColorRGBAf(1, 1, 1, 1));
    ASSERT_EQ(manager.CountDirtyRenderers(&a), 1u);
    // The destroyed renderer is queued at this point, and an entry left behind would be a dangling
    // pointer for A's next Prepare.
    DestroyObjectImmediate(other.GetGameObjectPtr());
    EXPECT_EQ(manager.CountDirtyRenderers(&a), 0u) << "a destroyed renderer leaves the queue";
    // A renderer still queued when its manager goes is queued by the next one.
    CanvasManager::Destroy();
    // The reference taken at the top of the test belongs to the destroyed manager, so the check
    // below asks for the current one.
    CanvasManager::Create();
    renderer.SetColor(ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(GetCanvasManager()->CountDirtyRenderers(&b), 1u);
}

TEST_F(CanvasSceneTest, RenderersMovingBetweenCanvasesLeaveTheOldQueue)
{
    CanvasManager& manager = *GetCanvasManager();
    Canvas& a = MakeCanvas("A");
    Canvas& b = MakeCanvas("B");
    Material& material = MakeMaterial();
    CanvasRenderer& renderer = MakeQuad("quad", *a.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    a.Prepare();
    b.Prepare();
    renderer.SetColor(ColorRGBAf(0, 1, 0, 1));
    ASSERT_EQ(manager.CountDirtyRenderers(&a), 1u);
    // Cleared by hand so that the checks after the move can only see flags raised by the move
    // itself.
    a.GetRenderData().listDirty = b.GetRenderData().listDirty = false;
    renderer.QueryComponent<Transform>()->SetParent(b.QueryComponent<Transform>());
    EXPECT_EQ(manager.CountDirtyRenderers(&a), 0u);
    EXPECT_EQ(renderer.GetCanvas(), &b);
    EXPECT_TRUE(a.GetRenderData().listDirty);
    EXPECT_TRUE(b.GetRenderData().listDirty);
    a.Prepare();
    b.Prepare();
    // Both lists have to be rebuilt: the handle now leads into B's render data, A has nothing left
    // to draw and B has one submesh.
    EXPECT_EQ(renderer.GetMainHandle().data, &b.GetRenderData());
    EXPECT_EQ(SubMeshCount(a), 0u);
    EXPECT_EQ(SubMeshCount(b), 1u);
}

// The entry borrows the renderer's array: a count change while the object is inactive must not
// leave the next batch reading the freed array.
TEST_F(CanvasSceneTest, InactiveVertexCountChangeBeforeABatch)
{
    Canvas& canvas = MakeCanvas("canvas");
    Material& material = MakeMaterial();
    CanvasRenderer& renderer = MakeQuad("quad", *canvas.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    MakeQuad("other", *canvas.GetGameObjectPtr(), &material, 20, 0, 30, 10);
    canvas.Prepare();
    renderer.GetGameObjectPtr()->Deactivate(0);
    std::vector<UIVertex> eight = canvastest::Quad(0, 0, 1, 1);
    eight.insert(eight.end(), eight.begin(), eight.end());
    renderer.SetVertices(eight.data(), 8);
    // Raised by hand so that Prepare batches again from the entries whether or not the vertex
    // change raised it. The batch must then see the new array of eight vertices and not the old
    // one of four.
    canvas.GetRenderData().batchesDirty = true;
    canvas.Prepare();
    // The other direction: the array shrinks to two vertices, fewer than one quad, and a stale
    // count of eight would read past its end.
    renderer.SetVertices(eight.data(), 2);
    canvas.GetRenderData().batchesDirty = true;
    canvas.Prepare();
    // The active quad beside it must still be drawn.
    EXPECT_GE(SubMeshCount(canvas), 1u);
}

TEST_F(CanvasSceneTest, OverrideSortingCanvasBeforeItsRootGetsAFiniteBox)
{
    Canvas& root = MakeCanvas("root", nullptr, kRenderModeWorldSpace);
    Canvas& nested = MakeCanvas("nested", root.GetGameObjectPtr());
    // Overriding sorting puts the nested canvas in the manager's own list, where it can be drawn
    // before its root.
    nested.SetOverrideSorting(true);
    nested.CheckConsistency();
    Material& material = MakeMaterial();
    MakeQuad("quad", *nested.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    // Confirms the starting point: the nested canvas is about to be drawn while its root's box is
    // still not finite.
    const AABB rootBounds = root.GetHierarchicalBounds();
    EXPECT_FALSE(std::isfinite(rootBounds.GetCenter().x)) << "the root was never batched";
    uint16_t order = 0;
    nested.Draw(nullptr, order);
    // Draw takes the order by reference and moves it on, from 0 to 1 for this canvas.
    EXPECT_EQ(order, 1);
}

TEST_F(CanvasSceneTest, UnchangedFrameOfFiveHundredElementsAllocatesNothing)
{
    if (__sanitizer_install_malloc_and_free_hooks == nullptr)
        GTEST_SKIP() << "needs the sanitizer's allocation hooks";
    // A device that records nothing: the recording device's log would allocate.
    Material& material = MakeStencilMaterial();
    NullGfxDevice quiet;
    SetCurrentGfxDevice(&quiet);
    Canvas& canvas = MakeCanvas("canvas");
    // A grid of 25 columns and 20 rows, with quads 3 units wide placed 4 apart so that none
    // overlap. Element 26, for example, covers (4, 4) to (7, 7). All share one material, so they
    // can join in one submesh.
    for (int i = 0; i < 500; ++i)
        MakeQuad("element", *canvas.GetGameObjectPtr(), &material, float(i % 25) * 4, float(i / 25) * 4,
                 float(i % 25) * 4 + 3, float(i / 25) * 4 + 3);
    CanvasManager& manager = *GetCanvasManager();
    // Two full frames come first, so that the batches are built and the containers have grown to
    // their size before anything is counted.
    manager.UpdateCanvasRectTransforms();
    manager.RenderOverlays();
    manager.UpdateCanvasRectTransforms();
    manager.RenderOverlays();
    ASSERT_EQ(SubMeshCount(canvas), 1u);

    // Static, so that a repeated run of the test in one process does not install a second pair,
    // which would count each allocation twice. The installer returns 0 on failure.
    static bool installed = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreFree) != 0;
    ASSERT_TRUE(installed);
    s_Allocations = 0;
    s_Counting = true;
    // The frame's steps in order: canvas rects, camera canvas placement, the will-render
    // callbacks, then the overlays. Nothing has changed since the last frame, so each must find
    // its work already done.
    manager.UpdateCanvasRectTransforms();
    manager.UpdateCameraCanvasPlacement();
    manager.SendWillRenderCanvases();
    manager.RenderOverlays();
    // Switched off before the check, because the test framework may allocate while it evaluates
    // and reports.
    s_Counting = false;
    EXPECT_EQ(s_Allocations.load(), 0);
    // The batch meshes hold buffers made on the local device, which is destroyed before the
    // fixture's scene. They are released while that device is still current, and only then is the
    // fixture's device put back.
    CanvasBatchBuilder::ClearBatchMeshes(canvas.GetBatches());
    SetCurrentGfxDevice(&device);
}
}

namespace
{
using canvastest::CanvasTest;
using CanvasRetintTest = CanvasTest;

// Points straight into the vertex data of the canvas's first batch, read as UIVertex. The pointer
// is good only until the next rebuild, so the test calls this again after each Prepare.
const UIVertex* BatchVertices(Canvas& canvas)
{
    return reinterpret_cast<const UIVertex*>(
        canvas.GetBatches().at(0).mesh.Get()->GetVertexData().MakeStrideIterator<UIVertex>(0).GetPointer());
}

// A colour change alone tints the renderer's vertices again where they are; anything else rebuilds.
TEST_F(CanvasRetintTest, ColourChangeTintsInPlaceAndOtherChangesRebuild)
{
    Canvas& canvas = MakeCanvas("canvas");
    Material& material = MakeMaterial();
    CanvasRenderer& first = MakeQuad("first", *canvas.GetGameObjectPtr(), &material, 0, 0, 10, 10);
    MakeQuad("second", *canvas.GetGameObjectPtr(), &material, 20, 0, 30, 10);
    canvas.Prepare();
    // Kept to compare addresses: the same mesh after a colour change shows that the vertices were
    // tinted where they are.
    const Mesh* built = canvas.GetBatches().at(0).mesh.Get();
    first.SetColor(ColorRGBAf(1, 0, 0, 1));
    canvas.Prepare();
    ASSERT_EQ(canvas.GetBatches().at(0).mesh.Get(), built) << "no rebuild for a colour";
    EXPECT_EQ(BatchVertices(canvas)[0].color, ColorRGBA32(255, 0, 0, 255));
    // The second renderer's vertices start at 4, after the first quad's 0 to 3. They stay white,
    // so the tint kept to its own range.
    EXPECT_EQ(BatchVertices(canvas)[4].color, ColorRGBA32(255, 255, 255, 255));
    const std::vector<UIVertex> quad = canvastest::Quad(0, 0, 5, 5);
    first.SetVertices(quad.data(), 4);
    canvas.Prepare();
    // Vertex 2 is the (xMax, yMax) corner, so its x goes from 10 to 5 with the new quad.
    EXPECT_EQ(BatchVertices(canvas)[2].position.x, 5.0f) << "new vertices are batched again";
    // The new vertices are white; the renderer's red must be applied to them again when the batch
    // is rebuilt.
    EXPECT_EQ(BatchVertices(canvas)[0].color, ColorRGBA32(255, 0, 0, 255));
}
}

namespace
{
using CanvasDefaultMaterialTest = canvastest::CanvasTest;

// The default materials come from the project's shader map, once, hidden and never saved.
TEST_F(CanvasDefaultMaterialTest, MadeOnceForTheMappedShaders)
{
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    scene.Track(*mapper);
    // The slot is global and the mapper belongs to this test's scene, so the former manager is put
    // back at the end; otherwise the slot would point at a destroyed object.
    GameManager* previous = PeekGameManagerSlot(kScriptMapperSlot);
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    Shader* ui = CreateObjectFromCode<Shader>();
    Shader* text = CreateObjectFromCode<Shader>();
    scene.Track(*ui);
    scene.Track(*text);
    mapper->AddShader(ui, "UI/Default");
    mapper->AddShader(text, "UI/Default Font");
    // Both shaders are mapped before this call, since the material is made once and keeps the
    // shader found at that time.
    Material* material = GetDefaultUIMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Default UI Material");
    EXPECT_EQ(material->GetShader(), ui);
    EXPECT_EQ(material->GetHideFlags(), unsigned(kHideAndDontSave));
    EXPECT_EQ(GetDefaultUIMaterial(), material) << "kept for the run";
    Material* textMaterial = GetDefaultTextMaterial();
    ASSERT_NE(textMaterial, nullptr);
    EXPECT_STREQ(textMaterial->GetName(), "Default Text Material");
    EXPECT_EQ(textMaterial->GetShader(), text);
    SetGameManagerSlot(kScriptMapperSlot, previous);
}
}

namespace
{
using CanvasCameraPassTest = canvastest::CanvasTest;

// A camera rendered on request is handed the world canvases and the camera canvases that name it,
// in its own list; a camera canvas naming another camera is not among them.
TEST_F(CanvasCameraPassTest, ScriptCameraShowsWorldCanvasesAndItsOwnCameraCanvasesOnly)
{
    GameObject& first = scene.MakeActive("first");
    GameObject& second = scene.MakeActive("second");
    Camera& mine = scene.AddComponent<Camera>(first);
    Camera& other = scene.AddComponent<Camera>(second);
    Material& material = MakeMaterial();
    Canvas& world = MakeCanvas("world", nullptr, kRenderModeWorldSpace);
    MakeQuad("w", *world.GetGameObjectPtr(), &material, 0, 0, 1, 1);
    Canvas& forMine = MakeCanvas("for mine", nullptr, kRenderModeScreenSpaceCamera);
    // Set on the canvas rather than on the camera: this reference alone decides which camera shows
    // a camera canvas. The world canvas names none and goes to the camera being rendered.
    forMine.SetCamera(&mine);
    MakeQuad("m", *forMine.GetGameObjectPtr(), &material, 0, 0, 1, 1);
    Canvas& forOther = MakeCanvas("for other", nullptr, kRenderModeScreenSpaceCamera);
    forOther.SetCamera(&other);
    MakeQuad("o", *forOther.GetGameObjectPtr(), &material, 0, 0, 1, 1);

    // Called directly, without a frame, so what the lists hold afterwards comes from this one
    // call.
    GetCanvasManager()->RenderForCamera(mine);
    EXPECT_EQ(mine.GetIntermediateRenderers().Count(), 2u) << "the world canvas and its own camera canvas";
    EXPECT_EQ(other.GetIntermediateRenderers().Count(), 0u);
    // The camera's own list is separate from the shared one cleared next. Both are emptied before
    // the scene takes down the canvases they were filled from.
    mine.GetIntermediateRenderers().Clear();
    IntermediateRenderersClear();
}
}
