// Any text as a downloaded version file and resource list: the first byte picks the reader, the
// rest is the text. A reader returns a record or raises XmlException for text that is not
// well-formed; nothing else may escape, nothing crashes, and every entry the list keeps names a
// file inside the local folder.

#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Login/VersionFiles.h"
#include "Managed/Engine/EngineAssembly.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n";
}

namespace
{
using gamedata::L_wwwLoad;
using tavrec::vm::StringRef;
namespace String = tavrec::vm::String;

template <class F>
void ExpectReadOrXmlError(F call)
{
    try
    {
        call();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        if (std::strcmp(reinterpret_cast<TavrecObjectHeader*>(wrapper.GetException())->klass->name, "XmlException") != 0)
            std::abort();
    }
}

std::string Utf8(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tavrec::vm;
    static const bool s_Started = [] {
        Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        Runtime::ExpectAssemblies({"Game"});
        gamedata::SetDebugObserver([](TavrecString*) {});
        // The refused entries' warnings: the engine log is the player's.
        InternalCalls::Add("OvrinEngine.Debug::Internal_Log(System.Int32,System.String,OvrinEngine.Object)",
                           reinterpret_cast<const void*>(+[](int32_t, TavrecString*, ovrinengine::Object*) {}));
        return true;
    }();
    (void)s_Started;
    if (size < 1)
        return 0;
    StringRef text = String::FromUtf8Length(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0)
    {
        ExpectReadOrXmlError([&] { L_wwwLoad::ReadVersionFile(text); });
        return 0;
    }
    ExpectReadOrXmlError([&] {
        auto records = L_wwwLoad::DownVersionFileXML(text);
        records->ForEach([](StringRef, gamedata::DownResourceXMl entry) {
            const std::string name = Utf8(entry.ResName), folder = Utf8(entry.Downpath);
            if (!gamedata::IsSafeListPath(name, folder) || !gamedata::LiesUnder("/local/", "/local/" + folder + "/" + name))
                std::abort();
        });
    });
    return 0;
}
