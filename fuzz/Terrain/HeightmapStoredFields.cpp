// The heightmap's stored fields as loading fills them, from any bytes: the sizes and levels, the
// samples, the per-patch errors (stale ones among them) and height ranges; then the check after
// load, every stale patch recomputed, 100 height and normal samples at any coordinates (NaN and
// huge ones included) and the bounds and vertices of patches of every level.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Terrain/Heightmap.h"

namespace
{
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    template <class T> T Read()
    {
        T value{};
        if (m_Size - m_At >= sizeof(T))
        {
            std::memcpy(&value, m_Data + m_At, sizeof(T));
            m_At += sizeof(T);
        }
        return value;
    }
    // A count no larger than the elements of size bytes the rest could hold.
    size_t ReadCount(size_t bytes)
    {
        const uint32_t count = Read<uint32_t>();
        return std::min<size_t>(count, (m_Size - m_At) / bytes + 1);
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    Reader in(data, size);
    Heightmap map;
    const int32_t width = in.Read<int32_t>();
    const int32_t height = in.Read<int32_t>();
    const int32_t levels = in.Read<int32_t>();
    map.SetScale(Vector3f(in.Read<float>(), in.Read<float>(), in.Read<float>()));
    map.StoredHeights().resize(in.ReadCount(2));
    for (int16_t& sample : map.StoredHeights())
        sample = in.Read<int16_t>();
    map.StoredPrecomputedError().resize(in.ReadCount(4));
    for (float& error : map.StoredPrecomputedError())
        error = in.Read<float>();
    map.StoredMinMaxPatchHeights().resize(in.ReadCount(8));
    for (auto& [lowest, highest] : map.StoredMinMaxPatchHeights())
    {
        lowest = in.Read<float>();
        highest = in.Read<float>();
    }
    map.SetStoredSize(width, height, levels);
    map.CheckAfterLoad("fuzzed terrain");

    std::vector<int> changed;
    map.RecomputeInvalidPatches(changed);
    float sum = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        const float u = in.Read<float>();
        const float v = in.Read<float>();
        sum += map.GetInterpolatedHeight(u, v) + map.GetInterpolatedNormal(u, v).y;
        sum += map.GetHeight(in.Read<int32_t>(), in.Read<int32_t>());
    }
    std::vector<Vector3f> positions(Heightmap::kPatchSize * Heightmap::kPatchSize);
    std::vector<Vector3f> normals(positions.size());
    std::vector<float> uvs(positions.size() * 2);
    for (int level = 0; level <= map.GetLevels(); ++level)
    {
        const int last = (1 << (map.GetLevels() - level)) - 1;
        sum += map.GetPrecomputedError(last, last, level) + map.GetPatchBounds(last, 0, level).GetExtent().y;
        map.FillPatchVertices(positions.data(), sizeof(Vector3f), normals.data(), sizeof(Vector3f),
                              uvs.data(), 2 * sizeof(float), last, last, level, nullptr);
    }
    volatile float keep = sum;
    (void)keep;
    return 0;
}
