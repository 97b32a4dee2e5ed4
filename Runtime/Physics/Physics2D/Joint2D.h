#pragma once
// Joint2D: connects the rigid body of its game object to a second one (the connected rigid body, or
// the world's static ground body without one) with one Box2D joint built from the stored settings,
// and rebuilds it whenever something it depends on changes. AnchoredJoint2D adds the two anchors;
// the five kinds describe their Box2D joint. Main thread.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Vector2.h"

class b2Body;
class b2Joint;
class Rigidbody2D;
struct b2JointDef;

class Joint2D : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Joint2D, Behaviour, 230)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Joint2D(MemoryLabel label, ObjectCreationMode mode);
    ~Joint2D() override;

    void AfterLoad(int mode) override;
    void Reset() override;
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    virtual void CreateJoint() = 0;
    // dropReference forgets the saved rest angle of hinges and sliders.
    virtual void DestroyJoint(bool dropReference);
    void Recreate(bool dropReference);
    b2Joint* GetJoint() const { return m_Joint; }
    // The world is going away with the joint in it.
    void ForgetJoint() { m_Joint = nullptr; }

    void SetConnectedBody(PPtr<Rigidbody2D> body);
    void SetCollideConnected(bool collide);

protected:
    // The own rigid body's body, made on demand; null without a rigid body.
    b2Body* GetOwnBody();
    // The connected rigid body's body, made on demand; else the ground body.
    b2Body* GetConnectedBody();
    // The connected rigid body when it resolves; null otherwise.
    Rigidbody2D* GetConnectedRigidbody() const;
    // Active, and the connected rigid body (when named) active too.
    bool CanCreate() const;
    void FinishCreateJoint(b2JointDef& definition);

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected = false;
    b2Joint* m_Joint = nullptr;
};

// While the world is not playing, rebuilds forget the rest angle.
bool Joint2DRebuildsDropReference();

void RegisterClassCallbacks_Joint2D();
