// Physic materials: their reset values, what reaches the kit material (clamped bounciness,
// anisotropy by the length rule, combine modes), and the scene's default material.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "tests/Physics/PhysicsTestSupport.h"

namespace
{
using physicstest::PhysicsTest;

// Collects the materials a test makes and deletes them before the base class's TearDown. The
// references from Make are borrowed and stay valid until then.
class PhysicMaterialTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        for (PhysicMaterial* material : m_Materials)
            Object::DeleteObject(material);
        PhysicsTest::TearDown();
    }
    PhysicMaterial& Make()
    {
        m_Materials.push_back(CreateObjectFromCode<PhysicMaterial>());
        return *m_Materials.back();
    }

private:
    std::vector<PhysicMaterial*> m_Materials;
};

TEST_F(PhysicMaterialTest, ResetValuesAreWritten)
{
    PhysicMaterial& material = Make();
    // Set first so that a Reset that left this field alone would show 0.9 among the written
    // values.
    material.SetBounciness(0.9f);
    material.Reset();
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(material);
    // After the name (length 0): eight 4-byte values.
    ASSERT_EQ(bytes.size(), 4u + 10 * 4);
    float values[10];
    // Four bytes of name length are skipped, then ten floats follow, 44 bytes in all. They are
    // copied out because a byte buffer cannot be read as floats in place.
    std::memcpy(values, bytes.data() + 4, sizeof(values));
    const float expected[10] = {0.4f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
}

TEST_F(PhysicMaterialTest, BouncinessIsClampedOnTheWayToTheKit)
{
    struct Row
    {
        float bounciness;
        float restitution;
    };
    // Both ends of the range, a value inside it that passes unchanged, and NaN, which reaches the
    // kit as 0.
    const Row rows[] = {{1.7f, 1.0f}, {-0.3f, 0.0f}, {0.25f, 0.25f}, {std::nanf(""), 0.0f}};
    for (const Row& row : rows)
    {
        PhysicMaterial& material = Make();
        material.SetBounciness(row.bounciness);
        material.AfterLoad(0);
        ASSERT_NE(material.GetKitMaterial(), nullptr);
        EXPECT_EQ(material.GetKitMaterial()->GetDesc().restitution, row.restitution) << row.bounciness;
        // Only the kit's copy is clamped. NaN is not equal to itself, so its row needs the second
        // half of the condition.
        EXPECT_TRUE(material.GetBounciness() == row.bounciness || std::isnan(row.bounciness)) << "the field keeps it";
    }
}

TEST_F(PhysicMaterialTest, AnisotropyFollowsTheLengthOfTheDirection)
{
    struct Row
    {
        Vector3f direction;
        bool anisotropic;
        PhysicsKit::Vec3 kitDirection;
    };
    // The first direction is about 0.07 long and counts as no direction, while a length of 0.1 is
    // enough. Those that count reach the kit at length 1: (0, 0, 3) becomes (0, 0, 1).
    const Row rows[] = {{Vector3f(0.05f, 0, 0.05f), false, {0, 0, 0}},
                        {Vector3f(0, 0, 3), true, {0, 0, 1}},
                        {Vector3f(0.1f, 0, 0), true, {1, 0, 0}}};
    for (const Row& row : rows)
    {
        PhysicMaterial& material = Make();
        material.SetFrictionDirection2(row.direction);
        material.AfterLoad(0);
        const PhysicsKit::MaterialDesc& desc = material.GetKitMaterial()->GetDesc();
        EXPECT_EQ((desc.flags & PhysicsKit::kMaterialAnisotropic) != 0, row.anisotropic) << row.direction.z;
        EXPECT_FLOAT_EQ(desc.dirOfAnisotropy.x, row.kitDirection.x);
        EXPECT_FLOAT_EQ(desc.dirOfAnisotropy.z, row.kitDirection.z);
    }
}

TEST_F(PhysicMaterialTest, ReloadingKeepsTheIndexAndTheDefaultMaterialIsCopiedIntoZero)
{
    PhysicMaterial& material = Make();
    material.SetDynamicFriction(0.9f);
    material.SetFrictionCombine(3);
    material.AfterLoad(0);
    // Shapes refer to a material by this index, as the box below does, so a reload that changed it
    // would leave them with the wrong one.
    const uint16_t index = material.GetKitMaterialIndex();
    material.AfterLoad(0);
    EXPECT_EQ(material.GetKitMaterialIndex(), index);
    // This reference is held through all the changes below, so they have to be written into
    // material 0 itself and not into a replacement.
    PhysicsKit::Material& zero = *GetPhysicsScene()->GetMaterialFromIndex(0);
    EXPECT_FLOAT_EQ(zero.GetDesc().dynamicFriction, 0.6f) << "the built-in default without a material";
    manager->SetDefaultMaterial(PPtr<PhysicMaterial>(&material));
    EXPECT_FLOAT_EQ(zero.GetDesc().dynamicFriction, 0.9f);
    EXPECT_EQ(zero.GetDesc().frictionCombineMode, 3u);
    material.SetDynamicFriction(0.3f);
    material.AfterLoad(0);
    EXPECT_FLOAT_EQ(zero.GetDesc().dynamicFriction, 0.3f) << "reloading the default material updates material 0";
    // A collider takes the material's index.
    BoxCollider& box = AddBox("box", Vector3f(0, 0, 0));
    box.SetMaterial(PPtr<PhysicMaterial>(&material));
    EXPECT_EQ(box.GetShape()->GetMaterial(), index);
    // An empty pointer brings the built-in friction back, and the scene no longer names a material
    // that TearDown is about to delete.
    manager->SetDefaultMaterial(PPtr<PhysicMaterial>());
    EXPECT_FLOAT_EQ(zero.GetDesc().dynamicFriction, 0.6f);
}
} // namespace
