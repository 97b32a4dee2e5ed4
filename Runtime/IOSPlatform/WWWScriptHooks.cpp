// The shell's requests behind OvrinEngine.WWW: the scripting bridge sees them through its hooks.

#include "Runtime/IOSPlatform/WWW.h"
#include "Runtime/Mono/WebRequestHooks.h"

namespace
{
// Undoes the cast made in the create hook and changes nothing but the pointer's type, so it is
// valid for handles that came from that hook.
WWW* Request(ScriptWebRequest* request)
{
    return reinterpret_cast<WWW*>(request);
}

// Where the installed hooks' requests are answered (the hooks are plain functions).
WWWSource s_RequestSource = WWWSource::Network;
}

// Fills the shared hook table in place, so it has to run before the scripting bridge makes its
// first request. Each hook turns the opaque handle back into a WWW and forwards the call.
void InstallWebRequestScriptHooks(WWWSource source)
{
    WebRequestHooks& hooks = GetWebRequestHooks();
    // The create hook reads this variable when it is called, not when it is installed, so a second
    // install also changes where later requests are answered.
    s_RequestSource = source;
    hooks.create = [](const char* url, const void* body, int32_t length, const StringMap& headers) {
        return reinterpret_cast<ScriptWebRequest*>(CreateWWWRequest(url, body, length, headers, s_RequestSource));
    };
    hooks.cancel = [](ScriptWebRequest* request) { Request(request)->Cancel(); };
    hooks.release = [](ScriptWebRequest* request) { WWW::Release(Request(request)); };
    hooks.isDownloadDone = [](ScriptWebRequest* request) { return Request(request)->IsDownloadDone(); };
    hooks.isTransferFinished = [](ScriptWebRequest* request) { return Request(request)->IsTransferFinished(); };
    hooks.progress = [](ScriptWebRequest* request) { return Request(request)->GetProgress(); };
    hooks.error = [](ScriptWebRequest* request) { return Request(request)->GetError(); };
    hooks.responseHeaders = [](ScriptWebRequest* request) { return Request(request)->GetResponseHeaders(); };
    hooks.data = [](ScriptWebRequest* request) { return Request(request)->GetData(); };
    hooks.size = [](ScriptWebRequest* request) { return Request(request)->GetSize(); };
    hooks.requestKind = [](ScriptWebRequest* request) { return Request(request)->GetRequestKind(); };
    hooks.accessPolicy = [](ScriptWebRequest* request) { return Request(request)->GetAccessPolicy(); };
    hooks.assetBundle = [](ScriptWebRequest* request) { return LoadAssetBundleFromWebStream(Request(request)); };
    // The hook takes the request first, then resume, behaviour, userData and cleanup, and passes
    // them on in that same order.
    hooks.waitInCoroutine = [](ScriptWebRequest* request, void (*resume)(Object*, void*), Object* behaviour,
                               void* userData, void (*cleanup)(void*)) {
        WaitForWWWInCoroutine(Request(request), resume, behaviour, userData, cleanup);
    };
}
