#pragma once
// OvrinEngine.GUIElement, GUIText, GUITexture, GUILayer and TextMesh (TextElements.tav).

#include "Managed/Engine/Text/TextElements.tav.h"
