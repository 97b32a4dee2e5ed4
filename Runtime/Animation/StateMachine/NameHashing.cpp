#include "Runtime/Animation/StateMachine/NameHashing.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/AssetFiles/WebStream/Checksums.h"

uint32_t Animator::StringToHash(std::string_view name)
{
    if (name.empty())
        return 0;
    return CRC32Finalize(CRC32Update(CRC32InitialValue(), name.data(), name.size()));
}

uint32_t AppendPathHashCRC32(uint32_t pathRegister, std::string_view name)
{
    if (pathRegister != kEmptyPathHashRegister)
        pathRegister = CRC32Update(pathRegister, "/", 1);
    return CRC32Update(pathRegister, name.data(), name.size());
}
