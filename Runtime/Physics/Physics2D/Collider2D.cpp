/*
 * Manages the fixtures of a 2D collider from creation to removal. A concrete CreateShapes asks
 * FindBodyAndTransform for a body and a matrix, then passes its shapes to CreateFixtures, which
 * fills m_Fixtures. Changes to the trigger flag, the material or the transform go through
 * Recreate, which destroys the old fixtures before building new ones, because CreateFixtures only
 * appends. Both building and destroying end with the rigid body applying its mass rule again.
 */
#include "Runtime/Physics/Physics2D/Collider2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "Runtime/Rendering/Renderer.h"

#include <box2d/box2d.h>

#include <cmath>

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Collider2D)

namespace
{
constexpr int kAfterLoadKeepingContacts = 16;

void OnCollider2DTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.data));
}
void OnCollider2DLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider2D*>(receiver)->OnLayersChanged();
}

void InitializeCollider2DClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
    {
        registry->RegisterHandler(Collider2D::kClassID, kMsgOnTransformChanged, &OnCollider2DTransformChanged,
                                  kMessageParameterInteger);
        registry->RegisterHandler(Collider2D::kClassID, kMsgOnLayersChanged, &OnCollider2DLayersChanged, 0);
    }
}

// The rotation about z by angle (radians), as a matrix without translation.
Matrix4x4f RotationAboutZ(float angle)
{
    Matrix4x4f matrix;
    // A quaternion holds half the angle: a quarter turn gives z and w of about 0.7071, which takes
    // the x axis to the y axis.
    matrix.SetTR(Vector3f(0, 0, 0), Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)));
    return matrix;
}

// A rigid body that can carry fixtures: active, with a body, not the excluded one.
bool Qualifies(const Rigidbody2D* body, const Rigidbody2D* excluded)
{
    return body != nullptr && body != excluded && body->GetGameObjectPtr() != nullptr &&
           body->GetGameObject().IsActiveInHierarchy() && body->GetBody() != nullptr;
}
} // namespace

Collider2D::Collider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

Collider2D::~Collider2D()
{
    // Normally deactivated first; an object deleted outright still leaves no fixture or record.
    DestroyFixtures(false);
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->RemoveContactsOfCollider(*this);
        manager->RemoveIgnoredPairsOfCollider(*this);
    }
}

void Collider2D::Reset()
{
    Super::Reset();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
}

template <class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Collider2D)
OVRIN_INSTANTIATE_TRANSFER(Collider2D)

bool Collider2D::FindRendererBounds(Vector2f& center, Vector2f& extents) const
{
    AABB bounds;
    // On failure both outputs stay untouched, so the caller must supply its own defaults.
    if (GetGameObjectPtr() == nullptr || !GetGameObjectRendererBounds(GetGameObject(), bounds))
        return false;
    center = Vector2f(bounds.GetCenter().x, bounds.GetCenter().y);
    extents = Vector2f(bounds.GetExtent().x, bounds.GetExtent().y);
    return true;
}

bool Collider2D::CanBuild() const
{
    return GetGameObjectPtr() != nullptr && IsActiveInHierarchy();
}

Vector3f Collider2D::GetLossyScale() const
{
    const Transform* transform = QueryComponent<Transform>();
    return transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
}

float Collider2D::GetDepth() const
{
    const Transform* transform = QueryComponent<Transform>();
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

// The nearest qualifying body wins: the collider's own, then each ancestor's going up, and the
// ground body when none qualifies. The game object must have a Transform. CircleCollider2D tests
// body for null afterwards and then builds nothing.
void Collider2D::FindBodyAndTransform(b2Body*& body, Matrix4x4f& matrix, Rigidbody2D* excluded)
{
    Transform& transform = *QueryComponent<Transform>();
    Matrix4x4f localToWorld;
    transform.GetLocalToWorldMatrix(localToWorld);
    Rigidbody2D* own = QueryComponent<Rigidbody2D>();
    if (Qualifies(own, excluded))
    {
        // The body carries position and the twist about z; the shape keeps scale and any tilt.
        Matrix4x4f withoutTranslation = localToWorld;
        withoutTranslation.Get(0, 3) = withoutTranslation.Get(1, 3) = withoutTranslation.Get(2, 3) = 0.0f;
        // Undoing the twist leaves what the body does not supply. With a quarter turn and scale 2,
        // local (1, 0) becomes (0, 2) in world axes and (2, 0) after turning back.
        matrix = RotationAboutZ(-AngleAboutZ(transform.GetRotation())) * withoutTranslation;
        body = own->GetBody();
        return;
    }
    for (Transform* ancestor = transform.GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        GameObject* owner = ancestor->GetGameObjectPtr();
        Rigidbody2D* candidate = owner != nullptr ? owner->QueryComponent<Rigidbody2D>() : nullptr;
        if (!Qualifies(candidate, excluded))
            continue;
        Vector3f position;
        Quaternionf rotation;
        ancestor->GetPositionAndRotation(position, rotation);
        const float angle = AngleAboutZ(rotation);
        Matrix4x4f inverse;
        // Only the ancestor's position and z angle are inverted, because a Box2D body has no
        // scale; the ancestor's scale stays in the matrix and so in the shape. For an unrotated
        // ancestor at (5, 0), a collider at world (7, 1) lands at (2, 1).
        inverse.SetTRInverse(position, Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)));
        matrix = inverse * localToWorld;
        body = candidate->GetBody();
        return;
    }
    matrix = localToWorld;
    body = GetPhysics2DGroundBody();
}

