// StackTraceUtility's text operations over arbitrary text: a raw trace post-processed with strip on
// or off under a project folder the input picks (the engine's, an empty or a null one, or a piece of
// the input), and the system-line test. No input may crash: each answers or raises a managed
// exception.

#include "Managed/Engine/Application/Debug.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "fuzz/Support/FuzzInput.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstdint>
#include <string>

// What the runtime's start-up and its metadata allocate is reachable only through the collector's
// heap, which the leak checker does not scan.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::"
           "MetadataCache::\nleak:StartScriptingRuntime\n";
}

namespace
{
using ovrinengine::StackTraceUtility;

void Start()
{
    SetPrintfHook(DiscardConsoleOutput);
    InitEngineRuntimeOnce();
    InitializeEngine();
    StartScriptingRuntime();
}

// The input's bytes as UTF-16 units two at a time, so any text, broken pairs included, reaches it.
TavrecString* TextOf(const uint8_t* data, size_t size)
{
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return tavrec::vm::String::NewFromUtf16(units.data(), static_cast<int32_t>(units.size()));
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = (Start(), true);
    (void)s_Started;
    const uint8_t flags = fuzzinput::Take<uint8_t>(data, size);
    const size_t folderLength = std::min<size_t>(fuzzinput::Take<uint8_t>(data, size) % 16, size);
    TavrecString* folder = nullptr;
    switch (flags % 4)
    {
    case 0:
        folder = tavrec::vm::String::New("TAVRECTOBEIMPLEMENTED");
        break;
    case 1:
        folder = tavrec::vm::String::New("");
        break;
    case 2:
        break;
    default:
        folder = TextOf(data, folderLength);
        break;
    }
    data += folderLength;
    size -= folderLength;
    TavrecString* text = TextOf(data, size);
    try
    {
        StackTraceUtility::SetProjectFolder(folder);
        StackTraceUtility::PostprocessStacktrace(text, (flags & 4) != 0);
        StackTraceUtility::IsSystemStacktraceType(text);
    }
    catch (const TavrecExceptionWrapper&)
    {
    }
    return 0;
}
