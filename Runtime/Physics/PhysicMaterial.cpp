/*
 * Holds friction and bounce settings and mirrors them into one kit material of the physics scene.
 * AfterLoad carries the fields to the kit: it builds a description, creates or reloads the kit
 * material, applies the anisotropy and, for the manager's default material, copies the result to
 * material 0. The setters change fields only, so a change needs a later push such as AfterLoad.
 * Around a rebuild of the scene, SavePhysicMaterialsAndRelease stores the kit values by instance
 * ID and RestorePhysicMaterials creates the materials again from them.
 */
#include "Runtime/Physics/PhysicMaterial.h"

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(PhysicMaterial)

namespace
{
constexpr uint32_t kMetaMaterialValue = 0x800;
constexpr uint32_t kMetaMaterialVector = 0x200000;
constexpr float kAnisotropyThreshold = 0.1f;
// GetKitMaterialIndex casts this to 16 bits, where -1 reads as 0xFFFF and so stays distinct from
// index 0, the default material.
constexpr int32_t kNoKitMaterial = -1;

float ClampedBounciness(float bounciness)
{
    return bounciness < 0.0f ? 0.0f : std::min(1.0f, bounciness);
}

// The kit refuses what is not finite or negative: such a value reaches it as 0.
float KitFriction(float value)
{
    return PhysicsKit::IsUsableValue(value) && value > 0.0f ? value : 0.0f;
}

// A mode outside 0 to kCombineMax falls back to averaging. Both limits are tested while the value
// is still signed, since a cast of -1 would give 4294967295.
uint32_t KitCombineMode(int32_t mode)
{
    return mode >= 0 && mode <= int32_t(PhysicsKit::kCombineMax) ? static_cast<uint32_t>(mode) : PhysicsKit::kCombineAverage;
}
}

PhysicMaterial::PhysicMaterial(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_FrictionDirection2(0.0f, 0.0f, 0.0f), m_FrictionCombine(0), m_BounceCombine(0),
      m_DynamicFriction(0.4f), m_StaticFriction(0.4f), m_Bounciness(0.0f), m_DynamicFriction2(0.0f),
      m_StaticFriction2(0.0f), m_KitMaterialIndex(kNoKitMaterial), m_KitMaterial(nullptr)
{
}

PhysicMaterial::~PhysicMaterial()
{
    // Has no effect when ReleaseOwnedResources ran before, as that leaves the pointer null.
    ReleaseKitMaterial();
}

template <class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // These strings name the fields in serialized data. Changing one needs an entry in the rename
    // registry, like the one for bounciness at the end of this file, or existing data no longer
    // matches.
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", kMetaMaterialValue);
    transfer.Transfer(m_StaticFriction, "staticFriction", kMetaMaterialValue);
    transfer.Transfer(m_Bounciness, "bounciness", kMetaMaterialValue);
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2", kMetaMaterialVector);
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(PhysicMaterial)

void PhysicMaterial::Reset()
{
    Super::Reset();
    // These defaults repeat the constructor's and must be changed together with them. The kit
    // material keeps its values until the next AfterLoad.
    m_DynamicFriction = m_StaticFriction = 0.4f;
    m_Bounciness = 0.0f;
    m_FrictionCombine = m_BounceCombine = 0;
    m_FrictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    m_DynamicFriction2 = m_StaticFriction2 = 0.0f;
}

// Unusable values are replaced in the description only; the fields keep what was loaded or set. A
// dynamic friction of -1 and a bounciness of 3 reach the kit as 0 and 1.
void PhysicMaterial::BuildKitDesc(PhysicsKit::MaterialDesc& desc) const
{
    desc = PhysicsKit::MaterialDesc{};
    desc.dynamicFriction = KitFriction(m_DynamicFriction);
    desc.staticFriction = KitFriction(m_StaticFriction);
    // NaN is caught first because ClampedBounciness would turn it into full bounce: it fails the
    // test below zero, and std::min(1.0f, NaN) yields 1. Infinity needs no such test, as it clamps
    // to 1.
    desc.restitution = std::isnan(m_Bounciness) ? 0.0f : ClampedBounciness(m_Bounciness);
    desc.dynamicFrictionV = KitFriction(m_DynamicFriction2);
    desc.staticFrictionV = KitFriction(m_StaticFriction2);
    desc.frictionCombineMode = KitCombineMode(m_FrictionCombine);
    desc.restitutionCombineMode = KitCombineMode(m_BounceCombine);
}

void PhysicMaterial::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    PhysicsKit::Scene* scene = GetPhysicsScene();
    // Without a scene the fields simply stay as they are, and a later call can still make the kit
    // material.
    if (scene == nullptr)
        return;
    PhysicsKit::MaterialDesc desc;
    BuildKitDesc(desc);
    // An existing kit material is reloaded in place, so the index that shapes carry stays valid.
    if (m_KitMaterial != nullptr)
        m_KitMaterial->LoadFromDesc(desc);
    else if ((m_KitMaterial = scene->CreateMaterial(desc)) != nullptr)
        m_KitMaterialIndex = m_KitMaterial->GetMaterialIndex();
    else
    {
        ErrorStringObject((std::string("Invalid physics material ") + GetName()).c_str(), GetInstanceID());
        // Index 0 makes shapes that take this material's index use the default one. The pointer is
        // null here, so the next AfterLoad tries to create the material again.
        m_KitMaterialIndex = 0;
        return;
    }
    // BuildKitDesc leaves the friction direction out, so it is set on the material here, before
    // the copy below reads that material back.
    ApplyAnisotropy();
    const PhysicsManager* manager = PeekPhysicsManager();
    if (manager != nullptr && manager->GetCachedDefaultMaterial() == this)
        CopyToDefaultMaterial();
}

