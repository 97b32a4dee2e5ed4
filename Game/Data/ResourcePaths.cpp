/*
 * Builds the platform's bundle folders and URLs, and loads the main asset of the bundle at a URL.
 * A path operation picks a root, appends the resource kind's folder and, where it takes a name, a
 * checked file name; a kind out of range or a refused name gives the bare root instead. Some
 * operations also leave their root in a field as a side effect. Loading finishes within the call:
 * ResLoad makes a LoadAsset, whose StarLoad drives a Steps walk to its end and repeats it while no
 * asset came and retries remain.
 */
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/DownLoadManager.tav.h"

#include "Game/Data/ResourceKinds.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/VersionFiles.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Assets/AssetBundle.h"
#include "Managed/Engine/Assets/WWW.h"

#include <cstdio>
#include <string>

namespace gamedata
{
namespace
{
using ovrinengine::RuntimePlatform;
using Kind = LoadType;

std::string Utf8(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
}

// Reads up to the first NUL, since only the character pointer is passed on.
StringRef Managed(const std::string& text)
{
    return String::New(text.c_str());
}

void Log(const std::string& text)
{
    gamelogin::Debuger::Log(Managed(text));
}

RuntimePlatform Platform()
{
    return ovrinengine::Application::get_platform();
}

std::string DataPath()
{
    return Utf8(ovrinengine::Application::get_dataPath());
}

std::string PersistentDataPath()
{
    return Utf8(ovrinengine::Application::get_persistentDataPath());
}

std::string StreamingAssetsPath()
{
    return Utf8(ovrinengine::Application::get_streamingAssetsPath());
}

const char* FolderOf(Kind kind)
{
    return ResourceKindFolder(static_cast<int>(kind));
}

// Whether the kind is one of 1..last, Max excepted: the kinds an operation gives a result of its own.
bool KindIn(Kind kind, int last)
{
    const int value = static_cast<int>(kind);
    // Max lies inside the numeric range but has no folder. Callers append FolderOf's result to a
    // string, which must not be null, so this test has to come first, and last must stay within
    // the folder table.
    return value >= 1 && value <= last && kind != Kind::Max;
}

bool IsWindows(RuntimePlatform platform)
{
    return platform == RuntimePlatform::WindowsPlayer || platform == RuntimePlatform::WindowsEditor ||
           platform == RuntimePlatform::WP8Player;
}

// Bundle names come from tables and the downloaded list: a name that could leave its folder or
// change what the URL names is refused: '%' (a file URL decodes "%2F" to "/"), and '?' and '#',
// which end a URL's path.
bool IsSafeBundleName(const std::string& name)
{
    // Refuses two dots anywhere, so "a..b" fails as well as "../a".
    if (name.find("..") != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false; // a drive letter
    // The bytes are taken as unsigned: as signed chars, the UTF-8 bytes of a non-ASCII name would
    // be negative and fail the control character test.
    for (const unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == '%' || c == '?' || c == '#')
            return false;
    return true;
}

// root + folder + name + ".assetbundle", or the root (logged) for a refused name.
std::string BundleURL(const std::string& root, const char* folder, StringRef name)
{
    const std::string text = Utf8(name);
    if (!IsSafeBundleName(text))
    {
        // A warning of the engine log, whether or not the game's switchable log is on.
        ovrinengine::Debug::LogWarning(Managed("refused bundle name \"" + PrintableText(text) +
                                               "\": a bundle name may not hold \"..\", \"/\", \"\\\", \"%\", \"?\", "
                                               "\"#\", a drive or a control character"));
        return root;
    }
    // With the folder "Config/" and the name "a", the root is followed by "Config/a.assetbundle".
    // The folder must not be null.
    return root + folder + text + kBundleExtension;
}

// The shipped root of the platform GetAssetPath starts from.
std::string PlatformRoot()
{
    const RuntimePlatform platform = Platform();
    // On Android the assets lie inside the application archive, so the URL names the archive and,
    // after "!/", the entry within it.
    if (platform == RuntimePlatform::Android)
        return "jar:file://" + DataPath() + "!/assets/Android/";
    if (platform == RuntimePlatform::OSXPlayer)
        return "file://" + StreamingAssetsPath() + "/Mac/";
    if (platform == RuntimePlatform::IPhonePlayer)
        return "file://" + DataPath() + "/Raw/IOS/";
    if (IsWindows(platform))
        return "file://" + DataPath() + "/StreamingAssets/Android/";
    return "file://" + DataPath() + "/StreamingAssets/IOS/";
}

// root + the kind's folder for kinds 1..last, else the root, logged.
std::string AssetPath(const std::string& root, Kind kind, int last)
{
    if (KindIn(kind, last))
        return root + FolderOf(kind);
    Log(root);
    return root;
}
}

StringRef L_wwwLoad::GetAppModeBody()
{
    const RuntimePlatform platform = Platform();
    if (platform == RuntimePlatform::IPhonePlayer || platform == RuntimePlatform::OSXPlayer)
        return Managed("IOS/");
    if (platform == RuntimePlatform::Android)
        return Managed("Android/");
    return Managed("Windows32/");
}

StringRef L_wwwLoad::GetSavarPathBody()
{
    const RuntimePlatform platform = Platform();
    if (platform == RuntimePlatform::IPhonePlayer)
        return Managed(PersistentDataPath() + "/IOS/");
    if (platform == RuntimePlatform::Android)
        return Managed(PersistentDataPath() + "/Android/");
    return Managed(StreamingAssetsPath() + "/Windows32/");
}

StringRef L_wwwLoad::GetReadPathBody()
{
    const RuntimePlatform platform = Platform();
    if (platform == RuntimePlatform::IPhonePlayer)
        return Managed("file://" + PersistentDataPath() + "/IOS/");
    if (platform == RuntimePlatform::Android)
        return Managed("file://" + PersistentDataPath() + "/Android/");
    return Managed("file://" + DataPath() + "/StreamingAssets/Windows32/");
}

StringRef L_wwwLoad::GetAssetPathBody(LoadType type)
{
    return Managed(AssetPath(PlatformRoot(), type, static_cast<int>(Kind::SCENEMAP)));
}

StringRef L_wwwLoad::GetPathBody(StringRef name, LoadType type)
{
    const std::string root = "file://" + DataPath() + "/" + kShippedBundleFolder;
    // PathURL receives the root alone, before the kind is looked at, so it never holds the folder
    // or name of the returned URL.
    PathURL = Managed(root);
    // This kind gives its folder only; the name is neither used nor checked.
    if (type == Kind::GO_UI)
        return Managed(root + FolderOf(type));
    if (!KindIn(type, static_cast<int>(Kind::HERO_EFF)))
        return Managed(root);
    return Managed(BundleURL(root, FolderOf(type), name));
}

StringRef L_wwwLoad::WGetReadPathBody(StringRef name, LoadType type)
{
    // The counterpart of GetPathBody for the persistent data path. It leaves PathURL untouched and
    // gives GO_UI a full bundle URL like the other kinds.
    const std::string root = "file://" + PersistentDataPath() + "/" + kLocalBundleFolder;
    if (!KindIn(type, static_cast<int>(Kind::SOUND)))
        return Managed(root);
    return Managed(BundleURL(root, FolderOf(type), name));
}

int32_t L_wwwLoad::GetIntBody(int32_t value)
{
    return value;
}

StringRef DownLoadManager::GetAssetPathBody(LoadType type)
{
    const std::string root = PlatformRoot();
    // Keeps the root without the kind's folder, whatever kind was asked for.
    assetServerPath = Managed(root);
    return Managed(AssetPath(root, type, static_cast<int>(Kind::TXT_CONFIG)));
}

StringRef LoadObjectmanage::GetPathBody(StringRef name, int32_t flag)
{
    const RuntimePlatform platform = Platform();
    std::string root;
    // Not interchangeable with PlatformRoot: Windows reads from "Windows32/" here and "Android/"
    // there, and the last case from "Mac/" here and "IOS/" there.
    if (platform == RuntimePlatform::Android)
        root = "jar:file://" + DataPath() + "!/assets/Android/";
    else if (platform == RuntimePlatform::OSXPlayer)
        root = "file://" + StreamingAssetsPath() + "/Mac/";
    else if (platform == RuntimePlatform::IPhonePlayer)
        root = "file://" + DataPath() + "/Raw/IOS/";
    else if (IsWindows(platform))
        root = "file://" + DataPath() + "/StreamingAssets/Windows32/";
    else
        root = "file://" + DataPath() + "/StreamingAssets/Mac/";
    PathURL = Managed(root);
    // Any other flag yields an empty string, though PathURL has already been updated.
    if (flag != 1)
        return Managed(std::string());
    // The prefix is part of the file name, not a folder: the name "x" gives
    // "Assets.ZSceneMap.x.assetbundle" directly under the root.
    return Managed(BundleURL(root, "Assets.ZSceneMap.", name));
}

void LoadAsset::CtorBody(StringRef path)
{
    m_sPath = path;
}

Ref<ovrinengine::Object> LoadAsset::StarLoad()
{
    Ref<ovrinengine::Object> result;
    for (;;)
    {
        // Each attempt starts from null and a new walk. The last value stepped to is the result,
        // which works because the step that yields the asset is the last to return true.
        result = nullptr;
        Ref<corlib::IEnumerator> steps = LoadWWW();
        while (steps->MoveNext())
            result = tavrec::vm::As<ovrinengine::Object>(steps->get_Current());
        // The count is of repeats, so 2 allows three attempts. It is used up on the object itself:
        // a later StarLoad on it has only what is left.
        if (m_iCountRetry < 1 || result.Get() != nullptr)
            break;
        m_iCountRetry = m_iCountRetry - 1;
    }
    DeInit();
    return result;
}

Ref<corlib::IEnumerator> LoadAsset::LoadWWW()
{
    // Nothing is requested until the first MoveNext.
    return New<Steps>(Ref<LoadAsset>(this));
}

void LoadAsset::DeInit()
{
    // The field is cleared before Dispose, so a request is disposed once however often DeInit
    // runs; the local reference keeps it alive meanwhile.
    Ref<ovrinengine::WWW> request = m_www;
    m_www = nullptr;
    if (request.Get() != nullptr)
        request->Dispose();
}

void LoadAsset::Steps::CtorBody(Ref<LoadAsset> owner)
{
    m_Owner = owner;
}

bool LoadAsset::Steps::MoveNextBody()
{
    Ref<LoadAsset> owner = m_Owner;
    switch (m_State)
    {
    case 0: {
        // A failed attempt must hold no bundle: the previous request goes before the next starts.
        owner->DeInit();
        auto request = New<ovrinengine::WWW>(owner->m_sPath);
        owner->m_www = request;
        m_State = 1;
        // A request without an error yields null once before it is examined. One that fails at
        // once falls through and is examined in the same step.
        if (request->get_error().Get() == nullptr)
        {
            m_Current = nullptr;
            return true;
        }
        [[fallthrough]];
    }
    case 1: {
        Ref<ovrinengine::WWW> request = owner->m_www;
        // The walk is marked finished before the request is examined, so every failure ends it:
        // this step yields null and the next returns false.
        m_State = 3;
        m_Current = nullptr;
        if (request.Get() != nullptr && request->get_isDone() && request->get_error().Get() == nullptr)
        {
            Ref<ovrinengine::AssetBundle> bundle = request->get_assetBundle();
            if (bundle.Get() != nullptr)
            {
                // The bundle is held until the next step, because it must stay loaded while its
                // asset is handed out. The caller has to step until false, or the bundle is not
                // unloaded here.
                m_Bundle = bundle;
                m_Current = bundle->get_mainAsset();
                m_State = 2;
            }
        }
        return true;
    }
    case 2: {
        Ref<ovrinengine::AssetBundle> bundle = m_Bundle;
        m_Bundle = nullptr;
        m_State = 3;
        // Passing false releases the bundle but keeps the objects loaded from it, so the asset
        // StarLoad returns stays usable.
        if (bundle.Get() != nullptr)
            bundle->Unload(false);
        return false;
    }
    default:
        return false;
    }
}

ObjectRef LoadAsset::Steps::get_CurrentBody()
{
    return ObjectRef(m_Current);
}

// A walk cannot be rewound; StarLoad takes a new one for each attempt.
void LoadAsset::Steps::ResetBody() {}

Ref<ResLoad> ResLoad::get_InstanceBody()
{
    if (instance.Get() == nullptr)
        instance = New<ResLoad>();
    return instance;
}

Ref<ovrinengine::Object> ResLoad::StarLoad(StringRef url)
{
    // A new LoadAsset per call keeps the request and the retry count separate for each URL.
    return New<LoadAsset>(url)->StarLoad();
}
}
