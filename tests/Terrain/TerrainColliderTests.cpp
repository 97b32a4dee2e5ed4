// The terrain collider: its shape is the heightmap's field placed at the game object (rays onto it
// agree with the interpolated heights), rebuilt when the asset changes or the field reloads, not when
// the same asset is set again, let go of at exactly the asset's end; no asset, no shape; the stored
// form; and a sphere coming to rest on the terrain.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/Math/Ray.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Physics/PhysicsTestSupport.h"

namespace
{
// Attaches terrain colliders to game objects and checks them through rays, physics steps, stored
// bytes and the heightmap's list of linked colliders. Heights go into the asset's heightmap, the
// collider takes the asset by instance ID, makes its shape from the field and enters itself in
// that list. The list is the way back: a reloaded field or a dying asset reaches its colliders
// through it. Scenes are cleared before the assets they use are deleted.
constexpr int kSide = 65;

// Samples are stored with z running fastest, at z + x * kSide. The values stay between 3000 and
// 23560 (12000 - 9000, and 12000 + 9000 + 40 * 64), so the cast to int16_t cannot overflow. The
// phase moves the hills along x, giving assets that can be told apart by height.
std::vector<int16_t> HillAndValley(double phase)
{
    std::vector<int16_t> heights(static_cast<size_t>(kSide) * kSide);
    for (int x = 0; x < kSide; ++x)
        for (int z = 0; z < kSide; ++z)
            heights[static_cast<size_t>(z + x * kSide)] = static_cast<int16_t>(
                12000.0 + 9000.0 * std::sin(x * 0.09 + phase) * std::cos(z * 0.06) + 40.0 * z);
    return heights;
}

class TerrainColliderTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        data = MakeData(0.0);
    }
    // The colliders go first, so that they have unlinked themselves before the assets are deleted.
    void TearDown() override
    {
        ClearScene();
        for (TerrainData* made : m_Data)
            Object::DeleteObject(made);
        PhysicsTest::TearDown();
    }
    TerrainData* MakeData(double phase)
    {
        TerrainData* made = CreateObjectFromCode<TerrainData>();
        // 64 cells of 2 by 3 units make a field of 128 by 192. The unequal steps make swapped axes
        // show up as wrong heights.
        made->GetHeightmap().SetScale(Vector3f(2.0f, 40.0f, 3.0f));
        made->GetHeightmap().SetHeights(2, HillAndValley(phase));
        m_Data.push_back(made);
        return made;
    }
    // The asset is handed over by instance ID, with 0 standing for no asset. The collider already
    // sits on its placed game object by then.
    TerrainCollider& AddTerrain(const Vector3f& position, TerrainData* asset)
    {
        TerrainCollider& collider = Add<TerrainCollider>("terrain", position);
        collider.SetTerrainData(asset != nullptr ? asset->GetInstanceID() : 0);
        return collider;
    }
    // The world height of the collider's surface under (x, z), by a ray straight down.
    bool RayHeight(float x, float z, float& height) const
    {
        RaycastHit hit{};
        // The ray runs from y = 500 down to -500 against all layers and reports the closest hit,
        // so another collider above the terrain would be measured instead. On a miss, height is
        // left as it was.
        if (!manager->RaycastClosest(Ray(Vector3f(x, 500.0f, z), Vector3f(0, -1, 0)), 1000.0f, hit, ~0u))
            return false;
        height = hit.point.y;
        return true;
    }

    TerrainData* data = nullptr;

private:
    // These assets are deleted in TearDown, so a test that destroys an asset itself must not get
    // it from MakeData.
    std::vector<TerrainData*> m_Data;
};
} // namespace

