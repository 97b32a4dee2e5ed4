// Any text as the "Tips" table: LoadTips either reads it or ends the load the way a bad id or a
// short row does (FormatException, OverflowException, IndexOutOfRangeException); nothing else
// escapes and nothing crashes.

#include "Game/Data/TableColumns.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/LoginUtilities.tav.h"
#include "Managed/Engine/EngineAssembly.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tavrec::vm;
    // Must come before the try block, since making the managed string already needs the runtime.
    static const bool s_Started = [] {
        Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        Runtime::ExpectAssemblies({"Game"});
        gamedata::SetDebugObserver([](TavrecString*) {});
        gamelogin::Debuger::EnableLog = false;
        // The unary plus turns the captureless lambda into a plain function pointer, which
        // reinterpret_cast can take; a lambda object cannot be cast.
        InternalCalls::Add("OvrinEngine.Debug::Internal_Log(System.Int32,System.String,OvrinEngine.Object)",
                           reinterpret_cast<const void*>(+[](int32_t, TavrecString*, ovrinengine::Object*) {}));
        return true;
    }();
    (void)s_Started;
    try
    {
        // The size goes along because the fuzzer's bytes have no terminating zero.
        gamelogin::ConfigManager::LoadTips(String::FromUtf8Length(reinterpret_cast<const char*>(data), size));
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        const char* name = reinterpret_cast<TavrecObjectHeader*>(wrapper.GetException())->klass->name;
        // Names must match exactly: a FormatException returns 0, while a NullReferenceException
        // differs from all three and aborts.
        if (std::strcmp(name, "FormatException") != 0 && std::strcmp(name, "OverflowException") != 0 &&
            std::strcmp(name, "IndexOutOfRangeException") != 0)
            std::abort();
    }
    return 0;
}
