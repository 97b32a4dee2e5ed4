/*
 * Turns a four-bit edge mask into triangles and then into a cached strip. BuildPatchTriangles lays
 * down regions that meet without overlap: the middle of each stitched edge, the corners those
 * edges touch, and a plain grid over the rest. The edge and corner code leaves out the odd
 * vertices of a stitched border, since the coarser neighbour has none there and a crack could
 * open. GetPatchIndices runs that build once per mask value and hands out the stored strip
 * afterwards.
 */
#include "Runtime/Terrain/PatchIndices.h"

#include <array>

#include "Runtime/MeshTexture/Mesh/TriangleStrips.h"

namespace
{
enum PatchEdgeBit
{
    kPatchEdgeLeft = 1,
    kPatchEdgeRight = 2,
    kPatchEdgeTop = 4,
    kPatchEdgeBottom = 8,
};

// Vertices run along z first, so one step in x adds 17; the far corner (16, 16) is 16 * 17 + 16 =
// 288.
uint32_t PatchVertex(int x, int z)
{
    return static_cast<uint32_t>(x * 17 + z);
}

void AddPatchTriangle(std::vector<uint32_t>& out, uint32_t a, uint32_t b, uint32_t c)
{
    out.insert(out.end(), {a, b, c});
}

// Six fans along a stitched edge, each over two cells of the coarser neighbour.
void AddStitchedEdge(std::vector<uint32_t>& out, int edge)
{
    for (int k = 0; k < 6; ++k)
    {
        // a and b are even vertices kept on the border; m is the odd one between them, used on the
        // inner row alone. The fans span 2 to 14, which leaves cells 0, 1, 14 and 15 along the
        // edge to AddPatchCorner.
        const int a = 2 + 2 * k, m = 3 + 2 * k, b = 4 + 2 * k;
        auto v = PatchVertex;
        switch (edge)
        {
        case kPatchEdgeLeft:
            AddPatchTriangle(out, v(1, a), v(0, a), v(1, m));
            AddPatchTriangle(out, v(0, a), v(0, b), v(1, m));
            AddPatchTriangle(out, v(0, b), v(1, b), v(1, m));
            break;
        case kPatchEdgeRight:
            AddPatchTriangle(out, v(15, a), v(15, m), v(16, a));
            AddPatchTriangle(out, v(16, a), v(15, m), v(16, b));
            AddPatchTriangle(out, v(16, b), v(15, m), v(15, b));
            break;
        case kPatchEdgeTop:
            AddPatchTriangle(out, v(a, 16), v(m, 15), v(a, 15));
            AddPatchTriangle(out, v(m, 15), v(a, 16), v(b, 16));
            AddPatchTriangle(out, v(b, 16), v(b, 15), v(m, 15));
            break;
        default:
            AddPatchTriangle(out, v(a, 0), v(a, 1), v(m, 1));
            AddPatchTriangle(out, v(m, 1), v(b, 0), v(a, 0));
            AddPatchTriangle(out, v(b, 0), v(m, 1), v(b, 1));
            break;
        }
    }
}

struct PatchCorner
{
    int xEdge, zEdge;
    // (b, d) is the inner vertex diagonal to the corner, and c and e point from it into the patch,
    // so subtracting them reaches the border: (1, 15) with +1, -1 gives the corner (0, 16).
    // Mirroring reverses the winding where c and e differ in sign, which flip undoes.
    int b, d, c, e;
    bool flip;
};

constexpr PatchCorner kPatchCorners[4] = {
    {kPatchEdgeLeft, kPatchEdgeTop, 1, 15, +1, -1, true},
    {kPatchEdgeRight, kPatchEdgeTop, 15, 15, -1, -1, false},
    {kPatchEdgeLeft, kPatchEdgeBottom, 1, 1, +1, +1, false},
    {kPatchEdgeRight, kPatchEdgeBottom, 15, 1, -1, +1, true},
};

// The two cells at a corner where a stitched edge meets the other edge.
void AddPatchCorner(std::vector<uint32_t>& out, const PatchCorner& corner, int mask)
{
    const int b = corner.b, d = corner.d, c = corner.c, e = corner.e;
    const uint32_t P = PatchVertex(b, d), X0 = PatchVertex(b - c, d), Xm = PatchVertex(b - c, d - e),
                   Xp = PatchVertex(b - c, d + e), Z0 = PatchVertex(b, d + e), Zm = PatchVertex(b, d - e),
                   Q = PatchVertex(b + c, d), Qm = PatchVertex(b + c, d - e);
    const bool xStitched = (mask & corner.xEdge) == 0;
    const bool zStitched = (mask & corner.zEdge) == 0;
    auto add = [&](uint32_t first, uint32_t second, uint32_t third) {
        if (corner.flip)
            AddPatchTriangle(out, second, first, third);
        else
            AddPatchTriangle(out, first, second, third);
    };
    // With the z border alone stitched, Zm is the odd vertex to skip, so one triangle spans Xm to
    // Qm. The cell beyond X0 stays with the grid loop.
    if (zStitched && !xStitched)
    {
        add(P, Xm, X0);
        add(Qm, P, Q);
        add(P, Qm, Xm);
    }
    else if (xStitched && !zStitched)
    {
        add(Z0, P, Xp);
        add(P, Xm, Xp);
        add(Xm, P, Zm);
    }
    else
    {
        // Both borders skip their odd vertex here, X0 and Zm, and four triangles cover three
        // cells.
        add(P, Xp, Z0);
        add(Qm, P, Q);
        add(P, Xm, Xp);
        add(P, Qm, Xm);
    }
}
} // namespace

