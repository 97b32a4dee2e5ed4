/*
 * Works out a scale factor and a reference pixels-per-unit value for the root canvas on the same
 * object and writes them to it. Handle runs on enable and on each update, picks one calculation
 * from the canvas's render mode and the scale mode, and passes the result through Apply to the two
 * private setters. Those remember the last value written, so an update with unchanged results does
 * not touch the canvas. Disabling puts fixed defaults back.
 */
#include "Managed/UI/Layout/CanvasScaler.tav.h"

#include "Managed/Engine/Application/Screen.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

#include <algorithm>
#include <cmath>

namespace ovrinengine::ui
{
using tavrec::vm::Ref;

namespace
{
// The number of the given units in one inch, used both to divide the screen's dots per inch and to
// multiply the sprite density. An unknown unit counts as inches.
float UnitsPerInch(CanvasScaler::Unit unit)
{
    switch (unit)
    {
    case CanvasScaler::Unit::Centimeters:
        return 2.54f;
    case CanvasScaler::Unit::Millimeters:
        return 25.4f;
    case CanvasScaler::Unit::Inches:
        return 1;
    case CanvasScaler::Unit::Points:
        return 72;
    case CanvasScaler::Unit::Picas:
        return 6;
    default:
        return 1;
    }
}
}

void CanvasScaler::CtorBody() {}

CanvasScaler::ScaleMode CanvasScaler::get_uiScaleMode() { return m_UiScaleMode; }
// This setter and those below just store the value; the next Handle carries it to the canvas.
void CanvasScaler::set_uiScaleMode(ScaleMode value) { m_UiScaleMode = value; }
float CanvasScaler::get_referencePixelsPerUnit() { return m_ReferencePixelsPerUnit; }
void CanvasScaler::set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
float CanvasScaler::get_scaleFactor() { return m_ScaleFactor; }
void CanvasScaler::set_scaleFactor(float value) { m_ScaleFactor = value; }
Vector2 CanvasScaler::get_referenceResolution() { return m_ReferenceResolution; }
void CanvasScaler::set_referenceResolution(Vector2 value) { m_ReferenceResolution = value; }
CanvasScaler::ScreenMatchMode CanvasScaler::get_screenMatchMode() { return m_ScreenMatchMode; }
void CanvasScaler::set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
float CanvasScaler::get_matchWidthOrHeight() { return m_MatchWidthOrHeight; }
void CanvasScaler::set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
CanvasScaler::Unit CanvasScaler::get_physicalUnit() { return m_PhysicalUnit; }
void CanvasScaler::set_physicalUnit(Unit value) { m_PhysicalUnit = value; }
float CanvasScaler::get_fallbackScreenDPI() { return m_FallbackScreenDPI; }
void CanvasScaler::set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
float CanvasScaler::get_defaultSpriteDPI() { return m_DefaultSpriteDPI; }
void CanvasScaler::set_defaultSpriteDPI(float value) { m_DefaultSpriteDPI = value; }
float CanvasScaler::get_dynamicPixelsPerUnit() { return m_DynamicPixelsPerUnit; }
void CanvasScaler::set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

void CanvasScaler::OnEnableBody()
{
    UIBehaviour::OnEnableBody();
    // The canvas has to be found before Handle runs, since Handle returns at once without one.
    m_Canvas = ComponentAs<Canvas>(GetComponent(TypeObjectOf<Canvas>()).Get());
    Handle();
}

void CanvasScaler::OnDisableBody()
{
    // The defaults go through the same setters as computed values, so the remembered values stay
    // in step and enabling again writes the computed scale whenever it differs from 1.
    SetScaleFactor(1);
    SetReferencePixelsPerUnit(100);
    UIBehaviour::OnDisableBody();
}

void CanvasScaler::UpdateBody()
{
    Handle();
}

void CanvasScaler::HandleBody()
{
    // A nested canvas is left alone; only a root canvas is scaled here.
    if (!Object::op_Implicit(m_Canvas) || !m_Canvas->get_isRootCanvas())
        return;
    // World space is tested before the scale mode, so m_UiScaleMode has no effect on such a
    // canvas.
    if (m_Canvas->get_renderMode() == RenderMode::WorldSpace)
    {
        HandleWorldCanvas();
        return;
    }
    switch (m_UiScaleMode)
    {
    case ScaleMode::ConstantPixelSize:
        HandleConstantPixelSize();
        break;
    case ScaleMode::ScaleWithScreenSize:
        HandleScaleWithScreenSize();
        break;
    case ScaleMode::ConstantPhysicalSize:
        HandleConstantPhysicalSize();
        break;
    default:
        break;
    }
}

void CanvasScaler::HandleWorldCanvasBody()
{
    Apply(m_DynamicPixelsPerUnit, m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSizeBody()
{
    Apply(m_ScaleFactor, m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleScaleWithScreenSizeBody()
{
    // Both sides are divisors below. With either at 0 the canvas keeps the scale it had.
    if (m_ReferenceResolution.x == 0 || m_ReferenceResolution.y == 0)
        return;
    // A 1920 by 1080 screen with an 800 by 600 reference gives ratios 2.4 and 1.8. Expand takes
    // 1.8, Shrink takes 2.4, and matching at 0.5 gives about 2.08, the square root of their
    // product.
    const float widthRatio = static_cast<float>(Screen::get_width()) / m_ReferenceResolution.x;
    const float heightRatio = static_cast<float>(Screen::get_height()) / m_ReferenceResolution.y;
    float scale = 0;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::MatchWidthOrHeight: {
        // Mixed geometrically: the logarithms are interpolated.
        const float logWidth = Mathf::Log(widthRatio, kLogBase), logHeight = Mathf::Log(heightRatio, kLogBase);
        // Interpolating logarithms makes doubling and halving cancel out: ratios 2 and 0.5 at a
        // match of 0.5 give 1, where a plain average would give 1.25. The base cancels between Log
        // and Pow, so both must use the same one.
        scale = Mathf::Pow(kLogBase, Mathf::Lerp(logWidth, logHeight, m_MatchWidthOrHeight));
        break;
    }
    case ScreenMatchMode::Expand:
        scale = std::min(widthRatio, heightRatio);
        break;
    case ScreenMatchMode::Shrink:
        scale = std::max(widthRatio, heightRatio);
        break;
    default:
        break;
    }
    Apply(scale, m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPhysicalSizeBody()
{
    if (m_DefaultSpriteDPI == 0)
        return;
    const float screenDpi = Screen::get_dpi();
    // A reported density of 0 means the screen's value is unknown, and the fallback stands in.
    const float dpi = screenDpi == 0 ? m_FallbackScreenDPI : screenDpi;
    const float unitsPerInch = UnitsPerInch(m_PhysicalUnit);
    // With 96 dots per inch, Points, 100 reference pixels per unit and a sprite density of 96, the
    // scale is 96 / 72, about 1.33, and the reference value is 100 * 72 / 96 = 75.
    Apply(dpi / unitsPerInch, m_ReferencePixelsPerUnit * unitsPerInch / m_DefaultSpriteDPI);
}

void CanvasScaler::Apply(float scale, float referencePixels)
{
    // Both values are checked before either is written, so a bad one cannot leave the canvas with
    // half of a new pair.
    if (!std::isfinite(scale) || !std::isfinite(referencePixels))
        return;
    SetScaleFactor(scale);
    SetReferencePixelsPerUnit(referencePixels);
}

void CanvasScaler::SetScaleFactor(float value)
{
    // A canvas destroyed before the scaler has nothing to take.
    if (value == m_PrevScaleFactor || !Object::op_Implicit(m_Canvas))
        return;
    m_Canvas->set_scaleFactor(value);
    // Recorded after the write, so a call that returned early for lack of a canvas is not taken as
    // done.
    m_PrevScaleFactor = value;
}

void CanvasScaler::SetReferencePixelsPerUnit(float value)
{
    // A canvas destroyed before the scaler has nothing to take.
    if (value == m_PrevReferencePixelsPerUnit || !Object::op_Implicit(m_Canvas))
        return;
    m_Canvas->set_referencePixelsPerUnit(value);
    m_PrevReferencePixelsPerUnit = value;
}
}
