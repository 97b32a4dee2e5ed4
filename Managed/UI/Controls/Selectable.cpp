/*
 * Turns pointer, selection and canvas group events into the visual state of a UI control, and
 * finds the neighbour that a directional move should select. Event handlers update
 * isPointerInside, isPointerDown or hasSelection, and EvaluateAndTransitionToSelectionState
 * derives m_CurrentSelectionState from those flags. InternalEvaluateAndTransitionToSelectionState
 * then substitutes Disabled where needed, and DoStateTransition shows the result as a tint, a
 * sprite or an animation trigger. Setters that call OnSetProperty enter at that second step, so
 * they refresh the look without recomputing the state. Enabled controls register in the shared
 * s_List, which FindSelectable scans.
 */
#include "Managed/UI/Controls/Selectable.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Animation/Animator.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/Graphics/Graphic.tav.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Managed/UI/Utility/SetPropertyUtility.tav.h"

#include <cmath>
#include <limits>

namespace ovrinengine::ui
{
using eventsystems::AxisEventData;
using eventsystems::BaseEventData;
using eventsystems::EventSystem;
using eventsystems::MoveDirection;
using eventsystems::PointerEventData;
using eventsystems::UIBehaviour;
using tavrec::vm::As;
using tavrec::vm::ListOf;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

namespace
{
// The null test must come first, because the length is read through the pointer. TriggerAnimation
// drops a request whose name is null or has no characters.
bool IsTriggerNameEmpty(const StringRef& trigger)
{
    return trigger.Get() == nullptr || trigger->length == 0;
}

// The mode's bit for a direction: 1 searches left and right, 2 up and down.
constexpr int32_t kSelectableHorizontalBit = 1;
constexpr int32_t kSelectableVerticalBit = 2;
}

// These defaults are the names TriggerAnimation hands to the animator, so a controller that uses
// other parameter names needs them set here as well.
void AnimationTriggers::CtorBody()
{
    m_NormalTrigger = u"Normal"_managed;
    m_HighlightedTrigger = u"Highlighted"_managed;
    m_PressedTrigger = u"Pressed"_managed;
    m_DisabledTrigger = u"Disabled"_managed;
}
StringRef AnimationTriggers::get_normalTrigger() { return m_NormalTrigger; }
void AnimationTriggers::set_normalTrigger(StringRef value) { m_NormalTrigger = value; }
StringRef AnimationTriggers::get_highlightedTrigger() { return m_HighlightedTrigger; }
void AnimationTriggers::set_highlightedTrigger(StringRef value) { m_HighlightedTrigger = value; }
StringRef AnimationTriggers::get_pressedTrigger() { return m_PressedTrigger; }
void AnimationTriggers::set_pressedTrigger(StringRef value) { m_PressedTrigger = value; }
StringRef AnimationTriggers::get_disabledTrigger() { return m_DisabledTrigger; }
void AnimationTriggers::set_disabledTrigger(StringRef value) { m_DisabledTrigger = value; }

void Selectable::CtorBody() {}

ListOf<Selectable> Selectable::get_allSelectables() { return Statics()->s_List; }

Navigation Selectable::get_navigation() { return m_Navigation; }
void Selectable::set_navigation(Navigation value)
{
    // SetStruct reports whether the value changed, so storing an equal value starts no transition.
    if (SetPropertyUtility::SetStruct(m_Navigation, value))
        OnSetProperty();
}
Selectable::Transition Selectable::get_transition() { return m_Transition; }
void Selectable::set_transition(Transition value)
{
    if (SetPropertyUtility::SetStruct(m_Transition, value))
        OnSetProperty();
}
ColorBlock Selectable::get_colors() { return m_Colors; }
void Selectable::set_colors(ColorBlock value)
{
    if (SetPropertyUtility::SetStruct(m_Colors, value))
        OnSetProperty();
}
SpriteState Selectable::get_spriteState() { return m_SpriteState; }
void Selectable::set_spriteState(SpriteState value)
{
    if (SetPropertyUtility::SetStruct(m_SpriteState, value))
        OnSetProperty();
}
Ref<AnimationTriggers> Selectable::get_animationTriggers() { return m_AnimationTriggers; }
void Selectable::set_animationTriggers(Ref<AnimationTriggers> value)
{
    // SetClass works on a local reference, so the field is written and the transition run only
    // after a real change.
    Ref<AnimationTriggers> current = m_AnimationTriggers;
    if (SetPropertyUtility::SetClass(current, value))
    {
        m_AnimationTriggers = current;
        OnSetProperty();
    }
}
Ref<Graphic> Selectable::get_targetGraphic() { return m_TargetGraphic; }
void Selectable::set_targetGraphic(Ref<Graphic> value)
{
    Ref<Graphic> current = m_TargetGraphic;
    if (SetPropertyUtility::SetClass(current, value))
    {
        m_TargetGraphic = current;
        OnSetProperty();
    }
}
bool Selectable::get_interactable() { return m_Interactable; }
void Selectable::set_interactable(bool value)
{
    if (SetPropertyUtility::SetStruct(m_Interactable, value))
        OnSetProperty();
}
// Yields null when the target graphic is not an Image, which makes DoSpriteSwap do nothing for
// such a control.
Ref<Image> Selectable::get_image() { return As<Image>(Ref<Graphic>(m_TargetGraphic).Get()); }
void Selectable::set_image(Ref<Image> value) { m_TargetGraphic = value; }
Ref<Animator> Selectable::get_animator() { return GetComponent<Animator>(); }
Selectable::SelectionState Selectable::get_currentSelectionState() { return m_CurrentSelectionState; }

void Selectable::AwakeBody()
{
    // A graphic that was already assigned wins; only a missing one is looked up on the same
    // object.
    if (!Object::op_Implicit(Ref<Graphic>(m_TargetGraphic)))
        m_TargetGraphic = GetComponent<Graphic>();
}

// Walks from this object up through its parents and combines the groups found on the way into
// m_GroupsAllowInteraction. A level without groups changes nothing and the walk goes on; with no
// groups at all, interaction stays allowed.
void Selectable::OnCanvasGroupChangedBody()
{
    bool allow = true;
    Ref<Transform> level = get_transform();
    ListOf<CanvasGroup> groups = m_CanvasGroupCache;
    while (Object::op_Implicit(level))
    {
        level->GetComponents<CanvasGroup>(groups);
        bool stop = false;
        // Every group of one level counts before the walk stops there.
        for (int32_t i = 0; i < groups->Count(); ++i)
        {
            Ref<CanvasGroup> group = groups->Get(i);
            allow = allow && group->get_interactable();
            // A non-interactable group has already settled the answer as false, and a group that
            // ignores its parents cuts off those above it. With an interactable group that ignores
            // parents below a disabled one, the result is therefore true.
            if (!group->get_interactable() || group->get_ignoreParentGroups())
                stop = true;
        }
        if (stop)
            break;
        level = level->get_parent();
    }
    // The visuals are refreshed only when the combined answer flips, not on each group change.
    if (allow != m_GroupsAllowInteraction)
    {
        m_GroupsAllowInteraction = allow;
        OnSetProperty();
    }
}

// Both the control's own switch and the groups above it must agree. Whether the control is active
// is not tested here, so callers that need that ask IsActive themselves.
bool Selectable::IsInteractableBody() { return m_GroupsAllowInteraction && m_Interactable; }

// Fields written without the setters start no transition of their own, so the current state is
// applied again here.
void Selectable::OnDidApplyAnimationPropertiesBody() { OnSetProperty(); }

void Selectable::OnEnableBody()
{
    UIBehaviour::OnEnableBody();
    // From here until OnDisable the control can be found by the navigation search of other
    // controls.
    s_List->Add(this);
    // The state is rebuilt from hasSelection alone, since InstantClearState dropped the pointer
    // flags when the control was last disabled.
    m_CurrentSelectionState = hasSelection ? SelectionState::Highlighted : SelectionState::Normal;
    // Applied at once, so a control does not fade in from the look it had before it was enabled.
    InternalEvaluateAndTransitionToSelectionState(true);
}

void Selectable::OnDisableBody()
{
    // Leaving the list comes first, so a navigation search started during the rest of the shutdown
    // cannot pick this control.
    s_List->Remove(this);
    InstantClearState();
    UIBehaviour::OnDisableBody();
}

void Selectable::OnSetProperty() { InternalEvaluateAndTransitionToSelectionState(false); }

// Forgets the pointer and selection flags and puts the target back to a neutral look. It calls the
// tween, swap and trigger helpers directly rather than through DoStateTransition, whose check for
// an active object would block them when the object is being deactivated.
void Selectable::InstantClearStateBody()
{
    StringRef normalTrigger = Ref<AnimationTriggers>(m_AnimationTriggers)->get_normalTrigger();
    isPointerInside = false;
    isPointerDown = false;
    hasSelection = false;
    switch (m_Transition)
    {
    case Transition::ColorTint:
        // White, not the normal tint: the graphic's own colour shows while the control is off.
        StartColorTween(Color{1, 1, 1, 1}, true);
        break;
    case Transition::SpriteSwap:
        // A null override removes the state sprite, so the image shows its own sprite again.
        DoSpriteSwap(nullptr);
        break;
    case Transition::Animation:
        TriggerAnimation(normalTrigger);
        break;
    default:
        break;
    }
}

// Looks up the tint, sprite and trigger of the state first, then applies just the one that
// m_Transition selects. Normal has no sprite of its own: the reference stays null, which clears
// the override left by an earlier state.
void Selectable::DoStateTransitionBody(SelectionState state, bool instant)
{
    Color tint{0, 0, 0, 1};
    Ref<Sprite> sprite;
    StringRef trigger;
    Ref<AnimationTriggers> triggers = m_AnimationTriggers;
    switch (state)
    {
    case SelectionState::Normal:
        tint = m_Colors.get_normalColor();
        trigger = triggers->get_normalTrigger();
        break;
    case SelectionState::Highlighted:
        tint = m_Colors.get_highlightedColor();
        sprite = m_SpriteState.get_highlightedSprite();
        trigger = triggers->get_highlightedTrigger();
        break;
    case SelectionState::Pressed:
        tint = m_Colors.get_pressedColor();
        sprite = m_SpriteState.get_pressedSprite();
        trigger = triggers->get_pressedTrigger();
        break;
    case SelectionState::Disabled:
        tint = m_Colors.get_disabledColor();
        sprite = m_SpriteState.get_disabledSprite();
        trigger = triggers->get_disabledTrigger();
        break;
    default:
        trigger = u""_managed;
        break;
    }
    // Nothing is shown on an object that is inactive in the hierarchy; OnEnable applies the state
    // again when it comes back.
    if (!Ref<GameObject>(get_gameObject())->get_activeInHierarchy())
        return;
    switch (m_Transition)
    {
    case Transition::ColorTint:
        // The multiplier scales the tint before the tween: a channel of 0.4 with a multiplier of 2
        // gives 0.8.
        StartColorTween(Color::op_Multiply(tint, m_Colors.get_colorMultiplier()), instant);
        break;
    case Transition::SpriteSwap:
        DoSpriteSwap(sprite);
        break;
    case Transition::Animation:
        TriggerAnimation(trigger);
        break;
    default:
        // None, and a stored value out of range: no transition.
        break;
    }
}

void Selectable::StartColorTween(Color targetColor, bool instant)
{
    Ref<Graphic> target = m_TargetGraphic;
    if (!Object::op_Implicit(target))
        return;
    // An instant change is a fade of zero length, so both cases take the same path through the
    // graphic.
    target->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.get_fadeDuration(), true, true);
}

