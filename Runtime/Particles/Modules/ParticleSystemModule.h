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
