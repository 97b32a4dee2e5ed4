#pragma once
// The Sprites area's part of start-up.

// Registers the sprite classes and hands the textures the sprites' refresh. The player's start-up calls it
// with the other areas' in layer order, before the registry is built.
void RegisterSpritesTypes();
