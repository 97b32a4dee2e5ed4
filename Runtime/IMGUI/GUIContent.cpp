#include "Runtime/IMGUI/GUIContent.h"

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

void GUIContent::FillBorrowed(TavrecString* text, TavrecString* tooltip, int32_t imageInstanceID)
{
    m_Text.BorrowScriptString(text);
    m_Tooltip.BorrowScriptString(tooltip);
    // Most contents have no image: nothing to look up.
    const Texture* image = imageInstanceID != 0 ? PPtr<Texture>(imageInstanceID).Resolve() : nullptr;
    m_Image = image != nullptr ? image->GetInstanceID() : 0;
}

void GUIContent::FillFromNull()
{
    WarningString("GUIContent is null. Use GUIContent.none.");
    FillBorrowed(nullptr, nullptr, 0);
}
