/*
 * Carries property reads and writes on a renderer across to the native bindings. Each method makes
 * one call through the Calls entry of its own name, with this as the first argument, and hands any
 * result back unchanged. No value is cached, checked or converted on the way, so a getter costs a
 * native call each time it is used and a setter passes its input on as given. The methods share no
 * state and need no order among themselves.
 */
#include "Managed/Engine/Rendering/Renderer.h"

namespace ovrinengine
{
bool Renderer::get_enabled()
{
    return Calls::get_enabled::Call(this);
}
void Renderer::set_enabled(bool value)
{
    Calls::set_enabled::Call(this, value);
}
bool Renderer::get_isVisible()
{
    return Calls::get_isVisible::Call(this);
}
Ref<Material> Renderer::get_material()
{
    return Calls::get_material::Call(this);
}
void Renderer::set_material(Ref<Material> value)
{
    Calls::set_material::Call(this, value);
}
// Reads through its own binding rather than through get_material, so neither getter depends on the
// other.
Ref<Material> Renderer::get_sharedMaterial()
{
    return Calls::get_sharedMaterial::Call(this);
}
Ref<ArrayOf<Ref<Material>>> Renderer::get_sharedMaterials()
{
    return Calls::get_sharedMaterials::Call(this);
}
void Renderer::set_sharedMaterials(Ref<ArrayOf<Ref<Material>>> value)
{
    Calls::set_sharedMaterials::Call(this, value);
}
Ref<ArrayOf<Ref<Material>>> Renderer::get_materials()
{
    return Calls::get_materials::Call(this);
}
void Renderer::set_materials(Ref<ArrayOf<Ref<Material>>> value)
{
    Calls::set_materials::Call(this, value);
}
Bounds Renderer::get_bounds()
{
    return Calls::get_bounds::Call(this);
}
int32_t Renderer::get_lightmapIndex()
{
    return Calls::get_lightmapIndex::Call(this);
}
void Renderer::set_lightmapIndex(int32_t value)
{
    Calls::set_lightmapIndex::Call(this, value);
}
Vector4 Renderer::get_lightmapTilingOffset()
{
    return Calls::get_lightmapTilingOffset::Call(this);
}
void Renderer::set_lightmapTilingOffset(Vector4 value)
{
    Calls::set_lightmapTilingOffset::Call(this, value);
}
int32_t Renderer::get_sortingLayerID()
{
    return Calls::get_sortingLayerID::Call(this);
}
int32_t Renderer::get_sortingOrder()
{
    return Calls::get_sortingOrder::Call(this);
}
void Renderer::set_sortingOrder(int32_t value)
{
    Calls::set_sortingOrder::Call(this, value);
}
void Renderer::set_castShadows(bool value)
{
    Calls::set_castShadows::Call(this, value);
}
void Renderer::set_receiveShadows(bool value)
{
    Calls::set_receiveShadows::Call(this, value);
}
}
