#pragma once
// OvrinEngine.Sprite and OvrinEngine.SpriteRenderer (Sprite.tav): forwarded to their bindings.

#include "Managed/Engine/Rendering/Sprite.tav.h"
