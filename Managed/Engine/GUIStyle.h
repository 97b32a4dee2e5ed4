#pragma once
// OvrinEngine.GUIStyle, GUIStyleState, GUIContent and GUISkin (GUIStyle.tav): the looks of the
// immediate-mode GUI over the native style records, what controls show, and the skins that find
// styles by name.

#include "Managed/Engine/GUIStyle.tav.h"
