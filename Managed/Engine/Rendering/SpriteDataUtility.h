#pragma once
// OvrinEngine.Sprites.DataUtility (SpriteDataUtility.tav): forwarded to its bindings.

#include "Managed/Engine/Rendering/SpriteDataUtility.tav.h"
