#pragma once
// The base of every particle system module: whether it runs, transferred before the module's own fields.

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
