// Side by side with raw Box2D: a scene built through the 2D layer and the same scene made with the
// same Box2D calls in the same order give bit-identical poses after 600 steps, the same contact
// begins and ends, and the same ray hits.

#include "tests/Physics2D/Physics2DTestSupport.h"

#include <box2d/box2d.h>

#include <cstring>
#include <map>

using physics2dtest::Physics2DTest;

namespace
{
// The mass rule of the 2D layer (the body's mass whatever the densities), written out again.
void ApplyMassRule(b2Body& body, float mass)
{
    float fixtureMass = 0.0f;
    float inertia = 0.0f;
    b2Vec2 weighted(0.0f, 0.0f);
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        b2MassData data;
        fixture->GetShape()->ComputeMass(&data, 1.0f);
        fixtureMass += data.mass;
        weighted += data.mass * data.center;
        inertia += data.I;
    }
    b2MassData result;
    result.mass = mass;
    // (the layer's guard against a non-positive inertia about the centre never acts here)
    result.center = fixtureMass > 0.0f ? (1.0f / fixtureMass) * weighted : b2Vec2(0.0f, 0.0f);
    if (!(inertia > 0.0f) || !(fixtureMass > 0.0f))
        result.I = 1.0f;
    else
        result.I = (inertia - fixtureMass * b2Dot(result.center, result.center)) * (mass / fixtureMass) +
                   mass * b2Dot(result.center, result.center);
    body.SetMassData(&result);
}

struct CountingListener : b2ContactListener
{
    void BeginContact(b2Contact*) override { ++begins; }
    void EndContact(b2Contact*) override { ++ends; }
    int begins = 0;
    int ends = 0;
};

b2FixtureDef FixtureLikeTheLayer(const b2Shape& shape)
{
    b2FixtureDef definition;
    definition.shape = &shape;
    definition.friction = 0.4f;
    definition.restitution = 0.0f;
    definition.restitutionThreshold = 1.0f;
    definition.density = 0.0f;
    return definition;
}

b2PolygonShape Box(const b2Vec2& center, const b2Vec2& half)
{
    const b2Vec2 corners[4] = {{center.x - half.x, center.y - half.y},
                               {center.x + half.x, center.y - half.y},
                               {center.x + half.x, center.y + half.y},
                               {center.x - half.x, center.y + half.y}};
    b2PolygonShape shape;
    shape.Set(corners, 4);
    return shape;
}

// What adding a collider does: build, then the after-load rebuild.
void AddFixtureAsTheLayerDoes(b2Body& body, const b2Shape& shape, bool dynamic)
{
    const b2FixtureDef definition = FixtureLikeTheLayer(shape);
    b2Fixture* first = body.CreateFixture(&definition);
    if (dynamic)
        ApplyMassRule(body, 1.0f);
    body.DestroyFixture(first);
    if (dynamic)
        ApplyMassRule(body, 1.0f);
    body.CreateFixture(&definition);
    if (dynamic)
        ApplyMassRule(body, 1.0f);
}
} // namespace

