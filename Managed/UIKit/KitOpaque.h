#pragma once
// When a widget may draw without blending: where nothing shows through it, the quad's pixels
// replace the ones under it whether blended or not, and the software rasteriser skips reading and
// mixing them.

#include "Managed/Engine/Math/Color32.h"
#include "Managed/Engine/Rendering/Texture.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"

namespace uikit
{
// Neither the widget nor a panel above it lets anything through, in a panel that does not clip (the
// clip shader cuts and fades through alpha, so it always blends). A change of either alpha or of
// the clipping gives the widget's batch another material, so its panel rebuilds it.
inline bool LetsNothingThrough(const UIWidget& widget)
{
    Ref<UIPanel> panel = widget.panel;
    return widget.mColor.a >= 1.0f && ovrinengine::Object::op_Implicit(panel) && panel->get_clipping() == UIPanel::Clipping::None &&
           panel->FinalAlpha() >= 1.0f;
}

// The colour the widget's call writes is white in every channel, so it multiplies nothing.
inline bool DrawsWhite(const UIWidget& widget)
{
    const ovrinengine::Color32 bytes = ovrinengine::Color32::op_Implicit(widget.mColor);
    return bytes.r == 255 && bytes.g == 255 && bytes.b == 255;
}

// The texture's format stores no alpha, so every texel samples at alpha 1 (a screenshot, an opaque
// picture). Formats with a punch-through or packed alpha, and textures of unknown format, do not.
inline bool SamplesOpaque(Ref<ovrinengine::Texture> texture)
{
    Ref<ovrinengine::Texture2D> plain = tavrec::vm::As<ovrinengine::Texture2D>(tavrec::vm::ObjectRef(texture));
    if (!ovrinengine::Object::op_Implicit(plain))
        return false;
    using Format = ovrinengine::TextureFormat;
    switch (plain->get_format())
    {
    case Format::RGB24:
    case Format::RGB565:
    case Format::ETC_RGB4:
    case Format::ETC2_RGB:
    case Format::PVRTC_RGB2:
    case Format::PVRTC_RGB4:
    case Format::ATC_RGB4:
        return true;
    default:
        return false;
    }
}
}
