// A response's header text and body as a script reads them: the header block parsed, and the text
// decoded with the encoding its content type names (the charset lookup and the system's converters
// over arbitrary bytes). The request is a stand-in behind the web-request hooks. No input may crash:
// each answers or raises a managed exception.

#include "Managed/ClassLibrary/IO.h"
#include "Managed/Engine/Assets/WWW.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/WebRequestHooks.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/FinishedWebRequests.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::"
           "MetadataCache::\nleak:StartScriptingRuntime\n";
}

namespace
{
// The stand-in request answers with a finished download of the input's header text and body.
void Start()
{
    SetPrintfHook(DiscardConsoleOutput);
    InitEngineRuntimeOnce();
    InitializeEngine();
    StartScriptingRuntime();
    ovrintest::FinishedWebRequest::Install(GetWebRequestHooks());
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = (Start(), true);
    (void)s_Started;
    const size_t headerLength = std::min<size_t>(fuzzinput::Take<uint16_t>(data, size), size);
    std::string& headers = ovrintest::FinishedWebRequest::Headers();
    headers.assign(reinterpret_cast<const char*>(data), headerLength);
    ovrintest::FinishedWebRequest::Body().assign(reinterpret_cast<const char*>(data) + headerLength, size - headerLength);
    auto request = tavrec::vm::New<ovrinengine::WWW>();
    static int s_Request = 0;
    request->m_Ptr = &s_Request; // never released: the stand-in has no release
    try
    {
        ovrinengine::WWW::ParseHTTPHeaderString(ScriptingStringNew(headers.c_str()));
        // The text as get_text decodes it, each encoding's own body called directly: a managed
        // virtual call trips the sanitizer's function-type check (the runtime's slot thunks).
        tavrec::vm::Ref<tavrec::vm::corlib::Encoding> encoding = request->GetTextEncoder();
        auto body = request->get_bytes();
        if (auto charset = tavrec::vm::As<tavrec::vm::corlib::CharsetEncoding>(encoding.Get()))
            charset->GetStringBody(body, 0, body->Length());
        else if (auto utf8 = tavrec::vm::As<tavrec::vm::corlib::UTF8Encoding>(encoding.Get()))
            utf8->GetStringBody(body, 0, body->Length());
    }
    catch (const TavrecExceptionWrapper&)
    {
    }
    request->m_Ptr = nullptr;
    return 0;
}
