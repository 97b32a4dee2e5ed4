#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/TerrainCollider.h"
#include "Runtime/Physics/WheelCollider.h"

static void RegisterPhysicsModuleClasses(void* /*context*/)
{
    RegisterClassCallbacks_TerrainCollider();
    RegisterClassCallbacks_BoxCollider();
    RegisterClassCallbacks_CapsuleCollider();
    RegisterClassCallbacks_CharacterController();
    RegisterClassCallbacks_CharacterJoint();
    RegisterClassCallbacks_InteractiveCloth();
    RegisterClassCallbacks_Collider();
    RegisterClassCallbacks_ConfigurableJoint();
    RegisterClassCallbacks_ConstantForce();
    RegisterClassCallbacks_Cloth();
    RegisterClassCallbacks_FixedJoint();
    RegisterClassCallbacks_HingeJoint();
    RegisterClassCallbacks_Joint();
    RegisterClassCallbacks_MeshCollider();
    RegisterClassCallbacks_PhysicMaterial();
    RegisterClassCallbacks_PhysicsManager();
    RegisterClassCallbacks_RaycastCollider();
    RegisterClassCallbacks_Rigidbody();
    RegisterClassCallbacks_SkinnedCloth();
    RegisterClassCallbacks_SphereCollider();
    RegisterClassCallbacks_SpringJoint();
    RegisterClassCallbacks_WheelCollider();
    RegisterClassCallbacks_ClothRenderer();
}

void AddPhysicsModule()
{
    AddEngineModule(EngineModuleEntry{&RegisterPhysicsModuleClasses, nullptr});
}
