#include "Runtime/GfxDevice/GLES/UniformCacheGLES.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

namespace
{
void Send(bool isInt, int location, const float* values, int components)
{
    if (isInt)
    {
        GLint integers[4];
        for (int i = 0; i < components; ++i)
            integers[i] = static_cast<GLint>(values[i]);
        switch (components)
        {
        case 1: glUniform1iv(location, 1, integers); break;
        case 2: glUniform2iv(location, 1, integers); break;
        case 3: glUniform3iv(location, 1, integers); break;
        default: glUniform4iv(location, 1, integers); break;
        }
        return;
    }
    switch (components)
    {
    case 1: glUniform1fv(location, 1, values); break;
    case 2: glUniform2fv(location, 1, values); break;
    case 3: glUniform3fv(location, 1, values); break;
    default: glUniform4fv(location, 1, values); break;
    }
}
}

void UniformCacheGLES::Create(const GpuProgramParameters& parameters, int extraLocationA, int extraLocationB)
{
    int largest = std::max({parameters.GetBuiltinParams().objectScale.index, extraLocationA, extraLocationB});
    for (const ValueParameter& parameter : parameters.GetValueParams())
        if (parameter.IsVector())
            largest = std::max(largest, parameter.index);
    Entry unset;
    std::memset(&unset, 0xFF, sizeof(unset));
    m_Values.assign(static_cast<size_t>(largest + 1), unset);
}

void UniformCacheGLES::Set(bool isInt, int location, const float* values, int components)
{
    if (location < 0)
        return;
    size_t bytes = sizeof(float) * static_cast<size_t>(components);
    if (static_cast<size_t>(location) < m_Values.size())
    {
        float* cached = m_Values[location].values;
        if (std::memcmp(cached, values, bytes) == 0)
            return;
        std::memcpy(cached, values, bytes);
    }
    Send(isInt, location, values, components);
}

const uint8_t* UniformCacheGLES::ApplyValues(const GpuProgramParameters& parameters,
                                             const BuiltinShaderParamValues* builtins, const uint8_t* cursor)
{
    for (const ValueParameter& parameter : parameters.GetValueParams())
    {
        const bool isInt = parameter.type != kShaderParamFloat;
        const int columns = std::clamp<int>(parameter.columns, 1, 4);
        if (cursor == nullptr)
        {
            // Built-in matrices reach programs through the state-matrix table, not by name.
            int builtin = BuiltinVectorOfProperty(parameter.nameID);
            if (builtins != nullptr && parameter.IsVector() && builtin >= 0)
                Set(isInt, parameter.index, builtins->vectors[builtin].GetPtr(), columns);
            continue;
        }
        if (parameter.IsVector())
        {
            float values[4];
            std::memcpy(values, cursor, 16);
            cursor += 16;
            Set(isInt, parameter.index, values, columns);
            continue;
        }
        int32_t count = 0;
        std::memcpy(&count, cursor, 4);
        const float* floats = reinterpret_cast<const float*>(cursor + 4);
        cursor += 4 + 4 * static_cast<size_t>(count > 0 ? count : 0);
        if (count < 16)
            continue;
        if (parameter.rows == 3 && parameter.columns == 3)
        {
            const float upperLeft[9] = {floats[0], floats[1], floats[2], floats[4], floats[5],
                                        floats[6], floats[8], floats[9], floats[10]};
            glUniformMatrix3fv(parameter.index, 1, GL_FALSE, upperLeft);
        }
        else
            glUniformMatrix4fv(parameter.index, count / 16, GL_FALSE, floats);
    }
    return cursor;
}
