// Animation curves on scripts' fields: stored bindings by field-path hash on the script tables
// shared per script, object-reference curves on fields holding engine objects, the enabled flag's
// custom binding, a legacy clip driving a script's fields frame by frame, and an Animator writing its
// clip into bones, a renderer's colour and a script's field.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Binding/LegacyBinding.h"
#include "Runtime/Animation/StateMachine/AnimatorManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/RendererAnimationBinding.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"
#include "tests/Animation/AnimatorUpdateSupport.h"
#include "tests/Animation/GenericClipSupport.h"
#include "tests/ScriptBridge/AnimatedScriptFieldsTests.tav.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ovrintest
{
namespace
{
// The class ids are what BindPPtrCurve is expected to return for a field of that class, and the
// transform id is also the classID of the hand-built transform bindings. The third constant goes
// into a binding's customType, and a successful bind hands it back as the bound kind.
constexpr int kTransformClass = 4, kGameObjectClass = 1, kEnabledBindingType = 24;

// Views the managed object behind the behaviour as the script's generated struct. The cast is
// unchecked, so the behaviour must run "AnimatedFields". The reference aliases the live instance,
// which lets tests compare field addresses with BoundCurve::value and see writes at once.
bridgetest::AnimatedFields& Fields(MonoBehaviour& behaviour)
{
    return *reinterpret_cast<bridgetest::AnimatedFields*>(ToManagedObject(behaviour.GetInstance()));
}

// Gives every test one game object running "AnimatedFields" and empty property tables, so a table
// a test looks at was built during that test.
class AnimatedScriptFieldsTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // Tables are shared per script rather than held by a behaviour, so they are emptied before
        // the first bind as well as after the test.
        ClearScriptPropertyTables();
        RegisterMonoBehaviourPropertyBinding();
        script = &Script("AnimatedFields");
        animated = &MakeGameObject("animated");
        behaviour = &AddScript(*animated, *script);
    }
    void TearDown() override
    {
        // The binding and the tables go before the base fixture takes down the scripts they refer
        // to.
        UnregisterMonoBehaviourPropertyBinding();
        ClearScriptPropertyTables();
        BridgeTest::TearDown();
    }
    // Builds the binding a clip would store for a script field. The path matters little to the
    // tests that call the bind functions, since they pass the transform themselves; the Animator
    // test overwrites it with the hash of "animated".
    GenericBinding Binding(const char* field, MonoScript* of = nullptr, int customType = 0) const
    {
        GenericBinding binding;
        binding.path = 1;
        // The whole dotted path is hashed as one string, so "offset.y" is a single key and not a
        // lookup of "offset" followed by "y".
        binding.attribute = PropertyPathHash(field);
        // The script is part of the key: a null "of" means the fixture's own script, and another
        // script makes the same field name a different binding.
        binding.script.SetInstanceID((of != nullptr ? of : script)->GetInstanceID());
        binding.classID = kMonoBehaviourClassID;
        binding.customType = customType;
        return binding;
    }
    Transform& Animated() { return *animated->QueryComponent<Transform>(); }

    MonoScript* script = nullptr;
    GameObject* animated = nullptr;
    MonoBehaviour* behaviour = nullptr;
};

