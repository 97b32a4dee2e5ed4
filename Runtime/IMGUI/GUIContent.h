#pragma once
// What a control shows: a text, a tooltip and an image (a texture's instance ID, 0 = none).

#include "Runtime/Text/UTF16String.h"

#include <cstdint>

struct GUIContent
{
    UTF16String m_Text;
    UTF16String m_Tooltip;
    int32_t m_Image = 0;
};
