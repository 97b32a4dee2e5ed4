// CrowdPhaseTimes on the steady clock.

#include "Runtime/NavMesh/Crowd/CrowdProfiler.h"

#include <chrono>

namespace
{
// Sums elapsed nanoseconds per label: beginSample stamps a start and endSample adds the time since
// it, so a begin must come first. Labels outside the table are ignored on writing and read as -1.
int64_t crowdProfilerNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool crowdProfilerLabel(int label)
{
    return label >= 0 && label < CrowdProfiler::kLabelCount;
}
} // namespace

void CrowdPhaseTimes::beginSample(int label)
{
    if (crowdProfilerLabel(label))
        m_started[label] = crowdProfilerNow();
}

void CrowdPhaseTimes::endSample(int label)
{
    if (crowdProfilerLabel(label))
        m_total[label] += crowdProfilerNow() - m_started[label];
}

// Start stamps stay, so a sample still open across a reset later adds its full time.
void CrowdPhaseTimes::reset()
{
    for (int64_t& total : m_total)
        total = 0;
}

int64_t CrowdPhaseTimes::getSampleTime(int label) const
{
    return crowdProfilerLabel(label) ? m_total[label] : -1;
}