void PhysicMaterial::ApplyAnisotropy()
{
    if (m_KitMaterial == nullptr)
        return;
    const Vector3f& direction = m_FrictionDirection2;
    // The test below is a negated >= so that a NaN length, which fails the comparison, also counts
    // as too short. Direction (0.06, 0.06, 0) is about 0.085 long and turns anisotropy off; (3, 0,
    // 4) has length 5 and becomes (0.6, 0, 0.8).
    const float length = Magnitude(direction);
    // A direction that is not finite counts as none.
    if (!(length >= kAnisotropyThreshold) || !PhysicsKit::IsUsableValue(length))
    {
        m_KitMaterial->SetDirOfAnisotropy({0.0f, 0.0f, 0.0f});
        // Clears just the anisotropic bit and keeps the material's other flags.
        m_KitMaterial->SetFlags(m_KitMaterial->GetFlags() & ~PhysicsKit::kMaterialAnisotropic);
        return;
    }
    const Vector3f unit = direction / length;
    m_KitMaterial->SetDirOfAnisotropy({unit.x, unit.y, unit.z});
    m_KitMaterial->SetFlags(m_KitMaterial->GetFlags() | PhysicsKit::kMaterialAnisotropic);
}

void PhysicMaterial::CopyToDefaultMaterial()
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr || m_KitMaterial == nullptr)
        return;
    PhysicsKit::MaterialDesc desc;
    // Read back from the kit material rather than built from the fields, so material 0 gets the
    // values the kit holds.
    m_KitMaterial->SaveToDesc(desc);
    scene->GetMaterialFromIndex(0)->LoadFromDesc(desc);
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial == nullptr)
        return;
    if (PhysicsKit::Scene* scene = GetPhysicsScene())
        scene->ReleaseMaterial(*m_KitMaterial);
    // Cleared even when no scene is left to release into, so a second call does nothing. The index
    // is left unchanged.
    m_KitMaterial = nullptr;
}

bool PhysicMaterial::ReleaseOwnedResources()
{
    ReleaseKitMaterial();
    return true;
}

void SavePhysicMaterialsAndRelease(std::vector<SavedPhysicMaterial>* saved)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    std::vector<Object*> materials;
    Object::FindObjectsOfClassID(PhysicMaterial::kClassID, &materials, true);
    for (Object* object : materials)
    {
        auto& material = static_cast<PhysicMaterial&>(*object);
        PhysicsKit::Material* kit = material.GetKitMaterial();
        // A material without a kit material gets no entry, so the restore does not touch it.
        if (kit == nullptr)
            continue;
        if (saved != nullptr)
        {
            SavedPhysicMaterial entry{material.GetInstanceID(), {}};
            kit->SaveToDesc(entry.desc);
            saved->push_back(entry);
        }
        if (scene != nullptr)
            scene->ReleaseMaterial(*kit);
        // The pointer must be cleared, or the destructor would release the same kit material
        // again. The old index stays until the restore sets a new one.
        material.SetKitMaterial(nullptr, material.GetKitMaterialIndex());
    }
}

void RestorePhysicMaterials(std::vector<SavedPhysicMaterial>& saved)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    for (const SavedPhysicMaterial& entry : saved)
    {
        auto* material = ObjectCast<PhysicMaterial>(Object::FindByInstanceIDLocked(entry.instanceID));
        // The object may have been destroyed since it was saved, so a failed lookup is skipped.
        if (material == nullptr || scene == nullptr)
            continue;
        if (PhysicsKit::Material* kit = scene->CreateMaterial(entry.desc))
            material->SetKitMaterial(kit, kit->GetMaterialIndex());
        else
        {
            ErrorStringObject((std::string("Invalid physics material ") + material->GetName()).c_str(),
                              material->GetInstanceID());
            material->SetKitMaterial(nullptr, 0);
        }
        // Loads the fields over the saved kit values and refreshes material 0 if this is the
        // default. After a refusal the pointer is null, so this makes a second attempt, now from
        // the fields.
        material->AfterLoad(0);
    }
}

void RegisterClassCallbacks_PhysicMaterial()
{
    RegisterClassCallbacks(PhysicMaterial::kClassID, &PhysicMaterial::RegisterClass,
                           [] {
                               if (RenamedFieldRegistry* renames = RenamedFieldRegistry::Get())
                                   renames->Add("PhysicMaterial", "bouncyness", "bounciness");
                           },
                           nullptr, nullptr);
}
