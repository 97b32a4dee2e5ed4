// The bindings of OvrinEngine.Terrain and TerrainData: the managed terrain's native instance, its
// settings, height samples, trees, neighbours and enabling, and the active terrains. A call that
// receives an instance raises NullReferenceException for a null one, so a script that reaches a
// binding before the instance exists cannot crash the player.

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Terrain/Terrain.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ObjectModel/BaseClasses/ITerrainManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <cstddef>
#include <vector>

// The managed tree record crosses by reference as the native one reads it, field for field.
static_assert(sizeof(ovrinengine::TreeInstance) == 36);
// Twelve bytes of position, two 4-byte scales and two 4-byte colours put the index at 28, which
// leaves 8 bytes for the index and what follows it. A change to the managed layout stops the build
// here.
static_assert(offsetof(ovrinengine::TreeInstance, m_Index) == 28);

namespace TerrainBindings
{
namespace
{
// Turns the integer that managed code holds back into the instance. The handle must come from
// Terrain_Construct and must not have been through Terrain_Cleanup; the test covers zero alone.
TerrainInstance& Instance(intptr_t handle)
{
    if (handle == 0)
        ScriptingThrowNullReference(nullptr);
    return *reinterpret_cast<TerrainInstance*>(handle);
}

// Leads from a native terrain back to the managed component that scripts know. A null terrain, or
// one without a game object, gives null, so callers can pass on what the manager returned without
// testing it.
ovrinengine::Terrain* FirstTerrainComponent(TerrainInstance* terrain)
{
    GameObject* gameObject = terrain != nullptr ? terrain->GetGameObject() : nullptr;
    if (gameObject == nullptr)
        return nullptr;
    return ManagedAs<ovrinengine::Terrain>(
        ScriptingGetComponentOfType(*gameObject, ovrinengine::TypeObjectOf<ovrinengine::Terrain>()));
}

// The ID is read from the resolved native object, not from the wrapper. A null wrapper or an
// object that is gone therefore gives 0, where ScriptingWrapperToPPtr would keep the wrapper's own
// ID.
int32_t InstanceIDOf(TavrecObjectHeader* managed)
{
    const Object* object = ScriptingWrapperTo<Object>(Wrapper(managed));
    return object != nullptr ? object->GetInstanceID() : 0;
}
} // namespace

// Called for the effect of the lookup; the result is dropped, so a behaviour that cannot be
// resolved raises nothing here.
void Terrain_MakeSureObjectIsAlive(ovrinengine::Terrain* self)
{
    // Resolving loads the behaviour by its instance ID when it is not in memory.
    (void)ScriptingWrapperTo<MonoBehaviour>(Wrapper(self));
}

// Managed code owns the instance through the returned integer, passes it to the other calls and
// gives it up with Terrain_Cleanup. The behaviour is resolved first because the instance is built
// from its game object reference.
intptr_t Terrain_Construct(ovrinengine::Terrain* self)
{
    MonoBehaviour& behaviour = Self<MonoBehaviour>(self);
    return reinterpret_cast<intptr_t>(new TerrainInstance(behaviour.GetGameObjectPtr()));
}

// A zero handle does nothing, since deleting a null pointer is allowed. Any other handle is dead
// afterwards and must not be passed to a call again.
void Terrain_Cleanup(intptr_t handle)
{
    delete reinterpret_cast<TerrainInstance*>(handle);
}

int32_t Terrain_GetEditorRenderFlags(intptr_t handle)
{
    return Instance(handle).editorRenderFlags;
}
// The flags are stored as they come, without a check of the bits.
void Terrain_SetEditorRenderFlags(intptr_t handle, int32_t flags)
{
    Instance(handle).editorRenderFlags = flags;
}

ovrinengine::TerrainData* Terrain_Internal_GetTerrainData(intptr_t handle)
{
    return WrapperOf<ovrinengine::TerrainData>(Instance(handle).GetTerrainData());
}
void Terrain_Internal_SetTerrainData(intptr_t handle, ovrinengine::TerrainData* data)
{
    // Null data is stored as a reference with ID 0. The change goes through the instance's setter,
    // not straight into a field.
    Instance(handle).SetTerrainData(PPtr<TerrainData>(InstanceIDOf(data)));
}

// Writes a getter and setter pair that touches the field directly, with no range check and no
// notice to the instance. A setting whose change needs more work must have its own function that
// calls the instance's setter, as the detail density and the lightmap index do.
#define OVRIN_TERRAIN_PLAIN_SETTING(Type, Name, member)                                                     \
    Type Terrain_Internal_Get##Name(intptr_t handle) { return Instance(handle).member; }                    \
    void Terrain_Internal_Set##Name(intptr_t handle, Type value) { Instance(handle).member = value; }

// This line makes Terrain_Internal_GetTreeDistance and Terrain_Internal_SetTreeDistance. The names
// are used again in s_Bindings, so a new setting needs its line here and two entries there.
OVRIN_TERRAIN_PLAIN_SETTING(float, TreeDistance, treeDistance)
OVRIN_TERRAIN_PLAIN_SETTING(float, TreeBillboardDistance, treeBillboardDistance)
OVRIN_TERRAIN_PLAIN_SETTING(float, TreeCrossFadeLength, treeCrossFadeLength)
OVRIN_TERRAIN_PLAIN_SETTING(int32_t, TreeMaximumFullLODCount, treeMaximumFullLODCount)
OVRIN_TERRAIN_PLAIN_SETTING(float, DetailObjectDistance, detailObjectDistance)
OVRIN_TERRAIN_PLAIN_SETTING(float, HeightmapPixelError, heightmapPixelError)
OVRIN_TERRAIN_PLAIN_SETTING(int32_t, HeightmapMaximumLOD, heightmapMaximumLOD)
OVRIN_TERRAIN_PLAIN_SETTING(float, BasemapDistance, basemapDistance)
#undef OVRIN_TERRAIN_PLAIN_SETTING

float Terrain_Internal_GetDetailObjectDensity(intptr_t handle)
{
    return Instance(handle).detailObjectDensity;
}
// Reading takes the field, but writing goes through SetDetailObjectDensity, so the value read back
// is the one that setter left.
void Terrain_Internal_SetDetailObjectDensity(intptr_t handle, float density)
{
    Instance(handle).SetDetailObjectDensity(density);
}
int32_t Terrain_Internal_GetLightmapIndex(intptr_t handle)
{
    return Instance(handle).lightmapIndex;
}
// Written through the instance's setter for the same reason as the density, while the getter reads
// the plain field.
void Terrain_Internal_SetLightmapIndex(intptr_t handle, int32_t index)
{
    Instance(handle).SetLightmapIndex(index);
}
int32_t Terrain_Internal_GetLightmapSize(intptr_t handle)
{
    return Instance(handle).lightmapSize;
}
// The reported size stays what the instance keeps.
void Terrain_Internal_SetLightmapSize(intptr_t handle, int32_t)
{
    (void)Instance(handle);
}
bool Terrain_Internal_GetCastShadows(intptr_t handle)
{
    return Instance(handle).castShadows;
}
// Booleans come in as ManagedBoolean and are converted by the assignment; the getters return a
// plain bool.
void Terrain_Internal_SetCastShadows(intptr_t handle, ManagedBoolean value)
{
    Instance(handle).castShadows = value;
}
bool Terrain_Internal_GetDrawTreesAndFoliage(intptr_t handle)
{
    return Instance(handle).drawTreesAndFoliage;
}
void Terrain_Internal_SetDrawTreesAndFoliage(intptr_t handle, ManagedBoolean value)
{
    Instance(handle).drawTreesAndFoliage = value;
}
bool Terrain_Internal_GetCollectDetailPatches(intptr_t handle)
{
    return Instance(handle).collectDetailPatches;
}
void Terrain_Internal_SetCollectDetailPatches(intptr_t handle, ManagedBoolean value)
{
    Instance(handle).collectDetailPatches = value;
}
// The template is kept as a persistent reference and resolved on each read, so the answer follows
// the material's present state.
ovrinengine::Material* Terrain_Internal_GetMaterialTemplate(intptr_t handle)
{
    return WrapperOf<ovrinengine::Material>(Instance(handle).materialTemplate.Resolve());
}
void Terrain_Internal_SetMaterialTemplate(intptr_t handle, ovrinengine::Material* material)
{
    // Assigning null stores ID 0, which clears the template.
    Instance(handle).materialTemplate = PPtr<Material>(InstanceIDOf(material));
}

// The managed terrain is part of the call's signature but is not used; the handle alone picks the
// instance. The tree calls below have the same unnamed first parameter.
float Terrain_INTERNAL_CALL_Internal_SampleHeight(ovrinengine::Terrain*, intptr_t handle, ovrinengine::Vector3* position)
{
    // The position arrives by reference and is copied into the native vector type before sampling.
    const ovrinengine::Vector3& p = Value(position);
    return Instance(handle).SampleHeight(Vector3f(p.x, p.y, p.z));
}

void Terrain_Internal_ApplyDelayedHeightmapModification(intptr_t handle)
{
    Instance(handle).ApplyDelayedHeightmapModification();
}

// Builds a native record from the managed one, field by field, with the vector and colours
// converted to native types. The record is a local, so it lasts only until this call returns.
void Terrain_INTERNAL_CALL_Internal_AddTreeInstance(ovrinengine::Terrain*, intptr_t handle,
                                                    ovrinengine::TreeInstance* managed)
{
    const ovrinengine::TreeInstance& tree = Value(managed);
    ::TreeInstance native;
    native.position = Vector3f(tree.m_Position.x, tree.m_Position.y, tree.m_Position.z);
    native.widthScale = tree.m_WidthScale;
    native.heightScale = tree.m_HeightScale;
    // Channels go over one at a time in the order r, g, b, a, so the two colour types need not
    // share a layout.
    native.color = ColorRGBA32(tree.m_Color.r, tree.m_Color.g, tree.m_Color.b, tree.m_Color.a);
    native.lightmapColor = ColorRGBA32(tree.m_LightmapColor.r, tree.m_LightmapColor.g, tree.m_LightmapColor.b,
                                       tree.m_LightmapColor.a);
    // The index is passed on without a range check here.
    native.index = tree.m_Index;
    Instance(handle).AddTreeInstance(native);
}

void Terrain_Internal_SetNeighbors(intptr_t handle, intptr_t left, intptr_t top, intptr_t right, intptr_t bottom)
{
    // Neighbours skip the zero test in Instance on purpose: zero becomes a null pointer and stands
    // for a side without a neighbour. Only the terrain being changed must exist.
    auto instance = [](intptr_t neighbour) { return reinterpret_cast<TerrainInstance*>(neighbour); };
    // The order is left, top, right, bottom, in the managed call and in SetNeighbors alike; all
    // four are of one type, so a swap would still compile.
    Instance(handle).SetNeighbors(instance(left), instance(top), instance(right), instance(bottom));
}

// Returned by value, so a script that alters the result does not move the terrain.
ovrinengine::Vector3 Terrain_Internal_GetPosition(intptr_t handle)
{
    const Vector3f position = Instance(handle).GetPosition();
    return {position.x, position.y, position.z};
}

void Terrain_Internal_Flush(intptr_t handle)
{
    Instance(handle).Flush();
}

// The centre has two components, unlike the three of a height sample; radius and prototype index
// go on unchanged.
void Terrain_INTERNAL_CALL_Internal_RemoveTrees(ovrinengine::Terrain*, intptr_t handle, ovrinengine::Vector2* position,
                                                float radius, int32_t prototypeIndex)
{
    const ovrinengine::Vector2& p = Value(position);
    Instance(handle).RemoveTrees(Vector2f(p.x, p.y), radius, prototypeIndex);
}

// The managed flags enum is passed to the instance as its plain integer value.
void Terrain_Internal_OnTerrainChanged(intptr_t handle, ovrinengine::TerrainChangedFlags flags)
{
    Instance(handle).OnTerrainChanged(static_cast<int32_t>(flags));
}

void Terrain_Internal_OnEnable(intptr_t handle)
{
    TerrainInstance& terrain = Instance(handle);
    // Enabling comes before listing, so the manager is not handed a terrain that is still
    // disabled.
    terrain.OnEnable();
    // Without a manager the terrain is enabled but not listed. The manager receives the raw
    // pointer, so the instance has to outlive its place in the list.
    if (ITerrainManager* manager = GetITerrainManager())
        manager->AddTerrain(&terrain);
}

// Undoes Terrain_Internal_OnEnable in reverse order: the terrain leaves the manager's list while
// it is still enabled, and only then is it disabled and flushed. A missing manager skips just the
// removal.
void Terrain_Internal_OnDisable(intptr_t handle)
{
    TerrainInstance& terrain = Instance(handle);
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrain(&terrain);
    terrain.OnDisable();
    terrain.Flush();
}

ovrinengine::Terrain* Terrain_get_activeTerrain()
{
    ITerrainManager* manager = GetITerrainManager();
    // With no manager, or no active terrain, null goes through FirstTerrainComponent and comes out
    // as null.
    return FirstTerrainComponent(manager != nullptr ? manager->GetActiveTerrain() : nullptr);
}

// The array has one slot for each listed terrain, in the manager's order. A terrain without a game
// object leaves its slot null and is not skipped: of three terrains where the second has none,
// scripts get a first, a null and a third entry.
tavrec::vm::ArrayOf<tavrec::vm::Ref<ovrinengine::Terrain>>* Terrain_get_activeTerrains()
{
    ITerrainManager* manager = GetITerrainManager();
    // No manager and no list are treated alike: the copy is then empty, and scripts get an array
    // of length 0, not null.
    const std::vector<TerrainInstance*>* listed = manager != nullptr ? manager->GetActiveTerrains() : nullptr;
    // A copy: a component lookup must not see the list change under it.
    const std::vector<TerrainInstance*> terrains = listed != nullptr ? *listed : std::vector<TerrainInstance*>();
    auto array = tavrec::vm::ArrayOf<tavrec::vm::Ref<ovrinengine::Terrain>>::New(static_cast<int32_t>(terrains.size()));
    for (size_t i = 0; i < terrains.size(); ++i)
        array[static_cast<int32_t>(i)] = FirstTerrainComponent(terrains[i]);
    return array.Get();
}

// The data must resolve, but the user may be null: a null or destroyed game object reaches HasUser
// as a null pointer.
bool TerrainData_HasUser(ovrinengine::TerrainData* self, ovrinengine::GameObject* user)
{
    return Self<TerrainData>(self).HasUser(ScriptingWrapperTo<GameObject>(Wrapper(user)));
}

using ovrinengine::Terrain;
// The functions written by the settings macro are listed here by their full names. A function left
// out still compiles but does not reach the table, so each new call needs its entry.
const ScriptBindingList s_Bindings{
    Bind<Terrain::Calls::MakeSureObjectIsAlive>(&Terrain_MakeSureObjectIsAlive),
    Bind<Terrain::Calls::Construct>(&Terrain_Construct),
    Bind<Terrain::Calls::Cleanup>(&Terrain_Cleanup),
    Bind<Terrain::Calls::GetEditorRenderFlags>(&Terrain_GetEditorRenderFlags),
    Bind<Terrain::Calls::SetEditorRenderFlags>(&Terrain_SetEditorRenderFlags),
    Bind<Terrain::Calls::Internal_GetTerrainData>(&Terrain_Internal_GetTerrainData),
    Bind<Terrain::Calls::Internal_SetTerrainData>(&Terrain_Internal_SetTerrainData),
    Bind<Terrain::Calls::Internal_GetTreeDistance>(&Terrain_Internal_GetTreeDistance),
    Bind<Terrain::Calls::Internal_SetTreeDistance>(&Terrain_Internal_SetTreeDistance),
    Bind<Terrain::Calls::Internal_GetTreeBillboardDistance>(&Terrain_Internal_GetTreeBillboardDistance),
    Bind<Terrain::Calls::Internal_SetTreeBillboardDistance>(&Terrain_Internal_SetTreeBillboardDistance),
    Bind<Terrain::Calls::Internal_GetTreeCrossFadeLength>(&Terrain_Internal_GetTreeCrossFadeLength),
    Bind<Terrain::Calls::Internal_SetTreeCrossFadeLength>(&Terrain_Internal_SetTreeCrossFadeLength),
    Bind<Terrain::Calls::Internal_GetTreeMaximumFullLODCount>(&Terrain_Internal_GetTreeMaximumFullLODCount),
    Bind<Terrain::Calls::Internal_SetTreeMaximumFullLODCount>(&Terrain_Internal_SetTreeMaximumFullLODCount),
    Bind<Terrain::Calls::Internal_GetDetailObjectDistance>(&Terrain_Internal_GetDetailObjectDistance),
    Bind<Terrain::Calls::Internal_SetDetailObjectDistance>(&Terrain_Internal_SetDetailObjectDistance),
    Bind<Terrain::Calls::Internal_GetDetailObjectDensity>(&Terrain_Internal_GetDetailObjectDensity),
    Bind<Terrain::Calls::Internal_SetDetailObjectDensity>(&Terrain_Internal_SetDetailObjectDensity),
    Bind<Terrain::Calls::Internal_GetHeightmapPixelError>(&Terrain_Internal_GetHeightmapPixelError),
    Bind<Terrain::Calls::Internal_SetHeightmapPixelError>(&Terrain_Internal_SetHeightmapPixelError),
    Bind<Terrain::Calls::Internal_GetHeightmapMaximumLOD>(&Terrain_Internal_GetHeightmapMaximumLOD),
    Bind<Terrain::Calls::Internal_SetHeightmapMaximumLOD>(&Terrain_Internal_SetHeightmapMaximumLOD),
    Bind<Terrain::Calls::Internal_GetBasemapDistance>(&Terrain_Internal_GetBasemapDistance),
    Bind<Terrain::Calls::Internal_SetBasemapDistance>(&Terrain_Internal_SetBasemapDistance),
    Bind<Terrain::Calls::Internal_GetLightmapIndex>(&Terrain_Internal_GetLightmapIndex),
    Bind<Terrain::Calls::Internal_SetLightmapIndex>(&Terrain_Internal_SetLightmapIndex),
    Bind<Terrain::Calls::Internal_GetLightmapSize>(&Terrain_Internal_GetLightmapSize),
    Bind<Terrain::Calls::Internal_SetLightmapSize>(&Terrain_Internal_SetLightmapSize),
    Bind<Terrain::Calls::Internal_GetCastShadows>(&Terrain_Internal_GetCastShadows),
    Bind<Terrain::Calls::Internal_SetCastShadows>(&Terrain_Internal_SetCastShadows),
    Bind<Terrain::Calls::Internal_GetMaterialTemplate>(&Terrain_Internal_GetMaterialTemplate),
    Bind<Terrain::Calls::Internal_SetMaterialTemplate>(&Terrain_Internal_SetMaterialTemplate),
    Bind<Terrain::Calls::Internal_GetDrawTreesAndFoliage>(&Terrain_Internal_GetDrawTreesAndFoliage),
    Bind<Terrain::Calls::Internal_SetDrawTreesAndFoliage>(&Terrain_Internal_SetDrawTreesAndFoliage),
    Bind<Terrain::Calls::Internal_GetCollectDetailPatches>(&Terrain_Internal_GetCollectDetailPatches),
    Bind<Terrain::Calls::Internal_SetCollectDetailPatches>(&Terrain_Internal_SetCollectDetailPatches),
    Bind<Terrain::Calls::INTERNAL_CALL_Internal_SampleHeight>(&Terrain_INTERNAL_CALL_Internal_SampleHeight),
    Bind<Terrain::Calls::Internal_ApplyDelayedHeightmapModification>(
        &Terrain_Internal_ApplyDelayedHeightmapModification),
    Bind<Terrain::Calls::INTERNAL_CALL_Internal_AddTreeInstance>(&Terrain_INTERNAL_CALL_Internal_AddTreeInstance),
    Bind<Terrain::Calls::Internal_SetNeighbors>(&Terrain_Internal_SetNeighbors),
    Bind<Terrain::Calls::Internal_GetPosition>(&Terrain_Internal_GetPosition),
    Bind<Terrain::Calls::Internal_Flush>(&Terrain_Internal_Flush),
    Bind<Terrain::Calls::INTERNAL_CALL_Internal_RemoveTrees>(&Terrain_INTERNAL_CALL_Internal_RemoveTrees),
    Bind<Terrain::Calls::Internal_OnTerrainChanged>(&Terrain_Internal_OnTerrainChanged),
    Bind<Terrain::Calls::Internal_OnEnable>(&Terrain_Internal_OnEnable),
    Bind<Terrain::Calls::Internal_OnDisable>(&Terrain_Internal_OnDisable),
    Bind<Terrain::Calls::get_activeTerrain>(&Terrain_get_activeTerrain),
    Bind<Terrain::Calls::get_activeTerrains>(&Terrain_get_activeTerrains),
    Bind<ovrinengine::TerrainData::Calls::HasUser>(&TerrainData_HasUser),
};
} // namespace TerrainBindings
