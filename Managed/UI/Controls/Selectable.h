/*
 * Defines inline what Selectable's appearance and navigation settings hold, what they start with
 * and when two of them count as equal. Selectable's setters pass whole blocks to SetStruct and
 * start a transition only if the new block differs. A field added to one of these types therefore
 * also belongs in its operator==, or a change to that field alone would go unnoticed.
 */
#pragma once
// The value types' bodies (Selectable.tav): plain reads and stores, the defaults, and the
// field-by-field equality the setters compare with.

#include "Managed/UI/Controls/Selectable.tav.h"

namespace ovrinengine::ui
{
// Compares exactly, without a tolerance, so the smallest change of a channel counts. A NaN channel
// makes a colour unequal even to itself.
inline bool SameColor(const Color& a, const Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

inline Color ColorBlock::get_normalColor() { return m_NormalColor; }
inline void ColorBlock::set_normalColor(Color value) { m_NormalColor = value; }
inline Color ColorBlock::get_highlightedColor() { return m_HighlightedColor; }
inline void ColorBlock::set_highlightedColor(Color value) { m_HighlightedColor = value; }
inline Color ColorBlock::get_pressedColor() { return m_PressedColor; }
inline void ColorBlock::set_pressedColor(Color value) { m_PressedColor = value; }
inline Color ColorBlock::get_disabledColor() { return m_DisabledColor; }
inline void ColorBlock::set_disabledColor(Color value) { m_DisabledColor = value; }
inline float ColorBlock::get_colorMultiplier() { return m_ColorMultiplier; }
inline void ColorBlock::set_colorMultiplier(float value) { m_ColorMultiplier = value; }
inline float ColorBlock::get_fadeDuration() { return m_FadeDuration; }
inline void ColorBlock::set_fadeDuration(float value) { m_FadeDuration = value; }
// The starting look: white at rest, about 0.96 grey when highlighted, about 0.78 when pressed, and
// the same grey at about half opacity when disabled.
inline ColorBlock ColorBlock::get_defaultColorBlock()
{
    ColorBlock block{};
    block.m_NormalColor = {1, 1, 1, 1};
    block.m_HighlightedColor = {245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
    block.m_PressedColor = {200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
    block.m_DisabledColor = {200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 128 / 255.0f};
    // The multiplier scales each tint in DoStateTransition, so 1 leaves the colours above as they
    // are.
    block.m_ColorMultiplier = 1;
    block.m_FadeDuration = 0.1f;
    return block;
}
inline bool operator==(ColorBlock a, ColorBlock b)
{
    return SameColor(a.get_normalColor(), b.get_normalColor()) && SameColor(a.get_highlightedColor(), b.get_highlightedColor()) &&
           SameColor(a.get_pressedColor(), b.get_pressedColor()) && SameColor(a.get_disabledColor(), b.get_disabledColor()) &&
           a.get_colorMultiplier() == b.get_colorMultiplier() && a.get_fadeDuration() == b.get_fadeDuration();
}

inline Ref<Sprite> SpriteState::get_highlightedSprite() { return m_HighlightedSprite; }
inline void SpriteState::set_highlightedSprite(Ref<Sprite> value) { m_HighlightedSprite = value; }
inline Ref<Sprite> SpriteState::get_pressedSprite() { return m_PressedSprite; }
inline void SpriteState::set_pressedSprite(Ref<Sprite> value) { m_PressedSprite = value; }
inline Ref<Sprite> SpriteState::get_disabledSprite() { return m_DisabledSprite; }
inline void SpriteState::set_disabledSprite(Ref<Sprite> value) { m_DisabledSprite = value; }
// Compares by identity: two separate sprite objects count as different even if they show the same
// picture.
inline bool operator==(SpriteState a, SpriteState b)
{
    return a.get_highlightedSprite().Get() == b.get_highlightedSprite().Get() && a.get_pressedSprite().Get() == b.get_pressedSprite().Get() &&
           a.get_disabledSprite().Get() == b.get_disabledSprite().Get();
}

inline Navigation::Mode Navigation::get_mode() { return m_Mode; }
inline void Navigation::set_mode(Mode value) { m_Mode = value; }
inline Ref<Selectable> Navigation::get_selectOnUp() { return m_SelectOnUp; }
inline void Navigation::set_selectOnUp(Ref<Selectable> value) { m_SelectOnUp = value; }
inline Ref<Selectable> Navigation::get_selectOnDown() { return m_SelectOnDown; }
inline void Navigation::set_selectOnDown(Ref<Selectable> value) { m_SelectOnDown = value; }
inline Ref<Selectable> Navigation::get_selectOnLeft() { return m_SelectOnLeft; }
inline void Navigation::set_selectOnLeft(Ref<Selectable> value) { m_SelectOnLeft = value; }
inline Ref<Selectable> Navigation::get_selectOnRight() { return m_SelectOnRight; }
inline void Navigation::set_selectOnRight(Ref<Selectable> value) { m_SelectOnRight = value; }
// Automatic needs no links, because the FindSelectableOn methods read them in Explicit mode only
// and otherwise search by position.
inline Navigation Navigation::get_defaultNavigation()
{
    Navigation navigation{};
    navigation.m_Mode = Mode::Automatic;
    return navigation;
}
// The links count in every mode, so changing one that the current mode does not use still
// registers as a change. Targets are compared by identity.
inline bool operator==(Navigation a, Navigation b)
{
    return a.get_mode() == b.get_mode() && a.get_selectOnUp().Get() == b.get_selectOnUp().Get() &&
           a.get_selectOnDown().Get() == b.get_selectOnDown().Get() && a.get_selectOnLeft().Get() == b.get_selectOnLeft().Get() &&
           a.get_selectOnRight().Get() == b.get_selectOnRight().Get();
}
}
