// The internal calls of OvrinEngine.Application (InternalCall.h).
struct Calls
{
    using SetLogCallbackDefined =
        InternalCall<"OvrinEngine.Application::SetLogCallbackDefined(System.Boolean,System.Boolean)", void(bool, bool)>;
    using Quit = InternalCall<"OvrinEngine.Application::Quit()", void()>;
    using get_loadedLevelName = InternalCall<"OvrinEngine.Application::get_loadedLevelName()", TavrecString*()>;
    using LoadLevelAsync =
        InternalCall<"OvrinEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)",
                     AsyncOperation*(TavrecString*, int32_t, bool, bool)>;
    using get_isPlaying = InternalCall<"OvrinEngine.Application::get_isPlaying()", bool()>;
    using get_isEditor = InternalCall<"OvrinEngine.Application::get_isEditor()", bool()>;
    using get_isWebPlayer = InternalCall<"OvrinEngine.Application::get_isWebPlayer()", bool()>;
    using get_platform = InternalCall<"OvrinEngine.Application::get_platform()", RuntimePlatform()>;
    using set_runInBackground =
        InternalCall<"OvrinEngine.Application::set_runInBackground(System.Boolean)", void(bool)>;
    using get_dataPath = InternalCall<"OvrinEngine.Application::get_dataPath()", TavrecString*()>;
    using get_streamingAssetsPath =
        InternalCall<"OvrinEngine.Application::get_streamingAssetsPath()", TavrecString*()>;
    using get_persistentDataPath = InternalCall<"OvrinEngine.Application::get_persistentDataPath()", TavrecString*()>;
    using get_temporaryCachePath = InternalCall<"OvrinEngine.Application::get_temporaryCachePath()", TavrecString*()>;
    using OpenURL = InternalCall<"OvrinEngine.Application::OpenURL(System.String)", void(TavrecString*)>;
    using set_targetFrameRate =
        InternalCall<"OvrinEngine.Application::set_targetFrameRate(System.Int32)", void(int32_t)>;
    using set_backgroundLoadingPriority =
        InternalCall<"OvrinEngine.Application::set_backgroundLoadingPriority(OvrinEngine.ThreadPriority)",
                     void(ThreadPriority)>;
    using ReplyToUserAuthorizationRequest =
        InternalCall<"OvrinEngine.Application::ReplyToUserAuthorizationRequest(System.Boolean,System.Boolean)",
                     void(bool, bool)>;
    using GetUserAuthorizationRequestMode_Internal =
        InternalCall<"OvrinEngine.Application::GetUserAuthorizationRequestMode_Internal()", int32_t()>;
};
