#pragma once
// The AssetFiles area's part of start-up.

// Registers the class callbacks of the asset classes of the file layer: text assets, asset bundles,
// preload data. The player's start-up calls it with the other areas' in layer order, before the
// registry is built.
void RegisterAssetFilesTypes();
