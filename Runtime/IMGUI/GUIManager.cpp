#include "Runtime/IMGUI/GUIManager.h"

GUIManager& GetGUIManager()
{
    static GUIManager manager;
    return manager;
}
