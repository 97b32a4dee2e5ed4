// The procedural-texture kit on its own: the package format and its checks, the text description,
// the linker's identifiers, shuffles, constants and selection, the linked data's header, and the
// engine handle's inputs, outputs, image requests, budgets and allocation failures. Each generator's
// pixels are checked against a model written here from the definitions in the kit's README.

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralKitPackage.h"
#include "tools/ProceduralPackage/PackageDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ProceduralKit;

// ---- the model: the README's definitions, written again ----

float ModelUnit(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = seed ^ 0x85EBCA6Bu;
    h ^= static_cast<uint32_t>(x) * 0x27D4EB2Fu;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= static_cast<uint32_t>(y) * 0x165667B1u;
    h = (h ^ (h >> 12)) * 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

int32_t ModelWrap(int32_t value, int32_t scale) { return ((value % scale) + scale) % scale; }
float ModelSmooth(float t) { return t * t * (3.0f - 2.0f * t); }
float ModelLerp(float a, float b, float t) { return a + (b - a) * t; }

uint8_t ModelByte(float value)
{
    return static_cast<uint8_t>(std::floor(std::min(1.0f, std::max(0.0f, value)) * 255.0f + 0.5f));
}

using PixelModel = std::function<void(float u, float v, float rgba[4])>;

// ---- a kit session over one package ----

struct KitSession
{
    Context* context = nullptr;
    LinkerContext* linkerContext = nullptr;
    LinkerHandle* linker = nullptr;
    Handle* handle = nullptr;
    std::vector<uint32_t> completed; // output indices, in order

    static KitSession*& Current()
    {
        static KitSession* current = nullptr;
        return current;
    }

    KitSession()
    {
        Current() = this;
        EXPECT_EQ(ContextInit(&context, this, kEngineApiVersion, 0), kResultOk);
        ContextSetCallback(context, kCallbackOutputCompleted,
                           static_cast<OutputCompletedCallback>([](Handle*, uint32_t index) {
                               Current()->completed.push_back(index);
                           }));
        EXPECT_EQ(LinkerContextInit(&linkerContext, kLinkerApiVersion, kLinkerTarget), kResultOk);
        EXPECT_EQ(LinkerHandleInit(&linker, linkerContext), kResultOk);
    }
    ~KitSession()
    {
        if (handle)
            HandleRelease(handle);
        LinkerHandleRelease(linker);
        LinkerContextRelease(linkerContext);
        if (context)
            ContextRelease(context);
        Current() = nullptr;
    }
    Result Push(const std::vector<uint8_t>& package)
    {
        return LinkerHandlePushAssemblyMemory(linker, package.data(), package.size());
    }
    Result Open()
    {
        const void* data = nullptr;
        size_t size = 0;
        if (Result result = LinkerHandleLink(linker, &data, &size))
            return result;
        return HandleInit(&handle, context, data, size, nullptr);
    }
    int InputIndex(const std::string& name)
    {
        InputDescription description;
        for (uint32_t i = 0; HandleGetInputDesc(handle, i, &description) == kResultOk; ++i)
            if (name == description.name)
                return static_cast<int>(i);
        return -1;
    }
    // Computes the output and takes its pixels (empty when it failed).
    std::vector<uint8_t> Compute(uint32_t identifier, SubstanceTextureData* record = nullptr)
    {
        if (HandlePushOutputs(handle, kFlagOutputs, &identifier, 1, nullptr) != kResultOk ||
            HandleStart(handle, 0) != kResultOk)
            return {};
        SubstanceTextureData data;
        if (HandleGetOutputTexture(handle, kFlagByIdentifier, identifier, 1, &data) != kResultOk)
            return {};
        const uint8_t* pixels = static_cast<const uint8_t*>(data.pixels);
        std::vector<uint8_t> bytes(pixels, pixels + OutputByteSize(data.width, data.height, data.mipCount));
        std::free(data.pixels);
        if (record)
            *record = data;
        return bytes;
    }
};

std::string SizeLine(int log2) { return "input $outputsize int2 " + std::to_string(log2) + " " + std::to_string(log2) + "\n"; }

// Level 0 of an output against the model, channel by channel within `tolerance` 8-bit steps.
void ExpectModel(const std::vector<uint8_t>& pixels, uint32_t size, const PixelModel& model, int tolerance,
                 const std::string& label)
{
    ASSERT_GE(pixels.size(), size_t{size} * size * 4) << label;
    int worst = 0;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
        {
            float rgba[4];
            model((x + 0.5f) / size, (y + 0.5f) / size, rgba);
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(pixels[(y * size + x) * 4 + c]) - int(ModelByte(rgba[c]))));
        }
    EXPECT_LE(worst, tolerance) << label;
}

struct GeneratorCase
{
    const char* name;
    std::string node; // the node line's operation and parameters; the seed is "$randomseed"
    std::function<PixelModel(uint32_t seed)> model;
};

