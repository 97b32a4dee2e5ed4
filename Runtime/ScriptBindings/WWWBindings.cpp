// The native halves of OvrinEngine.WWW: a web request of the shell (through the bridge's
// web-request hooks) made from a URL, a body and a flattened header list, and its state, data,
// headers, texture and bundle, guarded against a disposed request.

#include "Managed/Engine/Assets/AssetBundle.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Managed/Engine/Assets/WWW.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/WebRequestHooks.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScreenReadPermission.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <cstring>
#include <map>
#include <string>

namespace WWWBindings
{
using Managed = ovrinengine::WWW;
using tavrec::vm::ArrayOf;
using tavrec::vm::StringRef;

constexpr int kCachedRequest = 2;

ScriptWebRequest* RequestOf(Managed* self)
{
    return self != nullptr ? static_cast<ScriptWebRequest*>(self->m_Ptr.Get()) : nullptr;
}

ScriptWebRequest* LiveRequest(Managed* self)
{
    ScriptWebRequest* request = RequestOf(self);
    if (request == nullptr)
        ScriptingThrowNullReferenceFormat("WWW class has already been disposed.");
    return request;
}

const WebRequestHooks& Hooks()
{
    return GetWebRequestHooks();
}

// Data of a request the bundle cache served is the bundle's alone.
bool RefusedAsCached(ScriptWebRequest* request)
{
    if (Hooks().requestKind(request) != kCachedRequest)
        return false;
    LogEngineMessage("WWWCached data can only be accessed using the assetBundle property!", 0, "", 0, kLogModeError, 0);
    return true;
}

// Gives up the request the object holds, cancelling it first when asked. Taken atomically, so
// Dispose and the finaliser release it once; the finaliser's thread leaves the release to the main
// thread, where the request's callbacks arrive.
void Drop(Managed* self, bool cancel)
{
    auto* request = static_cast<ScriptWebRequest*>(self->m_Ptr.Take());
    if (request == nullptr)
        return;
    if (cancel)
        Hooks().cancel(request);
    ReleaseOnMainThread([](void* queued) { GetWebRequestHooks().release(static_cast<ScriptWebRequest*>(queued)); },
                        request);
}

// InitWWW is public: a second call on a live object would otherwise leak the running request, so
// that one is cancelled and released first.
void InitWWW(Managed* self, TavrecString* url, ArrayOf<uint8_t>* postData, ArrayOf<StringRef>* headers)
{
    if (self == nullptr)
        ScriptingThrowNullReference(nullptr);
    if (Hooks().create == nullptr)
        ScriptingThrowFormatted("System", "NotSupportedException", "Web requests are not available in this player.");
    const std::string address = Text(url);
    std::map<std::string, std::string> headerMap;
    const int32_t count = headers != nullptr ? headers->Length() : 0;
    for (int32_t i = 0; i + 1 < count; i += 2)
        headerMap[Text(headers->Data()[i].Get())] = Text(headers->Data()[i + 1].Get());
    const void* body = postData != nullptr ? postData->Data() : nullptr;
    const int32_t length = postData != nullptr ? postData->Length() : -1;
    Drop(self, true);
    self->m_Ptr = Hooks().create(address.c_str(), body, length, headerMap);
}

// Nothing for a null object; safe to call twice.
void DestroyWWW(Managed* self, ManagedBoolean cancel)
{
    if (self != nullptr)
        Drop(self, cancel);
}

// Each call finds the live request before it reads a hook: without a request (a disposed object,
// or a player without web requests) the hooks may be empty, and the check of a call through an
// empty one reads at address 0 before any argument is made.
bool get_isDone(Managed* self)
{
    ScriptWebRequest* request = LiveRequest(self);
    return Hooks().isDownloadDone(request);
}

float get_progress(Managed* self)
{
    ScriptWebRequest* request = LiveRequest(self);
    return Hooks().progress(request);
}

TavrecString* get_error(Managed* self)
{
    ScriptWebRequest* request = LiveRequest(self);
    const char* error = Hooks().error(request);
    return error != nullptr ? ScriptingStringNew(error) : nullptr;
}

// Up to the first NUL.
TavrecString* get_responseHeadersString(Managed* self)
{
    ScriptWebRequest* request = LiveRequest(self);
    return ScriptingStringNew(Hooks().responseHeaders(request).c_str());
}

ArrayOf<uint8_t>* get_bytes(Managed* self)
{
    ScriptWebRequest* request = LiveRequest(self);
    if (RefusedAsCached(request))
        return nullptr;
    if (Hooks().accessPolicy(request) != 1)
        ScriptingThrowFormatted("System.Security", "SecurityException", "No valid crossdomain policy available to allow access");
    if (!Hooks().isTransferFinished(request))
        return ArrayOf<uint8_t>::New(0);
    const uint8_t* data = Hooks().data(request);
    const int32_t size = data != nullptr ? Hooks().size(request) : 0;
    auto bytes = ArrayOf<uint8_t>::New(size);
    if (size > 0)
        std::memcpy(bytes->Data(), data, static_cast<size_t>(size));
    return bytes;
}

// A new texture on every call: the decoded body once the transfer finished, else (and for bytes
// that decode as no image) the placeholder. A download without cross-domain leave gives a texture
// scripts may not read, and from then on the screen may not be read back either.
ovrinengine::Texture2D* GetTexture(Managed* self, ManagedBoolean markNonReadable)
{
    ScriptWebRequest* request = LiveRequest(self);
    if (RefusedAsCached(request))
        return nullptr;
    Texture2D* texture = NewTexture2DObject(0, kMemBaseObject);
    const int32_t textureID = texture->GetInstanceID();
    if (Hooks().isTransferFinished(request))
    {
        const uint8_t* data = Hooks().data(request);
        const int32_t size = data != nullptr ? Hooks().size(request) : 0;
        texture->LoadImage(data, size > 0 ? static_cast<size_t>(size) : 0, false, markNonReadable);
        if (Hooks().accessPolicy(request) != 1)
        {
            texture->SetReadAllowed(false);
            SetScreenReadAllowed(false);
        }
    }
    else
        texture->LoadImage(nullptr, 0, false, markNonReadable);
    return ManagedAs<ovrinengine::Texture2D>(ScriptingWrapperForInstanceID(textureID));
}

ovrinengine::AssetBundle* get_assetBundle(Managed* self)
{
    ScriptWebRequest* request = LiveRequest(self);
    AssetBundle* bundle = Hooks().assetBundle(request);
    return ManagedAs<ovrinengine::AssetBundle>(ObjectToScriptingWrapper(bundle));
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::InitWWW>(&InitWWW),
    Bind<Managed::Calls::DestroyWWW>(&DestroyWWW),
    Bind<Managed::Calls::get_isDone>(&get_isDone),
    Bind<Managed::Calls::get_progress>(&get_progress),
    Bind<Managed::Calls::get_error>(&get_error),
    Bind<Managed::Calls::get_responseHeadersString>(&get_responseHeadersString),
    Bind<Managed::Calls::get_bytes>(&get_bytes),
    Bind<Managed::Calls::GetTexture>(&GetTexture),
    Bind<Managed::Calls::get_assetBundle>(&get_assetBundle),
};
}
