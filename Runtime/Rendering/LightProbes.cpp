/*
 * Loads baked light probes, checks them and blends their lighting at a point. AfterLoad runs
 * FindDamage over the arrays and keeps the verdict in m_Refused, which GetInterpolatedProbe
 * consults through HasCells before it does anything else. FindCell then walks the cells, calling
 * ComputeCellWeights on each until no weight is negative, and AccumulateCoefficients sums the
 * probes of the cell it ends on. The renderer's remembered cell carries over between calls, so a
 * later walk can start near its goal.
 */
#include "Runtime/Rendering/LightProbes.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

OVRIN_IMPLEMENT_OBJECT_CLASS(LightProbes)

template <class TransferFunction> void LightProbeCoefficients::Transfer(TransferFunction& transfer)
{
    // Names pair with sh by index; raising kCount without extending this list would leave null
    // names at its end.
    static const char* const kNames[kCount] = {
        "sh[0]",  "sh[1]",  "sh[2]",  "sh[3]",  "sh[4]",  "sh[5]",  "sh[6]",  "sh[7]",  "sh[8]",
        "sh[9]",  "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
        "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    for (int i = 0; i < kCount; ++i)
        transfer.Transfer(sh[i], kNames[i]);
}

template <class TransferFunction> void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndices[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighbors[i]);
    transfer.Transfer(matrix, "matrix");
}

template <class TransferFunction> void LightProbes::Transfer(TransferFunction& transfer)
{
    // m_Refused is not transferred, since AfterLoad works it out from the arrays.
    Super::Transfer(transfer);
    transfer.Transfer(bakedPositions, "bakedPositions", kMetaHidden);
    transfer.Transfer(bakedCoefficients, "bakedCoefficients");
    transfer.Transfer(tetrahedra, "tetrahedra", kMetaHidden);
    transfer.Transfer(hullRays, "hullRays", kMetaHidden);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(LightProbes)

LightProbes* GetLightProbes()
{
    LightmapSettings* settings = LightmapSettingsInstance();
    return settings != nullptr ? settings->m_LightProbes.Resolve() : nullptr;
}

double SolveLightProbeCubic(double A, double B, double C)
{
    // Substituting t = y - A/3 removes the squared term and leaves y³ + 3·p3·y + 2·q2 = 0; the
    // sign of d then tells one real root from three. For A = B = 0 and C = -8, q2 is -4 and d is
    // 16, so x = 8, u = 2 and the root is 2.
    const double a3 = A / 3.0;
    const double p3 = B / 3.0 - a3 * a3;
    const double q2 = a3 * a3 * a3 - a3 * B / 2.0 + C / 2.0;
    const double d = p3 * p3 * p3 + q2 * q2;
    if (d >= 0.0)
    {
        // One real root u - p3/u with u³ = √d - q2, or equally its conjugate with u³ = -√d - q2. For q2 > 0
        // the first is 0 or a difference of near-equal terms (0/0 when p3 = 0), so the conjugate is taken:
        // the same root, from the cube root of larger magnitude.
        const double x = q2 > 0.0 ? -std::sqrt(d) - q2 : std::sqrt(d) - q2;
        // pow gives NaN for a negative base with a fractional exponent, so the sign is taken out
        // first.
        const double u = x > 0.0 ? std::pow(x, 1.0 / 3.0) : -std::pow(-x, 1.0 / 3.0);
        return u == 0.0 ? -a3 : u - p3 / u - a3; // u = 0 only at a triple root
    }
    // Three real roots; the largest. Rounding may carry the cosine's argument just past ±1.
    const double r = std::sqrt(-(p3 * p3 * p3));
    const double phi = std::acos(std::clamp(-q2 / r, -1.0, 1.0));
    const double cube = std::pow(r, 1.0 / 3.0);
    // cube equals √-p3, so the factor is 2·√-p3, and phi / 3 stays within 0..π/3, where the cosine
    // picks the largest root. Roots 1, 2 and 3 (A = -6, B = 11, C = -6) give p3 = -1/3, q2 = 0 and
    // phi = π/2, hence 1 + 2 = 3.
    return (cube - p3 / cube) * std::cos(phi / 3.0) - a3;
}

namespace
{
bool AllFinite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

template <class T> bool AllFinite(const std::vector<T>& elements)
{
    // Only the size is tested, so T must hold nothing but floats; Tetrahedron has integer members,
    // and FindDamage scans just its matrix.
    static_assert(sizeof(T) % sizeof(float) == 0, "records of floats only");
    return AllFinite(reinterpret_cast<const float*>(elements.data()), elements.size() * (sizeof(T) / sizeof(float)));
}
} // namespace

std::string LightProbes::FindDamage() const
{
    // Reports the first problem found. The counts are compared first, so that one number bounds
    // all three probe arrays in the index checks below.
    const size_t probes = bakedPositions.size();
    if (bakedCoefficients.size() != probes || hullRays.size() != probes)
        return FormatLogMessage("%zu positions, %zu coefficient sets and %zu hull rays", probes,
                                bakedCoefficients.size(), hullRays.size());
    if (!AllFinite(bakedPositions) || !AllFinite(bakedCoefficients) || !AllFinite(hullRays))
        return "a probe holds a number that is not finite";
    const size_t cells = tetrahedra.size();
    for (size_t c = 0; c < cells; ++c)
    {
        const Tetrahedron& t = tetrahedra[c];
        for (int i = 0; i < (t.IsOuter() ? 3 : 4); ++i)
            if (t.indices[i] < 0 || size_t(t.indices[i]) >= probes)
                return FormatLogMessage("cell %zu names probe %d of %zu", c, t.indices[i], probes);
        // All four neighbours must exist, for outer cells too: there is no marker for a missing
        // one.
        for (int i = 0; i < 4; ++i)
            if (t.neighbors[i] < 0 || size_t(t.neighbors[i]) >= cells)
                return FormatLogMessage("cell %zu names neighbour %d of %zu cells", c, t.neighbors[i], cells);
        if (!AllFinite(&t.matrix.e[0][0], 12))
            return FormatLogMessage("cell %zu holds a number that is not finite", c);
    }
    return {};
}

void LightProbes::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    const std::string damage = FindDamage();
    // The arrays stay as they were read; the flag alone makes HasCells false.
    m_Refused = !damage.empty();
    if (m_Refused)
        ErrorStringObjectFormat(GetInstanceID(), "The light probes '%s' are damaged (%s) and light nothing",
                                GetName(), damage.c_str());
}

