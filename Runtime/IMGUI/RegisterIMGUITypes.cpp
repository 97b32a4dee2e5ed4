#include "Runtime/IMGUI/RegisterIMGUITypes.h"

#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/IMGUI/GUILayer.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUITexture.h"

void RegisterIMGUITypes()
{
    AddClassCallbacks_GUILayer();
    AddClassCallbacks_GUITexture();
    AddClassCallbacks_GUIText();
    AddClassCallbacks_GUIElement();
}