void Selectable::DoSpriteSwap(Ref<Sprite> newSprite)
{
    Ref<Image> target = get_image();
    if (!Object::op_Implicit(target))
        return;
    target->set_overrideSprite(newSprite);
}

// Fires one state trigger, and only on an enabled animator that has a controller. In every other
// case the request is dropped, not queued for later.
void Selectable::TriggerAnimation(StringRef triggername)
{
    Ref<Animator> found = get_animator();
    if (!Object::op_Implicit(found) || !found->get_enabled() || !found->get_isActiveAndEnabled() ||
        !Object::op_Implicit(found->get_runtimeAnimatorController()) || IsTriggerNameEmpty(triggername))
        return;
    // Looked up again for each call: a reset may run script that removes the animator.
    Ref<AnimationTriggers> triggers = m_AnimationTriggers;
    // A trigger stays set until a transition consumes it. Without these resets, one left over from
    // an earlier state, such as a quick press and release, could fire after the new one and leave
    // the wrong look.
    get_animator()->ResetTrigger(triggers->get_normalTrigger());
    get_animator()->ResetTrigger(triggers->get_pressedTrigger());
    get_animator()->ResetTrigger(triggers->get_highlightedTrigger());
    get_animator()->ResetTrigger(triggers->get_disabledTrigger());
    get_animator()->SetTrigger(triggername);
}