std::vector<GeneratorCase> GeneratorCases()
{
    std::vector<GeneratorCase> cases;
    cases.push_back({"solid", "solid : 0.25 0.5 0.75 1", [](uint32_t) -> PixelModel {
                         return [](float, float, float* p) { p[0] = 0.25f, p[1] = 0.5f, p[2] = 0.75f, p[3] = 1; };
                     }});
    cases.push_back({"linear", "linear : 0 0 0 1 1 0.5 0.25 1 1 0", [](uint32_t) -> PixelModel {
                         return [](float u, float, float* p) {
                             const float a[4] = {0, 0, 0, 1}, b[4] = {1, 0.5f, 0.25f, 1};
                             for (int c = 0; c < 4; ++c)
                                 p[c] = ModelLerp(a[c], b[c], std::min(1.0f, std::max(0.0f, u)));
                         };
                     }});
    cases.push_back({"radial", "radial : 1 1 1 1 0 0 0 1 0.5 0.5 0.5", [](uint32_t) -> PixelModel {
                         return [](float u, float v, float* p) {
                             const float t = std::min(1.0f, std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) / 0.5f);
                             p[0] = p[1] = p[2] = 1.0f - t, p[3] = 1;
                         };
                     }});
    cases.push_back({"checker", "checker : 4 0 0 0 1 1 1 1 1", [](uint32_t) -> PixelModel {
                         return [](float u, float v, float* p) {
                             const int odd = (int(std::floor(u * 4)) + int(std::floor(v * 4))) & 1;
                             p[0] = p[1] = p[2] = float(odd), p[3] = 1;
                         };
                     }});
    cases.push_back({"bricks", "bricks : 4 2 0.2 0.8 0.3 0.2 1 0.9 0.9 0.9 1", [](uint32_t) -> PixelModel {
                         return [](float u, float v, float* p) {
                             const float by = v * 4;
                             const int row = int(std::floor(by));
                             const float fy = by - row, bx = u * 2 + ((row & 1) ? 0.5f : 0.0f);
                             const float fx = bx - std::floor(bx);
                             const bool mortar = fx < 0.1f || fx > 0.9f || fy < 0.1f || fy > 0.9f;
                             const float brick[4] = {0.8f, 0.3f, 0.2f, 1}, joint[4] = {0.9f, 0.9f, 0.9f, 1};
                             std::memcpy(p, mortar ? joint : brick, sizeof brick);
                         };
                     }});
    cases.push_back({"valuenoise", "valuenoise : 4 $randomseed", [](uint32_t seed) -> PixelModel {
                         return [seed](float u, float v, float* p) {
                             const float fx = u * 4, fy = v * 4;
                             const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
                             const float sx = ModelSmooth(fx - ix), sy = ModelSmooth(fy - iy);
                             auto at = [&](int x, int y) { return ModelUnit(ModelWrap(x, 4), ModelWrap(y, 4), seed); };
                             p[0] = p[1] = p[2] = ModelLerp(ModelLerp(at(ix, iy), at(ix + 1, iy), sx),
                                                            ModelLerp(at(ix, iy + 1), at(ix + 1, iy + 1), sx), sy);
                             p[3] = 1;
                         };
                     }});
    cases.push_back({"gradientnoise", "gradientnoise : 3 $randomseed", [](uint32_t seed) -> PixelModel {
                         return [seed](float u, float v, float* p) {
                             const float fx = u * 3, fy = v * 3;
                             const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
                             const float tx = fx - ix, ty = fy - iy;
                             auto dot = [&](int x, int y, float dx, float dy) {
                                 const float angle = ModelUnit(ModelWrap(x, 3), ModelWrap(y, 3), seed) * 6.28318530717958647692f;
                                 return std::cos(angle) * dx + std::sin(angle) * dy;
                             };
                             const float n = ModelLerp(ModelLerp(dot(ix, iy, tx, ty), dot(ix + 1, iy, tx - 1, ty), ModelSmooth(tx)),
                                                       ModelLerp(dot(ix, iy + 1, tx, ty - 1), dot(ix + 1, iy + 1, tx - 1, ty - 1), ModelSmooth(tx)),
                                                       ModelSmooth(ty));
                             p[0] = p[1] = p[2] = std::min(1.0f, std::max(0.0f, 0.5f + n * 0.70710678f)), p[3] = 1;
                         };
                     }});
    cases.push_back({"cells", "cells : 5 $randomseed", [](uint32_t seed) -> PixelModel {
                         return [seed](float u, float v, float* p) {
                             const float fx = u * 5, fy = v * 5;
                             const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
                             float nearest = 2;
                             for (int oy = -1; oy <= 1; ++oy)
                                 for (int ox = -1; ox <= 1; ++ox)
                                 {
                                     const int cx = ModelWrap(ix + ox, 5), cy = ModelWrap(iy + oy, 5);
                                     const float dx = float(ix + ox) + ModelUnit(cx, cy, seed) - fx;
                                     const float dy = float(iy + oy) + ModelUnit(cx, cy, seed ^ 0x9E3779B9u) - fy;
                                     nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
                                 }
                             p[0] = p[1] = p[2] = std::min(1.0f, nearest), p[3] = 1;
                         };
                     }});
    return cases;
}

TEST(ProceduralKitGenerators, EveryGeneratorMatchesItsDefinitionAtEachSizeAndSeed)
{
    for (const GeneratorCase& generator : GeneratorCases())
        for (int log2 : {4, 7, 10})
            for (uint32_t seed : {0u, 7u, 123456u})
            {
                if (log2 == 10 && (seed != 7u || std::string(generator.name) != "bricks"))
                    continue; // the largest size once keeps the test short
                KitSession kit;
                ASSERT_EQ(kit.Push(ProceduralPackage::PackageFromDescription(
                              SizeLine(log2) + "input $randomseed int1 " + std::to_string(seed) + "\nnode n " +
                              generator.node + "\noutput diffuse n\n")),
                          kResultOk);
                ASSERT_EQ(kit.Open(), kResultOk);
                const std::string label = std::string(generator.name) + " size " + std::to_string(1 << log2) +
                                          " seed " + std::to_string(seed);
                ExpectModel(kit.Compute(1), 1u << log2, generator.model(seed), 0, label);
            }
}

