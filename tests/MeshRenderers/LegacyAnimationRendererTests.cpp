// The legacy Animation component on renderers: material property attributes, blend-shape names,
// and culling by the visibility of the renderers below it.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Binding/LegacyBinding.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/RendererAnimationBinding.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Drives animation curves into a mesh renderer along two routes and reads back the result. Legacy
// clips go through an Animation component or straight through LegacyBinding, which turns attribute
// text into a packed record; generic curves go through registered binding objects that turn a path
// into a GenericBinding, which is then bound to a component below a transform. The fixture builds
// a new root object for each test, with one renderer and one shared material in slot 0. Tests that
// use the generic route must register the renderer bindings before looking them up, and they
// unregister them at the end.
class LegacyAnimationRendererTest : public ::testing::Test
{
protected:
    // The current device is remembered before the fake one replaces it, and the swap comes before
    // the renderer and the material are created, so both live entirely under the fake device.
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&device);
        root = &scene.MakeActive("Root");
        renderer = &scene.AddComponent<MeshRenderer>(*root);
        material = sweeper.Keep(Material::CreateMaterialForShader(nullptr, 0));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialAtIndex(PPtr<Material>(material), 0);
    }
    // The fake device is a member of the fixture and dies with it, so the global pointer has to go
    // back to the earlier device first.
    void TearDown() override { SetCurrentGfxDevice(m_Previous); }

    // Both keys of each curve hold the same value, so a sample anywhere from 0 to 1 gives the same
    // result and the tests need no exact times. The position curve adds an effect on the transform
    // that can be checked without looking at materials.
    AnimationClip& ColorClip(float red)
    {
        AnimationClip* clip = sweeper.Keep(CreateObjectFromCode<AnimationClip>());
        clip->SetName("Tint");
        FloatCurve record;
        // The same class ID that the direct Resolve calls pass for material attributes.
        record.classID = 21;
        record.attribute = "_Color.r";
        record.curve.AddKey(Keyframe(0, red));
        record.curve.AddKey(Keyframe(1, red));
        clip->m_FloatCurves.push_back(record);
        Vector3CurveRecord position;
        position.curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(1, 2, 3)));
        position.curve.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(1, 2, 3)));
        clip->m_PositionCurves.push_back(position);
        // Comes last because the curves above were pushed straight into the clip's lists, past any
        // setter.
        clip->ClipWasModified();
        return *clip;
    }

    // Members are destroyed in reverse order, so the sweeper and the scene go before the device
    // that was current while their objects were made.
    ovrintest::FakeGfxDevice device;
    GfxDevice* m_Previous = nullptr;
    ovrintest::TestScene scene;
    ovrintest::ObjectSweeper sweeper;
    GameObject* root = nullptr;
    MeshRenderer* renderer = nullptr;
    Material* material = nullptr;
};
} // namespace

TEST_F(LegacyAnimationRendererTest, MaterialAttributesNameAMaterialAPropertyAndAComponent)
{
    struct Case
    {
        const char* attribute;
        LegacyBoundKind kind;
        int materialIndex;
        const char* property;
        int component;
    };
    // A leading "[n]." picks the material and its absence means 0; "[2]NoDot" fails because no dot
    // follows the bracket. Letters r, g, b, a count from 0 to 3, so "_Color.a" gives 3. Scale and
    // offset share one four-part value, with scale.x at 0 and offset.y at 3. "_Color.gx" still
    // binds as g, while "_Color.rg" is refused.
    const Case cases[] = {
        {"_Glossiness", kBoundMaterialFloat, 0, "_Glossiness", 0},
        {"[1]._Color.g", kBoundMaterialColorComponent, 1, "_Color", 1},
        {"_MainTex.offset.y", kBoundTextureScaleOffset, 0, "_MainTex", 3},
        {"_MainTex.scale.x", kBoundTextureScaleOffset, 0, "_MainTex", 0},
        {"_Color.gx", kBoundMaterialColorComponent, 0, "_Color", 1},
        {"_Color.a", kBoundMaterialColorComponent, 0, "_Color", 3},
        {"_Color.rg", kBoundNone, 0, "", 0},
        {"[2]NoDot", kBoundNone, 0, "", 0},
    };
    for (const Case& c : cases)
    {
        LegacyBoundCurve record;
        // Resolving works from the text and does not check the slot: "[1]._Color.g" binds although
        // this renderer has a single material.
        const bool bound = LegacyBinding::Resolve(21, *renderer, c.attribute, record);
        EXPECT_EQ(bound, c.kind != kBoundNone) << c.attribute;
        EXPECT_EQ(record.Kind(), c.kind) << c.attribute;
        if (!bound)
            continue;
        EXPECT_EQ(record.index, c.materialIndex) << c.attribute;
        // The type field packs three values: the kind in the low four bits, the property ID in the
        // next 24 and the component in the top four. With ID 5 and component 3 the upper bits read
        // 0x3000005, of which the mask keeps 5 and the shift by 28 leaves 3.
        EXPECT_EQ(int32_t((record.type >> 4) & 0xFFFFFF), Fragmora::PropertyID(c.property)) << c.attribute;
        EXPECT_EQ(int(record.type >> 28), c.component) << c.attribute;
    }
    // Material 1 of a renderer with one material: nothing is written.
    LegacyBoundCurve beyond;
    ASSERT_TRUE(LegacyBinding::Resolve(21, *renderer, "[1]._Color.g", beyond));
    // Set by hand so that the false result below comes from the missing slot 1 and not from a
    // missing target.
    beyond.target = renderer;
    EXPECT_FALSE(beyond.SetFloatValue(0.5f));
}

