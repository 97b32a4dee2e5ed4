// Scanning and parsing the shader texts of the content folder, against a stated 50 MB/s on one
// core (20 ns per byte as the peer). Beside it, a loop that counts the line ends of the same bytes:
// what touching every byte once costs on this machine.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Fragmora/ParseContext.h"
#include "bench/Support/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> ShaderTexts()
{
    std::vector<std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(OVRIN_SHADER_FOLDER))
        if (entry.path().extension() == ".shader")
        {
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            texts.push_back(text.str());
        }
    return texts;
}

__attribute__((noinline)) size_t CountLineEnds(const std::string& text)
{
    size_t count = 0;
    for (const char c : text)
        count += c == '\n';
    return count;
}

void BM_FragmoraScanAndParseFolder_VsStated50MBps(benchmark::State& state)
{
    constexpr double kStatedSecondsPerByte = 20e-9;
    const std::vector<std::string> texts = ShaderTexts();
    double bytes = 0;
    for (const std::string& text : texts)
        bytes += static_cast<double>(text.size());
    double oursSeconds = 0, lineEndSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        oursSeconds += SecondsOf([&] {
            for (const std::string& text : texts)
            {
                Fragmora::ShaderErrors errors;
                const auto shader = Fragmora::RunParser(text.data(), text.size(), kRendererGLES30, errors);
                if (shader == nullptr)
                    state.SkipWithError("a shader of the folder failed to parse");
                benchmark::DoNotOptimize(shader.get());
            }
        });
        lineEndSeconds += SecondsOf([&] {
            for (const std::string& text : texts)
                KeepValue(CountLineEnds(text));
        });
        ++iterations;
    }
    const double items = bytes * iterations;
    ReportRatio(state, oursSeconds, items * kStatedSecondsPerByte, items, 1.0);
    state.counters["line_end_loop_ns"] = items > 0 ? lineEndSeconds * 1e9 / items : 0;
    state.counters["bytes"] = bytes;
}
BENCHMARK(BM_FragmoraScanAndParseFolder_VsStated50MBps)->Unit(benchmark::kMicrosecond);
}
