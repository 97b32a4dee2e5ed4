#pragma once
// How many particles a system emits in an interval: by rate per second or per unit the emitter travels, plus up
// to four bursts at fixed times of the cycle. The component emits what it counts.

#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include <cstdint>

class EmissionModule : public ParticleSystemModule
{
public:
    EmissionModule() : ParticleSystemModule(true) {}

    // Rate scalar at least 0 (NaN as 0), burst count at most 4, used burst times at least 0.
    void CheckConsistency();

    // Counts the particles of the interval [fromT, toT] of a cycle of length seconds (toT < fromT when it wrapped);
    // v is the emitter's world velocity, dt the step. rateCount leaves out the bursts. The rate's share is held to
    // room, the particles the system still has space for, and an unbounded rate counts nothing.
    static uint32_t CalculateEmission(ParticleSystemEmissionState& state, uint32_t& totalCount, uint32_t& rateCount,
                                      const ParticleSystemEmissionData& data, const Vector3f& v, float fromT,
                                      float toT, float dt, float length, uint32_t room);

    const ParticleSystemEmissionData& GetEmissionData() const { return m_EmissionData; }
    ParticleSystemEmissionData& GetEmissionData() { return m_EmissionData; }

    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const countNames[] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        static const char* const timeNames[] = {"time0", "time1", "time2", "time3"};
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(m_EmissionData.type, "m_Type");
        transfer.Transfer(m_EmissionData.rate, "rate");
        for (int i = 0; i < ParticleSystemEmissionData::kMaxBursts; ++i)
            transfer.Transfer(m_EmissionData.burstParticleCount[i], countNames[i]);
        for (int i = 0; i < ParticleSystemEmissionData::kMaxBursts; ++i)
            transfer.Transfer(m_EmissionData.burstTime[i], timeNames[i]);
        transfer.Transfer(m_EmissionData.burstCount, "m_BurstCount");
        transfer.Align();
        // A count above the four slots would index past them.
        if (transfer.IsReading() && m_EmissionData.burstCount > ParticleSystemEmissionData::kMaxBursts)
            m_EmissionData.burstCount = ParticleSystemEmissionData::kMaxBursts;
    }

private:
    ParticleSystemEmissionData m_EmissionData;
};
