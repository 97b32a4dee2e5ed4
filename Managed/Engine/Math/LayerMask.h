#pragma once
// OvrinEngine.LayerMask (LayerMask.tav).

#include "Managed/Engine/Math/LayerMask.tav.h"

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
inline int32_t LayerMask::get_value() { return m_Mask; }
inline void LayerMask::set_value(int32_t value) { m_Mask = value; }
inline int32_t LayerMask::op_ImplicitBody(LayerMask mask)
{
    return mask.m_Mask;
}
inline LayerMask LayerMask::op_ImplicitBody(int32_t intVal)
{
    LayerMask mask;
    mask.m_Mask = intVal;
    return mask;
}
inline StringRef LayerMask::LayerToNameBody(int32_t layer)
{
    return Calls::LayerToName::Call(layer);
}
inline int32_t LayerMask::NameToLayerBody(StringRef layerName)
{
    return Calls::NameToLayer::Call(layerName);
}
inline int32_t LayerMask::GetMaskBody(ArrayRef<StringRef> layerNames)
{
    int32_t mask = 0;
    for (int32_t i = 0; i < layerNames->Length(); ++i)
    {
        // A name that names no layer (-1) adds no bit: a shift by -1 would set bit 31 in managed code.
        const int32_t layer = NameToLayer(layerNames->Get(i));
        if (layer >= 0 && layer < 32)
            mask |= int32_t(1u << layer);
    }
    return mask;
}
}
