#include "Runtime/IMGUI/RegisterIMGUITypes.h"

// The GUI element and layer classes register from the Text area, below this one; the immediate-mode
// GUI has no class of its own to register yet.
void RegisterIMGUITypes()
{
}
