// The benchmarks' main: the library's, with the census of what each benchmark leaves behind
// (BenchCensus.h) taken after its runs and written into them before either reporter sees them.

#include "bench/Support/BenchCensus.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
using Run = benchmark::BenchmarkReporter::Run;

struct CensusCount
{
    BenchCensusEntry entry;
    int64_t last = -1;
    // What the running benchmark made and declared kept on purpose, and why.
    int64_t kept = 0;
    std::string keptWhy;
};

std::vector<CensusCount>& CensusCounts()
{
    static std::vector<CensusCount> counts;
    return counts;
}

// Set once the counts before the first benchmark are taken: what is made before is their base.
bool g_CensusBegun = false;

std::vector<void (*)()>& EveryTearDown()
{
    static std::vector<void (*)()> tearDowns;
    return tearDowns;
}

std::vector<std::function<void()>>& TearDowns()
{
    static std::vector<std::function<void()>> tearDowns;
    return tearDowns;
}

// Each benchmark's runs with the counters of what it left, taken once for both reporters: the
// n-th report of either is the n-th census.
class Census
{
public:
    // The counts before the first benchmark (once, for whichever reporter starts first).
    void Begin()
    {
        if (m_Begun)
            return;
        m_Begun = true;
        g_CensusBegun = true;
        for (CensusCount& count : CensusCounts())
        {
            count.last = count.entry.count();
            if (count.entry.explain != nullptr)
                count.entry.explain(nullptr);
        }
    }
    const std::vector<Run>& Amended(size_t report, const std::vector<Run>& runs)
    {
        if (report == m_Taken)
        {
            m_Runs = runs;
            Take();
            ++m_Taken;
        }
        return m_Runs;
    }

private:
    void Take()
    {
        for (const std::function<void()>& tearDown : std::exchange(TearDowns(), {}))
            tearDown();
        for (void (*tearDown)() : EveryTearDown())
            tearDown();
        for (CensusCount& count : CensusCounts())
        {
            const int64_t now = count.entry.count();
            if (now < 0)
                continue;
            const int64_t before = count.last < 0 ? now : count.last;
            // The next benchmark is judged from here: a leftover is reported once, by the one that left it.
            count.last = now;
            const int64_t kept = std::exchange(count.kept, 0);
            const std::string keptWhy = std::exchange(count.keptWhy, {});
            const std::string name = m_Runs.empty() ? std::string("a benchmark") : m_Runs.front().benchmark_name();
            if (kept > 0)
                std::cerr << "census: " << name << " keeps " << kept << " " << count.entry.what << " on purpose (" << keptWhy << ")\n";
            const bool left = now - before - kept > count.entry.tolerance;
            if (left)
            {
                std::cerr << "census: " << name << " left " << now - before - kept << " more " << count.entry.what << " than it found ("
                          << before << " -> " << now << ")\n";
                for (Run& run : m_Runs)
                    run.counters[count.entry.counter] = double(now - before - kept);
            }
            if (count.entry.explain != nullptr)
                count.entry.explain(left ? name.c_str() : nullptr);
        }
    }

    bool m_Begun = false;
    size_t m_Taken = 0;
    std::vector<Run> m_Runs;
};

// A reporter's runs through the census.
class CensusReporter final : public benchmark::BenchmarkReporter
{
public:
    CensusReporter(benchmark::BenchmarkReporter& inner, Census& census) : m_Inner(inner), m_Census(census) {}

    bool ReportContext(const Context& context) override
    {
        // The library hands the file's streams to the reporter it was given.
        m_Inner.SetOutputStream(&GetOutputStream());
        m_Inner.SetErrorStream(&GetErrorStream());
        m_Census.Begin();
        return m_Inner.ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override { m_Inner.ReportRuns(m_Census.Amended(m_Reports++, runs)); }
    void Finalize() override { m_Inner.Finalize(); }

private:
    benchmark::BenchmarkReporter& m_Inner;
    Census& m_Census;
    size_t m_Reports = 0;
};

// The value of --name=value among the arguments, or fallback.
std::string FlagValue(int argc, char** argv, std::string_view name, std::string fallback)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view argument = argv[i];
        if (argument.size() > name.size() + 3 && argument.substr(0, 2) == "--" && argument.substr(2, name.size()) == name &&
            argument[name.size() + 2] == '=')
            fallback = std::string(argument.substr(name.size() + 3));
    }
    return fallback;
}
}

void AfterThisBenchmark(std::function<void()> tearDown)
{
    TearDowns().push_back(std::move(tearDown));
}

void KeptOnPurpose(const char* why, const std::function<void()>& make)
{
    std::vector<int64_t> before;
    if (g_CensusBegun)
        for (const CensusCount& count : CensusCounts())
            before.push_back(count.entry.count());
    make();
    for (size_t i = 0; i < before.size(); ++i)
    {
        CensusCount& count = CensusCounts()[i];
        const int64_t after = count.entry.count();
        // An area started by make has its base taken at the next census: its start is no leftover.
        if (before[i] < 0 || after <= before[i])
            continue;
        count.kept += after - before[i];
        count.keptWhy += (count.keptWhy.empty() ? "" : "; ") + std::string(why);
    }
}

bool AfterEveryBenchmark(void (*tearDown)())
{
    EveryTearDown().push_back(tearDown);
    return true;
}

bool AddBenchCensus(const BenchCensusEntry& entry)
{
    CensusCounts().push_back(CensusCount{entry});
    return true;
}

int main(int argc, char** argv)
{
    // Read before Initialize takes the library's flags out.
    const bool toFile = !FlagValue(argc, argv, "benchmark_out", "").empty();
    const std::string fileFormat = FlagValue(argc, argv, "benchmark_out_format", "json");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Census census;
    CensusReporter display(*benchmark::CreateDefaultDisplayReporter(), census);
    std::unique_ptr<benchmark::BenchmarkReporter> fileFormatter;
    if (toFile && fileFormat == "json")
        fileFormatter = std::make_unique<benchmark::JSONReporter>();
    else if (toFile && fileFormat == "console")
        fileFormatter = std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_None);
    // Another format goes to the library's own file reporter, without the census's counters.
    std::unique_ptr<CensusReporter> file = fileFormatter ? std::make_unique<CensusReporter>(*fileFormatter, census) : nullptr;
    benchmark::RunSpecifiedBenchmarks(&display, file.get());
    benchmark::Shutdown();
    return 0;
}