TEST_F(TerrainColliderTest, RaysDownAgreeWithTheInterpolatedHeights)
{
    const Vector3f origin(10.0f, 3.0f, -5.0f);
    TerrainCollider& collider = AddTerrain(origin, data);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(data->GetHeightmap().GetLinkedColliders(), std::vector<Collider*>{&collider});
    const Vector3f size = data->GetHeightmap().GetSize();
    // A fixed seed gives the same 2000 points on each run, so a failing point can be found again.
    std::mt19937 random(141);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const float u = unit(random), v = unit(random);
        float height = 0.0f;
        ASSERT_TRUE(RayHeight(origin.x + u * size.x, origin.z + v * size.z, height)) << u << ", " << v;
        // The interpolated height is local to the terrain, hence the object's y added to it.
        // Agreement this close needs the physics field and the interpolation to split the cells
        // into triangles the same way.
        EXPECT_NEAR(height, origin.y + data->GetHeightmap().GetInterpolatedHeight(u, v), 2e-4f)
            << u << ", " << v;
    }
    float outside = 0.0f;
    // One unit beyond the x edge, though still within the z range, the ray must find nothing.
    EXPECT_FALSE(RayHeight(origin.x - 1.0f, origin.z + 1.0f, outside));
}

TEST_F(TerrainColliderTest, TheShapeIsRebuiltOnlyWhenTheAssetOrItsFieldChanges)
{
    TerrainCollider& collider = AddTerrain(Vector3f(0, 0, 0), data);
    const PhysicsKit::Shape* first = collider.GetShape();
    ASSERT_NE(first, nullptr);
    collider.SetTerrainData(data->GetInstanceID());
    // The pointer itself is compared, since a rebuilt shape of equal form would pass a comparison
    // of heights.
    EXPECT_EQ(collider.GetShape(), first); // the same asset again: nothing rebuilt

    // The field reloaded in place: the linked collider stands on the new heights.
    data->GetHeightmap().SetHeights(2, HillAndValley(1.3));
    data->GetHeightmap().UpdatePhysics();
    // The shape is asked for afresh here, because the pointer held in first may belong to a shape
    // that is gone after the reload.
    ASSERT_NE(collider.GetShape(), nullptr);
    float height = 0.0f;
    ASSERT_TRUE(RayHeight(40.0f, 70.0f, height));
    const Vector3f size = data->GetHeightmap().GetSize();
    // The terrain stands at the origin, so world and local positions agree: (40, 70) is u = 40 /
    // 128 = 0.3125 and v = 70 / 192, about 0.365.
    EXPECT_NEAR(height, data->GetHeightmap().GetInterpolatedHeight(40.0f / size.x, 70.0f / size.z), 2e-4f);

    // Another asset: unlinked from the first heightmap, linked to the second.
    TerrainData* other = MakeData(2.0);
    collider.SetTerrainData(other->GetInstanceID());
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_TRUE(data->GetHeightmap().GetLinkedColliders().empty());
    EXPECT_EQ(other->GetHeightmap().GetLinkedColliders(), std::vector<Collider*>{&collider});

    // No asset, or an object that is no terrain asset: no shape, silently.
    collider.SetTerrainData(0);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_TRUE(other->GetHeightmap().GetLinkedColliders().empty());
    // The ID belongs to a living object of another type, so a lookup that checked just for
    // existence would go wrong here.
    collider.SetTerrainData(collider.GetGameObject().GetInstanceID());
    EXPECT_EQ(collider.GetShape(), nullptr);
}

TEST_F(TerrainColliderTest, OnlyTheAssetsEndLetsGoOfTheShape)
{
    struct Case
    {
        int32_t flags;
        bool keepsShape;
    };
    // The flags are compared as a whole, not bit by bit: 257 contains 256 and still keeps the
    // shape, while exactly 256 drops it.
    for (const Case c : {Case{1, true}, Case{8, true}, Case{257, true}, Case{256, false}})
    {
        TerrainCollider& collider = AddTerrain(Vector3f(0, 0, 0), data);
        ASSERT_NE(collider.GetShape(), nullptr);
        MessageData message{kMessageParameterInteger, c.flags, nullptr};
        collider.GetGameObject().SendMessageToComponents(kMsgOnTerrainChanged, message);
        EXPECT_EQ(collider.GetShape() != nullptr, c.keepsShape) << c.flags;
        EXPECT_EQ(data->GetHeightmap().GetLinkedColliders().size(), c.keepsShape ? 1u : 0u) << c.flags;
        // Destroys this case's collider, which must unlink itself if it was still linked. The next
        // case then starts with an empty list and its own collider.
        ClearScene();
        EXPECT_TRUE(data->GetHeightmap().GetLinkedColliders().empty()) << c.flags;
    }
}

