#pragma once
// The base of every particle system module: whether it runs, transferred before the module's own fields; and
// the shapes several modules share.

#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/Particles/ParticleSystemCurves.h"

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool inEnabled) : enabled(inEnabled) {}
    virtual ~ParticleSystemModule() = default;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;
};

// A module whose value is three curves, one per axis, given in world or emitter-local axes.
template <class Curve>
class AxisCurvesModuleTpl : public ParticleSystemModule
{
public:
    AxisCurvesModuleTpl() : ParticleSystemModule(false) {}

    // The curves, then inWorldSpace; the module's own flags and the alignment follow.
    template <class TransferFunction>
    void TransferAxes(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
    }

    Curve x;
    Curve y;
    Curve z;
    bool inWorldSpace = false;
};

// A module whose value is one curve over the particle's normalized age.
class CurveModule : public ParticleSystemModule
{
public:
    CurveModule() : ParticleSystemModule(false) {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
    }

    MinMaxCurve curve;
};

// A module whose value is one curve over the particle's speed, range mapping speeds to curve times 0 and 1.
class CurveBySpeedModule : public CurveModule
{
public:
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        CurveModule::Transfer(transfer);
        transfer.Transfer(range, "range", 0x200000);
    }

    Vector2f range = Vector2f(0.0f, 1.0f);
};
