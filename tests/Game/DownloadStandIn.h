#pragma once
// A stand-in download layer for the game's tests (the engine is not there): the platform and its
// folders as test settings, and web requests whose behaviour is chosen by URL, bound as a scope
// (StandIns). The game's tests hold it for their process (Install): every suite that loads bundles
// shares this one layer.

#include "Managed/Engine/Assets/AssetBundle.h"
#include "Platform/Network/WWWConnection.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Managed/Engine/Assets/WWW.h"
#include "Game/UI/Common/SoundBase.tav.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"
#include "tests/Support/StandInCall.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace downloadstandin
{
using namespace tavrec::vm;

inline const char* const kData = "/app/Game.app/Data";
inline const char* const kPersistent = "/home/Documents";
inline const char* const kStreaming = "/app/Game.app/Data/Raw";

// The platform and the persistent folder the path operations see: test settings.
inline int s_Platform = 8;
inline std::string s_Persistent = kPersistent;
inline std::string s_Data = kData;
// Live requests: "http://" URLs go to the platform's HTTP layer (the caller turns the run loop)
// and "file://" URLs read the file; every other setting of the stand-in then stays unused.
inline bool s_Live = false;

inline std::string Utf8(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string("<null>");
}

// A bundle's text assets as (name, text), in the order the bundle gives them.
using Texts = std::vector<std::pair<std::string, std::string>>;

// What the stand-in download layer saw. A request's behaviour is chosen by its URL: a URL given
// in `bundles` finishes holding those text assets, or without a bundle when it maps to nothing;
// otherwise "fail-now" reports an error at creation, "running" never finishes, "empty" finishes
// without a bundle, "missing" finishes with an error, anything else finishes holding a bundle.
inline uint64_t NextRecordNumber()
{
    static uint64_t last = 0;
    return ++last;
}
struct Downloads
{
    // A request counts in the record it was made under: the collector may release a request an
    // earlier test made after the record was started again.
    uint64_t number = NextRecordNumber();
    int created = 0;
    int destroyed = 0;
    int mostLive = 0;
    int unloads = 0;
    int unloadsKeepingObjects = 0;
    int unusedAssetUnloads = 0;
    std::vector<std::string> urls;
    // The URLs of the requests released, in order.
    std::vector<std::string> released;
    std::map<std::string, std::optional<Texts>> bundles;
    // URLs whose requests finish with an error (no such file).
    std::vector<std::string> failing;
    // Packaged resources asked for by path, none of which is there.
    std::vector<std::string> resourceLoads;
    // The desktop editor's "Config" resources.
    Texts resources;
    // The assets flagged to outlive the unused assets' unloading (DontSave), by name.
    std::vector<std::string> keptAssets;

    int Live() const { return created - destroyed; }
};
inline Downloads s_Downloads;
// The collector's finalizer thread releases requests (DestroyWWWCall) while a test runs: the
// release's fields, and the record's replacement, are touched under this lock.
inline std::mutex s_ReleaseMutex;

// A fresh record, for the requests made from now on.
inline void ResetDownloads()
{
    std::lock_guard<std::mutex> lock(s_ReleaseMutex);
    s_Downloads = Downloads{};
}
// The record's releases so far: how many, and how many of the URL.
inline int DestroyedCount()
{
    std::lock_guard<std::mutex> lock(s_ReleaseMutex);
    return s_Downloads.destroyed;
}
inline int LiveCount()
{
    std::lock_guard<std::mutex> lock(s_ReleaseMutex);
    return s_Downloads.Live();
}
inline int ReleasedCount(const std::string& url)
{
    std::lock_guard<std::mutex> lock(s_ReleaseMutex);
    return int(std::count(s_Downloads.released.begin(), s_Downloads.released.end(), url));
}

struct Request
{
    std::string url;
    uint64_t record = 0; // the number of the record it counts in
    // A live request's state.
    OvrinWWWConnectionDelegate* connection = nullptr;
    bool live = false;
    bool done = false;
    std::string error;
    std::string body;
    uint32_t expected = 0;
    uint32_t received = 0;
};

// What a stand-in engine object stands for: a bundle's URL, or a text asset's name and text.
struct Native
{
    std::string url;
    std::string name;
    std::string text;
};
inline std::vector<std::unique_ptr<Native>> s_Natives;

inline Native* NativeOf(ovrinengine::Object* object)
{
    return object == nullptr ? nullptr : static_cast<Native*>(static_cast<void*>(object->m_OvrinRuntimeReferenceData.cachedPtr));
}

template <class T>
Ref<T> StandIn(Native native)
{
    Ref<T> object = New<T>();
    s_Natives.push_back(std::make_unique<Native>(std::move(native)));
    object->m_OvrinRuntimeReferenceData.cachedPtr = s_Natives.back().get();
    return object;
}

inline Request* RequestOf(ovrinengine::WWW* self)
{
    return static_cast<Request*>(static_cast<void*>(self->m_Ptr));
}

inline bool UrlHas(ovrinengine::WWW* self, const char* word)
{
    Request* request = RequestOf(self);
    return request != nullptr && request->url.find(word) != std::string::npos;
}

inline const std::optional<Texts>* Listed(ovrinengine::WWW* self)
{
    Request* request = RequestOf(self);
    if (request == nullptr)
        return nullptr;
    auto found = s_Downloads.bundles.find(request->url);
    return found == s_Downloads.bundles.end() ? nullptr : &found->second;
}

inline int PlatformCall()
{
    return s_Platform;
}
inline TavrecString* DataPathCall()
{
    return String::New(s_Data.c_str());
}
inline TavrecString* PersistentCall()
{
    return String::New(s_Persistent.c_str());
}
inline TavrecString* StreamingCall()
{
    return String::New(kStreaming);
}

inline void StartLive(Request& request)
{
    request.live = true;
    if (request.url.rfind("file://", 0) == 0)
    {
        std::ifstream file(request.url.substr(7), std::ios::binary);
        request.done = true;
        if (!file)
            request.error = "Couldn't open file";
        else
            request.body.assign(std::istreambuf_iterator<char>(file), {});
        return;
    }
    static const WWWConnectionCallbacks callbacks = {
        [](void* o, int32_t status, const char* reason) {
            auto* r = static_cast<Request*>(o);
            r->error = std::to_string(status) + " " + reason;
            r->done = true;
        },
        [](void* o, int32_t, uint32_t expected, const char*) { static_cast<Request*>(o)->expected = expected; },
        [](void* o, uint32_t received, uint32_t) { static_cast<Request*>(o)->received = received; },
        [](void* o, const char* error) {
            auto* r = static_cast<Request*>(o);
            r->error = error != nullptr ? error : "failed";
            r->done = true;
        },
        [](void* o) {
            auto* r = static_cast<Request*>(o);
            const uint8_t* bytes = OvrinWWWConnectionBytes(r->connection);
            r->body.assign(reinterpret_cast<const char*>(bytes), OvrinWWWConnectionLength(r->connection));
            r->done = true;
        },
        [](void*, uint32_t, uint32_t) {},
    };
    request.connection = OvrinWWWConnectionGet(&request, &callbacks, {}, request.url.c_str());
}

inline void InitWWWCall(ovrinengine::WWW* self, TavrecString* url, ArrayOf<uint8_t>*, ArrayOf<StringRef>*)
{
    auto* request = new Request();
    request->url = String::ToUtf8(url);
    request->record = s_Downloads.number;
    self->m_Ptr = request;
    if (s_Live)
        StartLive(*request);
    ++s_Downloads.created;
    s_Downloads.urls.push_back(request->url);
    std::lock_guard<std::mutex> lock(s_ReleaseMutex);
    if (s_Downloads.Live() > s_Downloads.mostLive)
        s_Downloads.mostLive = s_Downloads.Live();
}
// A request's end: its connection closed, its release recorded, the request freed.
inline void EndRequest(void* record)
{
    auto* request = static_cast<Request*>(record);
    OvrinWWWConnectionDestroy(request->connection);
    {
        std::lock_guard<std::mutex> lock(s_ReleaseMutex);
        if (request->record == s_Downloads.number)
        {
            s_Downloads.released.push_back(request->url);
            ++s_Downloads.destroyed;
        }
    }
    delete request;
}
inline void DestroyWWWCall(ovrinengine::WWW* self, bool)
{
    Request* request = RequestOf(self);
    if (request == nullptr)
        return;
    self->m_Ptr = nullptr;
    // A running connection's events reach the request on the main thread's run loop, and only that
    // thread may close it: the finalizer thread's release of one waits for the main thread.
    if (request->connection != nullptr)
        ReleaseOnMainThread(&EndRequest, request);
    else
        EndRequest(request);
}
inline bool IsDoneCall(ovrinengine::WWW* self)
{
    if (Request* request = RequestOf(self); request != nullptr && request->live)
        return request->done;
    return Listed(self) != nullptr || !UrlHas(self, "running");
}
inline TavrecString* ErrorCall(ovrinengine::WWW* self)
{
    if (Request* request = RequestOf(self); request != nullptr && request->live)
        return request->done && !request->error.empty() ? String::New(request->error.c_str()) : nullptr;
    for (const std::string& url : s_Downloads.failing)
        if (RequestOf(self) != nullptr && RequestOf(self)->url == url)
            return String::New("Couldn't open file");
    if (Listed(self) == nullptr && (UrlHas(self, "fail-now") || UrlHas(self, "missing")))
        return String::New("Couldn't open file");
    return nullptr;
}
inline ArrayOf<uint8_t>* BytesCall(ovrinengine::WWW* self)
{
    Request* request = RequestOf(self);
    const std::string body = request != nullptr && request->done ? request->body : std::string();
    auto bytes = ArrayOf<uint8_t>::New(static_cast<int32_t>(body.size()));
    std::copy(body.begin(), body.end(), bytes->Data());
    return bytes.Get();
}
inline float ProgressCall(ovrinengine::WWW* self)
{
    Request* request = RequestOf(self);
    if (request == nullptr || request->done)
        return 1;
    return request->expected > 0 ? std::min(1.0f, float(request->received) / float(request->expected)) : 0;
}
inline TavrecString* HeadersCall(ovrinengine::WWW*)
{
    return String::New("");
}
inline ovrinengine::AssetBundle* AssetBundleCall(ovrinengine::WWW* self)
{
    if (const std::optional<Texts>* listed = Listed(self))
        return listed->has_value() ? StandIn<ovrinengine::AssetBundle>({RequestOf(self)->url, "", ""}).Get() : nullptr;
    if (UrlHas(self, "empty") || UrlHas(self, "running"))
        return nullptr;
    return StandIn<ovrinengine::AssetBundle>({RequestOf(self)->url, "", ""}).Get();
}
// The bundle's name in its URL: the file name without ".assetbundle".
inline std::string BundleNameOf(const std::string& url)
{
    std::string name = url.substr(url.find_last_of('/') + 1);
    if (const size_t dot = name.rfind(".assetbundle"); dot != std::string::npos)
        name.erase(dot);
    return name;
}
// A bundle's main asset: a texture named after the bundle (the URL's bundle when known).
inline ovrinengine::Object* MainAssetCall(ovrinengine::AssetBundle* bundle)
{
    Native* native = NativeOf(bundle);
    return StandIn<ovrinengine::Texture>({"", native != nullptr ? BundleNameOf(native->url) : "", ""}).Get();
}
// An object of the bundle by name: a texture of that name.
inline ovrinengine::Object* BundleLoadCall(ovrinengine::AssetBundle*, TavrecString* name, corlib::SystemType*)
{
    return StandIn<ovrinengine::Texture>({"", Utf8(name), ""}).Get();
}
inline ovrinengine::AssetBundleRequest* LoadAsyncCall(ovrinengine::AssetBundle* bundle, TavrecString* name, corlib::SystemType* type)
{
    Ref<ovrinengine::AssetBundleRequest> request = New<ovrinengine::AssetBundleRequest>();
    request->m_AssetBundle = bundle;
    request->m_Path = name;
    request->m_Type = type;
    return request.Get();
}
inline bool OperationDoneCall(ovrinengine::AsyncOperation*)
{
    return true;
}
// A copy: a new object of the same name.
inline ovrinengine::Object* CloneCall(ovrinengine::Object* original)
{
    Native* native = NativeOf(original);
    return StandIn<ovrinengine::Object>({"", native != nullptr ? native->name : "", ""}).Get();
}
inline void SetNameCall(ovrinengine::Object* object, TavrecString* name)
{
    if (Native* native = NativeOf(object))
        native->name = Utf8(name);
}
inline void UnloadCall(ovrinengine::AssetBundle*, bool unloadAllLoadedObjects)
{
    ++s_Downloads.unloads;
    if (!unloadAllLoadedObjects)
        ++s_Downloads.unloadsKeepingObjects;
}

inline ArrayOf<Ref<ovrinengine::Object>>* TextAssets(const Texts& texts)
{
    auto assets = ArrayOf<Ref<ovrinengine::Object>>::New(static_cast<int32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        assets->Set(static_cast<int32_t>(i), StandIn<ovrinengine::TextAsset>({"", texts[i].first, texts[i].second}));
    return assets.Get();
}
inline ArrayOf<Ref<ovrinengine::Object>>* LoadAllCall(ovrinengine::AssetBundle* bundle, corlib::SystemType*)
{
    Native* native = NativeOf(bundle);
    auto found = native != nullptr ? s_Downloads.bundles.find(native->url) : s_Downloads.bundles.end();
    return TextAssets(found != s_Downloads.bundles.end() && found->second.has_value() ? *found->second : Texts{});
}
inline ArrayOf<Ref<ovrinengine::Object>>* ResourcesLoadAllCall(TavrecString* path, corlib::SystemType*)
{
    return TextAssets(String::ToUtf8(path) == "Config" ? s_Downloads.resources : Texts{});
}
inline ovrinengine::Object* ResourcesLoadCall(TavrecString* path, corlib::SystemType*)
{
    s_Downloads.resourceLoads.push_back(String::ToUtf8(path));
    return nullptr;
}
inline ovrinengine::AsyncOperation* UnloadUnusedAssetsCall()
{
    ++s_Downloads.unusedAssetUnloads;
    return nullptr;
}
inline void SetHideFlagsCall(ovrinengine::Object* object, int32_t flags)
{
    if (Native* native = NativeOf(object); native != nullptr && (flags & int32_t(ovrinengine::HideFlags::DontSave)) != 0)
        s_Downloads.keptAssets.push_back(native->name);
}
inline TavrecString* NameCall(ovrinengine::Object* object)
{
    Native* native = NativeOf(object);
    return native != nullptr ? String::New(native->name.c_str()) : nullptr;
}
inline TavrecString* TextCall(ovrinengine::TextAsset* asset)
{
    Native* native = NativeOf(asset);
    return native != nullptr ? String::New(native->text.c_str()) : nullptr;
}

// Objects made here are alive until null, as in the answers' tests.
inline bool SameObjectCall(void* a, void* b)
{
    return a == b;
}

// The layer bound over the engine's calls for as long as the scope lives (a benchmark's run).
class StandIns
{
    standin::StandInCall<"OvrinEngine.Application::get_platform()", &PlatformCall> m_Platform;
    standin::StandInCall<"OvrinEngine.Application::get_dataPath()", &DataPathCall> m_DataPath;
    standin::StandInCall<"OvrinEngine.Application::get_persistentDataPath()", &PersistentCall> m_Persistent;
    standin::StandInCall<"OvrinEngine.Application::get_streamingAssetsPath()", &StreamingCall> m_Streaming;
    standin::StandInCall<"OvrinEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])", &InitWWWCall> m_InitWWW;
    standin::StandInCall<"OvrinEngine.WWW::DestroyWWW(System.Boolean)", &DestroyWWWCall> m_DestroyWWW;
    standin::StandInCall<"OvrinEngine.WWW::get_isDone()", &IsDoneCall> m_IsDone;
    standin::StandInCall<"OvrinEngine.WWW::get_error()", &ErrorCall> m_Error;
    standin::StandInCall<"OvrinEngine.WWW::get_assetBundle()", &AssetBundleCall> m_AssetBundle;
    standin::StandInCall<"OvrinEngine.WWW::get_bytes()", &BytesCall> m_Bytes;
    standin::StandInCall<"OvrinEngine.WWW::get_progress()", &ProgressCall> m_Progress;
    standin::StandInCall<"OvrinEngine.WWW::get_responseHeadersString()", &HeadersCall> m_Headers;
    standin::StandInCall<"OvrinEngine.AssetBundle::get_mainAsset()", &MainAssetCall> m_MainAsset;
    standin::StandInCall<"OvrinEngine.AssetBundle::Load(System.String,System.Type)", &BundleLoadCall> m_BundleLoad;
    standin::StandInCall<"OvrinEngine.AssetBundle::LoadAsync(System.String,System.Type)", &LoadAsyncCall> m_LoadAsync;
    standin::StandInCall<"OvrinEngine.AsyncOperation::get_isDone()", &OperationDoneCall> m_OperationDone;
    standin::StandInCall<"OvrinEngine.Object::Internal_CloneSingle(OvrinEngine.Object)", &CloneCall> m_Clone;
    standin::StandInCall<"OvrinEngine.Object::set_name(System.String)", &SetNameCall> m_SetName;
    standin::StandInCall<"OvrinEngine.AssetBundle::Unload(System.Boolean)", &UnloadCall> m_Unload;
    standin::StandInCall<"OvrinEngine.AssetBundle::LoadAll(System.Type)", &LoadAllCall> m_LoadAll;
    standin::StandInCall<"OvrinEngine.Resources::LoadAll(System.String,System.Type)", &ResourcesLoadAllCall> m_ResourcesLoadAll;
    standin::StandInCall<"OvrinEngine.Resources::Load(System.String,System.Type)", &ResourcesLoadCall> m_ResourcesLoad;
    standin::StandInCall<"OvrinEngine.Resources::UnloadUnusedAssets()", &UnloadUnusedAssetsCall> m_UnloadUnusedAssets;
    standin::StandInCall<"OvrinEngine.Object::get_name()", &NameCall> m_Name;
    standin::StandInCall<"OvrinEngine.Object::set_hideFlags(OvrinEngine.HideFlags)", &SetHideFlagsCall> m_SetHideFlags;
    standin::StandInCall<"OvrinEngine.TextAsset::get_text()", &TextCall> m_Text;
    standin::StandInCall<"OvrinEngine.Object::CompareBaseObjectsInternal(OvrinEngine.Object,OvrinEngine.Object)", &SameObjectCall> m_SameObject;
};

// The layer for the rest of the process: the game's tests, whose suites share it.
inline void Install()
{
    static const StandIns standIns;
}

// The sound object without an engine: a bare component (alive by the stand-in's comparison) with
// one bare music source whose volume settings are kept here, in order.
inline std::vector<float> s_MusicVolumes;
inline void RecordMusicVolume(ovrinengine::AudioSource*, float volume)
{
    s_MusicVolumes.push_back(volume);
}
inline void InstallBareSoundObject()
{
    Install();
    static const standin::StandInCall<"OvrinEngine.AudioSource::set_volume(System.Single)", &RecordMusicVolume> volume;
    s_MusicVolumes.clear();
    Ref<gameui::SoundBase> sound = New<gameui::SoundBase>();
    sound->BG_sourcevolume->Add(New<ovrinengine::AudioSource>());
    gameui::SoundBase::mInst = sound;
}
}