TEST_F(TerrainColliderTest, AnAssetDestroyedUnderItsColliderTakesTheShapeAlong)
{
    // Made directly rather than through MakeData, because the test deletes it and TearDown would
    // otherwise delete it again.
    TerrainData* doomed = CreateObjectFromCode<TerrainData>();
    doomed->GetHeightmap().SetHeights(2, HillAndValley(0.5));
    TerrainCollider& collider = AddTerrain(Vector3f(0, 0, 0), doomed);
    ASSERT_NE(collider.GetShape(), nullptr);
    // The collider's game object is not a user: the heightmap itself lets go of it.
    Object::DeleteObject(doomed);
    EXPECT_EQ(collider.GetShape(), nullptr);
    // A few steps run with the field gone, which would touch its data if the physics scene still
    // held the shape.
    for (int step = 0; step < 3; ++step)
        manager->FixedUpdate();
    collider.SetTerrainData(0);
}

TEST_F(TerrainColliderTest, TheStoredFormEndsWithTheAssetAndTheTreeFlag)
{
    TerrainCollider& collider = AddTerrain(Vector3f(0, 0, 0), data);
    collider.SetCreateTreeColliders(false);
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(collider);
    // The tail is nine bytes: four for the file ID, four for the path ID and one for the tree
    // flag.
    ASSERT_GE(bytes.size(), 9u);
    // The path ID starts at -1, so the 0 expected below has to come from the bytes.
    int32_t fileID = 0, pathID = -1;
    std::memcpy(&fileID, &bytes[bytes.size() - 9], 4);
    std::memcpy(&pathID, &bytes[bytes.size() - 5], 4);
    EXPECT_EQ(fileID, data->GetInstanceID());
    EXPECT_EQ(pathID, 0);
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_EQ((bytes.size() - 9) % 4, 0u); // aligned after the base's fields

    TerrainCollider& copy = Add<TerrainCollider>("copy");
    // Reading into a second collider shows that both fields come back from the stored form alone.
    ovrintest::ReadObject(copy, bytes);
    EXPECT_EQ(copy.GetTerrainDataID(), data->GetInstanceID());
    EXPECT_FALSE(copy.GetCreateTreeColliders());
}

TEST_F(TerrainColliderTest, ASphereComesToRestOnTheTerrain)
{
    const Vector3f origin(-20.0f, 1.0f, 4.0f);
    AddTerrain(origin, data);
    const Vector3f size = data->GetHeightmap().GetSize();
    // On the hill's top, where the ground is level, kept from sliding off it sideways.
    const float u = 17.45f / float(kSide - 1), v = 1.24f / float(kSide - 1);
    // The top of HillAndValley(0.0) is near sample (17.45, 1.24): the sine peaks where 0.09 * x is
    // half of pi, and on z the fall of the cosine balances the rise of 40 per sample where
    // sin(0.06 * z) = 40 / 540. Dividing by the 64 cells turns samples into shares of the size.
    SphereCollider& sphere =
        Add<SphereCollider>("sphere", Vector3f(origin.x + u * size.x, 60.0f, origin.z + v * size.z));
    sphere.SetRadius(0.5f);
    Rigidbody& body = AddTo<Rigidbody>(sphere.GetGameObject());
    // Just the sideways movement is frozen. The sphere can still fall, so the height it ends at
    // comes from the contact.
    body.SetConstraints(PhysicsKit::kBodyFrozenPosX | PhysicsKit::kBodyFrozenPosZ);
    for (int step = 0; step < 600; ++step)
        manager->FixedUpdate();
    const Vector3f rest = sphere.GetGameObject().QueryComponent<Transform>()->GetPosition();
    // At rest the centre lies one radius, 0.5, above the ground.
    EXPECT_NEAR(rest.y, origin.y + data->GetHeightmap().GetInterpolatedHeight(u, v) + 0.5f, 0.01f);
}