// The pointer must still be over the control: dragging off a held button ends the pressed look,
// and dragging back restores it while isPointerDown stays set.
bool Selectable::IsPressed() { return IsActive() && isPointerInside && isPointerDown; }
bool Selectable::IsPressed(Ref<BaseEventData>) { return IsPressed(); }

// Pressed takes precedence, so a control is never both. Otherwise the selected control counts as
// highlighted wherever the pointer is, and the event adds the pointer's part.
bool Selectable::IsHighlighted(Ref<BaseEventData> eventData)
{
    if (!IsActive() || IsPressed())
        return false;
    bool selected = hasSelection;
    if (Ref<PointerEventData> pointer = As<PointerEventData>(eventData.Get()); pointer.Get() != nullptr)
    {
        Ref<GameObject> press = pointer->get_pointerPress();
        Ref<GameObject> me = get_gameObject();
        // The pointer highlights in three cases: it was pressed here and dragged off, it is inside
        // with this object still recorded as the press target, or it is inside with no press
        // target. Hovering while another object holds the press does not highlight, so dragging
        // across neighbours leaves them unlit.
        selected |= (isPointerDown && !isPointerInside && Object::op_Equality(press, me)) ||
                    (!isPointerDown && isPointerInside && Object::op_Equality(press, me)) ||
                    (!isPointerDown && isPointerInside && Object::op_Equality(press, nullptr));
    }
    else
    {
        // An event without pointer data, such as a selection change, cannot tell what is pressed,
        // so hovering alone decides.
        selected |= isPointerInside;
    }
    return selected;
}