// Filters over a gradient source, each against its definition (within one 8-bit step).
TEST(ProceduralKitGenerators, EveryFilterMatchesItsDefinition)
{
    const std::string sources = SizeLine(5) + "node a linear : 0 0 0 1 1 1 1 1 1 0\n"
                                              "node b linear : 1 0 0 0.5 0 0 1 1 0 1\n";
    auto a = [](float u, float, float* p) { p[0] = p[1] = p[2] = u, p[3] = 1; };
    auto b = [](float, float v, float* p) { p[0] = 1 - v, p[1] = 0, p[2] = v, p[3] = ModelLerp(0.5f, 1, v); };
    struct FilterCase
    {
        const char* node;
        PixelModel model;
    };
    const FilterCase cases[] = {
        {"blend a b : 3 0.5", [&](float u, float v, float* p) {
             float fa[4], fb[4];
             a(u, v, fa), b(u, v, fb);
             for (int c = 0; c < 4; ++c)
                 p[c] = ModelLerp(fb[c], fa[c] * fb[c], 0.5f);
         }},
        {"blend a b : 4 1", [&](float u, float v, float* p) {
             float fa[4], fb[4];
             a(u, v, fa), b(u, v, fb);
             for (int c = 0; c < 4; ++c)
                 p[c] = 1 - (1 - fa[c]) * (1 - fb[c]);
         }},
        {"blend a b : 6 1", [&](float u, float v, float* p) {
             float fa[4], fb[4];
             a(u, v, fa), b(u, v, fb);
             for (int c = 0; c < 4; ++c)
                 p[c] = std::min(fa[c], fb[c]);
         }},
        // A mode beyond the 32-bit integers is no mode (fg), not an undefined conversion.
        {"blend a b : 1e30 1", [&](float u, float v, float* p) { a(u, v, p); }},
        {"levels a : 0.25 0.75 2 0.1 0.9", [&](float u, float v, float* p) {
             float fa[4];
             a(u, v, fa);
             for (int c = 0; c < 3; ++c)
                 p[c] = ModelLerp(0.1f, 0.9f, std::pow(std::min(1.0f, std::max(0.0f, (fa[c] - 0.25f) / 0.5f)), 0.5f));
             p[3] = fa[3];
         }},
        {"shuffle b : 2 1 5 4", [&](float u, float v, float* p) {
             float fb[4];
             b(u, v, fb);
             p[0] = fb[2], p[1] = fb[1], p[2] = 1, p[3] = 0;
         }},
        // Beyond the integers a parameter selects nothing; a fraction is truncated.
        {"shuffle b : 3 1e30 -3e9 -0.5", [&](float u, float v, float* p) {
             float fb[4];
             b(u, v, fb);
             p[0] = fb[3], p[1] = 0, p[2] = 0, p[3] = fb[0];
         }},
    };
    for (const FilterCase& filter : cases)
    {
        KitSession kit;
        ASSERT_EQ(kit.Push(ProceduralPackage::PackageFromDescription(sources + "node f " + filter.node +
                                                                        "\noutput diffuse f\n")),
                  kResultOk);
        ASSERT_EQ(kit.Open(), kResultOk);
        ExpectModel(kit.Compute(1), 32, filter.model, 1, filter.node);
    }
}

// Blur, warp and normal from height read neighbours: checked by pixel on a checker of 8 cells.
TEST(ProceduralKitGenerators, NeighbourFiltersMatchTheirDefinitions)
{
    const std::string base = SizeLine(4) + "node c checker : 8 0 0 0 1 1 1 1 1\n";
    auto checker = [](int x, int y) { return float(((((x % 16) + 16) % 16) / 2 + ((((y % 16) + 16) % 16) / 2)) & 1); };
    {
        KitSession kit;
        kit.Push(ProceduralPackage::PackageFromDescription(base + "node f blur c : 1\noutput o f\n"));
        ASSERT_EQ(kit.Open(), kResultOk);
        const std::vector<uint8_t> pixels = kit.Compute(1);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                float sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += checker(x + dx, y + dy);
                EXPECT_NEAR(pixels[(y * 16 + x) * 4], ModelByte(sum / 9), 1) << x << "," << y;
            }
    }
    {
        KitSession kit;
        kit.Push(ProceduralPackage::PackageFromDescription(base + "node f normal c : 2\noutput o f\n"));
        ASSERT_EQ(kit.Open(), kResultOk);
        const std::vector<uint8_t> pixels = kit.Compute(1);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const float nx = (checker(x - 1, y) - checker(x + 1, y)) * 2, ny = (checker(x, y + 1) - checker(x, y - 1)) * 2;
                const float length = std::sqrt(nx * nx + ny * ny + 1);
                EXPECT_NEAR(pixels[(y * 16 + x) * 4 + 0], ModelByte(0.5f + 0.5f * nx / length), 1);
                EXPECT_NEAR(pixels[(y * 16 + x) * 4 + 1], ModelByte(0.5f + 0.5f * ny / length), 1);
                EXPECT_NEAR(pixels[(y * 16 + x) * 4 + 2], ModelByte(0.5f + 0.5f / length), 1);
            }
    }
    {
        // A map of red 0.75, green 0.25 shifts every read by (+0.25, -0.25) x intensity x size.
        KitSession kit;
        kit.Push(ProceduralPackage::PackageFromDescription(base + "node m solid : 0.75 0.25 0 1\n"
                                                                  "node f warp c m : 0.5\noutput o f\n"));
        ASSERT_EQ(kit.Open(), kResultOk);
        const std::vector<uint8_t> pixels = kit.Compute(1);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(pixels[(y * 16 + x) * 4], ModelByte(checker(x + 2, y - 2))) << x << "," << y;
    }
}

