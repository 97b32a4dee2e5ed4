#pragma once
// OvrinEngine.GUIUtility, GUIClip, GUIStateObjects, GUISettings and ExitGUIException
// (GUIUtility.tav): the script side of control IDs, the hot control, the clipboard, the default
// skin and the frame around each OnGUI call.

#include "Managed/Engine/GUI/GUIUtility.tav.h"
