#pragma once
// The built-in primitives as meshes, centred on the origin, triangles wound clockwise seen from
// outside (the engine's front faces), with unit normals and uvs over [0, 1]; the light volumes
// carry positions and normals only.

#include <string>
#include <vector>

class Mesh;

enum class PrimitiveMeshKind
{
    Cube,   // 1 × 1 × 1, four vertices a face
    Sphere, // diameter 1, 24 segments round and 16 from pole to pole
    Plane,  // 10 × 10 in x and z facing +y, 10 × 10 quads
    Quad,   // 1 × 1 in x and y facing -z
    // The light volumes, which enclose the light's reach at scale 1.
    CoarseSphere, // an icosahedron around the unit sphere (20 faces)
    FineSphere,   // the icosahedron split twice, around the unit sphere (320 faces)
    Pyramid,      // apex at the origin, opening along +z to a square base of half-size 1 at z = 1
};

// Replaces the mesh's geometry with the primitive's and names it.
void BuildPrimitiveMesh(Mesh& mesh, PrimitiveMeshKind kind);
// The primitive a default-resources file name stands for; false for any other name.
bool PrimitiveMeshKindForResource(const char* resourceName, PrimitiveMeshKind& kind);

// The primitive of a default-resources name as one mesh for the process, made on first use: what
// the player's built-in resources answer, for tests and benchmarks without them; null for another
// name. The meshes made so far by name, and their destruction.
Mesh* SharedPrimitiveMesh(const char* resourceName);
std::vector<std::string> SharedPrimitiveMeshNames();
void DestroySharedPrimitiveMeshes();
