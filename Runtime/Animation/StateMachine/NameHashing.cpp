#include "Runtime/Animation/StateMachine/NameHashing.h"

#include "Platform/System/CRC32.h"
#include "Runtime/Animation/Animator.h"

uint32_t Animator::StringToHash(std::string_view name)
{
    if (name.empty())
        return 0;
    return CRC32Of(name.data(), name.size());
}

uint32_t AppendPathHashCRC32(uint32_t pathRegister, std::string_view name)
{
    if (pathRegister != kEmptyPathHashRegister)
        pathRegister = CRC32Update(pathRegister, "/", 1);
    return CRC32Update(pathRegister, name.data(), name.size());
}
