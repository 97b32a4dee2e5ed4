// The native halves of OvrinEngine.Canvas and OvrinEngine.CanvasRenderer: the canvas's mode,
// nesting, scales, sorting and default materials, and the renderer's colour, mask flag, material
// and vertices.

#include "Managed/Engine/Canvas/Canvas.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasManager.h"
#include "Runtime/UICanvas/CanvasRenderer.h"

#include <algorithm>
#include <bit>

// The script record and the engine's are one layout: arrays of it are copied as they are.
static_assert(sizeof(ovrinengine::UIVertex) == 60 && sizeof(UIVertex) == 60);
// SetColor and GetColor copy colours with std::bit_cast, which requires the two types to be the
// same size.
static_assert(sizeof(ovrinengine::Color) == sizeof(ColorRGBAf));

namespace CanvasBindings
{
using Managed = ovrinengine::Canvas;

ovrinengine::RenderMode get_renderMode(Managed* self)
{
    // Reports the effective mode, as the canvas works it out. The cast keeps the number, so the
    // managed RenderMode values must stay in step with the engine's.
    return ovrinengine::RenderMode(Self<Canvas>(self).GetEffectiveRenderMode());
}
bool get_isRootCanvas(Managed* self)
{
    return Self<Canvas>(self).IsRootCanvas();
}
ovrinengine::Camera* get_worldCamera(Managed* self)
{
    return WrapperOf<ovrinengine::Camera>(Self<Canvas>(self).GetRootCamera());
}
float get_scaleFactor(Managed* self)
{
    return Self<Canvas>(self).GetScaleFactor();
}
void set_scaleFactor(Managed* self, float value)
{
    Self<Canvas>(self).SetScaleFactor(value);
}
float get_referencePixelsPerUnit(Managed* self)
{
    return Self<Canvas>(self).GetReferencePixelsPerUnit();
}
void set_referencePixelsPerUnit(Managed* self, float value)
{
    Self<Canvas>(self).SetReferencePixelsPerUnit(value);
}
bool get_pixelPerfect(Managed* self)
{
    // Reads the inherited setting, so the answer may come from somewhere other than this canvas's
    // own flag.
    return Self<Canvas>(self).GetInheritedPixelPerfect();
}
int32_t get_renderOrder(Managed* self)
{
    // The canvas is resolved before the manager is looked up, so a missing canvas raises even when
    // there is no manager.
    const Canvas& canvas = Self<Canvas>(self);
    const CanvasManager* manager = GetCanvasManager();
    // The render order is the canvas's index in the manager, looked up on each call. With no
    // manager to ask, the answer is 0 and not an error.
    return manager != nullptr ? manager->GetCanvasIndex(&canvas) : 0;
}
int32_t get_sortingOrder(Managed* self)
{
    return Self<Canvas>(self).GetSortingOrder();
}
int32_t get_sortingLayerID(Managed* self)
{
    return int32_t(Self<Canvas>(self).GetSortingLayerID());
}
ovrinengine::Material* GetDefaultCanvasMaterial()
{
    // The default material calls take no canvas, so there is no receiver to check and the engine's
    // material is simply wrapped.
    return WrapperOf<ovrinengine::Material>(GetDefaultUIMaterial());
}
ovrinengine::Material* GetDefaultCanvasTextMaterial()
{
    return WrapperOf<ovrinengine::Material>(GetDefaultTextMaterial());
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_renderMode>(&get_renderMode),
    Bind<Managed::Calls::get_isRootCanvas>(&get_isRootCanvas),
    Bind<Managed::Calls::get_worldCamera>(&get_worldCamera),
    Bind<Managed::Calls::get_scaleFactor>(&get_scaleFactor),
    Bind<Managed::Calls::set_scaleFactor>(&set_scaleFactor),
    Bind<Managed::Calls::get_referencePixelsPerUnit>(&get_referencePixelsPerUnit),
    Bind<Managed::Calls::set_referencePixelsPerUnit>(&set_referencePixelsPerUnit),
    Bind<Managed::Calls::get_pixelPerfect>(&get_pixelPerfect),
    Bind<Managed::Calls::get_renderOrder>(&get_renderOrder),
    Bind<Managed::Calls::get_sortingOrder>(&get_sortingOrder),
    Bind<Managed::Calls::get_sortingLayerID>(&get_sortingLayerID),
    Bind<Managed::Calls::GetDefaultCanvasMaterial>(&GetDefaultCanvasMaterial),
    Bind<Managed::Calls::GetDefaultCanvasTextMaterial>(&GetDefaultCanvasTextMaterial),
};
}

