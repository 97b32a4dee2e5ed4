#pragma once
// The procedural benchmarks' brick material (value noise, a multiply blend over bricks whose mortar
// follows an input, normal from height) at 512 x 512, and its two computations outside the texture
// system: by the kit from an input change to the taken output, and by the same generator functions
// called directly in a plain loop over buffers made once (what a user of the functions alone would
// write, the peer).

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralKitGenerators.h"
#include "Platform/ProceduralKit/ProceduralKitPackage.h"
#include "bench/Support/BenchRatio.h"
#include "tools/ProceduralPackage/PackageDescription.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace brickbench
{
using namespace ProceduralKit;

constexpr uint32_t kBenchSide = 512;

inline constexpr const char* kBrickBench = R"(input $outputsize int2 9 9
input $randomseed int1 5
input mortar float1 0.8
node bricks bricks : 8 4 0.08 0.7 0.3 0.2 1 mortar mortar mortar 1
node grain valuenoise : 16 $randomseed
node wall blend grain bricks : 3 0.5
node bump normal grain : 2
output diffuse wall id 1
output normal bump id 2
)";

struct KitBench
{
    Context* context = nullptr;
    Handle* handle = nullptr;
    int mortar = -1;
    std::vector<uint8_t> m_Linked;
    KitBench()
    {
        ContextInit(&context, nullptr, kEngineApiVersion, 0);
        m_Linked = ProceduralPackage::LinkedDataOf(ProceduralPackage::PackageFromDescription(kBrickBench));
        HandleInit(&handle, context, m_Linked.data(), m_Linked.size(), nullptr);
        InputDescription description;
        for (uint32_t i = 0; HandleGetInputDesc(handle, i, &description) == kResultOk; ++i)
            if (std::string(description.name) == "mortar")
                mortar = static_cast<int>(i);
    }
    ~KitBench()
    {
        HandleRelease(handle);
        ContextRelease(context);
    }
    void Generate(float value)
    {
        HandleSetInput(handle, 0, static_cast<uint32_t>(mortar), kInputFloat1, &value, nullptr);
        const uint32_t outputs[2] = {1, 2};
        HandlePushOutputs(handle, kFlagOutputs, outputs, 2, nullptr);
        HandleStart(handle, 0);
        for (uint32_t id : outputs)
        {
            SubstanceTextureData data;
            if (HandleGetOutputTexture(handle, kFlagByIdentifier, id, 1, &data) == kResultOk)
            {
                KeepValue(static_cast<const uint8_t*>(data.pixels)[0]);
                std::free(data.pixels);
            }
        }
    }
};

// The same nodes evaluated straight into buffers made once, quantized into two RGBA8 images.
struct DirectBench
{
    std::vector<float> bricks, grain, wall, bump, scratch;
    std::vector<uint8_t> diffuse, normal;
    DirectBench()
        : bricks(kBenchSide * kBenchSide * 4), grain(bricks.size()), wall(bricks.size()), bump(bricks.size()),
          scratch(bricks.size()), diffuse(bricks.size()), normal(bricks.size())
    {
    }
    void Generate(float mortar)
    {
        const FloatImage b{bricks.data(), kBenchSide, kBenchSide}, g{grain.data(), kBenchSide, kBenchSide};
        const FloatImage w{wall.data(), kBenchSide, kBenchSide}, n{bump.data(), kBenchSide, kBenchSide};
        const float brickParameters[11] = {8, 4, 0.08f, 0.7f, 0.3f, 0.2f, 1, mortar, mortar, mortar, 1};
        const float grainParameters[2] = {16, 5};
        const float blendParameters[2] = {3, 0.5f};
        const float normalParameters[1] = {2};
        const ImageSource none;
        EvaluateNode(kOpBricks, brickParameters, nullptr, none, b, scratch.data());
        EvaluateNode(kOpValueNoise, grainParameters, nullptr, none, g, scratch.data());
        const FloatImage* blendSources[2] = {&g, &b};
        EvaluateNode(kOpBlend, blendParameters, blendSources, none, w, scratch.data());
        const FloatImage* normalSources[1] = {&g};
        EvaluateNode(kOpNormalFromHeight, normalParameters, normalSources, none, n, scratch.data());
        for (size_t i = 0; i < wall.size(); ++i)
            diffuse[i] = QuantizeChannel(wall[i]), normal[i] = QuantizeChannel(bump[i]);
        KeepValue(diffuse[0]);
        KeepValue(normal[0]);
    }
};
} // namespace brickbench
