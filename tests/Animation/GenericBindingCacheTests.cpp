/*
 * Checks how animation curves find the field or custom handler they drive, and how values then
 * pass through the bound curve. A binding names a class ID and a hash of the field path; binding
 * it against a transform fills a BoundCurve with target and kind, which the get and set calls use
 * from then on. The fixture makes a root and a child with an Animation component and registers a
 * test handler for one custom type. That registry outlives a single test, so the handler is
 * removed again afterwards.
 */
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// The custom type must lie below kCustomBindingSlotCount, or its registration would be refused and
// the custom cases would bind nothing.
constexpr int kTransformClass = 4, kGameObjectClass = 1, kAnimatorClass = 95, kTestCustomType = 24;

// A custom binding of the test: binds every attribute 7 to channel 3, and keeps what was written.
class ChannelBinding : public IAnimationBinding
{
public:
    // Both fields are mutable because the interface declares its setters const.
    mutable float written = 0;
    mutable int32_t reference = 0;
    // Adds the bound index to the written value, so one read shows that both arrived: index 3 and
    // a written 0.25 give 3.25.
    float GetFloatValue(const BoundCurve& bound) const override { return float(bound.index) + written; }
    void SetFloatValue(const BoundCurve&, float value) const override { written = value; }
    void SetPPtrValue(const BoundCurve&, int32_t instanceID) const override { reference = instanceID; }
    int32_t GetPPtrValue(const BoundCurve&) const override { return reference; }
    bool GenerateBinding(const std::string&, bool, GenericBinding&) const override { return false; }
    // Returns a bind code on success and -1 to refuse. The index is written only on success and
    // comes back later in the bound curve.
    int BindValue(Object&, const GenericBinding& binding, int32_t& index) const override
    {
        if (binding.attribute != 7)
            return -1;
        index = 3;
        return kBindFloatValue;
    }
    std::string SerializedPropertyPathToCurveAttribute(Object*, const char*) const override { return {}; }
    std::string CurveAttributeToSerializedPath(const BoundCurve&) const override { return {}; }
};

// Gives each test its own objects and handler. The curves are bound against the child, with the
// root there as its parent.
class GenericBindingCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        root = &scene.MakeActive("Root");
        child = &scene.MakeActive("Child", root);
        animation = &scene.AddComponent<Animation>(*child);
        // The registry keeps a pointer to a member of this fixture, so the entry must not outlive
        // the test.
        RegisterIAnimationBinding(Animation::kClassID, kTestCustomType, &custom);
    }
    // Registering null empties the slot. Left in place, the entry would point to a destroyed
    // handler once the fixture is gone.
    void TearDown() override { RegisterIAnimationBinding(Animation::kClassID, kTestCustomType, nullptr); }

    // The path defaults to a value other than 0, because path 0 stands for the animated root
    // itself, whose active state cannot be bound. The transform is handed to the bind calls
    // directly, so no case looks up the path.
    static GenericBinding Binding(int classID, uint32_t attribute, uint32_t path = 1, int customType = 0)
    {
        GenericBinding binding;
        binding.path = path;
        binding.attribute = attribute;
        binding.classID = classID;
        binding.customType = customType;
        return binding;
    }
    Transform& ChildTransform() { return *child->QueryComponent<Transform>(); }

    ovrintest::TestScene scene;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    Animation* animation = nullptr;
    ChannelBinding custom;
};

