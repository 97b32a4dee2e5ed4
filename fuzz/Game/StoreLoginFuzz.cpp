// Any text as the store's login result: Receive.ReadLogin either reads an account (no colon in it),
// a token and a platform from its first line or refuses it; nothing escapes and nothing crashes.

#include "Game/Login/SdkConector.tav.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tavrec::vm;
    static const bool s_Started = [] {
        Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        Runtime::ExpectAssemblies({"Game"});
        return true;
    }();
    (void)s_Started;
    const std::string text(reinterpret_cast<const char*>(data), size);
    StringRef account;
    StringRef token;
    uint32_t platform = 0;
    try
    {
        if (!gamelogin::Receive::ReadLogin(String::FromUtf8Length(text.data(), text.size()), account, token, platform))
            return 0;
    }
    catch (const TavrecExceptionWrapper&)
    {
        std::abort();
    }
    if (token.Get() == nullptr)
        std::abort();
    const std::string name = account.Get() != nullptr ? String::ToUtf8(account.Get()) : std::string();
    if (name.find(':') != std::string::npos || name.find('\n') != std::string::npos || String::ToUtf8(token.Get()).find('\n') != std::string::npos)
        std::abort();
    return 0;
}