// Two whole graphs against the models of their nodes composed: a brick wall (bricks under a
// multiplied value noise, and the noise's normal) and cells warped by a gradient noise through
// levels, at three seeds.
TEST(ProceduralKitGenerators, WholeGraphsMatchTheirNodesModelsComposed)
{
    const std::vector<GeneratorCase> cases = GeneratorCases();
    auto model = [&](const char* name, uint32_t seed) {
        for (const GeneratorCase& c : cases)
            if (std::string(c.name) == name)
                return c.model(seed);
        return PixelModel();
    };
    constexpr int kSide = 32;
    for (uint32_t seed : {1u, 99u, 4000000000u})
    {
        SCOPED_TRACE(seed);
        KitSession kit;
        ASSERT_EQ(kit.Push(ProceduralPackage::PackageFromDescription(
                      SizeLine(5) + "input $randomseed int1 " + std::to_string(static_cast<int64_t>(static_cast<int32_t>(seed))) +
                      "\nnode b bricks : 4 2 0.2 0.8 0.3 0.2 1 0.9 0.9 0.9 1\nnode g valuenoise : 4 $randomseed\n"
                      "node w blend g b : 3 0.5\nnode n normal g : 3\n"
                      "node c cells : 5 $randomseed\nnode q gradientnoise : 3 $randomseed\n"
                      "node x warp c q : 0.25\nnode l levels x : 0.1 0.9 2 0 1\n"
                      "output wall w id 1\noutput bump n id 2\noutput stones l id 3\n")),
                  kResultOk);
        ASSERT_EQ(kit.Open(), kResultOk);
        const PixelModel bricks = model("bricks", seed), grain = model("valuenoise", seed);
        const PixelModel cells = model("cells", seed), gradient = model("gradientnoise", seed);
        auto at = [](const PixelModel& m, int x, int y, float* p) {
            m((((x % kSide) + kSide) % kSide + 0.5f) / kSide, (((y % kSide) + kSide) % kSide + 0.5f) / kSide, p);
        };
        ExpectModel(kit.Compute(1), kSide, [&](float u, float v, float* p) {
            float fb[4], fg[4];
            bricks(u, v, fb), grain(u, v, fg);
            for (int c = 0; c < 4; ++c)
                p[c] = ModelLerp(fb[c], fg[c] * fb[c], 0.5f);
        }, 1, "wall");
        const std::vector<uint8_t> bump = kit.Compute(2);
        ASSERT_EQ(bump.size(), size_t{kSide} * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                float l[4], r[4], up[4], down[4];
                at(grain, x - 1, y, l), at(grain, x + 1, y, r), at(grain, x, y - 1, up), at(grain, x, y + 1, down);
                const float nx = (l[0] - r[0]) * 3, ny = (down[0] - up[0]) * 3, length = std::sqrt(nx * nx + ny * ny + 1);
                ASSERT_NEAR(bump[(y * kSide + x) * 4 + 0], ModelByte(0.5f + 0.5f * nx / length), 1) << x << "," << y;
                ASSERT_NEAR(bump[(y * kSide + x) * 4 + 1], ModelByte(0.5f + 0.5f * ny / length), 1) << x << "," << y;
            }
        const std::vector<uint8_t> stones = kit.Compute(3);
        ASSERT_EQ(stones.size(), size_t{kSide} * kSide * 4);
        int worst = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                float q[4], c[4];
                at(gradient, x, y, q);
                const int sx = x + int(std::floor((q[0] - 0.5f) * 0.25f * kSide + 0.5f));
                const int sy = y + int(std::floor((q[1] - 0.5f) * 0.25f * kSide + 0.5f));
                at(cells, sx, sy, c);
                const float t = std::pow(std::min(1.0f, std::max(0.0f, (c[0] - 0.1f) / 0.8f)), 0.5f);
                worst = std::max(worst, std::abs(int(stones[(y * kSide + x) * 4]) - int(ModelByte(t))));
            }
        EXPECT_LE(worst, 1);
    }
}

// ---- the package format ----

const char* kBrickDescription = R"(# a time-driven brick wall
input $outputsize int2 5 5
input $randomseed int1 3
input $time float1 0
input tint float3 0.5 0.4 0.3 min 0 max 1 clamp description "Brick tint"
input pattern enum 2 enum 2:Plain 5:Rough 9:Worn
node bricks bricks : 4 2 0.1 tint.0 tint.1 tint.2 1 $time 0.5 0.5 1
node grain valuenoise : 8 $randomseed
node wall blend grain bricks : 3 0.25
node bump normal grain : 1
output diffuse wall usage diffuse id 10
output normal bump usage normal id 11
)";

TEST(ProceduralKitPackage, WrittenPackagesReadBackAsDescribed)
{
    Package package;
    std::string error;
    ASSERT_TRUE(ProceduralPackage::ParseDescription(kBrickDescription, package, error)) << error;
    const std::vector<uint8_t> bytes = WritePackage(package);
    Package read;
    ASSERT_TRUE(ParsePackage(bytes.data(), bytes.size(), read, error)) << error;
    ASSERT_EQ(read.inputs.size(), 5u);
    EXPECT_EQ(read.inputs[3].name, "tint");
    EXPECT_EQ(read.inputs[3].description, "Brick tint");
    EXPECT_TRUE(read.inputs[3].clamp);
    EXPECT_EQ(read.inputs[3].identifier, 104u);
    ASSERT_EQ(read.inputs[4].enumValues.size(), 3u);
    EXPECT_EQ(read.inputs[4].enumValues[1].value, 5);
    EXPECT_EQ(read.inputs[4].enumValues[1].label, "Rough");
    ASSERT_EQ(read.nodes.size(), 4u);
    EXPECT_EQ(read.nodes[2].sources, (std::vector<uint16_t>{1, 0}));
    EXPECT_EQ(read.nodes[0].parameters[7].input, 2); // "$time"
    ASSERT_EQ(read.outputs.size(), 2u);
    EXPECT_EQ(read.outputs[1].identifier, 11u);
    EXPECT_EQ(read.outputs[1].usage, kUsageNormal);
    EXPECT_EQ(WritePackage(read), bytes);
}