TEST_F(Physics2DTest, SameSceneAsRawBox2DGivesBitIdenticalPosesContactsAndRays)
{
    // A fresh world, so that both broad phases start from nothing.
    CleanupPhysics2D();
    InitializePhysics2D();
    manager = GetPhysics2DManager();
    settings->AfterLoad(0);

    b2World raw(b2Vec2(0.0f, -9.81f));
    raw.SetGravity(b2Vec2(0.0f, -9.81f));
    CountingListener rawContacts;
    raw.SetContactListener(&rawContacts);
    b2BodyDef groundDefinition;
    groundDefinition.type = b2_staticBody;
    b2Body* rawGround = raw.CreateBody(&groundDefinition);

    // The floor: a static box on the ground body, in world coordinates.
    GameObject& floor = Make("floor", Vector3f(0, -0.5f, 0));
    AddTo<Physics2DMessageProbe>(floor);
    AddTo<BoxCollider2D>(floor);
    AddFixtureAsTheLayerDoes(*rawGround, Box(b2Vec2(0, -0.5f), b2Vec2(0.5f, 0.5f)), false);

    // A stack of unit boxes, each a little to the side, and a ball on top.
    std::vector<Rigidbody2D*> bodies;
    std::vector<b2Body*> rawBodies;
    for (int i = 0; i < 6; ++i)
    {
        const Vector3f position(0.05f * float(i % 2), 0.5f + float(i), 0);
        GameObject& box = Make("box", position);
        AddTo<Physics2DMessageProbe>(box);
        bodies.push_back(&AddTo<Rigidbody2D>(box));
        AddTo<BoxCollider2D>(box);

        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position.Set(position.x, position.y);
        definition.linearDamping = 0.0f;
        definition.angularDamping = 0.05f;
        b2Body* body = raw.CreateBody(&definition);
        ApplyMassRule(*body, 1.0f);
        AddFixtureAsTheLayerDoes(*body, Box(b2Vec2(0, 0), b2Vec2(0.5f, 0.5f)), true);
        rawBodies.push_back(body);
    }
    {
        const Vector3f position(0.2f, 7.0f, 0);
        GameObject& ball = Make("ball", position);
        AddTo<Physics2DMessageProbe>(ball);
        bodies.push_back(&AddTo<Rigidbody2D>(ball));
        AddTo<CircleCollider2D>(ball);
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position.Set(position.x, position.y);
        definition.angularDamping = 0.05f;
        b2Body* body = raw.CreateBody(&definition);
        ApplyMassRule(*body, 1.0f);
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        AddFixtureAsTheLayerDoes(*body, circle, true);
        rawBodies.push_back(body);
    }

    const float step = GetPhysics2DFixedDeltaTime();
    for (int i = 0; i < 600; ++i)
    {
        Step();
        raw.Step(step, 8, 3);
    }
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        const b2Body& ours = *bodies[i]->GetBody();
        const b2Body& theirs = *rawBodies[i];
        EXPECT_EQ(std::memcmp(&ours.GetTransform(), &theirs.GetTransform(), sizeof(b2Transform)), 0) << i;
        if (ours.IsAwake())
            EXPECT_EQ(TransformOf(*bodies[i]).GetPosition().x, ours.GetPosition().x) << i;
    }
    // Each begun pair told both of its probed receivers once, each ended one likewise.
    size_t enters = 0, exits = 0;
    for (const physics2dtest::ProbeMessage& message : physics2dtest::ProbeMessages())
    {
        enters += message.message == std::string("OnCollisionEnter2D");
        exits += message.message == std::string("OnCollisionExit2D");
    }
    EXPECT_GT(rawContacts.begins, 0);
    EXPECT_EQ(enters, size_t(rawContacts.begins) * 2);
    EXPECT_EQ(exits, size_t(rawContacts.ends) * 2);

    // A ray down through the stack hits what the raw world's ray hits, at the same points.
    struct AllHits : b2RayCastCallback
    {
        float ReportFixture(b2Fixture*, const b2Vec2& point, const b2Vec2&, float fraction) override
        {
            fractions.push_back(fraction);
            points.push_back(point);
            return 1.0f;
        }
        std::vector<float> fractions;
        std::vector<b2Vec2> points;
    } rawHits;
    raw.RayCast(&rawHits, b2Vec2(0.1f, 20), b2Vec2(0.1f, -20));
    settings->SetRaycastsStartInColliders(false);
    std::vector<RaycastHit2D> hits;
    ASSERT_EQ(manager->RaycastSegment(Vector2f(0.1f, 20), Vector2f(0.1f, -20), ~0u, -1e9f, 1e9f, hits),
              int(rawHits.fractions.size()));
    std::sort(rawHits.fractions.begin(), rawHits.fractions.end());
    for (size_t i = 0; i < hits.size(); ++i)
        EXPECT_EQ(hits[i].fraction, rawHits.fractions[i]) << i;
}
