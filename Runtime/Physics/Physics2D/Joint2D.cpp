/*
 * The component owns at most one Box2D joint, in m_Joint, and treats it as disposable: setters,
 * loading and activation go through Recreate, which destroys the joint and lets the subclass's
 * CreateJoint describe a new one. FinishCreateJoint then fills in the bodies and shared settings
 * and adds it to the world. Any early return on that path leaves m_Joint null, which the other
 * methods accept as having no joint.
 */
#include "Runtime/Physics/Physics2D/Joint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"

#include <box2d/box2d.h>

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Joint2D)

namespace
{
constexpr int kDeactivateDestroyComponent = 2;
constexpr int kDeactivateDestroyGameObject = 3;
} // namespace

bool Joint2DRebuildsDropReference()
{
    return !IsWorldPlaying();
}

Joint2D::Joint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

Joint2D::~Joint2D()
{
    // Normally deactivated first; a component deleted outright still leaves no joint behind.
    if (m_Joint != nullptr)
        if (b2World* world = GetPhysics2DWorld())
            world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

template <class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CollideConnected, "m_CollideConnected");
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Joint2D)
OVRIN_INSTANTIATE_TRANSFER(Joint2D)

void Joint2D::Reset()
{
    Super::Reset();
    // A virtual call, so subclasses that save a rest angle are told to drop it too.
    DestroyJoint(true);
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

void Joint2D::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // A component added or cloned at run time was reset after it joined its manager: it is built
    // here, as a loaded one is.
    if (mode == 0 || mode == kAfterLoadCloned)
        Recreate(false);
}

void Joint2D::Deactivate(int mode)
{
    // Only destroying the component or its game object drops the saved rest angle; other
    // deactivations pass false.
    DestroyJoint(mode == kDeactivateDestroyComponent || mode == kDeactivateDestroyGameObject);
    Super::Deactivate(mode);
}

void Joint2D::AddToManager()
{
    Recreate(false);
}

void Joint2D::RemoveFromManager()
{
    DestroyJoint(false);
}

// The old joint goes even when no new one may be built, so calling this on a disabled component
// simply removes its joint.
void Joint2D::Recreate(bool dropReference)
{
    DestroyJoint(dropReference);
    if (GetGameObjectPtr() != nullptr && IsActiveInHierarchy() && GetEnabled())
        CreateJoint();
}

// Safe to repeat, as a null joint returns at once. Without a world only the pointer is cleared.
// Box2D frees a body's joints along with the body, so this has to run while both bodies still
// exist.
void Joint2D::DestroyJoint(bool)
{
    if (m_Joint == nullptr)
        return;
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

void Joint2D::SetConnectedBody(PPtr<Rigidbody2D> body)
{
    m_ConnectedRigidBody = body;
    Recreate(false);
}

void Joint2D::SetCollideConnected(bool collide)
{
    m_CollideConnected = collide;
    Recreate(false);
}

Rigidbody2D* Joint2D::GetConnectedRigidbody() const
{
    return m_ConnectedRigidBody;
}

b2Body* Joint2D::GetOwnBody()
{
    Rigidbody2D* own = QueryComponent<Rigidbody2D>();
    return own != nullptr ? own->CreateBody() : nullptr;
}

b2Body* Joint2D::GetConnectedBody()
{
    Rigidbody2D* connected = GetConnectedRigidbody();
    return connected != nullptr ? connected->CreateBody() : GetPhysics2DGroundBody();
}

// Stricter than FinishCreateJoint, which does not look at whether the connected body is active.
// Having no connected body is fine, as the ground takes its place.
bool Joint2D::CanCreate() const
{
    if (GetGameObjectPtr() == nullptr || !IsActiveInHierarchy())
        return false;
    const Rigidbody2D* connected = GetConnectedRigidbody();
    return connected == nullptr || (connected->GetGameObjectPtr() != nullptr && connected->IsActiveInHierarchy());
}

// The definition must already hold the subclass's own settings; the bodies set here replace
// whatever it carried. m_Joint is overwritten, so an earlier joint must be destroyed first, as
// Recreate does.
void Joint2D::FinishCreateJoint(b2JointDef& definition)
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || GetGameObjectPtr() == nullptr || !IsActiveInHierarchy())
        return;
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBody();
    if (own == nullptr || connected == nullptr)
        return;
    if (own == connected)
    {
        WarningStringObjectFormat(GetInstanceID(), "Cannot create 2D joint on '%s' as it connects to itself.\n",
                                  GetGameObject().GetName());
        return;
    }
    definition.bodyA = own;
    definition.bodyB = connected;
    definition.collideConnected = m_CollideConnected;
    // Leads from the Box2D joint back to this component.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Joint = world->CreateJoint(&definition);
    // Sleeping bodies are not simulated, so without waking them the new joint would have no effect
    // until something else did.
    own->SetAwake(true);
    connected->SetAwake(true);
}

void RegisterClassCallbacks_Joint2D()
{
    RegisterClassCallbacks(Joint2D::kClassID, &Joint2D::RegisterClass, nullptr, nullptr, nullptr);
}
