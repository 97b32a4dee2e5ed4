#include "Managed/UIKit/UIWidget.tav.h"

#include "Managed/UIKit/KitChangedWidgets.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIDrawCall.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"

#include <utility>

namespace uikit
{
using ovrinengine::Color;

namespace
{
// Takes the widget out of UIWidget::list. The list keeps the order of mListOrder (each entry
// appends with a higher one), so the widget is found by halving instead of a walk from the front:
// a screen that hides parts of its rows just after they were made would walk the whole list for
// each. A list not in that order (or the widget not where its order says) is walked as before.
void LeaveWidgetList(ListOf<UIWidget> list, Ref<UIWidget> widget)
{
    int32_t low = 0;
    int32_t high = list->Count();
    while (low < high)
    {
        const int32_t middle = low + (high - low) / 2;
        Ref<UIWidget> at = list->Get(middle);
        if (at.Get() == nullptr)
            break;
        if (at->mListOrder < widget->mListOrder)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == high && low < list->Count() && list->Get(low).Get() == widget.Get())
        list->RemoveAt(low);
    else
        RemoveSame(list, widget.Get());
}
}

void UIWidget::StaticCtorBody()
{
    list = New<corlib::List<Ref<UIWidget>>>();
}

void UIWidget::CtorBody()
{
    mCreationOrder = s_NextCreationOrder++;
}

Color UIWidget::get_color()
{
    return mColor;
}

void UIWidget::set_color(Color value)
{
    if (value.r == mColor.r && value.g == mColor.g && value.b == mColor.b && value.a == mColor.a)
        return;
    mColor = value;
    MarkAsChanged();
}

float UIWidget::get_alpha()
{
    return mColor.a;
}

void UIWidget::set_alpha(float value)
{
    Color colour = mColor;
    colour.a = value;
    set_color(colour);
}

int32_t UIWidget::get_depth()
{
    return mDepth;
}

void UIWidget::set_depth(int32_t value)
{
    if (value == mDepth)
        return;
    mDepth = value;
    if (ovrinengine::Object::op_Implicit(panel))
        panel->Refresh();
}

int32_t UIWidget::get_width()
{
    return mWidth;
}

// Sizes below 2 pixels are raised to 2, as a rectangle of less draws nothing sensible.
void UIWidget::set_width(int32_t value)
{
    value = value < 2 ? 2 : value;
    SetChanging(mWidth, value);
}

int32_t UIWidget::get_height()
{
    return mHeight;
}

void UIWidget::set_height(int32_t value)
{
    value = value < 2 ? 2 : value;
    SetChanging(mHeight, value);
}

UIWidget::Pivot UIWidget::get_pivot()
{
    return mPivot;
}

void UIWidget::set_pivot(Pivot value)
{
    SetChanging(mPivot, value);
}

Ref<ovrinengine::Material> UIWidget::get_materialBody()
{
    return nullptr;
}

Ref<ovrinengine::Texture> UIWidget::get_mainTextureBody()
{
    Ref<ovrinengine::Material> material = get_material();
    return ovrinengine::Object::op_Implicit(material) ? material->get_mainTexture() : nullptr;
}

void UIWidget::MakePixelPerfectBody()
{
}

void UIWidget::MarkAsChangedBody()
{
    // Listed once until its geometry is filled again. A widget not yet filled is read by the pass
    // that its enabling or its new parent asks for.
    if (mChanged)
        return;
    mChanged = true;
    ListChangedWidget(this);
}

void UIWidget::OnFillBody()
{
}

void UIWidget::ParentHasChanged()
{
    AttachTo(nullptr);
    mChanged = true;
    UIPanel::NoteChange();
}

void UIWidget::OnEnable()
{
    list->Add(this);
    mListOrder = ++s_NextListOrder;
    IndexWidget(this);
    mChanged = true;
    UIPanel::NoteChange();
}

void UIWidget::OnDisable()
{
    if (mListOrder != 0)
    {
        LeaveWidgetList(list, this);
        UnindexWidget(this);
    }
    mListOrder = 0;
    UIPanel::NoteChange();
    AttachTo(nullptr);
}

void UIWidget::OnDestroy()
{
    // Out of the list already when it was disabled first.
    if (mListOrder != 0)
    {
        LeaveWidgetList(list, this);
        UnindexWidget(this);
    }
    mListOrder = 0;
    UIPanel::NoteChange();
    AttachTo(nullptr);
}

void UIWidget::AttachTo(Ref<UIPanel> owner)
{
    if (ReferenceEquals(panel, owner))
        return;
    if (panel.Get() != nullptr)
    {
        RemoveSame(panel->widgets, this);
        panel->Refresh();
    }
    // The call it was drawn in forgets it at once, not only at the next rebuild.
    if (drawCall.Get() != nullptr)
    {
        if (drawCall->widgets.Get() != nullptr)
            RemoveSame(drawCall->widgets, this);
        drawCall = nullptr;
    }
    panel = owner;
    mPoseKnown = false;
    UIPanel::NoteChange();
    if (owner.Get() != nullptr)
    {
        owner->widgets->Add(this);
        owner->Refresh();
    }
}

void UIWidget::ClearGeometry()
{
    mVertexCount = 0;
    mBoxesKnown = false;
}

void UIWidget::ReserveQuads(int32_t quads)
{
    const int32_t needed = mVertexCount + 4 * quads;
    if (quads > 0 && (mVerts.Get() == nullptr || mVerts->Length() < needed))
        GrowGeometry(needed < 16 ? 16 : needed);
}

void UIWidget::GrowGeometry(int32_t capacity)
{
    auto verts = ArrayOf<ovrinengine::Vector3>::New(capacity);
    auto uvs = ArrayOf<ovrinengine::Vector2>::New(capacity);
    auto cols = ArrayOf<Color>::New(capacity / 4);
    for (int32_t i = 0; i < mVertexCount; ++i)
    {
        verts->Data()[i] = mVerts->Data()[i];
        uvs->Data()[i] = mUVs->Data()[i];
    }
    for (int32_t i = 0; i < mVertexCount / 4; ++i)
        cols->Data()[i] = mCols->Data()[i];
    mVerts = verts;
    mUVs = uvs;
    mCols = cols;
}

void UIWidget::AddQuad(const KitQuad& quad, const Color& colour)
{
    const int32_t needed = mVertexCount + 4;
    if (mVerts.Get() == nullptr || mVerts->Length() < needed)
        GrowGeometry(needed < 16 ? 16 : needed * 2);
    ovrinengine::Vector3* v = mVerts->Data() + mVertexCount;
    ovrinengine::Vector2* uv = mUVs->Data() + mVertexCount;
    v[0] = {quad.x0, quad.y0, 0.0f};
    v[1] = {quad.x0, quad.y1, 0.0f};
    v[2] = {quad.x1, quad.y1, 0.0f};
    v[3] = {quad.x1, quad.y0, 0.0f};
    uv[0] = {quad.u0, quad.v0};
    uv[1] = {quad.u0, quad.v1};
    uv[2] = {quad.u1, quad.v1};
    uv[3] = {quad.u1, quad.v0};
    if (quad.turned)
        std::swap(uv[1], uv[3]);
    mCols->Data()[mVertexCount / 4] = colour;
    mVertexCount = needed;
    mBoxesKnown = false;
}

void UIWidget::KnowBoxes()
{
    if (mBoxesKnown)
        return;
    mBoxesKnown = true;
    float xMin = 0.0f, yMin = 0.0f, xMax = 0.0f, yMax = 0.0f;
    for (int32_t i = 0; i < mVertexCount; ++i)
    {
        const ovrinengine::Vector3 at = mLastPose.MultiplyPoint3x4(mVerts->Data()[i]);
        xMin = i == 0 || at.x < xMin ? at.x : xMin;
        xMax = i == 0 || at.x > xMax ? at.x : xMax;
        yMin = i == 0 || at.y < yMin ? at.y : yMin;
        yMax = i == 0 || at.y > yMax ? at.y : yMax;
    }
    mGeometryBox = ovrinengine::Vector4{xMin, yMin, xMax, yMax};
    const KitQuad rect = WidgetRect(int(mPivot), float(mWidth), float(mHeight));
    const float xs[2] = {rect.x0, rect.x1}, ys[2] = {rect.y0, rect.y1};
    for (int corner = 0; corner < 4; ++corner)
    {
        const ovrinengine::Vector3 at = mLastPose.MultiplyPoint3x4(ovrinengine::Vector3{xs[corner & 1], ys[corner >> 1], 0.0f});
        xMin = corner == 0 || at.x < xMin ? at.x : xMin;
        xMax = corner == 0 || at.x > xMax ? at.x : xMax;
        yMin = corner == 0 || at.y < yMin ? at.y : yMin;
        yMax = corner == 0 || at.y > yMax ? at.y : yMax;
    }
    mRectBox = ovrinengine::Vector4{xMin, yMin, xMax, yMax};
}

bool UIWidget::UpdateGeometry()
{
    if (!mChanged)
        return false;
    mChanged = false;
    ClearGeometry();
    OnFill();
    // A fill may size the widget (a label to its text).
    mBoxesKnown = false;
    return true;
}

int32_t UIWidget::MaterialKey()
{
    Ref<ovrinengine::Material> material = get_material();
    return ovrinengine::Object::op_Implicit(material) ? material->GetInstanceID() : 0;
}
}