bool LightProbes::IsUsableCell(int cell) const
{
    if (cell < 0 || size_t(cell) >= tetrahedra.size())
        return false;
    // Every corner must name a probe with a position, coefficients and a hull ray; a neighbour outside the
    // cells ends the walk there instead.
    const Tetrahedron& t = tetrahedra[size_t(cell)];
    // The arrays are public and FindCell does not consult m_Refused, so indices are checked
    // against the shortest array here rather than relying on the check at load.
    const size_t probes = std::min({bakedPositions.size(), bakedCoefficients.size(), hullRays.size()});
    for (int i = 0; i < (t.IsOuter() ? 3 : 4); ++i)
        if (t.indices[i] < 0 || size_t(t.indices[i]) >= probes)
            return false;
    return true;
}

void LightProbes::ComputeCellWeights(int cell, const Vector3f& p, float weights[4], float& extrusion) const
{
    // The cell must have passed IsUsableCell, as nothing is range-checked here. An inner cell
    // leaves extrusion untouched.
    const Tetrahedron& t = tetrahedra[size_t(cell)];
    const float(*m)[4] = t.matrix.e;
    if (!t.IsOuter())
    {
        const Vector3f d = p - bakedPositions[size_t(t.indices[3])];
        for (int i = 0; i < 3; ++i)
            weights[i] = m[i][0] * d.x + m[i][1] * d.y + m[i][2] * d.z;
        // The four weights sum to 1, and a negative one means p lies beyond the face opposite that
        // corner.
        weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
        return;
    }
    const Vector3f& h0 = bakedPositions[size_t(t.indices[0])];
    const Vector3f& h1 = bakedPositions[size_t(t.indices[1])];
    const Vector3f& h2 = bakedPositions[size_t(t.indices[2])];
    // The winding of the face decides which side is outer. With h0 at the origin, h1 = (1,0,0) and
    // h2 = (0,1,0), the cross product is (0,0,-1), so p = (0,0,1) gives -1 and is on the inner
    // side.
    const float side = Dot(p - h0, Cross(h2 - h0, h1 - h0));
    extrusion = side;
    if (side < 0.0f)
    {
        // The inner side of the hull face: on to the cell below it.
        weights[0] = weights[1] = weights[2] = 0.0f;
        // Being the smallest weight, this makes FindCell leave through corner 3. Extrusion keeps
        // the negative side value on this path.
        weights[3] = -1.0f;
        return;
    }
    const float A = m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3];
    const float B = m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3];
    const float C = m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3];
    // t0 is how far the face must slide along its hull rays for its plane to pass through p. In
    // the quadratic, A = 1, B = -3 and C = 2 give disc = 1 and t0 = 2. A negative disc, or A and B
    // both near zero, falls back to the unmoved face.
    float t0;
    if (t.indices[3] == -1)
        t0 = float(SolveLightProbeCubic(A, B, C));
    else if (std::fabs(A) >= 1e-5f)
    {
        const float disc = B * B - 4.0f * A * C;
        t0 = disc < 0.0f ? 0.0f : (std::sqrt(disc) - B) * (0.5f / A);
    }
    else
        t0 = std::fabs(B) > 1e-5f ? -C / B : 0.0f;
    extrusion = t0;
    const Vector3f q0 = h0 + hullRays[size_t(t.indices[0])] * t0;
    const Vector3f q1 = h1 + hullRays[size_t(t.indices[1])] * t0;
    const Vector3f q2 = h2 + hullRays[size_t(t.indices[2])] * t0;
    const Vector3f n = Cross(q1 - q0, q2 - q0);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // p lies in the plane of the moved triangle, so c0 and c1 are parallel to n and one component
    // gives the area ratio. Taking the largest avoids dividing by a zero component: n = (0,0,-2)
    // selects z. A triangle without area still yields non-finite weights, which
    // GetInterpolatedProbe discards.
    const int k = ax >= ay && ax >= az ? 0 : (ay >= ax && ay >= az ? 1 : 2);
    const Vector3f c0 = Cross(q2 - q1, p - q1), c1 = Cross(q0 - q2, p - q2);
    weights[0] = c0[k] / n[k];
    weights[1] = c1[k] / n[k];
    weights[2] = 1.0f - weights[0] - weights[1];
    weights[3] = 0.0f;
}

