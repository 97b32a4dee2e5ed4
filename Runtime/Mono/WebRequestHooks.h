#pragma once
// The shell's web requests as scripts reach them (OvrinEngine.WWW and a coroutine yielding one).
// The requests belong to the shell, which sits above the scripting bridge: it installs these at
// start-up (InstallWebRequestScriptHooks). Each is null until installed; without create a script's
// request raises, and a yielded request is waited for no longer than a frame.

#include <cstdint>
#include <map>
#include <string>

class AssetBundle;
class Object;
// The shell's request, reference counted; the bridge only passes it back.
struct ScriptWebRequest;

struct WebRequestHooks
{
    // A started request holding one reference for the caller; headers are copied. No body is a null
    // pointer with length -1.
    ScriptWebRequest* (*create)(const char* url, const void* body, int32_t length,
                                const std::map<std::string, std::string>& headers);
    void (*cancel)(ScriptWebRequest* request);
    // Drops one reference; the last one deletes the request.
    void (*release)(ScriptWebRequest* request);
    bool (*isDownloadDone)(ScriptWebRequest* request);
    bool (*isTransferFinished)(ScriptWebRequest* request);
    float (*progress)(ScriptWebRequest* request);
    // Null without an error.
    const char* (*error)(ScriptWebRequest* request);
    std::string (*responseHeaders)(ScriptWebRequest* request);
    const uint8_t* (*data)(ScriptWebRequest* request);
    int32_t (*size)(ScriptWebRequest* request);
    // 1 an ordinary download, 2 one served from the bundle cache.
    int (*requestKind)(ScriptWebRequest* request);
    // 1 when its data may be handed to scripts.
    int (*accessPolicy)(ScriptWebRequest* request);
    // Null while the transfer runs and when the body is no bundle.
    AssetBundle* (*assetBundle)(ScriptWebRequest* request);
    // resume(behaviour, userData) once the request is done; cleanup(userData) when the wait goes.
    void (*waitInCoroutine)(ScriptWebRequest* request, void (*resume)(Object* behaviour, void* userData),
                            Object* behaviour, void* userData, void (*cleanup)(void* userData));
};

WebRequestHooks& GetWebRequestHooks();
