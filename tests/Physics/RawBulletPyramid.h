#pragma once
// The raw Bullet peer of the kit's bodies: a dynamics world configured as the kit configures its
// scenes, a static ground and unit boxes as plain rigid bodies with the kit's damping and sleep
// velocities, and the kit's default material (friction 0.5, no bounce) as the world's own
// material callback. The tests compare poses and touching pairs with it; the benchmarks time it.

#include "Platform/PhysicsKit/PhysicsKit.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace physicstest
{
// The positions of a pyramid of unit boxes resting on y = 0, rows wide at the bottom.
inline std::vector<PhysicsKit::Vec3> PyramidPositions(int rows)
{
    std::vector<PhysicsKit::Vec3> positions;
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i < rows - row; ++i)
            positions.push_back({(i - (rows - row - 1) * 0.5f) * 1.02f, 0.5f + row * 1.0f, 0});
    return positions;
}

struct RawBulletPyramid
{
    RawBulletPyramid(const std::vector<PhysicsKit::Vec3>& positions, float gravity, const PhysicsKit::Sdk& sdk)
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration),
          groundShape(btVector3(200, 0.5f, 200)), boxShape(btVector3(0.5f, 0.5f, 0.5f))
    {
        world.setGravity(btVector3(0, gravity, 0));
        groundShape.setMargin(0.0f);
        groundObject.setCollisionShape(&groundShape);
        groundObject.setCollisionFlags(groundObject.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT |
                                       btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        groundObject.setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(&groundObject, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
        boxShape.setMargin(0.0f);
        for (const PhysicsKit::Vec3& position : positions)
        {
            btVector3 inertia;
            boxShape.calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion(0, 0, 0, 1), btVector3(position.x, position.y, position.z));
            info.m_linearDamping = 0.0f;
            info.m_angularDamping = 1.0f - std::exp(-0.05f);
            info.m_linearSleepingThreshold =
                std::sqrt(sdk.GetParameter(PhysicsKit::kParamDefaultSleepLinearVelocitySquared));
            info.m_angularSleepingThreshold =
                std::sqrt(sdk.GetParameter(PhysicsKit::kParamDefaultSleepAngularVelocitySquared));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            bodies.back()->setCollisionFlags(bodies.back()->getCollisionFlags() |
                                             btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
            world.addRigidBody(bodies.back().get());
        }
    }
    ~RawBulletPyramid()
    {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeCollisionObject(&groundObject);
    }
    // One step with the world's material callback in place of the kit's (Bullet has one, global).
    void Step(float seconds)
    {
        const ContactAddedCallback kit = gContactAddedCallback;
        gContactAddedCallback = &DefaultMaterial;
        world.stepSimulation(seconds, 0, seconds);
        gContactAddedCallback = kit;
    }
    static bool DefaultMaterial(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                const btCollisionObjectWrapper*, int, int)
    {
        point.m_combinedFriction = 0.5f;
        point.m_combinedRestitution = 0.0f;
        return true;
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape groundShape;
    btBoxShape boxShape;
    btCollisionObject groundObject;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};
}