void LightProbes::FindCell(const Vector3f& position, int& cell, float weights[4], float& extrusion,
                           int& steps) const
{
    const int count = int(tetrahedra.size());
    steps = 0;
    if (cell < 0 || cell >= count)
        cell = 0;
    // Weights and extrusion are left unwritten on this return, so a caller has to test the cell
    // before reading them.
    if (count == 0 || !IsUsableCell(cell))
        return;
    int twoBack = -1, oneBack = -1;
    for (;;)
    {
        ComputeCellWeights(cell, position, weights, extrusion);
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return;
        // A point on a shared face can look outside from both sides through rounding. A walk 5, 6,
        // 5 stops at the second visit to 5, and some weight may then be slightly negative.
        if (cell == twoBack)
            return; // back and forth between two cells
        // Across the face opposite the smallest weight; ties go to the higher corner.
        int corner = 3;
        if (weights[0] < weights[1] && weights[0] < weights[2] && weights[0] < weights[3])
            corner = 0;
        else if (weights[1] < weights[2] && weights[1] < weights[3])
            corner = 1;
        else if (weights[2] < weights[3])
            corner = 2;
        const int next = tetrahedra[size_t(cell)].neighbors[corner];
        if (!IsUsableCell(next))
            return; // a damaged neighbour list ends the walk on the last good cell
        twoBack = oneBack;
        oneBack = cell;
        cell = next;
        // Bounds the longer loops that the twoBack test misses to as many moves as there are
        // cells.
        if (++steps >= count)
        {
            cell = oneBack; // the last cell tested, whose weights these are
            return;
        }
    }
}

void LightProbes::AccumulateCoefficients(int cell, const float weights[4], float coefficients[27]) const
{
    const Tetrahedron& t = tetrahedra[size_t(cell)];
    // Adds to what the caller passes, so the array must start at zero. An outer cell's fourth
    // index is a marker and must not be used as a subscript.
    for (int i = 0; i < (t.IsOuter() ? 3 : 4); ++i)
    {
        const LightProbeCoefficients& probe = bakedCoefficients[size_t(t.indices[i])];
        for (int j = 0; j < LightProbeCoefficients::kCount; ++j)
            coefficients[j] += weights[i] * probe.sh[j];
    }
}

void LightProbes::GetInterpolatedProbe(const Vector3f& position, Renderer* renderer, float coefficients[27],
                                       int& cell, float weights[4], float& extrusion) const
{
    // Cleared first, so that each early return below leaves no light.
    for (int j = 0; j < LightProbeCoefficients::kCount; ++j)
        coefficients[j] = 0.0f;
    const int count = int(tetrahedra.size());
    if (!HasCells())
    {
        cell = -1;
        weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
        return;
    }
    // A valid cell from the caller wins over the remembered one. A remembered index that no longer
    // fits these cells is reset to 0 by FindCell.
    if ((cell < 0 || cell >= count) && renderer != nullptr)
        cell = renderer->LastLightProbeCell();
    int steps = 0;
    FindCell(position, cell, weights, extrusion, steps);
    if (!IsUsableCell(cell))
        return;
    // Stored before the finite checks, so the next walk starts here even when this blend is
    // dropped.
    if (renderer != nullptr)
        renderer->LastLightProbeCell() = cell;
    if (!AllFinite(weights, 4))
        return;
    AccumulateCoefficients(cell, weights, coefficients);
    // Finite weights far outside the cloud can still overflow a product: such lighting is none at all.
    if (!AllFinite(coefficients, LightProbeCoefficients::kCount))
        for (int j = 0; j < LightProbeCoefficients::kCount; ++j)
            coefficients[j] = 0.0f;
}

void RegisterClassCallbacks_LightProbes()
{
    RegisterClassCallbacks(LightProbes::kClassID, &LightProbes::RegisterClass, nullptr, nullptr, nullptr);
}