// Stores Pressed, Highlighted or Normal, tested in that order. Disabled is not stored here, so the
// underlying state is still known when the control becomes interactable again.
void Selectable::UpdateSelectionState(Ref<BaseEventData> eventData)
{
    if (IsPressed())
        m_CurrentSelectionState = SelectionState::Pressed;
    else if (IsHighlighted(eventData))
        m_CurrentSelectionState = SelectionState::Highlighted;
    else
        m_CurrentSelectionState = SelectionState::Normal;
}

void Selectable::EvaluateAndTransitionToSelectionState(Ref<BaseEventData> eventData)
{
    // The handlers set their flags before calling this, so the flags stay current on an inactive
    // control even though its state is not re-evaluated.
    if (!IsActive())
        return;
    UpdateSelectionState(eventData);
    InternalEvaluateAndTransitionToSelectionState(false);
}

// Replaces the stored state with Disabled for this one transition when an active control is not
// interactable. m_CurrentSelectionState keeps its value, so a later call with interaction restored
// shows, for example, Highlighted without a new event.
void Selectable::InternalEvaluateAndTransitionToSelectionState(bool instant)
{
    SelectionState state = m_CurrentSelectionState;
    if (IsActive() && !IsInteractable())
        state = SelectionState::Disabled;
    DoStateTransition(state, instant);
}

