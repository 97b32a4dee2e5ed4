// The class-library native calls against what a C++ or Python user would reach for: splitting
// against std::string, decimal arithmetic against Python's decimal module (timed in its own
// process, so the ratio is rough), and the deflate layer against gzip on the same bytes.

#include "libtavrec/icalls/Decimal.h"
#include "libtavrec/icalls/DeflateStream.h"
#include "libtavrec/icalls/StringCalls.h"
#include "libtavrec/vm/Managed.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tavrec::vm;
using namespace tavrec::icalls;

namespace
{
void StartRuntime()
{
    Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
}

// One line of comma-separated fields, as a data table row.
std::string TableRow()
{
    std::string row;
    for (int i = 0; i < 40; ++i)
    {
        if (i > 0)
            row += ',';
        row += std::to_string(i * 7919 % 1000);
        if (i % 5 != 0)
            row += 'x';
    }
    return row;
}

// The peer's strings and their vector on glibc's heap, as a user's would be.
using GlibcString = std::basic_string<char, std::char_traits<char>, GlibcAllocator<char>>;

__attribute__((noinline)) std::vector<GlibcString, GlibcAllocator<GlibcString>> SplitStd(const GlibcString& text, char separator)
{
    std::vector<GlibcString, GlibcAllocator<GlibcString>> pieces;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        pieces.emplace_back(text, start, end - start);
    pieces.emplace_back(text, start);
    return pieces;
}

void BM_StringSplit_VsStdString(benchmark::State& state)
{
    StartRuntime();
    const GlibcString row(TableRow().c_str());
    TavrecString* text = String::New(row.c_str());
    TavrecArray* separators = Array::AllocateOfElementClass(g_CoreClasses.charClass, 1);
    *static_cast<char16_t*>(Array::GetElementAddress(separators, 2, 0)) = u',';
    constexpr int kRepetitions = 200;
    double ours = 0, peer = 0;
    for (auto _ : state)
    {
        ours += SecondsOf([&] {
            for (int i = 0; i < kRepetitions; ++i)
                benchmark::DoNotOptimize(StringCalls::InternalSplit(text, separators, 0x7FFFFFFF, 0));
        });
        peer += SecondsOf([&] {
            for (int i = 0; i < kRepetitions; ++i)
                benchmark::DoNotOptimize(SplitStd(row, ','));
        });
    }
    // Each piece is a new managed string from the collector, where std::string keeps short pieces inline.
    ReportRatio(state, ours, peer, double(state.iterations()) * kRepetitions, 25.0);
}
BENCHMARK(BM_StringSplit_VsStdString);

DecimalValue Value(uint64_t magnitude, uint32_t scale, bool negative = false)
{
    return DecimalValue{(scale << 16) | (negative ? 0x80000000u : 0u), 0, uint32_t(magnitude), uint32_t(magnitude >> 32)};
}

// Nanoseconds per operation of Python's decimal on the same operands (12345.6789 * 0.000123 and
// 1 / 3.7), or 0 when python3 cannot run.
double PythonDecimalNanoseconds(const char* operation)
{
    const std::string command = std::string("python3 -c \"import timeit; n=200000; print(timeit.timeit('") + operation +
                                "', setup='from decimal import Decimal as D; a=D(\\\"12345.6789\\\"); b=D(\\\"0.000123\\\"); "
                                "o=D(1); t=D(\\\"3.7\\\")', number=n)/n*1e9)\"";
    FILE* pipe = popen(command.c_str(), "r");
    double nanoseconds = 0;
    if (pipe != nullptr)
    {
        if (std::fscanf(pipe, "%lf", &nanoseconds) != 1)
            nanoseconds = 0;
        pclose(pipe);
    }
    return nanoseconds;
}

template <class Operation>
void DecimalAgainstPython(benchmark::State& state, const char* pythonOperation, Operation&& operation)
{
    const double peerNanoseconds = PythonDecimalNanoseconds(pythonOperation);
    constexpr int kRepetitions = 10000;
    double ours = 0;
    for (auto _ : state)
        ours += SecondsOf([&] {
            for (int i = 0; i < kRepetitions; ++i)
                operation();
        });
    const double items = double(state.iterations()) * kRepetitions;
    ReportRatio(state, ours, peerNanoseconds * 1e-9 * items, items, 1.5);
}

void BM_DecimalMultiply_VsPythonDecimal(benchmark::State& state)
{
    const DecimalValue a = Value(123456789, 4), b = Value(123, 6);
    DecimalAgainstPython(state, "a*b", [&] {
        DecimalValue product = a;
        benchmark::DoNotOptimize(Decimal::Multiply(&product, &b));
        benchmark::DoNotOptimize(product);
    });
}
BENCHMARK(BM_DecimalMultiply_VsPythonDecimal);

void BM_DecimalDivide_VsPythonDecimal(benchmark::State& state)
{
    const DecimalValue one = Value(1, 0), divisor = Value(37, 1);
    DecimalAgainstPython(state, "o/t", [&] {
        DecimalValue quotient{};
        benchmark::DoNotOptimize(Decimal::Divide(&quotient, &one, &divisor));
        benchmark::DoNotOptimize(quotient);
    });
}
BENCHMARK(BM_DecimalDivide_VsPythonDecimal);

int32_t CountBytes(uint8_t*, int32_t length, intptr_t handle)
{
    *reinterpret_cast<size_t*>(handle) += size_t(length);
    return length;
}

void BM_DeflateCompress_VsGzip(benchmark::State& state)
{
    // 4 MB of words with a little noise, compressed at zlib's default level by both.
    std::vector<uint8_t> data(4 << 20);
    std::mt19937 random(11);
    const char* words[] = {"hero ", "battle ", "stage ", "reward ", "1234 ", "\n"};
    for (size_t i = 0; i < data.size();)
        for (const char* c = words[random() % 6]; *c != '\0' && i < data.size(); ++c)
            data[i++] = random() % 97 == 0 ? uint8_t(random()) : uint8_t(*c);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("tavrec-deflate-bench-" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), long(data.size()));
    const std::string command = "gzip -c -6 < '" + file.string() + "' > /dev/null";
    double ours = 0, peer = 0;
    for (auto _ : state)
    {
        ours += SecondsOf([&] {
            size_t written = 0;
            DeflateStream::ZStream* stream = DeflateStream::CreateZStream(true, true, &CountBytes, intptr_t(&written));
            for (size_t i = 0; i < data.size(); i += 65536)
                DeflateStream::WriteZStream(stream, data.data() + i, 65536);
            DeflateStream::CloseZStream(stream);
            benchmark::DoNotOptimize(written);
        });
        peer += SecondsOf([&] { benchmark::DoNotOptimize(std::system(command.c_str())); });
    }
    std::filesystem::remove(file);
    ReportRatio(state, ours, peer, double(state.iterations()) * double(data.size()), 1.1);
}
BENCHMARK(BM_DeflateCompress_VsGzip)->Unit(benchmark::kMillisecond);
}
