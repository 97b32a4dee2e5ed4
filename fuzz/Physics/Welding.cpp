// Vertex welding of arbitrary positions and indices against a reference that keeps the first index
// of each position in an ordered map (0 and -0 one key, a NaN coordinate never a key).

#include "Runtime/Physics/VertexWelding.h"
#include "fuzz/Support/FuzzInput.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace
{
// Few distinct values, so that duplicates are common; the rest any float.
float TakeCoordinate(const uint8_t*& data, size_t& size)
{
    static const float kPalette[] = {0.0f, -0.0f, 1.0f, 1e-7f, -1.0f, NAN, 3.5f, 1e30f};
    const uint8_t choice = fuzzinput::Take<uint8_t>(data, size);
    return choice < 224 ? kPalette[choice % 8] : fuzzinput::Take<float>(data, size);
}

float Canonical(float value)
{
    return value == 0.0f ? 0.0f : value;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t count = fuzzinput::Take<uint16_t>(data, size) % 2048;
    std::vector<Vector3f> positions(count);
    for (Vector3f& p : positions)
    {
        const float x = TakeCoordinate(data, size);
        const float y = TakeCoordinate(data, size);
        p = Vector3f(x, y, TakeCoordinate(data, size));
    }
    std::vector<uint16_t> indices(count == 0 ? 0 : fuzzinput::Take<uint8_t>(data, size) * 3u);
    for (uint16_t& index : indices)
        index = static_cast<uint16_t>(fuzzinput::Take<uint16_t>(data, size) % count);

    std::map<std::tuple<float, float, float>, uint16_t> firstOf;
    std::vector<Vector3f> expectedPositions;
    std::vector<uint16_t> expectedRemap;
    for (const Vector3f& p : positions)
    {
        const bool keyed = !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z);
        const auto key = std::make_tuple(Canonical(p.x), Canonical(p.y), Canonical(p.z));
        if (keyed)
            if (auto found = firstOf.find(key); found != firstOf.end())
            {
                expectedRemap.push_back(found->second);
                continue;
            }
        const auto index = static_cast<uint16_t>(expectedPositions.size());
        if (keyed)
            firstOf.emplace(key, index);
        expectedRemap.push_back(index);
        expectedPositions.push_back(p);
    }
    std::vector<uint16_t> expectedIndices = indices;
    const bool merges = expectedPositions.size() != positions.size();
    if (merges)
        for (uint16_t& index : expectedIndices)
            index = expectedRemap[index];

    std::vector<uint16_t> remap;
    const std::vector<Vector3f> given = positions;
    fuzzinput::Require(WeldVertexPositions(positions, indices, remap) == merges);
    fuzzinput::Require(remap == expectedRemap && indices == expectedIndices);
    fuzzinput::Require(positions.size() == expectedPositions.size());
    // Kept positions are the first occurrences, bit for bit.
    for (size_t i = 0; i < positions.size(); ++i)
        fuzzinput::Require(std::memcmp(&positions[i], &expectedPositions[i], sizeof(Vector3f)) == 0);
    if (!merges && !given.empty())
        fuzzinput::Require(std::memcmp(positions.data(), given.data(), given.size() * sizeof(Vector3f)) == 0);
    return 0;
}