TEST_F(LegacyAnimationRendererTest, AColourCurveWritesTheRenderersOwnMaterial)
{
    Animation& animation = scene.AddComponent<Animation>(*root);
    animation.AddClip(&ColorClip(0.25f), "Tint");
    animation.Play("Tint", kStopAll);
    animation.UpdateAnimation(0.0);
    animation.UpdateAnimation(0.5);
    // One entry for the position curve and one for the colour. The colour is at index 1 although
    // the clip also has a position list filled after it, so the order here is not the order in
    // which the clip was built. The assertion protects the indexing that follows.
    ASSERT_EQ(animation.GetBoundCurves().size(), 2u);
    const LegacyBoundCurve& tint = animation.GetBoundCurves()[1];
    EXPECT_EQ(tint.Kind(), kBoundMaterialColorComponent);
    EXPECT_EQ(tint.target, renderer);
    // The write went to the renderer's own copy, made on the first sample; the shared one stays.
    Material* own = renderer->GetMaterial(0).Resolve();
    ASSERT_NE(own, nullptr);
    // The copy came into being during sampling, outside the fixture's own bookkeeping, so it has
    // to be handed to the sweeper here.
    sweeper.Keep(own);
    EXPECT_NE(own, material);
    // The owner ID is what ties the copy to this renderer and tells it apart from a shared
    // material.
    EXPECT_EQ(own->GetOwnerInstanceID(), renderer->GetInstanceID());
}

// The skinned renderer is given no mesh, so there is no shape list in which "Smile" could be
// found. A failed Resolve has to leave the record's kind at kBoundNone.
TEST_F(LegacyAnimationRendererTest, AMissingBlendShapeNameStaysUnbound)
{
    GameObject& skinned = scene.MakeActive("Skinned");
    SkinnedMeshRenderer& skin = scene.AddComponent<SkinnedMeshRenderer>(skinned);
    LegacyBoundCurve record;
    EXPECT_FALSE(LegacyBinding::Resolve(137, skin, "blendShape.Smile", record));
    EXPECT_EQ(record.Kind(), kBoundNone);
}

TEST_F(LegacyAnimationRendererTest, CullingByRenderersUpdatesOnlyWhileARendererIsVisible)
{
    Animation& animation = scene.AddComponent<Animation>(*root);
    // Chosen before Play, so that starting the clip already obeys the culling rule while no
    // renderer has been reported visible.
    animation.SetCullingType(kBasedOnRenderers);
    animation.AddClip(&ColorClip(0.5f), "Tint");
    animation.Play("Tint", kStopAll);
    EXPECT_FALSE(animation.IsInManagerList()) << "nothing visible";
    // Play alone must not sample the clip, otherwise the root would already stand at the curve's
    // constant position.
    EXPECT_NE(root->FindTransform()->GetLocalPosition(), Vector3f(1, 2, 3));
    // Visibility is reported by calling the renderer directly, since no camera draws in this test.
    // The one call has to put the animation on the manager's list and also apply a sample, so that
    // the object does not show a stale pose in its first visible frame.
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animation.IsInManagerList());
    EXPECT_EQ(root->FindTransform()->GetLocalPosition(), Vector3f(1, 2, 3)) << "updated in the same callback";
    renderer->RendererBecameInvisible();
    EXPECT_FALSE(animation.IsInManagerList());
    // Sampling may have given the renderer its own copy. The shared material is already with the
    // sweeper from SetUp, so only a different one is added.
    if (Material* own = renderer->GetMaterial(0).Resolve(); own != material)
        sweeper.Keep(own);
}