void Collider2D::CreateFixtures(b2FixtureDef& definition, b2Body& body, const std::vector<b2Shape*>* shapes)
{
    if (!CanBuild() || !GetEnabled())
        return;
    float friction = 0.4f;
    float bounciness = 0.0f;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // The collider's own material comes first, then the settings' default, then the constants
    // above.
    const PhysicsMaterial2D* material = m_Material;
    if (material == nullptr && settings != nullptr)
        material = settings->GetDefaultMaterial();
    if (material != nullptr)
    {
        friction = material->GetFriction();
        bounciness = material->GetBounciness();
    }
    definition.friction = friction;
    definition.restitution = bounciness;
    if (settings != nullptr)
        definition.restitutionThreshold = settings->GetVelocityThreshold();
    // Stored without density, so that Box2D's own mass computation (run on fixture, type and
    // rotation changes, and asserting on what rounding makes of a tiny shape far from the origin)
    // does nothing; the body's mass rule gives the mass, from the shapes at density 1.
    definition.density = 0.0f;
    definition.isSensor = m_IsTrigger;
    // The contact listener casts this pointer back to the collider, so no fixture may outlive it.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // Set before the fixtures exist, because the contact table orders and hashes pairs by this ID.
    m_ContactID = GetInstanceID();
    // Box2D refuses (null) while the world steps; nothing here builds then.
    auto create = [&](const b2FixtureDef& one) {
        if (b2Fixture* fixture = body.CreateFixture(&one))
            m_Fixtures.push_back(fixture);
    };
    if (shapes == nullptr)
        create(definition);
    else
        for (b2Shape* shape : *shapes)
        {
            b2FixtureDef copy = definition;
            copy.shape = shape;
            create(copy);
        }
    // Run once after the last shape, so that the mass rule sees all of them. The pointer is null
    // for a body without a Rigidbody2D.
    if (auto* rigidbody = reinterpret_cast<Rigidbody2D*>(body.GetUserData().pointer))
        rigidbody->ApplyMassRule();
}

// Rebuilding needs an active game object; otherwise the fixtures just go. Contacts are kept only
// for an enabled collider, as a disabled one gets no new fixtures that could take them up.
void Collider2D::Recreate(bool keepContacts, Rigidbody2D* excluded)
{
    if (!CanBuild())
    {
        DestroyFixtures(false);
        return;
    }
    DestroyFixtures(GetEnabled() && keepContacts);
    if (GetEnabled())
        CreateShapes(excluded);
}

// Leaves Box2D alone and drops only the pointers; a later DestroyFixtures then finds an empty list
// and returns before touching a freed fixture.
void Collider2D::ForgetFixtures()
{
    m_Fixtures.clear();
}

void Collider2D::DestroyFixtures(bool keepContacts)
{
    if (m_Fixtures.empty())
        return;
    // Must come before the loop: Box2D ends the contacts of a fixture while destroying it, and
    // EndContact decides by the state it finds in the record.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->SetContactStateForCollider(*this, keepContacts ? 4 : 0);
    // Read now, as the fixtures are gone after the loop; one collider's fixtures share one body.
    b2Body* body = m_Fixtures.front()->GetBody();
    for (b2Fixture* fixture : m_Fixtures)
        body->DestroyFixture(fixture);
    m_Fixtures.clear();
    m_Fixtures.shrink_to_fit();
    if (auto* rigidbody = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
        rigidbody->ApplyMassRule();
}

Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    if (m_Fixtures.empty())
        return nullptr;
    b2Body* body = m_Fixtures.front()->GetBody();
    // A static body counts as no rigid body, even where a Rigidbody2D owns it.
    return body->GetType() == b2_staticBody ? nullptr : reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!CanBuild())
        return false;
    // The point is in world space; the body's transform places the shape. Without fixtures, as
    // when disabled, nothing overlaps.
    for (const b2Fixture* fixture : m_Fixtures)
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), b2Vec2(point.x, point.y)))
            return true;
    return false;
}

void Collider2D::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Other modes leave the fixtures as they are; of the three that rebuild, only
    // kAfterLoadKeepingContacts keeps the contacts.
    if (CanBuild() && (mode == 0 || mode == 4 || mode == kAfterLoadKeepingContacts))
        Recreate(mode == kAfterLoadKeepingContacts, nullptr);
}

void Collider2D::AddToManager()
{
    // AfterLoad may already have built them, and a second build would append duplicates.
    if (m_Fixtures.empty())
        CreateShapes(nullptr);
}

void Collider2D::RemoveFromManager()
{
    DestroyFixtures(false);
}

void Collider2D::Deactivate(int mode)
{
    Super::Deactivate(mode);
    DestroyFixtures(false);
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->RemoveContactsOfCollider(*this);
        manager->RemoveIgnoredPairsOfCollider(*this);
    }
}

void Collider2D::OnTransformChanged(uint32_t mask)
{
    const Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || manager == nullptr || !manager->GetColliderTransformMessages())
        return;
    // Reparenting alone rebuilds only when it changes the rigid body. If the body stays the same,
    // the second test still catches a move, turn or rescale that came with it.
    if ((mask & kParentingChanged) != 0 &&
        GetAttachedRigidbody() != FindRigidbody2DInParents(GetGameObject(), nullptr))
        Recreate(true, nullptr);
    else if ((mask & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0)
        Recreate(true, nullptr);
}

void Collider2D::OnLayersChanged()
{
    if (!m_Fixtures.empty())
        m_Fixtures.front()->Refilter();
}

void Collider2D::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    Recreate(true, nullptr);
}

void Collider2D::SetMaterial(PPtr<PhysicsMaterial2D> material)
{
    m_Material = material;
    Recreate(true, nullptr);
}

void RegisterClassCallbacks_Collider2D()
{
    RegisterClassCallbacks(Collider2D::kClassID, &Collider2D::RegisterClass, &InitializeCollider2DClass, nullptr,
                           nullptr);
}