std::vector<uint32_t> BuildPatchTriangles(int mask)
{
    mask &= 15;
    std::vector<uint32_t> out;
    // The unstitched patch is the largest, 16 * 16 * 2 = 512 triangles. Each stitched edge saves
    // 8, so mask 0 gives 72 + 16 + 392 = 480.
    out.reserve(512 * 3);
    for (int edge : {kPatchEdgeLeft, kPatchEdgeRight, kPatchEdgeTop, kPatchEdgeBottom})
        if ((mask & edge) == 0)
            AddStitchedEdge(out, edge);
    for (const PatchCorner& corner : kPatchCorners)
    {
        const int edges = corner.xEdge | corner.zEdge;
        if ((mask & edges) != edges)
            AddPatchCorner(out, corner, mask);
    }
    // The grid draws back one cell from each stitched edge, exactly the row that the edge fans and
    // corners have filled.
    const int z0 = (mask & kPatchEdgeBottom) == 0 ? 1 : 0;
    const int z1 = (mask & kPatchEdgeTop) == 0 ? 15 : 16;
    const int x0 = (mask & kPatchEdgeLeft) == 0 ? 1 : 0;
    const int x1 = (mask & kPatchEdgeRight) == 0 ? 15 : 16;
    for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x)
        {
            AddPatchTriangle(out, PatchVertex(x, z), PatchVertex(x, z + 1), PatchVertex(x + 1, z + 1));
            AddPatchTriangle(out, PatchVertex(x, z), PatchVertex(x + 1, z + 1), PatchVertex(x + 1, z));
        }
    return out;
}

const std::vector<uint16_t>& GetPatchIndices(int mask)
{
    static std::array<std::vector<uint16_t>, 16> s_PatchStrips;
    std::vector<uint16_t>& strip = s_PatchStrips[static_cast<size_t>(mask & 15)];
    // An empty strip marks a mask not built yet. A filled one is not touched again, so references
    // handed out earlier stay valid.
    if (strip.empty())
    {
        const std::vector<uint32_t> triangles = BuildPatchTriangles(mask);
        // The patch grid shares no edge between more than two triangles, so the strip always forms.
        std::vector<uint32_t> built;
        Stripify(triangles.data(), static_cast<uint32_t>(triangles.size()), built);
        // Narrowing to 16 bits loses nothing, as the largest vertex index is 288.
        strip.assign(built.begin(), built.end());
    }
    return strip;
}