// The low seven bits of the material index go into the field's samples and the rest onto the
// shape: 130 is 128 + 2, so the samples hold 2 and the shape 128. An index of 5 fits the samples
// entirely, and no material gives 0 in both.
TEST_F(TerrainColliderTest, TheMaterialIndexIsSplitBetweenSamplesAndShape)
{
    struct Case
    {
        int32_t kitIndex;
        uint32_t sampleBits;
        uint16_t highBits;
    };
    PhysicMaterial* material = CreateObjectFromCode<PhysicMaterial>();
    // The real kit material and its index are remembered, since the cases overwrite them and the
    // material must have them back before it is deleted.
    const PhysicsKit::Material* kitMaterial = material->GetKitMaterial();
    const int32_t madeIndex = material->GetKitMaterialIndex();
    for (const Case c : {Case{130, 2, 128}, Case{5, 5, 0}, Case{Heightmap::kNoKitMaterial, 0, 0}})
    {
        material->SetKitMaterial(nullptr, c.kitIndex);
        data->GetHeightmap().SetDefaultPhysicMaterial(PPtr<PhysicMaterial>(material));
        // The field takes in the new index here, before the collider is added, so the shape is
        // made from the updated field.
        data->GetHeightmap().UpdatePhysics();
        TerrainCollider& collider = AddTerrain(Vector3f(0, 0, 0), data);
        const PhysicsKit::HeightField* field = data->GetHeightmap().GetNxHeightField();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetTriangleMaterial(3, 4, 0), c.sampleBits) << c.kitIndex;
        // Both triangles of the cell carry the same bits, as the whole field has one default
        // material.
        EXPECT_EQ(field->GetTriangleMaterial(3, 4, 1), c.sampleBits) << c.kitIndex;
        ASSERT_NE(collider.GetShape(), nullptr);
        EXPECT_EQ(collider.GetShape()->GetMaterialIndexHighBits(), c.highBits) << c.kitIndex;
        ClearScene();
    }
    // The asset lets go of the material before it is deleted, as the asset lives on until
    // TearDown.
    data->GetHeightmap().SetDefaultPhysicMaterial(PPtr<PhysicMaterial>());
    material->SetKitMaterial(const_cast<PhysicsKit::Material*>(kitMaterial), madeIndex);
    Object::DeleteObject(material);
}

