#include "Runtime/Physics/Physics2D/Physics2DModule.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics/Physics2D/Joint2D.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics/Physics2D/PolygonColliderBase2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics/Physics2D/WheelJoint2D.h"

// In the layer's fixed order; each class's registration finds its base already known.
static void RegisterPhysics2DModuleClasses(void* /*context*/)
{
    RegisterClassCallbacks_Physics2DSettings();
    RegisterClassCallbacks_Rigidbody2D();
    RegisterClassCallbacks_Collider2D();
    RegisterClassCallbacks_CircleCollider2D();
    RegisterClassCallbacks_PolygonCollider2D();
    RegisterClassCallbacks_PolygonColliderBase2D();
    RegisterClassCallbacks_BoxCollider2D();
    RegisterClassCallbacks_EdgeCollider2D();
    RegisterClassCallbacks_Joint2D();
    RegisterClassCallbacks_AnchoredJoint2D();
    RegisterClassCallbacks_SpringJoint2D();
    RegisterClassCallbacks_DistanceJoint2D();
    RegisterClassCallbacks_HingeJoint2D();
    RegisterClassCallbacks_SliderJoint2D();
    RegisterClassCallbacks_WheelJoint2D();
    RegisterClassCallbacks_PhysicsMaterial2D();
}

void AddPhysics2DModule()
{
    AddEngineModule(EngineModuleEntry{&RegisterPhysics2DModuleClasses, nullptr});
}
