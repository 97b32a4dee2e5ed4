/*
 * Puts its transform in root while enabled, and clears only its own.
 */
#include "Managed/UIKit/UIDragDropRoot.tav.h"

namespace uikit
{
void UIDragDropRoot::OnEnable()
{
    root = get_transform();
}

void UIDragDropRoot::OnDisable()
{
    if (ReferenceEquals(root, get_transform()))
        root = nullptr;
}
}
