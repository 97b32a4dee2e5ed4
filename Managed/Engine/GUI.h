#pragma once
// OvrinEngine.GUI and GUILayoutUtility (GUI.tav): the controls scripts draw from OnGUI, and the
// engine's window list.

#include "Managed/Engine/GUI.tav.h"
