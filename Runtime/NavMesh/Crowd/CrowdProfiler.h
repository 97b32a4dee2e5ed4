#pragma once
// CrowdProfiler: what a crowd step reports its phases to. The base does nothing; CrowdPhaseTimes
// adds up the time of each labelled phase.

#include <cstdint>

class CrowdProfiler
{
public:
    // Labels of the timed phases of a step.
    static constexpr int kLabelGrid = 4;
    static constexpr int kLabelMoveRequests = 6;
    static constexpr int kLabelCount = 8;

    CrowdProfiler() = default;
    virtual ~CrowdProfiler() = default;
    virtual void beginStep() {}
    virtual void endStep() {}
    virtual void beginSample(int label) { (void)label; }
    virtual void endSample(int label) { (void)label; }
    virtual void reset() {}
    // The accumulated time of a label in nanoseconds; -1 when the profiler keeps none.
    virtual int64_t getSampleTime(int label) const
    {
        (void)label;
        return -1;
    }

    // Whether the crowd reports at all, and whether it reports phase times.
    uint8_t enabled = 1;
    uint8_t timersEnabled = 1;
};

class CrowdPhaseTimes : public CrowdProfiler
{
public:
    void beginSample(int label) override;
    void endSample(int label) override;
    void reset() override;
    int64_t getSampleTime(int label) const override;

private:
    int64_t m_started[kLabelCount] = {};
    int64_t m_total[kLabelCount] = {};
};
