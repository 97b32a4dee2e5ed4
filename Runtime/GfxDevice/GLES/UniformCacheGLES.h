#pragma once
// The last value sent to each uniform location of one linked program, so that an unchanged value
// sends no glUniform call. Entries start as all 0xFF bytes, so the first value always differs.

#include <cstdint>
#include <vector>

class GpuProgramParameters;
struct BuiltinShaderParamValues;

class UniformCacheGLES
{
public:
    // Room for every single-vector location of the table, and for the two extra locations.
    void Create(const GpuProgramParameters& parameters, int extraLocationA, int extraLocationB);
    void Destroy() { m_Values.clear(); }

    // Sends components 1 to 4 of values when they differ from the cached ones; as integers
    // (truncated toward zero) when isInt. Location -1 sends nothing; a location beyond the cache
    // is sent without caching.
    void Set1(bool isInt, int location, const float* values) { Set(isInt, location, values, 1); }
    void Set2(bool isInt, int location, const float* values) { Set(isInt, location, values, 2); }
    void Set3(bool isInt, int location, const float* values) { Set(isInt, location, values, 3); }
    void Set4(bool isInt, int location, const float* values) { Set(isInt, location, values, 4); }

    // Sends the value parameters in table order: from a prepared value buffer at the cursor
    // (answering the cursor after them), or without one from the device's built-in vectors, which
    // the parameters name by built-in property ID (other parameters are left alone).
    const uint8_t* ApplyValues(const GpuProgramParameters& parameters, const BuiltinShaderParamValues* builtins,
                               const uint8_t* cursor);

    int GetCount() const { return static_cast<int>(m_Values.size()); }

private:
    struct alignas(16) Entry
    {
        float values[4];
    };
    void Set(bool isInt, int location, const float* values, int components);

    std::vector<Entry> m_Values;
};

// The type code of a float parameter; other codes are sent as integers.
inline constexpr int kShaderParamFloat = 0;
