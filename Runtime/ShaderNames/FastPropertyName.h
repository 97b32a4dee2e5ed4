#pragma once
// Stand-in of the shader system's interned property names: every name a program or sheet uses gets
// one 32-bit ID, the built-in vectors theirs from the built-in table.

#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Fragmora
{
// The 32-bit identifier of a named shader property; -1 for none. IDs with bits 30 or 31 set are
// built-in values.
struct FastPropertyName
{
    int32_t index = -1;

    void AssignFromString(const char* name)
    {
        const std::string_view text(name);
        int builtin = FindBuiltinShaderVector(text);
        if (builtin >= 0)
        {
            index = kBuiltinVectorPropertyFlag | builtin;
            return;
        }
        // Looked up by view: a string per look-up cost more than the look-up, and only a new name
        // makes one (emplace would make its node before it looks).
        struct NameHash
        {
            using is_transparent = void;
            size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
        };
        static std::mutex lock;
        static std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> names;
        std::lock_guard<std::mutex> guard(lock);
        auto found = names.find(text);
        if (found == names.end())
            found = names.emplace(std::string(text), static_cast<int32_t>(names.size())).first;
        index = found->second;
    }
};

inline int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.AssignFromString(name);
    return property.index;
}
}
