#pragma once
// The MeshRenderers area's part of start-up.

// Registers the class callbacks of the renderers that draw meshes, lines and trails. They derive
// from the Rendering area's Renderer, so they sit above it while meshes and textures sit below.
void RegisterMeshRenderersTypes();