// The stored checksum's definition, bit by bit: CRC-32 of the polynomial 0xEDB88320, as zip files use.
uint32_t ReferenceCRC32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(ProceduralKitPackage, DamagedPackagesAreRefusedWithTheReason)
{
    const std::vector<uint8_t> good = ProceduralPackage::PackageFromDescription(kBrickDescription);
    uint32_t stored = 0;
    std::memcpy(&stored, good.data() + 12, 4);
    EXPECT_EQ(stored, ReferenceCRC32(good.data() + kPackageHeaderSize, good.size() - kPackageHeaderSize));
    auto patched = [&](size_t offset, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    auto resealed = [&](std::vector<uint8_t> bytes) { // a body change with a valid checksum again
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        std::memcpy(bytes.data() + 8, &size, 4);
        const uint32_t crc = ReferenceCRC32(bytes.data() + kPackageHeaderSize, bytes.size() - kPackageHeaderSize);
        std::memcpy(bytes.data() + 12, &crc, 4);
        return bytes;
    };
    std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "shorter than a package header"},
        {"magic", patched(0, 'X'), "not a package"},
        {"version", patched(4, 2), "package version 2 unsupported"},
        {"size", truncated, "differs from the data's"},
        {"checksum", patched(good.size() - 1, good.back() ^ 1), "package checksum mismatch"},
        {"cut short", resealed(truncated), "truncated or malformed"},
        {"trailing byte", resealed(longer), "bytes after its outputs"},
    };
    for (const Case& c : cases)
    {
        Package package;
        std::string error;
        EXPECT_FALSE(ParsePackage(c.bytes.data(), c.bytes.size(), package, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(package.nodes.empty()) << c.name;
    }
}

TEST(ProceduralKitPackage, BadDescriptionsNameTheirLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"node a solid : 1 1 1", "line 1: node \"a\": solid takes 0 sources and 4 parameters"},
        {"node a blend b c : 0 1", "line 1: node \"a\": no earlier node \"b\""},
        {"input x float9", "line 1: unknown input type \"float9\""},
        {"input x int1 0.5", "line 1: input \"x\": an integer default that is not whole"},
        {"\nnode a solid : 1 1 1 q", "line 2: node \"a\": \"q\" is no number and no input"},
        {"node a solid : 1 1 1 1\noutput o b", "line 2: output \"o\": no node \"b\""},
        {"input x float1\ninput x float1", "input name empty or repeated: x"},
        {"frobnicate", "line 1: unknown item \"frobnicate\""},
    };
    for (const auto& [text, message] : cases)
    {
        Package package;
        std::string error;
        EXPECT_FALSE(ProceduralPackage::ParseDescription(text, package, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

// ---- the linker ----

std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>>& Collisions()
{
    static std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> collisions;
    return collisions;
}

TEST(ProceduralKitLinker, APackagePushedTwiceKeepsTheFirstIdentifiersAndReportsNewOnes)
{
    KitSession kit;
    Collisions().clear();
    LinkerContextSetCallback(kit.linkerContext, kCallbackUIDCollision,
                             [](uint32_t kind, uint32_t previous, uint32_t replacement) {
                                 Collisions().push_back({kind, {previous, replacement}});
                             });
    const std::vector<uint8_t> package = ProceduralPackage::PackageFromDescription(kBrickDescription);
    ASSERT_EQ(kit.Push(package), kResultOk);
    EXPECT_TRUE(Collisions().empty());
    ASSERT_EQ(kit.Push(package), kResultOk);
    // Outputs 10 and 11 and inputs 101 to 105 were taken: the second copy's get 106 and up, outputs first.
    const std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> expected = {
        {0, {10, 106}}, {0, {11, 107}}, {1, {101, 108}}, {1, {102, 109}}, {1, {103, 110}}, {1, {104, 111}}, {1, {105, 112}}};
    EXPECT_EQ(Collisions(), expected);
    ASSERT_EQ(kit.Open(), kResultOk);
    OutputDescription output;
    std::vector<uint32_t> outputs;
    for (uint32_t i = 0; HandleGetOutputDesc(kit.handle, i, &output) == kResultOk; ++i)
        outputs.push_back(output.identifier);
    EXPECT_EQ(outputs, (std::vector<uint32_t>{10, 11, 106, 107}));
    // Both copies compute alike.
    EXPECT_EQ(kit.Compute(10), kit.Compute(106));
}

TEST(ProceduralKitLinker, ShufflesConstantsAndSelectionShapeTheLinkedOutputs)
{
    KitSession kit;
    ASSERT_EQ(kit.Push(ProceduralPackage::PackageFromDescription(kBrickDescription)), kResultOk);
    // Output 10's blue, green, red and a constant alpha of 0.5 (0 x value + 0.5), with mips.
    ShuffleDescriptor descriptor;
    descriptor.channels[0] = {10, 2, 1, 0}, descriptor.channels[1] = {10, 1, 1, 0};
    descriptor.channels[2] = {10, 0, 1, 0}, descriptor.channels[3] = {11, 0, 0, 0.5f};
    descriptor.useScaleBias = 1;
    uint32_t shuffled = 0;
    ASSERT_EQ(LinkerHandleShuffleOutput(kit.linker, kFormatDXT5, 1, 2, descriptor, &shuffled), kResultOk);
    EXPECT_EQ(shuffled, 106u);
    EXPECT_EQ(LinkerHandleShuffleOutput(kit.linker, 2, 1, 2, descriptor, &shuffled), kResultUnsupportedFormat);
    descriptor.channels[3].output = 999;
    EXPECT_EQ(LinkerHandleShuffleOutput(kit.linker, kFormatRGBA8, 1, 2, descriptor, &shuffled), kResultUnknownIdentifier);
    const int32_t size[4] = {3, 3, 0, 0};
    ASSERT_EQ(LinkerHandleSetConstantInput(kit.linker, 101, size), kResultOk);
    EXPECT_EQ(LinkerHandleSetConstantInput(kit.linker, 4242, size), kResultUnknownIdentifier);
    ASSERT_EQ(LinkerHandleSelectOutputs(kit.linker, 2, 0), kResultOk);
    ASSERT_EQ(LinkerHandleSelectOutputs(kit.linker, 1, 106), kResultOk);
    ASSERT_EQ(LinkerHandleSelectOutputs(kit.linker, 1, 10), kResultOk);
    EXPECT_EQ(LinkerHandleSelectOutputs(kit.linker, 1, 77), kResultUnknownIdentifier);
    ASSERT_EQ(kit.Open(), kResultOk);

    EXPECT_EQ(kit.InputIndex("$outputsize"), -1); // linked in as a constant
    EXPECT_EQ(kit.InputIndex("$randomseed"), 0);
    OutputDescription output; // the selected outputs, then the shuffles over them
    ASSERT_EQ(HandleGetOutputDesc(kit.handle, 0, &output), kResultOk);
    EXPECT_EQ(output.identifier, 10u);
    ASSERT_EQ(HandleGetOutputDesc(kit.handle, 1, &output), kResultOk);
    EXPECT_EQ(output.identifier, 106u);
    EXPECT_EQ(output.formatCode, kFormatDXT5);
    EXPECT_TRUE(output.mipmaps);
    EXPECT_EQ(HandleGetOutputDesc(kit.handle, 2, &output), kResultNoMoreItems);

    SubstanceTextureData shuffledRecord, plainRecord;
    const std::vector<uint8_t> shuffledPixels = kit.Compute(106, &shuffledRecord);
    const std::vector<uint8_t> plain = kit.Compute(10, &plainRecord);
    EXPECT_EQ(shuffledRecord.width, 8); // the constant size 2^3
    EXPECT_EQ(shuffledRecord.mipCount, 0);
    EXPECT_EQ(plainRecord.mipCount, 1);
    ASSERT_EQ(shuffledPixels.size(), OutputByteSize(8, 8, 0));
    ASSERT_EQ(plain.size(), 8u * 8 * 4);
    for (size_t p = 0; p < 64; ++p)
    {
        EXPECT_EQ(shuffledPixels[p * 4 + 0], plain[p * 4 + 2]);
        EXPECT_EQ(shuffledPixels[p * 4 + 2], plain[p * 4 + 0]);
        EXPECT_EQ(shuffledPixels[p * 4 + 3], 128);
    }
    // The last mip level is the rounded mean of the one above, down to 1 x 1.
    const uint8_t* two = shuffledPixels.data() + (64 + 16) * 4;
    const uint8_t* one = two + 4 * 4;
    EXPECT_EQ(one[0], (two[0] + two[4] + two[8] + two[12] + 2) / 4);
    EXPECT_EQ(one + 4, shuffledPixels.data() + shuffledPixels.size());
}

TEST(ProceduralKitLinker, LinkedDataCarriesItsSizeAndAHandleRefusesAMismatch)
{
    KitSession kit;
    ASSERT_EQ(kit.Push(ProceduralPackage::PackageFromDescription(kBrickDescription)), kResultOk);
    const void* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(LinkerHandleLink(kit.linker, &data, &size), kResultOk);
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    Handle* handle = nullptr;
    EXPECT_EQ(HandleInit(&handle, kit.context, bytes.data(), 0, nullptr), kResultOk); // size from the header
    HandleRelease(handle);
    EXPECT_EQ(HandleInit(&handle, kit.context, bytes.data(), size - 1, nullptr), kResultBadData);
    EXPECT_EQ(HandleInit(&handle, kit.context, bytes.data(), 10, nullptr), kResultBadData);
    bytes[size / 2] ^= 0x40;
    EXPECT_EQ(HandleInit(&handle, kit.context, bytes.data(), size, nullptr), kResultBadData);
    // An empty linker links nothing; a damaged package is not pushed.
    KitSession empty;
    EXPECT_EQ(LinkerHandleLink(empty.linker, &data, &size), kResultBadData);
    EXPECT_EQ(empty.Push({1, 2, 3}), kResultBadData);
}

// ---- engine handles ----

TEST(ProceduralKitEngine, InputsChangeTheOutputAndHintsChangeNothing)
{
    KitSession kit;
    ASSERT_EQ(kit.Push(ProceduralPackage::PackageFromDescription(kBrickDescription)), kResultOk);
    ASSERT_EQ(kit.Open(), kResultOk);
    const int time = kit.InputIndex("$time"), tint = kit.InputIndex("tint");
    ASSERT_GE(time, 0);
    InputDescription description;
    ASSERT_EQ(HandleGetInputDesc(kit.handle, tint, &description), kResultOk);
    EXPECT_EQ(description.type, kInputFloat3);
    EXPECT_STREQ(description.description, "Brick tint");
    EXPECT_FLOAT_EQ(description.defaultValue[1], 0.4f);

    const std::vector<uint8_t> before = kit.Compute(10);
    const float mortar = 1.0f; // the mortar's red
    EXPECT_EQ(HandleSetInput(kit.handle, kFlagHint, time, kInputFloat1, nullptr, nullptr), kResultOk);
    EXPECT_EQ(kit.Compute(10), before);
    EXPECT_EQ(HandleSetInput(kit.handle, 0, time, kInputFloat1, &mortar, nullptr), kResultOk);
    const std::vector<uint8_t> after = kit.Compute(10);
    EXPECT_NE(after, before);
    // The clamp of the package: a tint of 7 reads as 1.
    const float high[3] = {7, 7, 7}, one[3] = {1, 1, 1};
    HandleSetInput(kit.handle, 0, tint, kInputFloat3, high, nullptr);
    const std::vector<uint8_t> clamped = kit.Compute(10);
    HandleSetInput(kit.handle, 0, tint, kInputFloat3, one, nullptr);
    EXPECT_EQ(kit.Compute(10), clamped);
    // Wrong type, missing value, index past the last, non-finite value.
    const float nan = std::nanf("");
    EXPECT_EQ(HandleSetInput(kit.handle, 0, time, kInputInteger1, &mortar, nullptr), kResultInvalidArgument);
    EXPECT_EQ(HandleSetInput(kit.handle, 0, time, kInputFloat1, nullptr, nullptr), kResultInvalidArgument);
    EXPECT_EQ(HandleSetInput(kit.handle, 0, 99, kInputFloat1, &mortar, nullptr), kResultInvalidArgument);
    EXPECT_EQ(HandleSetInput(kit.handle, 0, time, kInputFloat1, &nan, nullptr), kResultInvalidArgument);
    EXPECT_EQ(HandleGetInputDesc(kit.handle, 5, &description), kResultNoMoreItems);
}

TEST(ProceduralKitEngine, StartComputesThePushedOutputsAndReportsEachOnce)
{
    KitSession kit;
    ASSERT_EQ(kit.Push(ProceduralPackage::PackageFromDescription(kBrickDescription)), kResultOk);
    ASSERT_EQ(kit.Open(), kResultOk);
    const uint32_t both[2] = {11, 10};
    ASSERT_EQ(HandlePushOutputs(kit.handle, kFlagOutputs | kFlagHint, both, 2, nullptr), kResultOk);
    ASSERT_EQ(HandleStart(kit.handle, 0), kResultOk);
    EXPECT_TRUE(kit.completed.empty()); // hints compute nothing
    ASSERT_EQ(HandlePushOutputs(kit.handle, kFlagOutputs, both, 2, nullptr), kResultOk);
    ASSERT_EQ(HandleStart(kit.handle, 0), kResultOk);
    EXPECT_EQ(kit.completed, (std::vector<uint32_t>{0, 1})); // in output order
    SubstanceTextureData data;
    ASSERT_EQ(HandleGetOutputTexture(kit.handle, kFlagByIdentifier, 11, 1, &data), kResultOk);
    EXPECT_EQ(data.width, 32);
    std::free(data.pixels);
    EXPECT_EQ(HandleGetOutputTexture(kit.handle, kFlagByIdentifier, 11, 1, &data), kResultUnknownIdentifier);
    // Output 10 was not taken: the next start frees it (ASan sees a leak otherwise).
    const uint32_t unknown = 12;
    EXPECT_EQ(HandlePushOutputs(kit.handle, kFlagOutputs, &unknown, 1, nullptr), kResultUnknownIdentifier);
    ASSERT_EQ(HandleFlush(kit.handle), kResultOk);
    kit.completed.clear();
    ASSERT_EQ(HandleStart(kit.handle, 0), kResultOk);
    EXPECT_TRUE(kit.completed.empty());
}

TEST(ProceduralKitEngine, AHandleOutlivesItsReleasedContext)
{
    KitSession kit;
    ASSERT_EQ(kit.Push(ProceduralPackage::PackageFromDescription(kBrickDescription)), kResultOk);
    ASSERT_EQ(kit.Open(), kResultOk);
    ASSERT_FALSE(kit.Compute(10).empty());
    const uint32_t both[2] = {10, 11};
    HandlePushOutputs(kit.handle, kFlagOutputs, both, 2, nullptr);
    ASSERT_EQ(HandleStart(kit.handle, 0), kResultOk); // results left waiting in the handle
    ASSERT_EQ(ContextRelease(kit.context), kResultOk);
    EXPECT_EQ(ContextUserData(kit.context), nullptr);
    Handle* another = nullptr;
    const std::vector<uint8_t> linked = ProceduralPackage::LinkedDataOf(ProceduralPackage::PackageFromDescription(kBrickDescription));
    EXPECT_EQ(HandleInit(&another, kit.context, linked.data(), linked.size(), nullptr), kResultInvalidArgument);
    EXPECT_FALSE(kit.Compute(11).empty()); // still computes, without callbacks to a user
    HandleRelease(kit.handle); // frees the context with it (ASan sees a leak or a use after free otherwise)
    kit.handle = nullptr;
    kit.context = nullptr;
}

// Image inputs: the kit asks through callback 9 with the request, then reads the record the value
// points at; no pixels read as transparent black.
struct ImageFeeder
{
    static SubstanceTextureInput*& Record()
    {
        static SubstanceTextureInput* record = nullptr;
        return record;
    }
    static std::vector<uint8_t>& Pixels()
    {
        static std::vector<uint8_t> pixels;
        return pixels;
    }
    static std::vector<SubstanceTextureInput>& Requests()
    {
        static std::vector<SubstanceTextureInput> requests;
        return requests;
    }
};

TEST(ProceduralKitEngine, ImageInputsAreRequestedAndReadInTheRequestedFormat)
{
    KitSession kit;
    ASSERT_EQ(kit.Push(ProceduralPackage::PackageFromDescription(SizeLine(3) +
                                                                 "input picture image format 24\n"
                                                                 "node i image : picture\noutput o i\n")),
              kResultOk);
    ASSERT_EQ(kit.Open(), kResultOk);
    ImageFeeder::Requests().clear();
    ContextSetCallback(kit.context, kCallbackInputImageLock,
                       static_cast<InputImageLockCallback>([](Handle*, uint32_t, uint32_t id, uint32_t,
                                                              SubstanceTextureInput* request) {
                           EXPECT_EQ(id, 102u); // after "$outputsize"
                           ImageFeeder::Requests().push_back(*request);
                           SubstanceTextureInput* record = ImageFeeder::Record();
                           if (!record)
                               return;
                           *record = *request;
                           record->width = 2, record->height = 1;
                           record->pixels = ImageFeeder::Pixels().data();
                       }));
    // Transparent black without a record.
    std::vector<uint8_t> pixels = kit.Compute(1);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), 8 * 8 * 4);
    ASSERT_EQ(ImageFeeder::Requests().size(), 1u); // nothing set: the kit still asks
    ImageFeeder::Requests().clear();
    SubstanceTextureInput record;
    ImageFeeder::Record() = &record;
    // 16 bits a channel, RGB: left pixel (65535, 0, 32896), right pixel (0, 65535, 0).
    const uint16_t rgb16[6] = {65535, 0, 32896, 0, 65535, 0};
    ImageFeeder::Pixels().assign(reinterpret_cast<const uint8_t*>(rgb16), reinterpret_cast<const uint8_t*>(rgb16) + 12);
    ASSERT_EQ(HandleSetInput(kit.handle, 0, kit.InputIndex("picture"), kInputImage, &record, nullptr), kResultOk);
    pixels = kit.Compute(1);
    ASSERT_EQ(ImageFeeder::Requests().size(), 1u);
    EXPECT_EQ(ImageFeeder::Requests()[0].requestWidth, 8u);
    EXPECT_EQ(ImageFeeder::Requests()[0].requestFormat, 24);
    ASSERT_EQ(pixels.size(), 8u * 8 * 4);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{255, 0, 128, 255}));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 16, pixels.begin() + 20), (std::vector<uint8_t>{0, 255, 0, 255}));
}

