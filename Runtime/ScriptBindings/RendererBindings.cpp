// The native half of OvrinEngine.Renderer.

#include "Managed/Engine/Rendering/Renderer.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>

namespace RendererBindings
{
using Managed = ovrinengine::Renderer;
using ManagedMaterial = ovrinengine::Material;
using MaterialArray = tavrec::vm::ArrayOf<tavrec::vm::Ref<ManagedMaterial>>;

// Carries a script's renderer calls to the native renderer, looking it up from the managed wrapper
// on each call, so no state is kept here between calls. Materials go out as managed wrappers and
// come in as instance IDs. The shared getters hand out the materials the renderer holds, while
// get_material and get_materials go through GetInstantiatedMaterial. Both array setters end in
// StoreMaterials and differ only in how they treat a null array. The list at the end connects the
// functions to their managed calls.
ManagedMaterial* Wrapped(Material* material)
{
    return ManagedAs<ManagedMaterial>(ObjectToScriptingWrapper(material));
}

bool get_enabled(Managed* self)
{
    return Self<Renderer>(self).GetEnabled();
}

void set_enabled(Managed* self, ManagedBoolean enabled)
{
    Self<Renderer>(self).SetEnabled(enabled);
}

bool get_isVisible(Managed* self)
{
    return Self<Renderer>(self).IsVisibleInAnyCamera();
}

void set_castShadows(Managed* self, ManagedBoolean cast)
{
    Self<Renderer>(self).SetCastShadows(cast);
}

void set_receiveShadows(Managed* self, ManagedBoolean receive)
{
    Self<Renderer>(self).SetReceiveShadows(receive);
}

// Not interchangeable with get_sharedMaterial: the instantiating call takes a writable renderer,
// where the shared getter only reads.
ManagedMaterial* get_material(Managed* self)
{
    return Wrapped(Self<Renderer>(self).GetInstantiatedMaterial(0, false));
}

void set_material(Managed* self, ManagedMaterial* material)
{
    Renderer& renderer = Self<Renderer>(self);
    // Slot 0 must exist before it is written: a renderer with no materials grows to one, while one
    // with three keeps its count and the other two slots.
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), 1));
    // The instance ID is stored as it is, without resolving it first as StoreMaterials does.
    renderer.SetMaterialAtIndex(PPtr<Material>(ScriptingObjectGetInstanceID(Wrapper(material))), 0);
}

ManagedMaterial* get_sharedMaterial(Managed* self)
{
    const Renderer& renderer = Self<Renderer>(self);
    // The count is tested first because an empty list has no index 0 to read; such a renderer
    // gives null.
    return renderer.GetMaterialCount() == 0 ? nullptr : Wrapped(renderer.GetMaterial(0).Resolve());
}

MaterialArray* get_sharedMaterials(Managed* self)
{
    // The array's length is fixed here, before any wrapping. If the list shrinks from 3 to 1
    // during the loop, the result still has three elements and the last two stay null.
    const int32_t count = Self<Renderer>(self).GetMaterialCount();
    auto array = MaterialArray::New(count);
    // Wrapping may run managed code: the renderer is looked up again for each element.
    for (int32_t i = 0; i < count; ++i)
    {
        const Renderer& renderer = Self<Renderer>(self);
        if (i < renderer.GetMaterialCount())
            array->Set(i, Wrapped(renderer.GetMaterial(i).Resolve()));
    }
    return array;
}

// Elements are stored by what they resolve to: a null or destroyed material leaves an empty slot.
void StoreMaterials(Managed* self, MaterialArray* materials)
{
    Renderer& renderer = Self<Renderer>(self);
    // A null array counts as length 0, so assigning null through set_sharedMaterials empties the
    // list.
    const int32_t count = materials != nullptr ? materials->Length() : 0;
    // Resized before the loop so that each index written below exists; two materials given to a
    // renderer with four leave it with two.
    renderer.SetMaterialCount(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Material* material = PPtr<Material>(ScriptingObjectGetInstanceID(Wrapper(materials->Get(i)))).Resolve();
        renderer.SetMaterialAtIndex(PPtr<Material>(material), i);
    }
}

void set_sharedMaterials(Managed* self, MaterialArray* materials)
{
    StoreMaterials(self, materials);
}