// Runs one table of bindings through BindFloatCurve. A refusal has to show in all four results:
// code -1, an unbound kind, a null value and a null target.
TEST_F(AnimatedScriptFieldsTest, FloatCurvesBindAScriptsFloatAndBoolFieldsByTheirPathHash)
{
    bridgetest::AnimatedFields& fields = Fields(*behaviour);
    MonoScript& other = Script("OtherAnimatedFields");
    GenericBinding noScript = Binding("speed");
    // Instance id 0 refers to no object, so the field name alone has to be too little to bind.
    noScript.script.SetInstanceID(0);
    // "code" is the expected return value, "kind" and "value" the expected contents of the
    // BoundCurve. "value" is null for refusals and also for the enabled flag, which binds without
    // pointing at a field.
    struct Case
    {
        const char* what;
        GenericBinding binding;
        int code;
        int32_t kind;
        const void* value;
    };
    // The expected addresses lie inside this behaviour's managed instance, so a row passes just
    // when the curve is bound to the field itself and not to a copy.
    const Case cases[] = {
        {"a float field", Binding("speed"), kBindFloatValue, kGenericFloat, &fields.speed},
        {"a bool field", Binding("lit"), kBindIntegerValue, kGenericBool, &fields.lit},
        {"a float inside a value type", Binding("offset.y"), kBindFloatValue, kGenericFloat, &fields.offset.y},
        {"a colour's component", Binding("tint.g"), kBindFloatValue, kGenericFloat, &fields.tint.g},
        {"an int field", Binding("count"), -1, kGenericUnbound, nullptr},
        {"a byte not marked as a bool", Binding("level"), -1, kGenericUnbound, nullptr},
        {"a value type's own name", Binding("offset"), -1, kGenericUnbound, nullptr},
        {"a field the script lacks", Binding("missing"), -1, kGenericUnbound, nullptr},
        {"the behaviour's native flag without its custom type", Binding("m_Enabled"), -1, kGenericUnbound, nullptr},
        {"a reference field as a float curve", Binding("anchor"), -1, kGenericUnbound, nullptr},
        {"no script", noScript, -1, kGenericUnbound, nullptr},
        {"a script no behaviour here runs", Binding("speed", &other), -1, kGenericUnbound, nullptr},
        {"the enabled flag's custom binding", Binding("m_Enabled", nullptr, kEnabledBindingType), kBindIntegerValue,
         kEnabledBindingType, nullptr},
        {"another field under the enabled flag's type", Binding("speed", nullptr, kEnabledBindingType), -1,
         kGenericUnbound, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh curve for each row, so that an unbound kind or a null pointer cannot be left
        // over from the row before.
        BoundCurve bound;
        EXPECT_EQ(BindFloatCurve(c.binding, Animated(), bound), c.code);
        EXPECT_EQ(bound.kind, c.kind);
        EXPECT_EQ(bound.value, c.value);
        // The enabled flag's row has a null value but still expects the behaviour here: its reads
        // and writes go through the object, not through a field address.
        EXPECT_EQ(bound.targetObject, c.code == -1 ? nullptr : behaviour);
    }
    // A game object without the script binds nothing of it.
    GameObject& bare = MakeGameObject("bare");
    BoundCurve bound;
    EXPECT_EQ(BindFloatCurve(Binding("speed"), *bare.QueryComponent<Transform>(), bound), -1);
}

// Binds a float, a bool and the enabled flag once each, then checks both directions: a write
// through the curve shows in the script, and a write by the script shows through the curve.
TEST_F(AnimatedScriptFieldsTest, BoundScriptFieldsReadAndWriteTheManagedInstance)
{
    bridgetest::AnimatedFields& fields = Fields(*behaviour);
    BoundCurve speed, lit, enabled;
    ASSERT_EQ(BindFloatCurve(Binding("speed"), Animated(), speed), kBindFloatValue);
    ASSERT_EQ(BindFloatCurve(Binding("lit"), Animated(), lit), kBindIntegerValue);
    ASSERT_EQ(BindFloatCurve(Binding("m_Enabled", nullptr, kEnabledBindingType), Animated(), enabled), kBindIntegerValue);

    // The return value reports whether the stored value changed, so the same write gives true the
    // first time and false the second.
    EXPECT_TRUE(SetBoundFloatValue(speed, 2.5f));
    EXPECT_FALSE(SetBoundFloatValue(speed, 2.5f)) << "the same value is no change";
    EXPECT_FLOAT_EQ(fields.speed, 2.5f);
    // The script's field is changed behind the curve's back. Reading -1 through the curve shows
    // that it keeps no cached value.
    fields.speed = -1;
    EXPECT_FLOAT_EQ(GetBoundFloatValue(speed), -1.0f);

    // A bool takes the size of the number, not its sign: -0.5 counts as true, while 0.0005 is
    // close enough to zero to count as false. Reading back gives a plain 0 and not the 0.0005
    // written.
    EXPECT_TRUE(SetBoundFloatValue(lit, -0.5f));
    EXPECT_TRUE(fields.lit);
    EXPECT_TRUE(SetBoundFloatValue(lit, 0.0005f));
    EXPECT_FALSE(fields.lit);
    EXPECT_FLOAT_EQ(GetBoundFloatValue(lit), 0.0f);

    // The enabled flag goes through the enable path and reports no change.
    TakeEvents();
    // Both writes to the flag below really flip it and still return false, so a caller cannot use
    // the result to learn that the enabled state changed.
    EXPECT_FALSE(SetBoundFloatValue(enabled, 0.0f));
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_FLOAT_EQ(GetBoundFloatValue(enabled), 0.0f);
    EXPECT_FALSE(SetBoundFloatValue(enabled, 1.0f));
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_FLOAT_EQ(GetBoundFloatValue(enabled), 1.0f);
}

// Compares table addresses, order and sizes for three behaviours of two scripts, then binds the
// same field on two instances through the shared table.
TEST_F(AnimatedScriptFieldsTest, BehavioursOfOneScriptShareOneSortedTable)
{
    GameObject& second = MakeGameObject("second");
    MonoBehaviour& same = AddScript(second, *script);
    MonoBehaviour& other = AddScript(second, Script("OtherAnimatedFields"));
    const std::vector<PropertyEntry>* table = FindScriptPropertyTable(*behaviour);
    ASSERT_NE(table, nullptr);
    // Pointer equality, not equal contents: a second behaviour of the script must find the
    // existing table instead of building its own.
    EXPECT_EQ(FindScriptPropertyTable(same), table);
    const std::vector<PropertyEntry>* otherTable = FindScriptPropertyTable(other);
    ASSERT_NE(otherTable, nullptr);
    EXPECT_NE(otherTable, table);
    // Entries have to be in ascending order of hash. The comparison lets two equal hashes stand
    // side by side, so this is a check of order and not of uniqueness.
    for (const std::vector<PropertyEntry>* entries : {table, otherTable})
        EXPECT_TRUE(std::is_sorted(entries->begin(), entries->end(),
                                   [](const PropertyEntry& a, const PropertyEntry& b) { return a.hash < b.hash; }));
    // speed, lit, offset's three, tint's four, and the two references to engine objects.
    EXPECT_EQ(table->size(), 11u);
    // Its one entry is "speed". In the larger table 1 + 1 + 3 + 4 + 2 gives 11, which leaves no
    // entry for "count", "level" or "peer"; that is why those names fail to bind elsewhere in
    // these tests.
    EXPECT_EQ(otherTable->size(), 1u);

    // The shared table binds each behaviour's own instance.
    BoundCurve mine, theirs;
    ASSERT_EQ(BindFloatCurve(Binding("speed"), Animated(), mine), kBindFloatValue);
    ASSERT_EQ(BindFloatCurve(Binding("speed"), *second.QueryComponent<Transform>(), theirs), kBindFloatValue);
    // One table yields two different addresses, so its entries cannot hold the address of a
    // particular instance; the address has to be worked out per behaviour at bind time.
    EXPECT_EQ(mine.value, &Fields(*behaviour).speed);
    EXPECT_EQ(theirs.value, &Fields(same).speed);
    EXPECT_EQ(theirs.targetObject, &same);
}

// Binds the two reference fields, checks what a refused bind does to the caller's curve, then
// reads and writes references by instance id.
TEST_F(AnimatedScriptFieldsTest, ObjectReferenceCurvesBindFieldsHoldingEngineObjects)
{
    bridgetest::AnimatedFields& fields = Fields(*behaviour);
    GenericBinding anchorBinding = Binding("anchor");
    // The flag marks the binding as an object curve. The binding for "target" below leaves it at
    // its default and binds all the same when passed to BindPPtrCurve directly.
    anchorBinding.isPPtrCurve = true;
    BoundCurve anchor, target;
    // Success returns the class id of the object the field refers to, unlike BindFloatCurve, whose
    // codes name a value type.
    ASSERT_EQ(BindPPtrCurve(anchorBinding, Animated(), anchor), kTransformClass);
    EXPECT_EQ(anchor.kind, kGenericObjectReference);
    EXPECT_EQ(anchor.targetObject, behaviour);
    ASSERT_EQ(BindPPtrCurve(Binding("target"), Animated(), target), kGameObjectClass);
    // A float or bool field clears what the caller left; a field with no entry (a behaviour's
    // reference, a missing name) leaves it.
    const struct
    {
        const char* field;
        int32_t kindAfter;
    } refused[] = {{"speed", kGenericUnbound}, {"lit", kGenericUnbound}, {"peer", kGenericFloat}, {"missing", kGenericFloat}};
    for (const auto& row : refused)
    {
        BoundCurve left;
        // Starting from a kind other than unbound is what tells "cleared" apart from "left alone".
        // With a default curve the four rows could not be told apart.
        left.kind = kGenericFloat;
        // The result is -1 in all four rows, so the kind left in the curve after a failure says
        // nothing reliable about whether the bind worked.
        EXPECT_EQ(BindPPtrCurve(Binding(row.field), Animated(), left), -1) << row.field;
        EXPECT_EQ(left.kind, row.kindAfter) << row.field;
    }

    GameObject& pointed = MakeGameObject("pointed");
    const int32_t transformID = pointed.QueryComponent<Transform>()->GetInstanceID();
    // A null reference reads as instance id 0.
    EXPECT_EQ(GetBoundPPtrValue(anchor), 0);
    EXPECT_TRUE(SetBoundPPtrValue(anchor, transformID));
    EXPECT_FALSE(SetBoundPPtrValue(anchor, transformID)) << "the same object is no change";
    EXPECT_EQ(GetBoundPPtrValue(anchor), transformID);
    EXPECT_NE(fields.anchor, nullptr);
    // An object of another class, or one that does not exist, leaves the field as it was.
    EXPECT_FALSE(SetBoundPPtrValue(anchor, pointed.GetInstanceID()));
    // A refused write returns false just as an unchanged one does, so the read after it is needed
    // to show that the earlier transform is still in place.
    EXPECT_FALSE(SetBoundPPtrValue(anchor, 0x7ffffff0));
    EXPECT_EQ(GetBoundPPtrValue(anchor), transformID);
    EXPECT_TRUE(SetBoundPPtrValue(target, pointed.GetInstanceID()));
    EXPECT_EQ(GetBoundPPtrValue(target), pointed.GetInstanceID());
    // Id 0 is a real write and not a refusal: it sets the field to null and reports a change.
    EXPECT_TRUE(SetBoundPPtrValue(anchor, 0));
    EXPECT_EQ(fields.anchor, nullptr);
    EXPECT_EQ(GetBoundPPtrValue(anchor), 0);
}

// Plays one clip with seven float curves over two scripts on the same game object. It checks how
// each curve was bound, then steps the clip and compares the fields with the straight lines.
TEST_F(AnimatedScriptFieldsTest, ALegacyClipDrivesAScriptsFieldsEveryFrame)
{
    MonoScript& otherScript = Script("OtherAnimatedFields");
    // Both behaviours sit on one game object and both scripts have a "speed", so just the script
    // id in the curve can tell the two apart.
    MonoBehaviour& other = AddScript(*animated, otherScript);
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    // A clip is no component of a game object, so its id is noted with the fixture here.
    m_Objects.push_back(clip->GetInstanceID());
    clip->SetName("Drive");
    // Straight lines: the slopes match the rise, so the Hermite segment is value = rise * t.
    const auto addFloat = [&](const char* attribute, MonoScript& of, float rise) {
        FloatCurve record;
        record.classID = kMonoBehaviourClassID;
        record.attribute = attribute;
        record.script.SetInstanceID(of.GetInstanceID());
        // With a rise of 2 the value at 0.25 s is 0.5. If both slopes were zero the segment would
        // ease in and out and give 2 * (3 * 0.0625 - 2 * 0.015625) = 0.3125, and the comparisons
        // below would fail.
        Keyframe first(0, 0), last(1, rise);
        first.outSlope = last.inSlope = rise;
        record.curve.AddKey(first);
        record.curve.AddKey(last);
        clip->m_FloatCurves.push_back(record);
    };
    // The order of these calls is the order of the bound curves checked by index further down; a
    // new curve in the middle shifts the expected kinds.
    addFloat("speed", *script, 2);
    addFloat("offset.y", *script, -4);
    addFloat("lit", *script, 1);
    addFloat("count", *script, 8);
    addFloat("level", *script, 8);
    addFloat("speed", otherScript, 6);
    // Zero through the clip: the behaviour running the other script is disabled.
    addFloat("m_Enabled", otherScript, 0);
    // The curves were pushed straight into the clip's list, so the clip has to be told of the
    // change before it is added and played.
    clip->ClipWasModified();
    Animation* animation = CreateObjectFromCode<Animation>();
    animated->AddComponentInternal(*animation);
    animation->AddClip(clip, "Drive");
    animation->Play("Drive", kStopAll);
    const double now = GetPolledTime().GetCurTime();
    // The first update binds the curves and samples the clip at its start. Later updates pass
    // absolute times, so "now" is the zero they are measured from.
    animation->UpdateAnimation(now);

    const std::vector<LegacyBoundCurve>& bound = animation->GetBoundCurves();
    // Curves that could not be bound keep their slot as kBoundNone, which is why the count is
    // seven and not five.
    ASSERT_EQ(bound.size(), 7u);
    // An int, and a byte not marked as a bool, are not animated.
    const LegacyBoundKind kinds[] = {kBoundFloatField, kBoundFloatField, kBoundBoolField,  kBoundNone,
                                     kBoundNone,       kBoundFloatField, kBoundCustomFloat};
    for (size_t i = 0; i < bound.size(); ++i)
        EXPECT_EQ(bound[i].Kind(), kinds[i]) << i;
    EXPECT_EQ(bound[5].target, &other) << "the same field name of another script is its own key";

    EXPECT_EQ(bound[6].target, &other);
    // The sample at clip time 0 is enough to switch the behaviour off, before any time has passed.
    EXPECT_FALSE(other.GetEnabled()) << "through the enable path, not as a plain byte";
    EXPECT_TRUE(behaviour->GetEnabled());

    bridgetest::AnimatedFields& fields = Fields(*behaviour);
    // The times stay inside the one-second clip, so what happens at its end does not enter into
    // the results.
    for (double t : {0.25, 0.5, 0.75})
    {
        animation->UpdateAnimation(now + t);
        EXPECT_NEAR(fields.speed, 2 * t, 1e-5) << t;
        EXPECT_NEAR(fields.offset.y, -4 * t, 1e-5) << t;
        // The curve has reached 0.25 at the first step, which already counts as true for a bool.
        EXPECT_TRUE(fields.lit) << t;
        // Had these two curves been bound, they would have reached 8 * 0.25 = 2 at the first step.
        EXPECT_EQ(fields.count, 0) << t;
        EXPECT_EQ(fields.level, 0) << t;
        // Fields() casts to the other struct, so the cast is spelt out here. The behaviour is
        // disabled by now, yet its field goes on being animated: 1.5 at 0.25 s.
        EXPECT_NEAR(reinterpret_cast<bridgetest::OtherAnimatedFields*>(ToManagedObject(other.GetInstance()))->speed, 6 * t,
                    1e-5)
            << t;
    }
}
}
}