TEST_F(TerrainColliderTest, TreesWithACapsuleOnTheirPrefabGetStaticCapsules)
{
    // Prefabs: a capsule of radius 0.5, height 4 and centre (0, 1, 0.5); a wide one; none at all.
    GameObject& tall = Scene().MakeGameObject("tall");
    CapsuleCollider& tallShape = AddTo<CapsuleCollider>(tall);
    tallShape.SetRadius(0.5f);
    tallShape.SetHeight(4.0f);
    tallShape.SetCenter(Vector3f(0.0f, 1.0f, 0.5f));
    // The layer shows up again as the group of the shapes made from this prefab.
    tall.SetLayer(9);
    GameObject& wide = Scene().MakeGameObject("wide");
    CapsuleCollider& wideShape = AddTo<CapsuleCollider>(wide);
    wideShape.SetRadius(3.0f);
    wideShape.SetHeight(2.0f);
    GameObject& bare = Scene().MakeGameObject("bare");
    TreeDatabase& trees = data->GetTreeDatabase();
    trees.GetPrototypes().resize(3);
    trees.GetPrototypes()[0].prefab = PPtr<GameObject>(&tall);
    trees.GetPrototypes()[1].prefab = PPtr<GameObject>(&wide);
    trees.GetPrototypes()[2].prefab = PPtr<GameObject>(&bare);
    struct Case
    {
        int32_t prototype;
        float width, height;
        bool hasCapsule;
        // The radius is the prefab's times the width scale, and the cylinder is the scaled height
        // less two radii. For the first case that is 0.5 * 2 = 1 and 4 * 1.5 - 2 = 4; for the wide
        // prefab 2 - 6 is negative and 1e-5 takes its place.
        float radius, cylinder;
        float x = 0.25f;
    };
    const Case cases[] = {
        {0, 2.0f, 1.5f, true, 1.0f, 4.0f},  // max(1e-5, 6 - 2)
        {1, 1.0f, 1.0f, true, 3.0f, 1e-5f}, // the cylinder part would be negative
        {2, 1.0f, 1.0f, false, 0.0f, 0.0f}, // no capsule on the prefab
        {7, 1.0f, 1.0f, false, 0.0f, 0.0f}, // no such prototype
        {0, -2.0f, 1.5f, true, 1.0f, 4.0f}, // the sizes take the scales' magnitudes
        {0, 1.0f, std::numeric_limits<float>::infinity(), false, 0.0f, 0.0f},        // no real size
        {0, 1.0f, 1.0f, false, 0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()}, // no real place
    };
    for (const Case& c : cases)
    {
        TreeInstance tree;
        tree.position = Vector3f(c.x, 0.5f, 0.75f);
        tree.widthScale = c.width;
        tree.heightScale = c.height;
        tree.index = c.prototype;
        // The instances are in the asset before the collider gets it, because the tree shapes are
        // made together with the terrain's.
        trees.GetInstances().push_back(tree);
    }
    const Vector3f origin(5.0f, -2.0f, 7.0f);
    TerrainCollider& collider = AddTerrain(origin, data);
    const std::vector<PhysicsKit::Shape*>& shapes = collider.GetTreeShapes();
    // Cases 0, 1 and 4 have capsules. The other four trees are left out without taking the rest
    // along.
    ASSERT_EQ(shapes.size(), 3u);
    const Vector3f size = data->GetHeightmap().GetSize();
    size_t next = 0;
    for (const Case& c : cases)
    {
        if (!c.hasCapsule)
            continue;
        // Shapes follow the order of the instances with the skipped ones closed up, so next
        // advances just for trees that have a capsule.
        const PhysicsKit::Shape& shape = *shapes[next++];
        EXPECT_EQ(shape.GetType(), PhysicsKit::kShapeCapsule);
        EXPECT_FLOAT_EQ(shape.GetRadius(), c.radius) << c.prototype;
        EXPECT_FLOAT_EQ(shape.GetHeight(), c.cylinder) << c.prototype;
        EXPECT_EQ(shape.userData, &collider);
        const PhysicsKit::Pose pose = shape.GetGlobalPose();
        const bool tallTree = c.prototype == 0;
        EXPECT_FLOAT_EQ(pose.position.x, origin.x + 0.25f * size.x);
        EXPECT_FLOAT_EQ(pose.position.y, origin.y + 0.5f * size.y + (tallTree ? 1.0f * c.height : 0.0f));
        // The prefab's centre is scaled by the signed width: with -2 the capsule moves by 0.5 * -2
        // = -1 on z, although its radius uses the magnitude.
        EXPECT_FLOAT_EQ(pose.position.z, origin.z + 0.75f * size.z + (tallTree ? 0.5f * c.width : 0.0f));
        EXPECT_EQ(shape.GetGroup(), tallTree ? 9u : 0u);
    }

    // Without tree colliders asked for, or once cleaned up, there are none.
    collider.Cleanup();
    EXPECT_TRUE(collider.GetTreeShapes().empty());
    collider.SetCreateTreeColliders(false);
    // Creating again after Cleanup brings the field's shape back, while the cleared flag keeps the
    // trees out.
    collider.Create(nullptr);
    EXPECT_NE(collider.GetShape(), nullptr);
    EXPECT_TRUE(collider.GetTreeShapes().empty());
}