struct BudgetRaiser
{
    static std::vector<uint32_t>& Asked()
    {
        static std::vector<uint32_t> asked;
        return asked;
    }
};

TEST(ProceduralKitEngine, AComputationOverItsBudgetAsksForMoreAndFailsWhenRefused)
{
    KitSession kit;
    ASSERT_EQ(kit.Push(ProceduralPackage::PackageFromDescription(kBrickDescription)), kResultOk);
    ASSERT_EQ(kit.Open(), kResultOk);
    SubstanceHardwareResources resources;
    resources.SetMemoryBudget(1000);
    ASSERT_EQ(HandleSetHardwareResources(kit.handle, 0, &resources, nullptr, nullptr), kResultOk);
    BudgetRaiser::Asked().clear();
    // Refused: the budget stays.
    EXPECT_TRUE(kit.Compute(10).empty());
    EXPECT_EQ(HandleMemoryBudget(kit.handle), 1000u);
    // Raised twice over the callback, then enough.
    ContextSetCallback(kit.context, kCallbackRaiseMemoryBudget,
                       static_cast<RaiseMemoryBudgetCallback>([](Handle* handle, uint32_t current, uint32_t needed) {
                           BudgetRaiser::Asked().push_back(current);
                           SubstanceHardwareResources raised;
                           raised.SetMemoryBudget(current * 64);
                           HandleSetHardwareResources(handle, 0, &raised, nullptr, nullptr);
                           EXPECT_GT(needed, current);
                       }));
    EXPECT_FALSE(kit.Compute(10).empty());
    EXPECT_EQ(BudgetRaiser::Asked(), (std::vector<uint32_t>{1000, 64000}));
}