namespace ovrintest
{
namespace
{
// A unit quaternion holds the sine and cosine of half the angle. Angle 0 gives (0, 0, 0, 1), and
// 1.5 radians gives about (0, 0.682, 0, 0.732).
Quaternionf AboutY(float angle)
{
    return Quaternionf(0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f));
}

// Compares by component with a tolerance, and goes on after a mismatch so that all three
// components are reported.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
} // namespace

// An Animator on "hero" playing a one-state controller whose one-second clip moves the bones "A",
// "B" and "C", turns "B", tints the hero's renderer's "_Color" and drives the script's "speed" on
// "animated", evaluated once a quarter into the clip and written back.
TEST_F(AnimatedScriptFieldsTest, AnAnimatorWritesItsClipIntoBonesTheRenderersColourAndAScriptsField)
{
    // The renderer's device and bindings, for this test only (also when an assertion ends it).
    struct RendererSetUp
    {
        FakeGfxDevice device;
        // Member initialisers run before the constructor body, so this holds the device that was
        // current before the fake one replaces it.
        GfxDevice* previous = CurrentGfxDevice();
        RendererSetUp()
        {
            SetCurrentGfxDevice(&device);
            RegisterRendererAnimationBinding();
        }
        // A failed ASSERT returns from the test early, and the destructor still runs then. It
        // undoes the two steps in reverse order, taking the binding away while the fake device is
        // still current.
        ~RendererSetUp()
        {
            UnregisterRendererAnimationBinding();
            SetCurrentGfxDevice(previous);
        }
    } rendererSetUp;

    GameObject& hero = MakeGameObject("hero");
    Transform& heroTransform = *hero.QueryComponent<Transform>();
    // Makes a named object under a parent. The names form the paths that the clip's bindings hash,
    // so "B" under "A" is reached as "A/B". The position is set after the parenting, so it is the
    // final one relative to that parent.
    const auto bone = [&](const char* name, Transform& parent, const Vector3f& position) -> Transform& {
        Transform& transform = *MakeGameObject(name).QueryComponent<Transform>();
        transform.SetParent(&parent);
        transform.SetLocalPosition(position);
        return transform;
    };
    Transform& a = bone("A", heroTransform, Vector3f(1, 0, 0));
    Transform& b = bone("B", a, Vector3f(0, 1, 0));
    Transform& c = bone("C", heroTransform, Vector3f(0, 0, 1));
    Animated().SetParent(&heroTransform); // the script's object, at "animated"
    MeshRenderer* renderer = CreateObjectFromCode<MeshRenderer>();
    hero.AddComponentInternal(*renderer);
    Material* material = Material::CreateMaterialForShader(nullptr, 0);
    m_Objects.push_back(material->GetInstanceID());
    // The slot has to exist before a material can be put at index 0.
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(PPtr<Material>(material), 0);
    Animator* animator = CreateObjectFromCode<Animator>();
    hero.AddComponentInternal(*animator);
    hero.Activate();

    // The clip's curves at its two ends, sampled in the order of its bindings.
    const auto transformBinding = [](const char* path, uint32_t attribute) {
        // The path is relative to the Animator's object and does not contain "hero". In the rows
        // below, attribute 1 goes with three position values and attribute 2 with the four of a
        // rotation.
        GenericBinding binding;
        binding.path = Animator::StringToHash(path);
        binding.attribute = attribute;
        binding.classID = kTransformClass;
        return binding;
    };
    const int32_t colourID = Fragmora::PropertyID("_Color"); // a known property name, as a shader makes it
    GenericBinding colour;
    // No path is set, as the renderer sits on the Animator's own object. GenerateBinding completes
    // the binding from the property's text, and the test cannot go on if it refuses.
    colour.classID = Renderer::kClassID;
    colour.customType = kRendererMaterialPropertyBindingType;
    ASSERT_TRUE(FindIAnimationBinding(kRendererMaterialPropertyBindingType)->GenerateBinding("material._Color.g", false, colour));
    GenericBinding speed = Binding("speed");
    speed.path = Animator::StringToHash("animated");
    const Quaternionf q0 = AboutY(0), q1 = AboutY(1.5f);
    // One row per binding, with its values at the start and at the end. The length of the lists is
    // the number of floats the binding takes up in a sampled frame.
    const struct
    {
        GenericBinding binding;
        std::vector<float> first, last;
    } curves[] = {
        {transformBinding("A", 1), {1, 0, 0}, {3, 4, 0}},
        {transformBinding("A/B", 1), {0, 1, 0}, {0, 5, 0}},
        {transformBinding("C", 1), {0, 0, 1}, {4, 0, 1}},
        {transformBinding("A/B", 2), {q0.x, q0.y, q0.z, q0.w}, {q1.x, q1.y, q1.z, q1.w}},
        {colour, {0}, {0.8f}},
        {speed, {0}, {8}},
    };
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    m_Objects.push_back(clip->GetInstanceID());
    std::vector<float> first, last;
    for (const auto& curve : curves)
    {
        // Bindings and values have to be appended in the same order, since the values carry no
        // label of their own.
        clip->m_ClipBindingConstant.genericBindings.PushBack(curve.binding);
        first.insert(first.end(), curve.first.begin(), curve.first.end());
        last.insert(last.end(), curve.last.begin(), curve.last.end());
    }
    // Has to be read before the end values are appended: one frame is 3 + 3 + 3 + 4 + 1 + 1 = 15
    // floats, and the joined list then holds 30 for the two frames.
    const uint32_t sampled = uint32_t(first.size());
    first.insert(first.end(), last.begin(), last.end());
    animationtest::FillGenericMuscleClip(*clip, 2, sampled, first, {});
    // The first state plays the controller's first clip.
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    m_Objects.push_back(controller->GetInstanceID());
    controller->SetControllerConstant(animationtest::BuildTriggeredController(controller->GetBlobAllocator()), 0);
    // Both entries name the same clip, so the values written do not depend on which of the two is
    // played.
    controller->SetAnimationClips({PPtr<AnimationClip>(clip), PPtr<AnimationClip>(clip)});
    animator->SetRuntimeAnimatorController(controller);
    // Binding resolves the hashed paths against the hierarchy under "hero", so the bones,
    // renderer, script object and controller have to be in place by now.
    animator->Bind();

    std::vector<Animator*> list{animator};
    AnimatorManager::UpdateAnimators(list.data(), 1, 0.25f, true, true, 0.25f);
    Animator::StateInfo info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, info));
    // The expected values use the time the state really reached, so a rounding error in the step
    // does not count twice. At 0.25 "A" stands at (1.5, 1, 0), "B" at (0, 2, 0) and "C" at (1, 0,
    // 1).
    const float t = info.m_NormalizedTime;
    ASSERT_NEAR(t, 0.25f, 1e-5f);

    ExpectNear(a.GetLocalPosition(), Vector3f(1 + 2 * t, 4 * t, 0));
    ExpectNear(b.GetLocalPosition(), Vector3f(0, 1 + 4 * t, 0));
    ExpectNear(c.GetLocalPosition(), Vector3f(4 * t, 0, 1));
    // Rotations are expected to be blended component by component and then normalised, not turned
    // at constant speed along the arc.
    const Quaternionf expected = NormalizeSafe(Quaternionf(q0.x + t * (q1.x - q0.x), q0.y + t * (q1.y - q0.y),
                                                           q0.z + t * (q1.z - q0.z), q0.w + t * (q1.w - q0.w)));
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared with 1 and its sign is ignored.
    EXPECT_NEAR(std::fabs(Dot(b.GetLocalRotation(), expected)), 1.0f, 1e-5f);
    // The tint lands in the renderer's own override block, and a missing block means that no
    // colour was written at all.
    const PropertyOverrideBlock* block = renderer->GetCustomProperties();
    ASSERT_NE(block, nullptr);
    ColorRGBAf written;
    ASSERT_TRUE(block->GetColor(colourID, written));
    // Just the green component has a curve: 0.8 * 0.25 = 0.2. The others are not checked.
    EXPECT_NEAR(written.g, 0.8f * t, 1e-5f);
    EXPECT_NEAR(Fields(*behaviour).speed, 8 * t, 1e-5f);
}
} // namespace ovrintest
