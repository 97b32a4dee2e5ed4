// Every property name read from a file is interned, on the main and the preload thread: a known
// name, found with the table's lock rules in force, against the find a user would otherwise write.

#include "Runtime/ShaderNames/FastPropertyName.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// Names of the lengths shaders and materials use: short user names, built-ins, long ones.
std::vector<std::string> PropertyNames()
{
    std::vector<std::string> names = {"_MainTex", "_Color", "_BumpMap", "_Cutoff", "_Shininess", "_SpecColor",
                                      "_Emission", "_ReflectColor", "_Parallax", "_ParallaxMap", "_DetailTex",
                                      "_LightTextureB0", "white", "ovrin_LightColor0", "ovrin_MatrixV",
                                      "glstate_light2_position", "_glesFrontMaterial.shininess",
                                      "ovrin_ShadowFadeCenterAndType"};
    for (int i = 0; i < 182; ++i)
        names.push_back((i % 2 == 0 ? "_Tint" : "_SecondaryDetailAlbedoMap") + std::to_string(i));
    return names;
}

void BM_InternKnownName_VsUnorderedMapFind(benchmark::State& state)
{
    const std::vector<std::string> names = PropertyNames();
    using PeerMap = std::unordered_map<std::string, int32_t, std::hash<std::string>, std::equal_to<std::string>,
                                       GlibcAllocator<std::pair<const std::string, int32_t>>>;
    PeerMap peer;
    for (const std::string& name : names)
        peer.emplace(name, Fragmora::PropertyID(name.c_str()));
    constexpr int kPasses = 50;
    PairedSideBySide(
        state, 20, double(kPasses) * double(names.size()), 1.2,
        [&] {
            for (int pass = 0; pass < kPasses; ++pass)
                for (const std::string& name : names)
                    KeepValue(Fragmora::PropertyID(name.c_str()));
        },
        [&] {
            for (int pass = 0; pass < kPasses; ++pass)
                for (const std::string& name : names)
                    KeepValue(peer.find(name)->second);
        });
}
BENCHMARK(BM_InternKnownName_VsUnorderedMapFind)->Unit(benchmark::kMillisecond);
}
