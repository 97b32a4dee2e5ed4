/*
 * Checks image IDs against live textures, giving 0 for one that resolves to none, and fills empty
 * content with a warning for null.
 */
#include "Runtime/IMGUI/GUIContent.h"

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

int32_t GUIContent::LiveTextureID(int32_t instanceID)
{
    const Texture* image = PPtr<Texture>(instanceID).Resolve();
    return image != nullptr ? image->GetInstanceID() : 0;
}

void GUIContent::FillFromNull()
{
    WarningString("GUIContent is null. Use GUIContent.none.");
    FillBorrowed(nullptr, nullptr, 0);
}
