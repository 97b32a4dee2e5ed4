#pragma once
// What a control shows: a text, a tooltip and an image (a texture's instance ID, 0 = none).

#include "Runtime/Text/UTF16String.h"

#include <cstdint>

struct GUIContent
{
    // The native half of filling from a managed content: the strings are borrowed (null or empty
    // gives an empty view) and the image is kept only while it names a live texture.
    void FillBorrowed(TavrecString* text, TavrecString* tooltip, int32_t imageInstanceID);
    // A null managed content is no error for the caller: a warning, then empty content.
    void FillFromNull();

    UTF16String m_Text;
    UTF16String m_Tooltip;
    int32_t m_Image = 0;
};