TEST_F(LegacyAnimationRendererTest, MaterialSlotCurvesSwapTheRenderersMaterials)
{
    const ClassCallbacksRecord* callbacks = FindClassCallbacks(MeshRenderer::kClassID);
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(callbacks->postInitialize, &RegisterRendererAnimationBinding) << "registered with the renderer's class";
    RegisterRendererAnimationBinding();
    IAnimationBinding* binding = FindIAnimationBinding(kRendererMaterialSlotBindingType);
    ASSERT_NE(binding, nullptr);
    // The binding belongs to the base Renderer class, which is why the curves below use
    // Renderer::kClassID and still find a MeshRenderer.
    EXPECT_EQ(GetIAnimationBindingClassID(kRendererMaterialSlotBindingType), Renderer::kClassID);

    // Material slots are object references, so the same path is refused when the reference flag is
    // false. The index must be a closed, non-empty, non-negative number that fits: 99999999999 cut
    // to 32 bits would become slot 1215752191, so it has to be rejected and not wrapped. The slot
    // column counts only for handled rows.
    const struct
    {
        const char* path;
        bool reference;
        bool handled;
        uint32_t slot;
    } paths[] = {
        {"m_Materials.Array.data[2]", true, true, 2},
        {"m_Materials.Array.data[0]", true, true, 0},
        {"m_Materials.Array.data[2]", false, false, 0},
        {"m_Materials.Array.data[-1]", true, false, 0},
        {"m_Materials.Array.data[-3]", true, false, 0},
        {"m_Materials.Array.data[]", true, false, 0},
        {"m_Materials.Array.data[1", true, false, 0},
        {"m_Materials.Array.data[99999999999]", true, false, 0},
        {"m_Materials", true, false, 0},
        {"", true, false, 0},
    };
    for (const auto& row : paths)
    {
        GenericBinding generic;
        EXPECT_EQ(binding->GenerateBinding(row.path, row.reference, generic), row.handled) << row.path;
        if (row.handled)
            EXPECT_EQ(generic.attribute, row.slot) << row.path;
    }

    // Slots 0 and 1 now exist, which makes index 2 the first one past the end.
    renderer->SetMaterialCount(2);
    Transform& transform = *root->QueryComponent<Transform>();
    // The caller supplies the class, the custom type and the reference flag; GenerateBinding adds
    // the slot number as the attribute. BindPPtrCurve then finds the component from the transform
    // and returns the class of object that the curve may hold.
    const auto bindSlot = [&](const char* path, BoundCurve& bound) {
        GenericBinding generic;
        generic.classID = Renderer::kClassID;
        generic.customType = kRendererMaterialSlotBindingType;
        generic.isPPtrCurve = true;
        EXPECT_TRUE(binding->GenerateBinding(path, true, generic));
        return BindPPtrCurve(generic, transform, bound);
    };
    BoundCurve second, third;
    ASSERT_EQ(bindSlot("m_Materials.Array.data[1]", second), Material::kClassID);
    // Binding succeeds for slot 2 even though the renderer has two materials. The range is applied
    // when the value is read or written, as the last checks show.
    ASSERT_EQ(bindSlot("m_Materials.Array.data[2]", third), Material::kClassID);
    EXPECT_EQ(second.targetObject, renderer);
    EXPECT_EQ(second.kind, kRendererMaterialSlotBindingType);

    Material* other = sweeper.Keep(Material::CreateMaterialForShader(nullptr, 0));
    SetBoundPPtrValue(second, other->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(1).GetInstanceID(), other->GetInstanceID());
    EXPECT_EQ(GetBoundPPtrValue(second), other->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), material->GetInstanceID()) << "only the bound slot";
    // An object that is no material leaves the slot as it was; 0 empties it.
    SetBoundPPtrValue(second, root->GetInstanceID());
    EXPECT_EQ(GetBoundPPtrValue(second), other->GetInstanceID());
    SetBoundPPtrValue(second, 0);
    EXPECT_EQ(GetBoundPPtrValue(second), 0);
    // A slot past the renderer's materials is never written and the list never grows.
    SetBoundPPtrValue(third, other->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialCount(), 2);
    // A slot out of range reads 0, just like an empty one, so the material count above is needed
    // to show that nothing was added.
    EXPECT_EQ(GetBoundPPtrValue(third), 0);

    // Leaves the table without the renderer bindings, which is why each test that needs them
    // registers them itself.
    UnregisterRendererAnimationBinding();
    EXPECT_EQ(FindIAnimationBinding(kRendererMaterialSlotBindingType), nullptr);
}

