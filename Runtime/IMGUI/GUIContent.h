#pragma once
// What a control shows: a text, a tooltip and an image (a texture's instance ID, 0 = none).

#include "Runtime/Text/UTF16String.h"

#include <cstdint>

struct GUIContent
{
    // The native half of filling from a managed content: the strings are borrowed (null or empty
    // gives an empty view) and the image is kept only while it names a live texture. Inline: each
    // control a script draws fills the temporary content.
    void FillBorrowed(TavrecString* text, TavrecString* tooltip, int32_t imageInstanceID)
    {
        m_Text.BorrowScriptString(text);
        m_Tooltip.BorrowScriptString(tooltip);
        // Most contents have no image: nothing to look up.
        m_Image = imageInstanceID != 0 ? LiveTextureID(imageInstanceID) : 0;
    }
    // A null managed content is no error for the caller: a warning, then empty content.
    void FillFromNull();

    // The instance ID when it names a live texture, else 0.
    static int32_t LiveTextureID(int32_t instanceID);

    UTF16String m_Text;
    UTF16String m_Tooltip;
    int32_t m_Image = 0;
};
