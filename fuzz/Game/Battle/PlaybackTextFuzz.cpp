// Any text as a scripted attack step's hit list: GetlistH either gives hits, which written back in
// the list's own form parse to the same hits, or refuses the whole text with a FormatException;
// nothing else escapes and nothing crashes.

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n";
}

namespace
{
using gamebattle::Cplayback;

// The hits as numbers, or false for a refusal; any other exception ends the run.
bool ParsePlaybackText(tavrec::vm::StringRef text, std::vector<int32_t>& fields)
{
    try
    {
        tavrec::vm::ListOf<Cplayback::listhurt> hits = Cplayback::GetlistH(text);
        for (int32_t i = 0; i < hits->Count(); ++i)
        {
            tavrec::vm::Ref<Cplayback::listhurt> hit = hits->Get(i);
            fields.insert(fields.end(), {hit->Team, hit->Cell_pos, hit->hurt, hit->hurtstate, hit->fanshang});
        }
        return true;
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        if (std::strcmp(reinterpret_cast<TavrecObjectHeader*>(wrapper.GetException())->klass->name, "FormatException") != 0)
            std::abort();
        return false;
    }
}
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
    std::vector<int32_t> fields;
    if (!ParsePlaybackText(String::FromUtf8Length(reinterpret_cast<const char*>(data), size), fields))
        return 0;
    std::string written;
    for (size_t i = 0; i < fields.size(); i += 5)
        written += std::to_string(fields[i]) + ":" + std::to_string(fields[i + 1]) + ":" + std::to_string(fields[i + 2]) + ":" +
                   std::to_string(fields[i + 3]) + ":" + std::to_string(fields[i + 4]) + "&";
    std::vector<int32_t> again;
    if (!ParsePlaybackText(String::New(written.c_str()), again) || again != fields)
        std::abort();
    return 0;
}