MaterialArray* get_materials(Managed* self)
{
    // Same pattern as get_sharedMaterials: length fixed up front, then the renderer looked up and
    // its count tested again for each element, since instantiating and wrapping come between the
    // reads.
    const int32_t count = Self<Renderer>(self).GetMaterialCount();
    auto array = MaterialArray::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Renderer& renderer = Self<Renderer>(self);
        if (i < renderer.GetMaterialCount())
            array->Set(i, Wrapped(renderer.GetInstantiatedMaterial(i, false)));
    }
    return array;
}

// The array is checked before the renderer, so a null array wins over a null renderer.
void set_materials(Managed* self, MaterialArray* materials)
{
    // Without this throw StoreMaterials would take the null as an empty array and clear the
    // renderer's materials.
    if (materials == nullptr)
        ScriptingThrowNullReferenceFormat("material array is null");
    StoreMaterials(self, materials);
}

ovrinengine::Bounds get_bounds(Managed* self)
{
    // The box is the world-space one. Both types hold a centre and an extent, so the values are
    // copied with no conversion to minimum and maximum corners.
    const AABB& box = Self<Renderer>(self).GetWorldAABB();
    const Vector3f& center = box.GetCenter();
    const Vector3f& extent = box.GetExtent();
    ovrinengine::Bounds bounds{};
    bounds.m_Center = {center.x, center.y, center.z};
    bounds.m_Extents = {extent.x, extent.y, extent.z};
    return bounds;
}

int32_t get_lightmapIndex(Managed* self)
{
    return Self<Renderer>(self).GetLightmapIndex();
}

void set_lightmapIndex(Managed* self, int32_t index)
{
    Self<Renderer>(self).SetLightmapIndex(index);
}

ovrinengine::Vector4 get_lightmapTilingOffset(Managed* self)
{
    // Copied component by component in x, y, z, w order, so the native and managed vectors need
    // not share a layout; the setter mirrors this.
    const Vector4f& value = Self<Renderer>(self).GetLightmapTilingOffset();
    return {value.x, value.y, value.z, value.w};
}

void set_lightmapTilingOffset(Managed* self, ovrinengine::Vector4 value)
{
    Self<Renderer>(self).SetLightmapTilingOffset(Vector4f(value.x, value.y, value.z, value.w));
}

int32_t get_sortingLayerID(Managed* self)
{
    return static_cast<int32_t>(Self<Renderer>(self).GetSortingLayerID());
}

int32_t get_sortingOrder(Managed* self)
{
    return Self<Renderer>(self).GetSortingOrder();
}

// The order is stored in 16 bits: larger values wrap (70000 becomes 4464).
void set_sortingOrder(Managed* self, int32_t order)
{
    // Wrapping can also flip the sign: 40000 reaches the renderer as -25536.
    Self<Renderer>(self).SetSortingOrder(static_cast<int16_t>(order));
}

// A new native half needs its entry here too. Wrapped and StoreMaterials are left out because they
// are helpers with no managed call of their own.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_enabled>(&get_enabled),
    Bind<Managed::Calls::set_enabled>(&set_enabled),
    Bind<Managed::Calls::get_isVisible>(&get_isVisible),
    Bind<Managed::Calls::set_castShadows>(&set_castShadows),
    Bind<Managed::Calls::set_receiveShadows>(&set_receiveShadows),
    Bind<Managed::Calls::get_material>(&get_material),
    Bind<Managed::Calls::set_material>(&set_material),
    Bind<Managed::Calls::get_sharedMaterial>(&get_sharedMaterial),
    Bind<Managed::Calls::get_sharedMaterials>(&get_sharedMaterials),
    Bind<Managed::Calls::set_sharedMaterials>(&set_sharedMaterials),
    Bind<Managed::Calls::get_materials>(&get_materials),
    Bind<Managed::Calls::set_materials>(&set_materials),
    Bind<Managed::Calls::get_bounds>(&get_bounds),
    Bind<Managed::Calls::get_lightmapIndex>(&get_lightmapIndex),
    Bind<Managed::Calls::set_lightmapIndex>(&set_lightmapIndex),
    Bind<Managed::Calls::get_lightmapTilingOffset>(&get_lightmapTilingOffset),
    Bind<Managed::Calls::set_lightmapTilingOffset>(&set_lightmapTilingOffset),
    Bind<Managed::Calls::get_sortingLayerID>(&get_sortingLayerID),
    Bind<Managed::Calls::get_sortingOrder>(&get_sortingOrder),
    Bind<Managed::Calls::set_sortingOrder>(&set_sortingOrder),
};
}