void Selectable::OnPointerDownBody(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    // With navigation mode None a click still presses the control but leaves the selection where
    // it is.
    if (IsInteractable() && m_Navigation.get_mode() != Navigation::Mode::None)
        EventSystem::get_current()->SetSelectedGameObject(get_gameObject(), eventData);
    // Recorded even when the control is not interactable; the transition then shows Disabled in
    // place of Pressed.
    isPointerDown = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerUpBody(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    // Cleared wherever the release happens, since IsPressed needs this flag and the pointer
    // position together.
    isPointerDown = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerEnterBody(Ref<PointerEventData> eventData)
{
    isPointerInside = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerExitBody(Ref<PointerEventData> eventData)
{
    isPointerInside = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnSelectBody(Ref<BaseEventData> eventData)
{
    hasSelection = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnDeselectBody(Ref<BaseEventData> eventData)
{
    hasSelection = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::SelectBody()
{
    Ref<EventSystem> current = EventSystem::get_current();
    // While the event system is in the middle of a selection change, a nested request is dropped
    // rather than started inside it.
    if (current->get_alreadySelecting())
        return;
    current->SetSelectedGameObject(get_gameObject());
}

// Each direction has its own lookup, which a derived control can answer with null to keep the move
// from leaving it.
void Selectable::OnMoveBody(Ref<AxisEventData> eventData)
{
    switch (eventData->get_moveDir())
    {
    case MoveDirection::Left:
        Navigate(eventData, FindSelectableOnLeft());
        break;
    case MoveDirection::Up:
        Navigate(eventData, FindSelectableOnUp());
        break;
    case MoveDirection::Right:
        Navigate(eventData, FindSelectableOnRight());
        break;
    case MoveDirection::Down:
        Navigate(eventData, FindSelectableOnDown());
        break;
    default:
        break;
    }
}

// A null or inactive target leaves the event's selected object untouched, so a move with nowhere
// to go keeps the current selection.
void Selectable::Navigate(Ref<AxisEventData> eventData, Ref<Selectable> sel)
{
    // Interactability plays no part: an explicit link may select a control that cannot be used.
    if (Object::op_Implicit(sel) && sel->IsActive())
        eventData->set_selectedObject(sel->get_gameObject());
}

// Serves the modes that search by position. The mode is read as a bit set: a value of 3 passes for
// both axes, while 1 & 2 is 0, so a horizontal mode finds nothing upwards.
Ref<Selectable> Selectable::FindAlongAxis(Vector3 localAxis, int32_t bit)
{
    if ((static_cast<int32_t>(m_Navigation.get_mode()) & bit) == 0)
        return nullptr;
    // Rotating the axis into world space makes left mean the control's own left: turned by 90
    // degrees counter-clockwise, it searches downwards on the screen.
    return FindSelectable(Quaternion::op_Multiply(get_transform()->get_rotation(), localAxis));
}

Ref<Selectable> Selectable::FindSelectableOnLeftBody()
{
    // An explicit link is returned as it stands, even when null; there is no fallback to the
    // search by position.
    if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
        return m_Navigation.get_selectOnLeft();
    return FindAlongAxis(Vector3{-1, 0, 0}, kSelectableHorizontalBit);
}
Ref<Selectable> Selectable::FindSelectableOnRightBody()
{
    if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
        return m_Navigation.get_selectOnRight();
    return FindAlongAxis(Vector3{1, 0, 0}, kSelectableHorizontalBit);
}
Ref<Selectable> Selectable::FindSelectableOnUpBody()
{
    if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
        return m_Navigation.get_selectOnUp();
    return FindAlongAxis(Vector3{0, 1, 0}, kSelectableVerticalBit);
}
Ref<Selectable> Selectable::FindSelectableOnDownBody()
{
    if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
        return m_Navigation.get_selectOnDown();
    return FindAlongAxis(Vector3{0, -1, 0}, kSelectableVerticalBit);
}

// Gives the point, in the rectangle's local space, where a direction from the centre meets the
// edge. A zero direction gives the centre itself, and a missing rectangle gives the origin.
Vector3 Selectable::GetPointOnRectEdgeBody(Ref<RectTransform> rect, Vector2 dir)
{
    if (!Object::op_Implicit(rect))
        return Vector3{0, 0, 0};
    // Dividing by the larger component stretches the direction until it touches a side, and a zero
    // direction is left out because it would divide by zero. For a rectangle 100 by 40 centred on
    // the origin, (0.5, 0.25) becomes (1, 0.5) and the point is (50, 10).
    if (Vector2::op_Inequality(dir, Vector2{0, 0}))
    {
        const float larger = std::max(std::fabs(dir.x), std::fabs(dir.y));
        dir = Vector2{dir.x / larger, dir.y / larger};
    }
    const Rect area = rect->get_rect();
    Rect copy = area;
    const Vector2 center = copy.get_center();
    return Vector3{center.x + copy.get_width() * dir.x * 0.5f, center.y + copy.get_height() * dir.y * 0.5f, 0};
}

// Picks the registered control that lies best in the given world direction, measured from this
// control's edge to each candidate's centre. It returns null when no usable candidate lies ahead.
Ref<Selectable> Selectable::FindSelectable(Vector3 dir)
{
    dir = Vector3::Normalize(dir);
    Ref<Transform> own = get_transform();
    // The edge helper works in local space, so the world direction is first turned back by the
    // inverse of this control's rotation.
    const Vector3 localDir = Quaternion::op_Multiply(Quaternion::Inverse(own->get_rotation()), dir);
    const Vector3 edge = GetPointOnRectEdge(As<RectTransform>(own.Get()), Vector2{localDir.x, localDir.y});
    const Vector3 start = own->TransformPoint(edge);
    float bestScore = -std::numeric_limits<float>::infinity();
    Ref<Selectable> best;
    ListOf<Selectable> candidates = Statics()->s_List;
    for (int32_t i = 0; i < candidates->Count(); ++i)
    {
        Ref<Selectable> candidate = candidates->Get(i);
        if (candidate.Get() == this || !Object::op_Implicit(candidate))
            continue;
        // Controls that cannot be used or that opt out of navigation are passed over here, whereas
        // an explicit link is not filtered this way.
        if (!candidate->IsInteractable() || candidate->m_Navigation.get_mode() == Navigation::Mode::None)
            continue;
        Ref<Transform> place = candidate->get_transform();
        // The centre of the rectangle is used because the transform's own position is the pivot,
        // which may sit at a corner. A transform without a rectangle falls back to its position.
        Vector3 center{0, 0, 0};
        if (Ref<RectTransform> rect = As<RectTransform>(place.Get()); rect.Get() != nullptr)
        {
            Rect area = rect->get_rect();
            const Vector2 c = area.get_center();
            center = Vector3{c.x, c.y, 0};
        }
        const Vector3 offset = Vector3::op_Subtraction(place->TransformPoint(center), start);
        const float dot = Vector3::Dot(dir, offset);
        // Skips what lies behind or exactly sideways. A zero offset also gives 0 and stops here,
        // which keeps the division below from dividing by zero.
        if (dot <= 0)
            continue;
        // This equals the cosine of the angle divided by the distance, so near and well-aligned
        // controls win. Along (1, 0), an offset of (10, 0) scores 10/100 = 0.1 and (20, 0) scores
        // 0.05, while (5, 5) scores 5/50 = 0.1.
        const float score = dot / Vector3::SqrMagnitude(offset);
        // The strict comparison keeps the earlier list entry on a tie, so registration order
        // decides between equal scores.
        if (score > bestScore)
        {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}
}