TEST_F(LegacyAnimationRendererTest, MaterialPropertyCurvesWriteTheRenderersBlockAndReadBackFromItOrTheMaterials)
{
    RegisterRendererAnimationBinding();
    IAnimationBinding* binding = FindIAnimationBinding(kRendererMaterialPropertyBindingType);
    ASSERT_NE(binding, nullptr);
    // The attribute keeps 28 bits of the name's hash and uses the top four as a selector: bit 31
    // for a whole value, bit 30 for a colour, bits 28 and 29 for the component. "_Color.a"
    // therefore has 0x70000000 above its hash, and "_MainTex_ST.z" has 0x20000000.
    constexpr uint32_t kColour = 1u << 30, kWhole = 1u << 31;
    // A second dot must be followed by exactly one known component letter, so ".rgb", ".q" and a
    // bare trailing dot fail. With no second dot the whole value is meant, even for the empty
    // name. These are number curves, so the reference flag refuses them, the reverse of the
    // material slots.
    const struct
    {
        const char* path;
        bool reference;
        bool handled;
        uint32_t selector; // the bits above the name's hash
        const char* name;
    } paths[] = {
        {"material._Color.a", false, true, (3u << 28) | kColour, "_Color"},
        {"material._MainTex_ST.z", false, true, 2u << 28, "_MainTex_ST"},
        {"material._Glossiness", false, true, kWhole, "_Glossiness"},
        {"material.", false, true, kWhole, ""},
        {"material._Color.rgb", false, false, 0, ""},
        {"material._Color.", false, false, 0, ""},
        {"material._Color.q", false, false, 0, ""},
        {"material._Color.a", true, false, 0, ""},
        {"_Color.a", false, false, 0, ""},
    };
    for (const auto& row : paths)
    {
        GenericBinding generic;
        EXPECT_EQ(binding->GenerateBinding(row.path, row.reference, generic), row.handled) << row.path;
        if (row.handled)
            EXPECT_EQ(generic.attribute, (Fragmora::ComputePropertyNameHash(row.name) & 0x0FFFFFFFu) | row.selector) << row.path;
    }

    const int32_t colourID = Fragmora::PropertyID("_Color");
    const int32_t glossID = Fragmora::PropertyID("_Glossiness");
    Material* second = sweeper.Keep(Material::CreateMaterialForShader(nullptr, 0));
    renderer->SetMaterialCount(2);
    renderer->SetMaterialAtIndex(PPtr<Material>(second), 1);
    Transform& transform = *root->QueryComponent<Transform>();
    // The reference flag keeps its default here because these curves carry floats.
    const auto bindPath = [&](const char* path, BoundCurve& bound) {
        GenericBinding generic;
        generic.classID = Renderer::kClassID;
        generic.customType = kRendererMaterialPropertyBindingType;
        EXPECT_TRUE(binding->GenerateBinding(path, false, generic)) << path;
        return BindFloatCurve(generic, transform, bound);
    };
    BoundCurve green, gloss, unknown;
    ASSERT_EQ(bindPath("material._Color.g", green), kBindFloatValue);
    ASSERT_EQ(bindPath("material._Glossiness", gloss), kBindFloatValue);
    // An unknown name still binds, since the binding holds only a hash; the lack of a property
    // shows up later as a value of 0.
    ASSERT_EQ(bindPath("material._NoPropertyHasThisName", unknown), kBindFloatValue);
    EXPECT_EQ(green.targetObject, renderer);

    // Before any write, with no material having the properties, they read 0.
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
    EXPECT_FLOAT_EQ(GetBoundFloatValue(gloss), 0.0f);
    EXPECT_FLOAT_EQ(GetBoundFloatValue(unknown), 0.0f);

    // The first write makes the renderer's block; the colour's other components start at 0 there.
    const uint32_t hashBefore = renderer->GetPropertyBlockHash();
    SetBoundFloatValue(green, 0.5f);
    const PropertyOverrideBlock* block = renderer->GetCustomProperties();
    ASSERT_NE(block, nullptr);
    ColorRGBAf colour;
    // The block stores a full colour, so writing green alone has to create all the components: 0.5
    // in g and 0 in r.
    ASSERT_TRUE(block->GetColor(colourID, colour));
    EXPECT_FLOAT_EQ(colour.g, 0.5f);
    EXPECT_FLOAT_EQ(colour.r, 0.0f);
    EXPECT_FLOAT_EQ(GetBoundFloatValue(green), 0.5f);
    EXPECT_NE(renderer->GetPropertyBlockHash(), hashBefore) << "the render loops see the change";
    SetBoundFloatValue(gloss, 0.25f);
    EXPECT_FLOAT_EQ(GetBoundFloatValue(gloss), 0.25f) << "the block answers before the materials";
    EXPECT_FALSE(second->HasProperty(glossID)) << "the materials are untouched";
    // Checked again now that a block exists: neither the block nor the materials know this name,
    // so the answer is still 0.
    EXPECT_FLOAT_EQ(GetBoundFloatValue(unknown), 0.0f);

    UnregisterRendererAnimationBinding();
    EXPECT_EQ(FindIAnimationBinding(kRendererMaterialPropertyBindingType), nullptr);
}