// Every allocation of a computation goes through callback 5: failing the Nth, for every N, the
// start reports out of memory, and whatever was allocated is freed (ASan checks).
struct FailingAllocator
{
    static int& Countdown()
    {
        static int countdown = -1;
        return countdown;
    }
    static int& Calls()
    {
        static int calls = 0;
        return calls;
    }
    static std::set<void*>& Live()
    {
        static std::set<void*> live;
        return live;
    }
};

TEST(ProceduralKitEngine, EveryAllocationFailureOfAComputationIsAnErrorAndLeaksNothing)
{
    const std::vector<uint8_t> package = ProceduralPackage::PackageFromDescription(kBrickDescription);
    int total = -1;
    for (int failAt = 0; total < 0 || failAt < total; ++failAt)
    {
        KitSession kit;
        ContextSetCallback(kit.context, kCallbackMalloc, static_cast<MallocCallback>([](size_t size, size_t alignment) -> void* {
                               ++FailingAllocator::Calls();
                               if (FailingAllocator::Countdown()-- == 0)
                                   return nullptr;
                               void* pointer = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
                               FailingAllocator::Live().insert(pointer);
                               return pointer;
                           }));
        ContextSetCallback(kit.context, kCallbackFree, static_cast<FreeCallback>([](void* pointer) {
                               EXPECT_EQ(FailingAllocator::Live().erase(pointer), 1u);
                               std::free(pointer);
                           }));
        ASSERT_EQ(kit.Push(package), kResultOk);
        ASSERT_EQ(kit.Open(), kResultOk);
        FailingAllocator::Calls() = 0;
        FailingAllocator::Countdown() = total < 0 ? -1 : failAt;
        const uint32_t both[2] = {10, 11};
        HandlePushOutputs(kit.handle, kFlagOutputs, both, 2, nullptr);
        const Result result = HandleStart(kit.handle, 0);
        if (total < 0)
        {
            ASSERT_EQ(result, kResultOk);
            total = FailingAllocator::Calls();
            ASSERT_GT(total, 3);
            failAt = -1;
        }
        else
            EXPECT_EQ(result, kResultOutOfMemory) << "failing allocation " << failAt;
        HandleRelease(kit.handle);
        kit.handle = nullptr;
        EXPECT_TRUE(FailingAllocator::Live().empty()) << "failing allocation " << failAt;
        FailingAllocator::Live().clear();
        FailingAllocator::Countdown() = -1;
    }
}
} // namespace
