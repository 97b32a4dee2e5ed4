/*
 * Serves random bytes to the managed provider from the operating-system source and turns that
 * source's failures into exceptions. A handle comes from RngInitialize, is passed to RngGetBytes
 * and ends in RngClose. A fill may answer a different handle, which then replaces the one passed
 * in.
 */
#include "libtavrec/icalls/RandomCalls.h"

#include "libtavrec/icalls/ImplementedCalls.h"

#include "libtavrec/os/Random.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"

namespace tavrec::icalls
{
namespace
{
[[noreturn]] void ThrowCryptographic(const char* message)
{
    vm::Exception::Throw(vm::Exception::CreateByName(vm::corlib::CoreLibrary().GetImage(), "System.Security.Cryptography",
                                                     "CryptographicException", message));
}
}

bool RandomCalls::RngOpen()
{
    if (!os::Cryptography::OpenRandom())
        ThrowCryptographic("The random number source could not be opened.");
    return true;
}

intptr_t RandomCalls::RngInitialize(TavrecArray*)
{
    return os::Cryptography::GetRandomHandle();
}

intptr_t RandomCalls::RngGetBytes(intptr_t handle, TavrecArray* bytes)
{
    if (bytes == nullptr)
        vm::Exception::Throw(vm::Exception::CreateArgumentNull("data"));
    const size_t count = size_t(bytes->maxLength);
    // An empty array has no element 0 to take the address of, so it is answered before the source
    // is touched.
    if (count == 0)
        return handle;
    auto* buffer = static_cast<uint8_t*>(vm::Array::GetElementAddress(bytes, 1, 0));
    if (os::Cryptography::FillRandom(handle, count, buffer))
        return handle;
    // The old handle is given up here, so after a retry only the returned one may be used.
    os::Cryptography::ReleaseRandom(handle);
    os::Cryptography::OpenRandom();
    handle = os::Cryptography::GetRandomHandle();
    if (os::Cryptography::FillRandom(handle, count, buffer))
        return handle;
    // The second handle is released before raising, since the caller never learns of it.
    os::Cryptography::ReleaseRandom(handle);
    ThrowCryptographic("The random number source could not be read.");
}

void RandomCalls::RngClose(intptr_t handle)
{
    os::Cryptography::ReleaseRandom(handle);
}

// This file's class-library calls.
static const ImplementedCalls s_RandomCalls{
    {"System.Security.Cryptography.RNGCryptoServiceProvider::RngClose(System.IntPtr)", Call(&RandomCalls::RngClose)},
    {"System.Security.Cryptography.RNGCryptoServiceProvider::RngGetBytes(System.IntPtr,System.Byte[])", Call(&RandomCalls::RngGetBytes)},
    {"System.Security.Cryptography.RNGCryptoServiceProvider::RngInitialize(System.Byte[])", Call(&RandomCalls::RngInitialize)},
    {"System.Security.Cryptography.RNGCryptoServiceProvider::RngOpen()", Call(&RandomCalls::RngOpen)},
};
}
