#pragma once
// The MeshTexture area's part of start-up.

// Registers the class callbacks of the mesh and texture classes. The player's start-up
// calls it with the other areas' in layer order, before the registry is built.
void RegisterMeshTextureTypes();
