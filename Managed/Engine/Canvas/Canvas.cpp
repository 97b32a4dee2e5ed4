/*
 * Forwards canvas and canvas renderer members to internal calls, and adds two pieces of logic:
 * raising the willRenderCanvases event and holding a renderer's geometry to a vertex limit. Both
 * SetVertices overloads check the count first, and on excess log a warning and submit no vertices
 * instead of a truncated mesh. ForceUpdateCanvases raises the event through
 * SendWillRenderCanvases, so the handlers have run by the time it returns.
 */
#include "Managed/Engine/Canvas/Canvas.h"

#include "Managed/Engine/Application/Debug.h"

namespace ovrinengine
{
namespace
{
// A renderer's vertices must fit 16-bit indices.
constexpr int32_t kMaxRendererVertices = 65535;

// Logs and changes nothing: emptying the data is the caller's part. A count of 65535 still passes,
// 65536 brings the warning.
void WarnTooManyVertices(CanvasRenderer* renderer)
{
    Debug::LogWarning(String::New("Number of vertices set exceeds 65535, rendering of this element will be skipped"),
                      renderer);
}
}

RenderMode Canvas::get_renderMode()
{
    return Calls::get_renderMode::Call(this);
}
bool Canvas::get_isRootCanvas()
{
    return Calls::get_isRootCanvas::Call(this);
}
Ref<Camera> Canvas::get_worldCamera()
{
    return Calls::get_worldCamera::Call(this);
}
float Canvas::get_scaleFactor()
{
    return Calls::get_scaleFactor::Call(this);
}
void Canvas::set_scaleFactor(float value)
{
    Calls::set_scaleFactor::Call(this, value);
}
float Canvas::get_referencePixelsPerUnit()
{
    return Calls::get_referencePixelsPerUnit::Call(this);
}
void Canvas::set_referencePixelsPerUnit(float value)
{
    Calls::set_referencePixelsPerUnit::Call(this, value);
}
bool Canvas::get_pixelPerfect()
{
    return Calls::get_pixelPerfect::Call(this);
}
int32_t Canvas::get_renderOrder()
{
    return Calls::get_renderOrder::Call(this);
}
int32_t Canvas::get_sortingOrder()
{
    return Calls::get_sortingOrder::Call(this);
}
int32_t Canvas::get_sortingLayerID()
{
    return Calls::get_sortingLayerID::Call(this);
}
Ref<Material> Canvas::GetDefaultCanvasMaterialBody()
{
    return Calls::GetDefaultCanvasMaterial::Call();
}
Ref<Material> Canvas::GetDefaultCanvasTextMaterialBody()
{
    return Calls::GetDefaultCanvasTextMaterial::Call();
}
void Canvas::SendWillRenderCanvasesBody()
{
    // The local keeps the delegate that was tested. Handlers added or removed while it runs take
    // effect from the next call, since a delegate's list does not change once built.
    Ref<WillRenderCanvases> handler = willRenderCanvases.Get();
    if (handler.Get() != nullptr)
        handler->Invoke();
}
void Canvas::ForceUpdateCanvasesBody()
{
    SendWillRenderCanvases();
}

void CanvasRenderer::SetColor(Color color)
{
    INTERNAL_CALL_SetColor(this, color);
}
void CanvasRenderer::INTERNAL_CALL_SetColorBody(Ref<CanvasRenderer> self, Color& color)
{
    Calls::INTERNAL_CALL_SetColor::Call(self.Get(), &color);
}
Color CanvasRenderer::GetColor()
{
    return Calls::GetColor::Call(this);
}
void CanvasRenderer::set_isMask(bool value)
{
    Calls::set_isMask::Call(this, value);
}
void CanvasRenderer::SetMaterial(Ref<Material> material, Ref<Texture> texture)
{
    Calls::SetMaterial::Call(this, material.Get(), texture.Get());
}
void CanvasRenderer::SetVertices(ListOf<UIVertex> vertices)
{
    if (vertices->Count() > kMaxRendererVertices)
    {
        WarnTooManyVertices(this);
        // This empties the caller's own list, not a copy. The submit below still runs, so the
        // binding is told of the empty geometry.
        vertices->Clear();
    }
    SetVerticesInternal(vertices);
}
void CanvasRenderer::SetVertices(ArrayRef<UIVertex> vertices, int32_t size)
{
    if (size > kMaxRendererVertices)
    {
        WarnTooManyVertices(this);
        // Unlike the list overload, this leaves the caller's array as it was and lowers just the
        // count that is submitted.
        size = 0;
    }
    SetVerticesInternalArray(vertices, size);
}
void CanvasRenderer::SetVerticesInternal(ObjectRef vertices)
{
    Calls::SetVerticesInternal::Call(this, vertices.Get());
}
void CanvasRenderer::SetVerticesInternalArray(ArrayRef<UIVertex> vertices, int32_t size)
{
    Calls::SetVerticesInternalArray::Call(this, vertices.Get(), size);
}
void CanvasRenderer::Clear()
{
    Calls::Clear::Call(this);
}
int32_t CanvasRenderer::get_absoluteDepth()
{
    return Calls::get_absoluteDepth::Call(this);
}
}