// Fields are found by the hash of their full path, so "m_LocalPosition.y" binds while
// "m_LocalPosition" alone, which is no single float, does not. Unknown fields, classes the object
// lacks and IDs outside the tables all give -1.
TEST_F(GenericBindingCacheTest, FloatCurvesBindByTheirClassAndFieldPathHash)
{
    struct Case
    {
        const char* what;
        GenericBinding binding;
        // What the bind call returns: whether the curve is driven as a float or an integer, or -1
        // for no binding.
        int code;
        // How the bound curve is accessed afterwards. It can stay unbound although the code
        // reports success, as with the animator's parameter.
        int32_t kind;
    };
    const Case cases[] = {
        {"a float field of a transform", Binding(kTransformClass, PropertyPathHash("m_LocalPosition.y")), kBindFloatValue,
         kGenericFloat},
        {"a bool field", Binding(Animation::kClassID, PropertyPathHash("m_PlayAutomatically")), kBindIntegerValue,
         kGenericBool},
        {"a UInt8 marked as a bool", Binding(Animation::kClassID, PropertyPathHash("m_Enabled")), kBindIntegerValue,
         kGenericBool},
        {"a child's active state", Binding(kGameObjectClass, PropertyPathHash("m_IsActive")), kBindIntegerValue,
         kGenericActive},
        {"the root's own active state", Binding(kGameObjectClass, PropertyPathHash("m_IsActive"), 0), -1, kGenericUnbound},
        {"an animator's parameter", Binding(kAnimatorClass, 1234), kBindFloatValue, kGenericUnbound},
        {"a field the class lacks", Binding(kTransformClass, PropertyPathHash("m_NoSuchField")), -1, kGenericUnbound},
        {"a top-level field's own name", Binding(kTransformClass, PropertyPathHash("m_LocalPosition")), -1,
         kGenericUnbound},
        {"a class the game object lacks", Binding(kAnimatorClass + 1, PropertyPathHash("m_Enabled")), -1, kGenericUnbound},
        {"a custom binding", Binding(Animation::kClassID, 7, 1, kTestCustomType), kBindFloatValue, kTestCustomType},
        {"a custom binding refusing the attribute", Binding(Animation::kClassID, 8, 1, kTestCustomType), -1,
         kGenericUnbound},
        // Stored bindings carry 8 bits of custom type and 16 of class ID: past the tables they bind nothing.
        {"a custom type past the slots", Binding(Animation::kClassID, 7, 1, kCustomBindingSlotCount), -1, kGenericUnbound},
        {"the largest stored custom type", Binding(Animation::kClassID, 7, 1, 255), -1, kGenericUnbound},
        {"a class ID past the tables", Binding(kClassTableSlotCount, PropertyPathHash("m_Enabled")), -1, kGenericUnbound},
        {"the largest stored class ID", Binding(65535, PropertyPathHash("m_Enabled")), -1, kGenericUnbound},
        {"a negative class ID", Binding(-1, PropertyPathHash("m_Enabled")), -1, kGenericUnbound},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that a target or kind from an earlier case cannot hide a
        // failed bind.
        BoundCurve bound;
        EXPECT_EQ(BindFloatCurve(c.binding, ChildTransform(), bound), c.code);
        EXPECT_EQ(bound.kind, c.kind);
        // The second condition covers the animator's parameter, which returns a float code yet
        // gets no target.
        if (c.code == -1 || c.kind == kGenericUnbound)
            EXPECT_EQ(bound.targetObject, nullptr) << "an unbound curve is left as it was";
    }
}

// Binds one curve of each kind and drives it through the shared get and set calls. The return
// value of a set tells whether the object changed, which only the plain float and bool kinds
// report here.
TEST_F(GenericBindingCacheTest, BoundCurvesReadAndWriteTheirValuesAndReportChanges)
{
    BoundCurve position, enabled, active, channel;
    ASSERT_EQ(BindFloatCurve(Binding(kTransformClass, PropertyPathHash("m_LocalPosition.y")), ChildTransform(), position),
              kBindFloatValue);
    ASSERT_EQ(BindFloatCurve(Binding(Animation::kClassID, PropertyPathHash("m_Enabled")), ChildTransform(), enabled),
              kBindIntegerValue);
    ASSERT_EQ(BindFloatCurve(Binding(kGameObjectClass, PropertyPathHash("m_IsActive")), ChildTransform(), active),
              kBindIntegerValue);
    ASSERT_EQ(BindFloatCurve(Binding(Animation::kClassID, 7, 1, kTestCustomType), ChildTransform(), channel),
              kBindFloatValue);
    EXPECT_EQ(position.targetObject, &ChildTransform());
    EXPECT_EQ(enabled.targetObject, animation);
    EXPECT_EQ(active.targetObject, child);

    // The first write changes the field and returns true; repeating it finds 2.5 already there and
    // returns false.
    EXPECT_TRUE(SetBoundFloatValue(position, 2.5f));
    EXPECT_FALSE(SetBoundFloatValue(position, 2.5f)) << "the same value is no change";
    EXPECT_FLOAT_EQ(ChildTransform().GetLocalPosition().y, 2.5f);
    EXPECT_FLOAT_EQ(GetBoundFloatValue(position), 2.5f);

    // Within 0.001 of 0 a bool is false; it is written as 0 or 1.
    EXPECT_TRUE(SetBoundFloatValue(enabled, 0.0005f));
    EXPECT_FALSE(animation->GetEnabled());
    EXPECT_FLOAT_EQ(GetBoundFloatValue(enabled), 0.0f);
    // The sign plays no part: -0.5 is further than 0.001 from 0 and so counts as true. It reads
    // back as 1, not as the value written.
    EXPECT_TRUE(SetBoundFloatValue(enabled, -0.5f));
    EXPECT_TRUE(animation->GetEnabled());
    EXPECT_FLOAT_EQ(GetBoundFloatValue(enabled), 1.0f);

    // The active state switches but never reports a change.
    EXPECT_FALSE(SetBoundFloatValue(active, 0.0f));
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_FLOAT_EQ(GetBoundFloatValue(active), 0.0f);
    // Switches the child on again. The result is false here as well, although the state did
    // change, so callers cannot use it to notice activation.
    EXPECT_FALSE(SetBoundFloatValue(active, 1.0f));
    EXPECT_TRUE(child->IsSelfActive());

    // A custom kind goes to its binding, with the index it chose.
    EXPECT_FALSE(SetBoundFloatValue(channel, 0.25f));
    EXPECT_FLOAT_EQ(custom.written, 0.25f);
    // The index 3 chosen at binding plus the 0.25 just written.
    EXPECT_FLOAT_EQ(GetBoundFloatValue(channel), 3.25f);
    // References take their own path through the handler: the ID comes back as 42, without the
    // index added.
    EXPECT_FALSE(SetBoundPPtrValue(channel, 42));
    EXPECT_EQ(GetBoundPPtrValue(channel), 42);

    // An unbound curve reads 0 and writes nothing.
    const BoundCurve unbound;
    EXPECT_FLOAT_EQ(GetBoundFloatValue(unbound), 0.0f);
    EXPECT_FALSE(SetBoundFloatValue(unbound, 1.0f));
    EXPECT_EQ(GetBoundPPtrValue(unbound), 0);
}

