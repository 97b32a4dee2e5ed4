/*
 * Drives a native terrain object from managed fields that hold its settings. Nearly all instance
 * methods reach the native side through get_InstanceObject(), which builds the object on first use
 * and sends it the stored settings. After that, setters store a value and then send it, while
 * getters return the stored field and resend it if the native copy has drifted. The fields are
 * therefore the authority, and the native object can be dropped and rebuilt from them. OnDestroy()
 * releases it, and CreateTerrainGameObjectBody() assembles a complete terrain object with its
 * collider.
 */
#include "Managed/Engine/Terrain/Terrain.h"

#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/Engine/Rendering/Material.h"
#include "libtavrec/vm/Exception.h"

namespace ovrinengine
{
namespace
{
// The native calls take the instance as an integer, so a null pointer becomes 0.
intptr_t TerrainHandle(NativePtr<void> instance)
{
    return reinterpret_cast<intptr_t>(instance.Get());
}

// The field's value, sent again when the native copy differs (a NaN field on every read).
template <class Get, class Set, class T> T ReadTerrainSetting(Terrain& terrain, const T& field)
{
    // Fetching the instance may build it, in which case the field has just been sent and the
    // comparison below normally finds nothing to do.
    const intptr_t instance = TerrainHandle(terrain.get_InstanceObject());
    if (!(Get::Call(instance) == field))
        Set::Call(instance, field);
    // The field wins over the native value: with 5000 stored and 4000 on the native side, 5000 is
    // sent again and 5000 is returned.
    return field;
}

// Engine objects compare by the engine's test: a destroyed object equals null.
template <class Get, class Set, class T> Ref<T> ReadTerrainObjectSetting(Terrain& terrain, const Ref<T>& field)
{
    const intptr_t instance = TerrainHandle(terrain.get_InstanceObject());
    // With a destroyed object in the field and null on the native side, the two count as equal and
    // nothing is sent.
    if (!Object::op_Equality(Ref<T>(Get::Call(instance)), field))
        Set::Call(instance, field.Get());
    return field;
}
} // namespace

bool TerrainData::HasUser(Ref<GameObject> user)
{
    return Calls::HasUser::Call(this, user.Get());
}

// Returns the native instance, building it when there is none. A new setting must be added to the
// list of sends below as well as given its accessors, or a rebuilt instance would start without it
// until the first read or write of that property.
NativePtr<void> Terrain::get_InstanceObject()
{
    // Runs ahead of the early return, so the check is made on every access and not only when the
    // instance is built.
    MakeSureObjectIsAlive();
    if (m_TerrainInstance.Get() != nullptr)
        return m_TerrainInstance;
    // Stored before the settings are sent, so a call that comes back into this method meanwhile
    // finds this instance and does not construct a second one.
    m_TerrainInstance = Construct();
    // Every setting, in this order, before anything reads one.
    const intptr_t instance = TerrainHandle(m_TerrainInstance);
    Calls::Internal_SetTerrainData::Call(instance, m_TerrainData.Get());
    Calls::Internal_SetTreeDistance::Call(instance, m_TreeDistance);
    Calls::Internal_SetTreeBillboardDistance::Call(instance, m_TreeBillboardDistance);
    Calls::Internal_SetTreeCrossFadeLength::Call(instance, m_TreeCrossFadeLength);
    Calls::Internal_SetTreeMaximumFullLODCount::Call(instance, m_TreeMaximumFullLODCount);
    Calls::Internal_SetDetailObjectDistance::Call(instance, m_DetailObjectDistance);
    Calls::Internal_SetDetailObjectDensity::Call(instance, m_DetailObjectDensity);
    Calls::Internal_SetHeightmapPixelError::Call(instance, m_HeightmapPixelError);
    // The basemap distance is kept in m_SplatMapDistance; the two names mean one setting
    // throughout this class.
    Calls::Internal_SetBasemapDistance::Call(instance, m_SplatMapDistance);
    Calls::Internal_SetHeightmapMaximumLOD::Call(instance, m_HeightmapMaximumLOD);
    Calls::Internal_SetCastShadows::Call(instance, m_CastShadows);
    Calls::Internal_SetLightmapIndex::Call(instance, m_LightmapIndex);
    Calls::Internal_SetLightmapSize::Call(instance, m_LightmapSize);
    Calls::Internal_SetDrawTreesAndFoliage::Call(instance, m_DrawTreesAndFoliage);
    Calls::Internal_SetCollectDetailPatches::Call(instance, m_CollectDetailPatches);
    Calls::Internal_SetMaterialTemplate::Call(instance, m_MaterialTemplate.Get());
    return m_TerrainInstance;
}

void Terrain::MakeSureObjectIsAlive()
{
    Calls::MakeSureObjectIsAlive::Call(this);
}

NativePtr<void> Terrain::Construct()
{
    return NativePtr<void>(reinterpret_cast<void*>(Calls::Construct::Call(this)));
}

// Works on the pointer it is given and does not clear m_TerrainInstance; OnDestroy() does that
// afterwards.
void Terrain::CleanupBody(NativePtr<void> terrainInstance)
{
    Calls::Cleanup::Call(TerrainHandle(terrainInstance));
}

// Unlike the settings below, the flags are read straight from the native object, with no field
// compared or resent. They are also not among the values sent to a newly built instance.
TerrainRenderFlags Terrain::get_editorRenderFlags()
{
    return static_cast<TerrainRenderFlags>(Calls::GetEditorRenderFlags::Call(TerrainHandle(get_InstanceObject())));
}
void Terrain::set_editorRenderFlags(TerrainRenderFlags value)
{
    Calls::SetEditorRenderFlags::Call(TerrainHandle(get_InstanceObject()), static_cast<int32_t>(value));
}

// Generates one getter and setter pair: property names the accessors, Name selects the matching
// native calls and field is the storage. The setter assigns the field first, so if
// get_InstanceObject() has to build the instance, the new value is already part of the initial
// send; it is then sent once more by the setter's own call.
#define OVRIN_TERRAIN_SETTING(Type, property, Name, field)                                                  \
    Type Terrain::get_##property()                                                                          \
    {                                                                                                       \
        return ReadTerrainSetting<Calls::Internal_Get##Name, Calls::Internal_Set##Name>(*this, field);      \
    }                                                                                                       \
    void Terrain::set_##property(Type value)                                                                \
    {                                                                                                       \
        field = value;                                                                                      \
        Calls::Internal_Set##Name::Call(TerrainHandle(get_InstanceObject()), value);                        \
    }

// Only settings that compare with a plain == belong in this list. The terrain data and the
// material template are written out below, because they need the engine's equality test and a raw
// pointer for the native call.
OVRIN_TERRAIN_SETTING(float, treeDistance, TreeDistance, m_TreeDistance)
OVRIN_TERRAIN_SETTING(float, treeBillboardDistance, TreeBillboardDistance, m_TreeBillboardDistance)
OVRIN_TERRAIN_SETTING(float, treeCrossFadeLength, TreeCrossFadeLength, m_TreeCrossFadeLength)
OVRIN_TERRAIN_SETTING(int32_t, treeMaximumFullLODCount, TreeMaximumFullLODCount, m_TreeMaximumFullLODCount)
OVRIN_TERRAIN_SETTING(float, detailObjectDistance, DetailObjectDistance, m_DetailObjectDistance)
OVRIN_TERRAIN_SETTING(float, detailObjectDensity, DetailObjectDensity, m_DetailObjectDensity)
OVRIN_TERRAIN_SETTING(float, heightmapPixelError, HeightmapPixelError, m_HeightmapPixelError)
OVRIN_TERRAIN_SETTING(int32_t, heightmapMaximumLOD, HeightmapMaximumLOD, m_HeightmapMaximumLOD)
OVRIN_TERRAIN_SETTING(float, basemapDistance, BasemapDistance, m_SplatMapDistance)
OVRIN_TERRAIN_SETTING(int32_t, lightmapIndex, LightmapIndex, m_LightmapIndex)
OVRIN_TERRAIN_SETTING(int32_t, lightmapSize, LightmapSize, m_LightmapSize)
OVRIN_TERRAIN_SETTING(bool, castShadows, CastShadows, m_CastShadows)
OVRIN_TERRAIN_SETTING(bool, drawTreesAndFoliage, DrawTreesAndFoliage, m_DrawTreesAndFoliage)
OVRIN_TERRAIN_SETTING(bool, collectDetailPatches, CollectDetailPatches, m_CollectDetailPatches)
#undef OVRIN_TERRAIN_SETTING

Ref<TerrainData> Terrain::get_terrainData()
{
    return ReadTerrainObjectSetting<Calls::Internal_GetTerrainData, Calls::Internal_SetTerrainData>(*this,
                                                                                                   m_TerrainData);
}
// Stores before sending, for the same reason as the generated setters: a first-use build then
// already sees the new data.
void Terrain::set_terrainData(Ref<TerrainData> value)
{
    m_TerrainData = value;
    Calls::Internal_SetTerrainData::Call(TerrainHandle(get_InstanceObject()), value.Get());
}

Ref<Material> Terrain::get_materialTemplate()
{
    return ReadTerrainObjectSetting<Calls::Internal_GetMaterialTemplate, Calls::Internal_SetMaterialTemplate>(
        *this, m_MaterialTemplate);
}
void Terrain::set_materialTemplate(Ref<Material> value)
{
    m_MaterialTemplate = value;
    Calls::Internal_SetMaterialTemplate::Call(TerrainHandle(get_InstanceObject()), value.Get());
}

// An alias of basemapDistance. Both names share one field, so setting either changes what the
// other returns.
float Terrain::get_splatmapDistance()
{
    return get_basemapDistance();
}
void Terrain::set_splatmapDistance(float value)
{
    set_basemapDistance(value);
}

void Terrain::SetLightmapIndex(int32_t value)
{
    set_lightmapIndex(value);
}
// Reads and writes through the property, so the stored field and the native copy move together. An
// index of 3 with an offset of -1 becomes 2; the result is not limited to any range.
void Terrain::ShiftLightmapIndex(int32_t offset)
{
    set_lightmapIndex(get_lightmapIndex() + offset);
}

// The position is passed by address. It points at this call's own parameter, so the native side
// must not keep it after returning.
float Terrain::SampleHeight(Vector3 worldPosition)
{
    return Calls::INTERNAL_CALL_Internal_SampleHeight::Call(this, TerrainHandle(get_InstanceObject()), &worldPosition);
}

void Terrain::ApplyDelayedHeightmapModification()
{
    Calls::Internal_ApplyDelayedHeightmapModification::Call(TerrainHandle(get_InstanceObject()));
}

void Terrain::AddTreeInstance(TreeInstance instance)
{
    Calls::INTERNAL_CALL_Internal_AddTreeInstance::Call(this, TerrainHandle(get_InstanceObject()), &instance);
}

void Terrain::RemoveTrees(Vector2 position, float radius, int32_t prototypeIndex)
{
    Calls::INTERNAL_CALL_Internal_RemoveTrees::Call(this, TerrainHandle(get_InstanceObject()), &position, radius,
                                                    prototypeIndex);
}

// Any side may be null or destroyed and is then passed as 0, meaning no instance. The argument
// order is left, top, right, bottom, and since all four become plain integers a swap would compile
// unnoticed.
void Terrain::SetNeighbors(Ref<Terrain> left, Ref<Terrain> top, Ref<Terrain> right, Ref<Terrain> bottom)
{
    auto instanceOf = [](Ref<Terrain> terrain) -> intptr_t {
        // Asking a live neighbour for its instance builds it if needed, with its settings sent, so
        // neighbours may be linked before they have been used.
        return Object::op_Implicit(terrain) ? TerrainHandle(terrain->get_InstanceObject()) : 0;
    };
    Calls::Internal_SetNeighbors::Call(TerrainHandle(get_InstanceObject()), instanceOf(left), instanceOf(top),
                                       instanceOf(right), instanceOf(bottom));
}

Vector3 Terrain::GetPosition()
{
    return Calls::Internal_GetPosition::Call(TerrainHandle(get_InstanceObject()));
}

void Terrain::Flush()
{
    Calls::Internal_Flush::Call(TerrainHandle(get_InstanceObject()));
}

void Terrain::OnTerrainChanged(TerrainChangedFlags flags)
{
    Calls::Internal_OnTerrainChanged::Call(TerrainHandle(get_InstanceObject()), flags);
}

void Terrain::OnEnable()
{
    Calls::Internal_OnEnable::Call(TerrainHandle(get_InstanceObject()));
}

void Terrain::OnDisable()
{
    Calls::Internal_OnDisable::Call(TerrainHandle(get_InstanceObject()));
}

// The order matters: disabling needs the instance, Cleanup() then releases it, and the pointer is
// cleared last.
void Terrain::OnDestroy()
{
    // Goes through get_InstanceObject(), so it builds an instance if the terrain never had one;
    // m_TerrainInstance is read only after this.
    OnDisable();
    Cleanup(m_TerrainInstance);
    // Without this, a later access would take the early return in get_InstanceObject() and hand
    // out the released pointer.
    m_TerrainInstance = NativePtr<void>();
}

Ref<Terrain> Terrain::get_activeTerrain()
{
    return Calls::get_activeTerrain::Call();
}

ArrayRef<Terrain> Terrain::get_activeTerrains()
{
    return Calls::get_activeTerrains::Call();
}

// Builds a static game object named Terrain that carries both a Terrain and a TerrainCollider, and
// gives both the same data so that the drawn ground and the collision shape agree.
Ref<GameObject> Terrain::CreateTerrainGameObjectBody(Ref<TerrainData> assignTerrain)
{
    auto types = ArrayOf<Ref<corlib::SystemType>>::New(2);
    types[0] = TypeObjectOf<Terrain>();
    types[1] = TypeObjectOf<TerrainCollider>();
    auto gameObject = New<GameObject>(tavrec::vm::String::New("Terrain"), types);
    gameObject->set_isStatic(true);
    Ref<Terrain> terrain = As<Terrain>(gameObject->GetComponent(TypeObjectOf<Terrain>()));
    Ref<TerrainCollider> collider = As<TerrainCollider>(gameObject->GetComponent(TypeObjectOf<TerrainCollider>()));
    // Both components are checked before either is used, so no data is assigned when one is
    // missing.
    if (terrain.Get() == nullptr || collider.Get() == nullptr)
        tavrec::vm::Exception::ThrowNullReference();
    collider->set_terrainData(assignTerrain);
    terrain->set_terrainData(assignTerrain);
    // Called after the data is assigned, so the native enable step runs on an instance that
    // already has it.
    terrain->OnEnable();
    return gameObject;
}
} // namespace ovrinengine
