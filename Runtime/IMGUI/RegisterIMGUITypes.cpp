#include "Runtime/IMGUI/RegisterIMGUITypes.h"

#include "Runtime/IMGUI/GUISkinDrawing.h"

// The GUI element and layer classes register from the Text area, below this one; the immediate-mode
// GUI has no class of its own, only its clipped drawing to install under the styles.
void RegisterIMGUITypes()
{
    InstallGUISkinDrawing();
}
