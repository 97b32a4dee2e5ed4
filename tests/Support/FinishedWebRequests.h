#pragma once
// A finished request served from memory behind the web-request hooks, for what reads a download
// without a transfer (the benchmarks of what scripts read, the header parser's fuzz target): every
// request is done, an ordinary download its data may be handed to, with the headers and body here.

#include "Runtime/Mono/WebRequestHooks.h"

#include <cstdint>
#include <string>

namespace ovrintest
{
struct FinishedWebRequest
{
    static std::string& Headers()
    {
        static std::string headers;
        return headers;
    }
    static std::string& Body()
    {
        static std::string body;
        return body;
    }
    // Replaces what the hooks read of a request; create and the others stay as they were.
    static void Install(WebRequestHooks& hooks)
    {
        hooks.isDownloadDone = [](ScriptWebRequest*) { return true; };
        hooks.isTransferFinished = [](ScriptWebRequest*) { return true; };
        hooks.responseHeaders = [](ScriptWebRequest*) { return Headers(); };
        hooks.data = [](ScriptWebRequest*) { return reinterpret_cast<const uint8_t*>(Body().data()); };
        hooks.size = [](ScriptWebRequest*) { return static_cast<int32_t>(Body().size()); };
        hooks.requestKind = [](ScriptWebRequest*) { return 1; };
        hooks.accessPolicy = [](ScriptWebRequest*) { return 1; };
    }
};
}
