/*
 * Confines graphics to the masks above them through stencil settings on copied materials. A
 * MaskableGraphic counts its masking ancestors, turns the depth into a stencil ID and takes a
 * shared, counted material copy from StencilMaterial. A Mask gives its own graphic a private copy
 * that shows or hides it and, when enabled or disabled, tells the maskable components below it.
 * The recount is lazy: a change sets m_ShouldRecalculate, and the work is done when the material
 * is next requested.
 */
#include "Managed/UI/Graphics/Masking.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Rendering/Material.tav.h"
#include "Managed/UI/Layout/PooledComponents.h"

#include <algorithm>

namespace ovrinengine::ui
{
using tavrec::vm::As;
using tavrec::vm::ListOf;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;
namespace corlib = tavrec::vm::corlib;

namespace
{
// Hidden in the hierarchy, not saved, not editable: a run-time copy.
constexpr HideFlags kRunTimeCopy = HideFlags::HideAndDontSave;
// At depth 8 the stencil ID is (1 << 8) - 1 = 255, the largest value that fits in eight bits.
constexpr int32_t kMaxMaskDepth = 8;
}

bool MaskableGraphic::get_maskable() { return m_Maskable; }

void MaskableGraphic::set_maskable(bool value)
{
    if (value == m_Maskable)
        return;
    m_Maskable = value;
    m_ShouldRecalculate = true;
    SetMaterialDirty();
}

void MaskableGraphic::OnEnableBody()
{
    Graphic::OnEnableBody();
    m_ShouldRecalculate = true;
}

void MaskableGraphic::OnDisableBody()
{
    Graphic::OnDisableBody();
    // Gives back the counted reference, so a disabled graphic does not keep a shared copy alive.
    ClearMaskMaterial();
}

void MaskableGraphic::OnTransformParentChangedBody()
{
    Graphic::OnTransformParentChangedBody();
    m_ShouldRecalculate = true;
}

void MaskableGraphic::SetMaterialDirtyBody()
{
    Graphic::SetMaterialDirtyBody();
    // The held copy was made from the material in use until now, so it is released and the next
    // material request takes a new one.
    ClearMaskMaterial();
}

void MaskableGraphic::ParentMaskStateChangedBody()
{
    m_ShouldRecalculate = true;
    SetMaterialDirty();
}

void MaskableGraphic::ClearMaskMaterial()
{
    // Remove ignores null, so this may run several times in a row. Clearing the field keeps one
    // reference from being given back twice, which could destroy a copy other graphics still use.
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
}

// Starts at the parent, so a mask on the graphic's own object does not count. With an enabled mask
// on the parent, a disabled one above it and two enabled ones on the object above that, the depth
// is 2.
int32_t MaskableGraphic::GetStencilForGraphicBody(Ref<Transform> transform)
{
    int32_t depth = 0;
    for (Ref<Transform> place = transform->get_parent(); Object::op_Implicit(place); place = place->get_parent())
    {
        PooledComponents<IMask> masks(place.Get());
        for (int32_t i = 0; i < masks.Count(); ++i)
        {
            Ref<IMask> mask = masks.At(i);
            if (mask.Get() != nullptr && mask->MaskEnabled())
            {
                depth = std::clamp(depth + 1, 0, kMaxMaskDepth);
                break; // one count per ancestor
            }
        }
    }
    return depth;
}

void MaskableGraphic::UpdateInternalState()
{
    m_StencilValue = GetStencilForGraphic(get_transform());
    m_IncludeForMasking = false;
    if (m_Maskable)
    {
        for (Ref<Transform> place = get_transform()->get_parent(); Object::op_Implicit(place); place = place->get_parent())
        {
            PooledComponents<IMask> masks(place.Get());
            // Only the presence of a mask is tested here, not whether it is enabled. Under
            // disabled masks alone the depth is 0 and Add returns null, so the graphic keeps its
            // plain material.
            if (masks.Count() > 0)
            {
                m_IncludeForMasking = true;
                break;
            }
        }
    }
    m_ShouldRecalculate = false;
}

Ref<Material> MaskableGraphic::get_materialBody()
{
    if (m_ShouldRecalculate)
        UpdateInternalState();
    if (m_IncludeForMasking)
    {
        // Depth 2 gives ID (1 << 2) - 1 = 3. Add runs only while no copy is held, so one reference
        // is taken at a time. A held copy is not compared with a recomputed depth, so a depth
        // change must also go through ClearMaskMaterial.
        if (m_MaskMaterial.Get() == nullptr)
            m_MaskMaterial = StencilMaterial::Add(Graphic::get_materialBody(), (1 << m_StencilValue) - 1);
        if (m_MaskMaterial.Get() != nullptr)
            return m_MaskMaterial;
    }
    return Graphic::get_materialBody();
}

void Mask::CtorBody() {}

Ref<Graphic> Mask::get_graphic()
{
    // The test is for a live object, not just a set reference, so a destroyed graphic is looked up
    // again.
    if (!Object::op_Implicit(m_Graphic))
        m_Graphic = ComponentAs<Graphic>(GetComponent(TypeObjectOf<Graphic>()).Get());
    return m_Graphic;
}

bool Mask::get_showMaskGraphic() { return m_ShowMaskGraphic; }

void Mask::set_showMaskGraphic(bool value)
{
    if (m_ShowMaskGraphic == value)
        return;
    m_ShowMaskGraphic = value;
    // The new setting reaches the screen through GetModifiedMaterialBody, which builds the copy
    // afresh when the material is next requested.
    Ref<Graphic> own = get_graphic();
    if (Object::op_Implicit(own))
        own->SetMaterialDirty();
}

Ref<RectTransform> Mask::get_rectTransform()
{
    if (m_RectTransform.Get() == nullptr)
        m_RectTransform = ComponentAs<RectTransform>(GetComponent(TypeObjectOf<RectTransform>()).Get());
    return m_RectTransform;
}

bool Mask::MaskEnabledBody()
{
    return IsActive() && Object::op_Implicit(get_graphic());
}

void Mask::OnSiblingGraphicEnabledDisabledBody()
{
    NotifyMaskStateChanged();
}

void Mask::OnEnableBody()
{
    NotifyMaskStateChanged();
}

void Mask::OnDisableBody()
{
    ClearCachedMaterial();
    NotifyMaskStateChanged();
}

void Mask::NotifyMaskStateChanged()
{
    Ref<Graphic> own = get_graphic();
    if (Object::op_Implicit(own))
    {
        Ref<CanvasRenderer> renderer = own->get_canvasRenderer();
        if (Object::op_Implicit(renderer))
            renderer->set_isMask(IsActive());
        own->SetMaterialDirty();
    }
    // The list also holds components of this object itself. They are skipped below, because a mask
    // affects only what lies under it.
    PooledComponents<Component> below(this, true);
    Ref<GameObject> self = get_gameObject();
    for (int32_t i = 0; i < below.Count(); ++i)
    {
        // A listener may destroy what the list holds: each entry is tested as it is reached.
        Ref<Component> component = below.list->Get(i);
        if (!Object::op_Implicit(component) || Object::op_Equality(component->get_gameObject(), self))
            continue;
        Ref<IMaskable> maskable = As<IMaskable>(component.Get());
        if (maskable.Get() != nullptr)
            maskable->ParentMaskStateChanged();
    }
}

void Mask::ClearCachedMaterial()
{
    if (m_RenderMaterial.Get() != nullptr)
        Misc::DestroyImmediate(m_RenderMaterial);
    m_RenderMaterial = nullptr;
}

bool Mask::IsRaycastLocationValidBody(Vector2 sp, Ref<Camera> eventCamera)
{
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
}

Ref<Material> Mask::GetModifiedMaterialBody(Ref<Material> baseMaterial)
{
    // The previous copy goes first, even when the base material is then returned unchanged, so a
    // mask owns at most one copy.
    ClearCachedMaterial();
    // Without a material there is nothing to copy.
    if (!IsActive() || !Object::op_Implicit(baseMaterial))
        return baseMaterial;
    Ref<Material> copy = tavrec::vm::New<Material>(baseMaterial);
    copy->set_name(corlib::Concat({u"Mask  ("_managed, baseMaterial->get_name(), u")"_managed}));
    copy->set_hideFlags(kRunTimeCopy);
    m_RenderMaterial = copy;
    if (copy->HasProperty(u"_ColorMask"_managed))
        copy->SetInt(u"_ColorMask"_managed, m_ShowMaskGraphic ? 15 : 0);
    else
        Debug::LogWarning(corlib::Concat({u"Material "_managed, baseMaterial->ToString(), u" doesn't have color mask"_managed}),
                          baseMaterial);
    return copy;
}

// Entries are keyed by base material and stencil ID, so equal graphics share one copy. A non-null
// result must be matched by one Remove. A null result holds no reference, and the caller falls
// back to its own material.
Ref<Material> StencilMaterial::AddBody(Ref<Material> baseMat, int32_t stencilID)
{
    if (stencilID <= 0 || baseMat.Get() == nullptr)
        return nullptr;
    if (!baseMat->HasProperty(u"_Stencil"_managed))
    {
        Debug::LogWarning(corlib::Concat({u"Material "_managed, baseMat->get_name(), u" doesn't have stencil properties"_managed}), baseMat);
        return nullptr;
    }
    for (int32_t i = 0; i < m_List->Count(); ++i)
    {
        Ref<MatEntry> entry = m_List->Get(i);
        if (Object::op_Equality(entry->baseMat, baseMat) && entry->stencilID == stencilID)
        {
            ++entry->count;
            return entry->customMat;
        }
    }
    auto entry = tavrec::vm::New<MatEntry>();
    entry->count = 1;
    entry->baseMat = baseMat;
    entry->stencilID = stencilID;
    entry->customMat = tavrec::vm::New<Material>(baseMat);
    entry->customMat->set_name(corlib::Concat(u"Stencil "_managed, stencilID, u" ("_managed, baseMat->get_name(), u")"_managed));
    entry->customMat->set_hideFlags(kRunTimeCopy);
    if (baseMat->HasProperty(u"_StencilComp"_managed))
        entry->customMat->SetInt(u"_StencilComp"_managed, 3);
    entry->customMat->SetInt(u"_Stencil"_managed, stencilID);
    m_List->Add(entry);
    return entry->customMat;
}

void StencilMaterial::RemoveBody(Ref<Material> customMat)
{
    if (customMat.Get() == nullptr)
        return;
    for (int32_t i = 0; i < m_List->Count(); ++i)
    {
        Ref<MatEntry> entry = m_List->Get(i);
        // Entries are matched by reference identity, so the caller must pass the very copy that
        // Add returned. Other materials match no entry and nothing happens.
        if (entry->customMat.Get() != customMat.Get())
            continue;
        // Two users of one copy make the count 2: the first Remove leaves 1, the second destroys
        // the copy and drops the entry.
        if (--entry->count == 0)
        {
            Misc::DestroyImmediate(entry->customMat);
            entry->baseMat = nullptr;
            m_List->RemoveAt(i);
        }
        return;
    }
}

void Misc::DestroyBody(Ref<Object> obj)
{
    if (!Object::op_Implicit(obj))
        return;
    if (!Application::get_isPlaying())
    {
        Object::DestroyImmediate(obj);
        return;
    }
    // Destroy takes effect later in the frame, so the game object is detached first and its former
    // parent no longer counts it as a child.
    Ref<GameObject> gameObject = As<GameObject>(obj.Get());
    if (gameObject.Get() != nullptr)
        gameObject->get_transform()->set_parent(nullptr);
    Object::Destroy(obj);
}

void Misc::DestroyImmediateBody(Ref<Object> obj)
{
    if (Object::op_Implicit(obj))
        Object::Destroy(obj);
}
}
