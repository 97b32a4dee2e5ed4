#pragma once
// LightProbes: a scene's baked light probes: positions with second-order spherical-harmonics lighting (27
// coefficients each) and a tetrahedral decomposition of the space round them, whose outer cells extend the
// hull to infinity. A position is found by walking from cell to cell; its lighting blends the cell's probes.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class Renderer;

// Rows of a 3 × 4 matrix, stored e00, e01, ... e23.
struct Matrix3x4f
{
    float e[3][4] = {};

    static const char* GetTypeString() { return "Matrix3x4f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[3][4] = {
            {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                transfer.Transfer(e[r][c], kNames[r][c]);
    }
};

struct LightProbeCoefficients
{
    static constexpr int kCount = 27; // sh[3k + c]: basis function k of colour channel c
    float sh[kCount] = {};

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct Tetrahedron
{
    // An outer cell holds its three hull probes in 0..2 and a negative fourth: -1 solves its extrusion as a
    // cubic, any other negative value as a quadratic.
    int32_t indices[4] = {};
    // The cell across the face opposite each corner; an outer cell's third is the inner cell below its face.
    int32_t neighbors[4] = {};
    // Inner cell: rows map (p - corner 3) to the weights of corners 0..2. Outer cell: each row applied to
    // (p, 1) gives one coefficient of the extrusion polynomial.
    Matrix3x4f matrix;

    bool IsOuter() const { return indices[3] < 0; }
    static const char* GetTypeString() { return "Tetrahedron"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class LightProbes : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(LightProbes, NamedObject, 197)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    // Checks what was read: a set whose counts disagree, whose cells name probes or cells it does not
    // hold, or whose numbers are not finite is refused with one error and lights nothing.
    void AfterLoad(int mode) override;
    // Whether the set has cells to walk: none when it is empty or was refused on load.
    bool HasCells() const { return !m_Refused && !tetrahedra.empty(); }

    // The blended coefficients at position; cell is the walk's start (-1: the renderer's remembered cell,
    // else cell 0) and receives the cell found, which the renderer also remembers. Coefficients stay 0 when
    // there are no cells, and whenever the blend is not finite (a degenerate cell, a point far away).
    void GetInterpolatedProbe(const Vector3f& position, Renderer* renderer, float coefficients[27], int& cell,
                              float weights[4], float& extrusion) const;
    // The walk toward the cell holding position; it ends on the last cell tested, with that cell's weights.
    void FindCell(const Vector3f& position, int& cell, float weights[4], float& extrusion, int& steps) const;
    void ComputeCellWeights(int cell, const Vector3f& position, float weights[4], float& extrusion) const;
    void AccumulateCoefficients(int cell, const float weights[4], float coefficients[27]) const;

    std::vector<Vector3f> bakedPositions;
    std::vector<LightProbeCoefficients> bakedCoefficients;
    std::vector<Tetrahedron> tetrahedra;
    std::vector<Vector3f> hullRays;

private:
    // A cell or probe index the arrays do not hold: such a file reads as having no usable cell there.
    bool IsUsableCell(int cell) const;
    // What makes the arrays unusable, or empty when nothing does.
    std::string FindDamage() const;

    bool m_Refused = false;
};

// The extrusion t of a cubic outer cell: the largest real root of t³ + A·t² + B·t + C, in closed form.
double SolveLightProbeCubic(double A, double B, double C);

// The light probes the loaded level's lightmap settings name, or null.
LightProbes* GetLightProbes();

void RegisterClassCallbacks_LightProbes();
