// The 2D settings, a 2D material, a rigid body, each collider (box, circle, edge, polygon) and each
// joint (distance, spring, hinge, slider, wheel) read from arbitrary bytes as loading reads them,
// woken at poses and scales from the input, then one fixed step, ray casts, a ray intersection and a
// point overlap. No input may crash or reach a Box2D assert.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics/Physics2D/WheelJoint2D.h"
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DModule.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "tests/Support/EngineTestSupport.h"

#include <vector>

namespace
{
struct World
{
    Physics2DSettings* settings;
    PhysicsMaterial2D* material;
    Rigidbody2D* body;
    Rigidbody2D* wheel;
    std::vector<Collider2D*> colliders;
    std::vector<Joint2D*> joints;
};

World& StartOnce()
{
    static World world = [] {
        SetPrintfHook(fuzzinput::Quiet);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                     &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                                     &AddPhysics2DModule});
        World made{CreateObjectFromCode<Physics2DSettings>(), CreateObjectFromCode<PhysicsMaterial2D>(), nullptr,
                   nullptr, {}, {}};
        SetGameManagerSlot(kPhysics2DSettingsSlot, made.settings);
        GameObject& box = fuzzscene::MakeActive("box");
        made.colliders.push_back(&fuzzscene::AddTo<BoxCollider2D>(box));
        made.body = &fuzzscene::AddTo<Rigidbody2D>(box);
        GameObject& circle = fuzzscene::MakeActive("circle");
        made.colliders.push_back(&fuzzscene::AddTo<CircleCollider2D>(circle));
        made.wheel = &fuzzscene::AddTo<Rigidbody2D>(circle);
        made.joints.push_back(&fuzzscene::AddTo<DistanceJoint2D>(box));
        made.joints.push_back(&fuzzscene::AddTo<SpringJoint2D>(box));
        made.joints.push_back(&fuzzscene::AddTo<HingeJoint2D>(box));
        made.joints.push_back(&fuzzscene::AddTo<SliderJoint2D>(box));
        made.joints.push_back(&fuzzscene::AddTo<WheelJoint2D>(box));
        made.colliders.push_back(&fuzzscene::AddTo<EdgeCollider2D>(fuzzscene::MakeActive("edge")));
        made.colliders.push_back(&fuzzscene::AddTo<PolygonCollider2D>(fuzzscene::MakeActive("polygon")));
        return made;
    }();
    return world;
}

Vector3f TakeVector(const uint8_t*& data, size_t& size)
{
    const float x = fuzzinput::Take<float>(data, size);
    const float y = fuzzinput::Take<float>(data, size);
    return Vector3f(x, y, fuzzinput::Take<float>(data, size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = StartOnce();
    fuzzscene::ReadPiece(*world.settings, data, size);
    world.settings->AfterLoad(0);
    fuzzscene::ReadPiece(*world.material, data, size);
    for (Collider2D* collider : world.colliders)
    {
        fuzzscene::ReadPiece(*collider, data, size);
        if (fuzzinput::Take<uint8_t>(data, size) % 2 == 1)
            collider->SetMaterial(PPtr<PhysicsMaterial2D>(world.material));
        Transform& transform = *collider->GetGameObject().QueryComponent<Transform>();
        transform.SetPosition(TakeVector(data, size));
        transform.SetLocalScale(TakeVector(data, size));
        collider->AfterLoad(0);
    }
    fuzzscene::ReadPiece(*world.body, data, size);
    world.body->AfterLoad(0);
    for (Joint2D* joint : world.joints)
    {
        fuzzscene::ReadPiece(*joint, data, size);
        if (fuzzinput::Take<uint8_t>(data, size) % 2 == 1)
            joint->SetConnectedBody(PPtr<Rigidbody2D>(world.wheel));
        joint->CheckConsistency();
        joint->AfterLoad(0);
    }
    const Vector3f push = TakeVector(data, size);
    world.body->SetVelocity(Vector2f(push.x, push.y));
    world.body->AddForce(Vector2f(push.z, push.x));
    GetPhysics2DLoopEntries().fixedUpdate();
    GetPhysics2DLoopEntries().interpolate();
    Physics2DManager* manager = GetPhysics2DManager();
    const Vector3f origin = TakeVector(data, size);
    const Vector3f direction = TakeVector(data, size);
    const float distance = fuzzinput::Take<float>(data, size);
    const uint32_t mask = fuzzinput::Take<uint32_t>(data, size);
    std::vector<RaycastHit2D> hits;
    manager->RaycastAll(Vector2f(origin.x, origin.y), Vector2f(direction.x, direction.y), distance, mask, origin.z,
                        direction.z, hits);
    manager->GetRayIntersection(origin, direction, distance, mask, hits);
    manager->OverlapPoint(Vector2f(origin.x, origin.y), mask, -distance, distance);
    return 0;
}
