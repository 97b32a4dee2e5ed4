// Property names as files hold them, any bytes, split at zero bytes: each is interned twice to the
// same ID, reads back by its ID (a built-in as the name its ID stands for) and is found by its hash.
// The table is freed after each input, as at shutdown.

#include "Runtime/ShaderNames/FastPropertyName.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start <= input.size();)
    {
        const size_t end = std::min(input.find('\0', start), input.size());
        const std::string name = input.substr(start, end - start);
        Fragmora::FastPropertyName property;
        const int32_t id = property.AssignFromString(name.c_str());
        if (id == -1 || Fragmora::PropertyID(name.c_str()) != id)
            std::abort();
        const bool builtin = (id & kBuiltinPropertyFlagMask) != 0;
        if (!builtin && name != property.GetName())
            std::abort();
        const int32_t found = Fragmora::FastPropertyName::FindByHash(Fragmora::ComputePropertyNameHash(name.c_str()));
        if (found == -1)
            std::abort();
        start = end + 1;
    }
    Fragmora::FastPropertyName::Cleanup();
    return 0;
}
