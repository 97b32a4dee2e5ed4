// The native halves of OvrinEngine.Application (its log half is with the log bindings): the
// player's state, folders and level loading, the frame rate the shell paces to, URLs and the
// user authorization reply; and OvrinEngine.Object's DontDestroyOnLoad, which the level loading
// keeps.

#include "Managed/Engine/Application/Debug.h"
#include "Platform/Web/URLOpener.h"
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/Mono/UserAuthorizationState.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/ApplicationFolders.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace ApplicationBindings
{
using ovrinengine::RuntimePlatform;

// The player acts on it at the end of the frame.
void Quit()
{
    if (InputManager* input = PeekInputManager())
        input->SetQuitRequested(true);
}

TavrecString* get_loadedLevelName()
{
    return ManagedText(GetLoadedLevelName());
}

// Null for a level the build does not have (the resolver logged why).
ovrinengine::AsyncOperation* LoadLevelAsync(TavrecString* name, int32_t index, ManagedBoolean additive,
                                            ManagedBoolean mustCompleteNextFrame)
{
    std::string levelPath, assetPath;
    int resolvedIndex = index;
    if (!ResolveLevelToLoad(Text(name), index, levelPath, assetPath, resolvedIndex))
        return nullptr;
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        levelPath, assetPath, resolvedIndex, additive ? kLoadAdditiveLevel : kLoadReplacingLevel, mustCompleteNextFrame);
    // The handle takes over the one reference the load returned.
    auto handle = tavrec::vm::New<ovrinengine::AsyncOperation>();
    handle->m_Ptr = operation;
    return handle.Get();
}

// Null, or a destroyed object's wrapper, adds nothing: the next load would drop its entry anyway.
void DontDestroyOnLoad(ovrinengine::Object* target)
{
    if (::Object* object = ScriptingWrapperTo<::Object>(Wrapper(target)))
        MarkDontDestroyOnLoad(object);
}

bool get_isPlaying()
{
    return IsWorldPlaying();
}
bool get_isEditor()
{
    return false;
}
bool get_isWebPlayer()
{
    const int platform = GetRuntimePlatform();
    return platform == static_cast<int>(RuntimePlatform::OSXWebPlayer) ||
           platform == static_cast<int>(RuntimePlatform::WindowsWebPlayer);
}
RuntimePlatform get_platform()
{
    return static_cast<RuntimePlatform>(GetRuntimePlatform());
}
void set_runInBackground(ManagedBoolean value)
{
    SetRunInBackground(value);
}
TavrecString* get_dataPath()
{
    return ManagedText(GetDataFolderPath());
}
TavrecString* get_streamingAssetsPath()
{
    return ManagedText(GetStreamingAssetsPath());
}
TavrecString* get_persistentDataPath()
{
    return ManagedText(GetPersistentDataPath());
}
TavrecString* get_temporaryCachePath()
{
    return ManagedText(GetTemporaryCachePath());
}
// The opener refuses a text without a scheme, so a script cannot pass an option or a file.
void OpenURL(TavrecString* url)
{
    OpenPlatformURL(Text(url));
}
void set_targetFrameRate(int32_t frameRate)
{
    SetTargetFrameRate(frameRate);
}
void set_backgroundLoadingPriority(ovrinengine::ThreadPriority priority)
{
    PreloadManager::Get().SetThreadPriority(static_cast<int>(priority));
}
// The answer is recorded for the request's owner, and the pending request ends.
void ReplyToUserAuthorizationRequest(ManagedBoolean reply, ManagedBoolean remember)
{
    UserAuthorizationState& state = GetUserAuthorizationState();
    state.RecordAnswer(reply, remember);
    state.Reply();
}
int32_t GetUserAuthorizationRequestMode_Internal()
{
    return GetUserAuthorizationState().GetRequestedModes();
}

using Calls = ovrinengine::Application::Calls;
const ScriptBindingList s_Bindings{
    Bind<Calls::Quit>(&Quit),
    Bind<Calls::get_loadedLevelName>(&get_loadedLevelName),
    Bind<Calls::LoadLevelAsync>(&LoadLevelAsync),
    Bind<Calls::get_isPlaying>(&get_isPlaying),
    Bind<Calls::get_isEditor>(&get_isEditor),
    Bind<Calls::get_isWebPlayer>(&get_isWebPlayer),
    Bind<Calls::get_platform>(&get_platform),
    Bind<Calls::set_runInBackground>(&set_runInBackground),
    Bind<Calls::get_dataPath>(&get_dataPath),
    Bind<Calls::get_streamingAssetsPath>(&get_streamingAssetsPath),
    Bind<Calls::get_persistentDataPath>(&get_persistentDataPath),
    Bind<Calls::get_temporaryCachePath>(&get_temporaryCachePath),
    Bind<Calls::OpenURL>(&OpenURL),
    Bind<Calls::set_targetFrameRate>(&set_targetFrameRate),
    Bind<Calls::set_backgroundLoadingPriority>(&set_backgroundLoadingPriority),
    Bind<Calls::ReplyToUserAuthorizationRequest>(&ReplyToUserAuthorizationRequest),
    Bind<Calls::GetUserAuthorizationRequestMode_Internal>(&GetUserAuthorizationRequestMode_Internal),
    Bind<ovrinengine::Object::Calls::DontDestroyOnLoad>(&DontDestroyOnLoad),
};
}
