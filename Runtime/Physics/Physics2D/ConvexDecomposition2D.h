#pragma once
// Splits closed paths (odd winding: inner paths cut holes) into convex pieces of at most 8 vertices,
// counter-clockwise: the GLU tessellator gives triangles, which are then merged across shared edges
// while the union stays convex and small enough for a Box2D polygon.

#include "Runtime/ObjectModel/Math/Vector2.h"

#include <vector>

using ConvexPiece2D = std::vector<Vector2f>;

std::vector<ConvexPiece2D> DecomposeToConvexPieces(const std::vector<std::vector<Vector2f>>& paths,
                                                   int maxVertices = 8);
// Twice the signed area (positive counter-clockwise).
float SignedArea2(const std::vector<Vector2f>& polygon);