namespace CanvasRendererBindings
{
using Managed = ovrinengine::CanvasRenderer;
using ManagedVertices = tavrec::vm::ArrayOf<ovrinengine::UIVertex>;
using ManagedVertexList = tavrec::vm::corlib::List<ovrinengine::UIVertex>;

// Views the managed array's storage as engine vertices without copying, which holds only while
// both structs keep the same field layout. The memory still belongs to the managed array. A null
// array gives a null pointer, and both callers then pass a count of 0 with it.
const UIVertex* NativeVertices(ManagedVertices* array)
{
    return array != nullptr ? reinterpret_cast<const UIVertex*>(array->Data()) : nullptr;
}

void INTERNAL_CALL_SetColor(Managed* self, ovrinengine::Color* color)
{
    CanvasRenderer& renderer = Self<CanvasRenderer>(self);
    // The colour arrives by address and is dereferenced below, so null is refused here. This comes
    // after the renderer is resolved, which makes a missing renderer the error reported when both
    // are null.
    if (color == nullptr)
        ScriptingThrowNullReference(nullptr);
    renderer.SetColor(std::bit_cast<ColorRGBAf>(*color));
}
ovrinengine::Color GetColor(Managed* self)
{
    return std::bit_cast<ovrinengine::Color>(Self<CanvasRenderer>(self).GetColor());
}
void set_isMask(Managed* self, ManagedBoolean value)
{
    Self<CanvasRenderer>(self).SetIsMask(value);
}
void SetMaterial(Managed* self, ovrinengine::Material* material, ovrinengine::Texture* texture)
{
    CanvasRenderer& renderer = Self<CanvasRenderer>(self);
    // Unlike the receiver, the material and texture are converted without the raising form, so
    // this function itself does not refuse a null for either and passes on what the converters
    // return.
    renderer.SetMaterial(ScriptingWrapperToMaterial(Wrapper(material)), ScriptingWrapperToTexture(Wrapper(texture)));
}
// The list's own storage and count, copied by the renderer; anything but a list of UI vertices
// sets none.
void SetVerticesInternal(Managed* self, TavrecObjectHeader* vertices)
{
    CanvasRenderer& renderer = Self<CanvasRenderer>(self);
    // The parameter is typed as a plain object, so its class must be verified before the cast
    // below. The comparison is for the exact class: a list of another element type, or a class
    // derived from this list, takes the branch that sets no vertices.
    if (vertices == nullptr || vertices->klass != tavrec::vm::ManagedClassOf<ManagedVertexList>())
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    ManagedVertexList& list = *static_cast<ManagedVertexList*>(vertices);
    ManagedVertices* items = list._items.Get();
    if (items != nullptr)
        tavrec::vm::Array::MarkShared(items); // native code reads the list's storage
    // The backing array normally has spare room beyond the list's count, so its length is only the
    // upper limit for the clamp and not the number of vertices.
    const int32_t length = items != nullptr ? items->Length() : 0;
    // The clamp keeps the renderer from reading past the storage. A count of 6 over 8 elements
    // passes 6, a count of 9 over 8 would pass 8, and a list without storage passes 0 with a null
    // pointer.
    renderer.SetVertices(NativeVertices(items), std::clamp(list.Count(), 0, length));
}
// The smaller of size and the array's length; a negative size sets none and allocates nothing.
void SetVerticesInternalArray(Managed* self, ManagedVertices* vertices, int32_t size)
{
    CanvasRenderer& renderer = Self<CanvasRenderer>(self);
    const int32_t length = vertices != nullptr ? vertices->Length() : 0;
    // For an array of 4, a size of 10 passes 4, a size of 3 passes 3 and a size of -1 passes 0. A
    // null array has length 0 here, so its null pointer is never paired with a positive count.
    renderer.SetVertices(NativeVertices(vertices), std::clamp(size, 0, length));
}
void Clear(Managed* self)
{
    Self<CanvasRenderer>(self).Clear();
}
int32_t get_absoluteDepth(Managed* self)
{
    return Self<CanvasRenderer>(self).GetAbsoluteDepth();
}

// This table has the same name as the one for Canvas; the enclosing namespaces keep the two apart.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::INTERNAL_CALL_SetColor>(&INTERNAL_CALL_SetColor),
    Bind<Managed::Calls::GetColor>(&GetColor),
    Bind<Managed::Calls::set_isMask>(&set_isMask),
    Bind<Managed::Calls::SetMaterial>(&SetMaterial),
    Bind<Managed::Calls::SetVerticesInternal>(&SetVerticesInternal),
    Bind<Managed::Calls::SetVerticesInternalArray>(&SetVerticesInternalArray),
    Bind<Managed::Calls::Clear>(&Clear),
    Bind<Managed::Calls::get_absoluteDepth>(&get_absoluteDepth),
};
}