// The handler's BindValue serves float and reference curves alike, so the code is kBindFloatValue
// here too. The bool and float fields in the loop bind as float curves but must be refused as
// references.
TEST_F(GenericBindingCacheTest, ObjectReferenceCurvesBindOnlyThroughCustomBindings)
{
    BoundCurve bound;
    EXPECT_EQ(BindPPtrCurve(Binding(Animation::kClassID, 7, 1, kTestCustomType), ChildTransform(), bound), kBindFloatValue);
    EXPECT_EQ(bound.kind, kTestCustomType);
    for (const GenericBinding& binding :
         {Binding(Animation::kClassID, PropertyPathHash("m_Enabled")), Binding(Animation::kClassID, 7, 1, 200),
          Binding(kTransformClass, PropertyPathHash("m_LocalPosition.y"))})
    {
        BoundCurve none;
        EXPECT_EQ(BindPPtrCurve(binding, ChildTransform(), none), -1);
        EXPECT_EQ(none.kind, kGenericUnbound);
    }
}

// The field table belongs to the class, not to the object, so entries can hold only offsets and no
// addresses.
TEST_F(GenericBindingCacheTest, ObjectsOfOneClassShareOneSortedTable)
{
    Animation& other = scene.AddComponent<Animation>(*root);
    const std::vector<PropertyEntry>* table = FindClassPropertyTable(*animation);
    ASSERT_NE(table, nullptr);
    // Compares addresses: the second object must get the very same table, not an equal copy.
    EXPECT_EQ(FindClassPropertyTable(other), table);
    // Sorted by hash, the order a binary search for a field's hash depends on.
    EXPECT_TRUE(std::is_sorted(table->begin(), table->end(),
                               [](const PropertyEntry& a, const PropertyEntry& b) { return a.hash < b.hash; }));
    // Only floats and bools, at offsets inside the object.
    for (const PropertyEntry& entry : *table)
    {
        EXPECT_TRUE(entry.kind == kGenericFloat || entry.kind == kGenericBool) << entry.hash;
        EXPECT_GE(entry.offset, 0);
        // The cast is meaningful only for offsets from 0 up, which the line before checks; a
        // negative one would turn into a huge size.
        EXPECT_LT(size_t(entry.offset), sizeof(Animation));
        EXPECT_EQ(entry.classID, -1);
    }
    // A nested field's hash continues its parent's path with ".".
    EXPECT_EQ(PropertyPathHash("m_LocalPosition.y"), PropertyPathHash(std::string("m_LocalPosition") + "." + "y"));
}

// A refused registration must leave no trace: the lookup gives null and the class ID 0, also for
// numbers far outside the table.
TEST_F(GenericBindingCacheTest, RegistrationsPastTheCustomSlotsAreRefused)
{
    // One below the first slot, the first past the last slot, the largest number that fits 8 bits,
    // and one that does not fit 8 or 16 bits.
    for (int customType : {-1, kCustomBindingSlotCount, 255, 100000})
    {
        RegisterIAnimationBinding(Animation::kClassID, customType, &custom);
        EXPECT_EQ(FindIAnimationBinding(customType), nullptr) << customType;
        EXPECT_EQ(GetIAnimationBindingClassID(customType), 0) << customType;
    }
    // The fixture's own entry must survive, which it would not if a refused number were cut down
    // or wrapped onto its slot.
    EXPECT_EQ(FindIAnimationBinding(kTestCustomType), &custom);
    EXPECT_EQ(GetIAnimationBindingClassID(kTestCustomType), Animation::kClassID);
}
}
