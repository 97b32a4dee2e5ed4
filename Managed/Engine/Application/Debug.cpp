#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/EngineAssembly.h"

#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/StackTrace.h"
#include "libtavrec/vm/String.h"

#include <string>
#include <string_view>
#include <vector>

namespace ovrinengine
{
namespace
{
// "Ns.Class:Method(Single, Vector3)\n". Files and lines are not known to this runtime, so no
// frame carries the " (at file:line)" part.
void AppendFrame(std::string& text, const TavrecMethod* method)
{
    if (method == nullptr)
        return;
    const TavrecClass* type = tavrec::api::MethodClass(method);
    if (type == nullptr)
        return;
    const char* nameSpace = tavrec::api::ClassNamespace(type);
    if (nameSpace != nullptr && *nameSpace != '\0')
        text.append(nameSpace).append(".");
    text.append(tavrec::api::ClassName(type)).append(":").append(tavrec::api::MethodName(method)).append("(");
    const int32_t count = tavrec::api::MethodParameterCount(method);
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
            text.append(", ");
        const TavrecClass* parameter = tavrec::api::ClassFromType(tavrec::api::MethodParameterType(method, i));
        text.append(parameter != nullptr ? tavrec::api::ClassName(parameter) : "?");
    }
    text.append(")\n");
}

std::string FormatFrames(const std::vector<const TavrecMethod*>& methods)
{
    std::string text;
    text.reserve(255);
    for (const TavrecMethod* method : methods)
        AppendFrame(text, method);
    return text;
}

// The managed frames of the code that called the caller, innermost first.
StringRef CallersFrames()
{
    return StackTraceUtility::ExtractFormattedStackTrace(tavrec::vm::New<corlib::StackTrace>(1, true));
}

// The trace an exception recorded when it was thrown; empty when it never was.
std::string ExceptionStackTrace(TavrecException* exception)
{
    if (exception->stackTrace != nullptr)
        return tavrec::vm::String::ToUtf8(exception->stackTrace);
    std::vector<const TavrecMethod*> methods;
    if (TavrecArray* recorded = exception->traceIps)
        for (int32_t i = 0; i < recorded->maxLength; ++i)
            methods.push_back(*static_cast<const TavrecMethod**>(
                tavrec::vm::Array::GetElementAddress(recorded, sizeof(void*), i)));
    return FormatFrames(methods);
}

std::string Utf8(TavrecString* text)
{
    return text != nullptr ? tavrec::vm::String::ToUtf8(text) : std::string();
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// String.Trim: white space at both ends.
std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

void RemoveAll(std::string& text, std::string_view what)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

// The message's virtual ToString; a null message raises NullReferenceException.
StringRef TextOf(ObjectRef message)
{
    return static_cast<tavrec::vm::ManagedObject*>(&*message)->ToString();
}

StringRef TextOrNull(ObjectRef message)
{
    return message.Get() != nullptr ? TextOf(message) : StringRef(u"Null"_managed);
}

bool IsSystemLine(std::string_view line)
{
    for (std::string_view prefix : {"OvrinEditor.", "OvrinEngine.", "System.", "OvrinScript.Lang.", "Boo.Lang.",
                                    "OvrinEngine.SetupCoroutine"})
        if (StartsWith(line, prefix))
            return true;
    return false;
}
}

void Debug::LogBody(ObjectRef message)
{
    Internal_Log(0, TextOrNull(message), nullptr);
}
void Debug::LogBody(ObjectRef message, Ref<Object> context)
{
    Internal_Log(0, TextOrNull(message), context);
}
void Debug::LogWarningBody(ObjectRef message)
{
    Internal_Log(1, TextOf(message), nullptr);
}
void Debug::LogWarningBody(ObjectRef message, Ref<Object> context)
{
    Internal_Log(1, TextOf(message), context);
}
void Debug::LogErrorBody(ObjectRef message)
{
    Internal_Log(2, TextOrNull(message), nullptr);
}
void Debug::LogErrorBody(ObjectRef message, Ref<Object> context)
{
    Internal_Log(2, TextOf(message), context);
}
void Debug::LogExceptionBody(Ref<TavrecException> exception)
{
    Internal_LogException(exception, nullptr);
}
void Debug::LogExceptionBody(Ref<TavrecException> exception, Ref<Object> context)
{
    Internal_LogException(exception, context);
}
void Debug::Internal_LogBody(int32_t level, StringRef msg, Ref<Object> obj)
{
    Calls::Internal_Log::Call(level, msg, obj);
}
void Debug::Internal_LogExceptionBody(Ref<TavrecException> exception, Ref<Object> obj)
{
    Calls::Internal_LogException::Call(exception, obj);
}
void Debug::DrawLineBody(Vector3 start, Vector3 end, Color color)
{
    INTERNAL_CALL_DrawLine(start, end, color, 0.0f, true);
}
void Debug::INTERNAL_CALL_DrawLineBody(Vector3& start, Vector3& end, Color& color, float duration, bool depthTest)
{
    Calls::INTERNAL_CALL_DrawLine::Call(&start, &end, &color, duration, depthTest);
}

void Application::RegisterLogCallbackBody(Ref<LogCallback> handler)
{
    s_LogCallback = handler;
    SetLogCallbackDefined(handler.Get() != nullptr, false);
}
void Application::SetLogCallbackDefinedBody(bool defined, bool threaded)
{
    Calls::SetLogCallbackDefined::Call(defined, threaded);
}
void Application::CallLogCallbackBody(StringRef logString, StringRef stackTrace, LogType type)
{
    Ref<LogCallback> handler = s_LogCallback.Get();
    if (handler.Get() != nullptr)
        handler->Invoke(logString, stackTrace, type);
}

void Application::QuitBody()
{
    Calls::Quit::Call();
}
StringRef Application::get_loadedLevelName()
{
    return Calls::get_loadedLevelName::Call();
}
Ref<AsyncOperation> Application::LoadLevelAsyncBody(StringRef monoLevelName, int32_t index, bool additive,
                                                    bool mustCompleteNextFrame)
{
    return Calls::LoadLevelAsync::Call(monoLevelName, index, additive, mustCompleteNextFrame);
}
void Application::LoadLevelBody(StringRef name)
{
    LoadLevelAsync(name, -1, false, true);
}
void Application::LoadLevelBody(int32_t index)
{
    LoadLevelAsync(nullptr, index, false, true);
}
Ref<AsyncOperation> Application::LoadLevelAsyncBody(StringRef levelName)
{
    return LoadLevelAsync(levelName, -1, false, false);
}
Ref<AsyncOperation> Application::LoadLevelAsyncBody(int32_t index)
{
    return LoadLevelAsync(nullptr, index, false, false);
}
Ref<AsyncOperation> Application::LoadLevelAdditiveAsyncBody(StringRef levelName)
{
    return LoadLevelAsync(levelName, -1, true, false);
}
bool Application::get_isPlaying()
{
    return Calls::get_isPlaying::Call();
}
bool Application::get_isEditor()
{
    return Calls::get_isEditor::Call();
}
bool Application::get_isWebPlayer()
{
    return Calls::get_isWebPlayer::Call();
}
RuntimePlatform Application::get_platform()
{
    return Calls::get_platform::Call();
}
void Application::set_runInBackground(bool value)
{
    Calls::set_runInBackground::Call(value);
}
StringRef Application::get_dataPath()
{
    return Calls::get_dataPath::Call();
}
StringRef Application::get_streamingAssetsPath()
{
    return Calls::get_streamingAssetsPath::Call();
}
StringRef Application::get_persistentDataPath()
{
    return Calls::get_persistentDataPath::Call();
}
StringRef Application::get_temporaryCachePath()
{
    return Calls::get_temporaryCachePath::Call();
}
void Application::OpenURLBody(StringRef url)
{
    Calls::OpenURL::Call(url);
}
void Application::set_targetFrameRate(int32_t value)
{
    Calls::set_targetFrameRate::Call(value);
}
void Application::set_backgroundLoadingPriority(ThreadPriority value)
{
    Calls::set_backgroundLoadingPriority::Call(value);
}
void Application::ReplyToUserAuthorizationRequestBody(bool reply, bool remember)
{
    Calls::ReplyToUserAuthorizationRequest::Call(reply, remember);
}
void Application::ReplyToUserAuthorizationRequestBody(bool reply)
{
    ReplyToUserAuthorizationRequest(reply, false);
}
int32_t Application::GetUserAuthorizationRequestMode_InternalBody()
{
    return Calls::GetUserAuthorizationRequestMode_Internal::Call();
}
UserAuthorization Application::GetUserAuthorizationRequestModeBody()
{
    return static_cast<UserAuthorization>(GetUserAuthorizationRequestMode_Internal());
}

void StackTraceUtility::SetProjectFolderBody(StringRef folder)
{
    projectFolder = folder;
}
// This method's own frame is not part of the trace.
StringRef StackTraceUtility::ExtractFormattedStackTraceBody(Ref<corlib::StackTrace> stackTrace)
{
    std::string text;
    text.reserve(255);
    const int32_t count = stackTrace->get_FrameCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<corlib::StackFrame> frame = stackTrace->GetFrame(i);
        if (frame.Get() == nullptr)
            tavrec::vm::Exception::ThrowNullReference();
        AppendFrame(text, tavrec::vm::Reflection::MethodOfObject(frame->GetMethod().Get()));
    }
    return tavrec::vm::String::New(text.c_str());
}
StringRef StackTraceUtility::ExtractStackTraceBody()
{
    return CallersFrames();
}
bool StackTraceUtility::IsSystemStacktraceTypeBody(ObjectRef name)
{
    if (name.Get() == nullptr)
        tavrec::vm::Exception::ThrowNullReference();
    auto text = As<TavrecString>(name);
    if (text == nullptr)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidCast("Cannot cast from source type to destination type."));
    return IsSystemLine(tavrec::vm::String::ToUtf8(text));
}
StringRef StackTraceUtility::ExtractStringFromExceptionBody(ObjectRef exception)
{
    StringRef message = u""_managed;
    StringRef stackTrace = u""_managed;
    ExtractStringFromExceptionInternal(exception, message, stackTrace);
    return tavrec::vm::String::New((Utf8(message) + "\n" + Utf8(stackTrace)).c_str());
}
void StackTraceUtility::ExtractStringFromExceptionInternalBody(ObjectRef exceptiono, StringRef& message,
                                                               StringRef& stackTrace)
{
    if (exceptiono.Get() == nullptr)
        tavrec::vm::Exception::Throw(
            tavrec::vm::Exception::CreateArgument(nullptr, "ExtractStringFromExceptionInternal called with null exception"));
    auto outer = As<TavrecException>(exceptiono);
    if (outer == nullptr)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument(
            nullptr, "ExtractStringFromExceptionInternal called with an exceptoin that was not of type System.Exception"));
    std::string text;
    std::string trace;
    for (Ref<TavrecException> e = outer; e != nullptr; e = e->innerException)
    {
        const std::string own = ExceptionStackTrace(e);
        trace = trace.empty() ? own : own + "\n" + trace;
        text = tavrec::api::ClassName(tavrec::api::ObjectClass(e));
        const std::string exceptionMessage = Utf8(tavrec::vm::Exception::MessageOf(e));
        if (!Trimmed(exceptionMessage).empty())
            text += ": " + exceptionMessage;
        if (e->innerException != nullptr)
            trace = "Rethrow as " + text + "\n" + trace;
    }
    // Then the stack of the caller, without this method's own frame.
    const std::string full = trace + "\n" + Utf8(CallersFrames());
    message = tavrec::vm::String::New(text.c_str());
    stackTrace = tavrec::vm::String::New(full.c_str());
}

StringRef StackTraceUtility::PostprocessStacktraceBody(StringRef oldString, bool strip)
{
    if (oldString.Get() == nullptr)
        return StringRef(u""_managed);
    const std::string input = tavrec::vm::String::ToUtf8(oldString.Get());
    std::vector<std::string> lines;
    for (size_t start = 0;;)
    {
        const size_t end = input.find('\n', start);
        lines.emplace_back(Trimmed(std::string_view(input).substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    StringRef folderString = projectFolder.Get();
    std::string result;
    result.reserve(input.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string line = lines[i];
        if (line.empty() || line[0] == '\n' || StartsWith(line, "in (unmanaged)"))
            continue;
        if (strip && StartsWith(line, "OvrinEditor.EditorGUIUtility:RenderGameViewCameras"))
            break;
        if (strip && i + 1 < lines.size() && IsSystemLine(line))
        {
            if (IsSystemLine(lines[i + 1]))
                continue;
            const size_t at = line.find(" (at");
            if (at != std::string::npos)
                line.erase(at);
        }
        if (line.find("(wrapper managed-to-native)") != std::string::npos ||
            line.find("(wrapper delegate-invoke)") != std::string::npos ||
            line.find("at <0x00000> <unknown method>") != std::string::npos)
            continue;
        if (strip && line.front() == '[' && line.back() == ']')
            continue;
        if (StartsWith(line, "at "))
            line.erase(0, 3);
        if (const size_t open = line.find("[0x"); open != std::string::npos)
            if (const size_t close = line.find(']', open); close != std::string::npos)
                line.erase(open, close - open + 1);
        RemoveAll(line, "  in <filename unknown>:0");
        // String.Replace refuses an empty or null text to replace; the engine sets the folder first.
        if (folderString == nullptr)
            tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgumentNull("oldValue"));
        const std::string folder = tavrec::vm::String::ToUtf8(folderString);
        if (folder.empty())
            tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument("oldValue", "The old value cannot be an empty string."));
        RemoveAll(line, folder);
        for (char& c : line)
            if (c == '\\')
                c = '/';
        if (const size_t in = line.rfind("  in "); in != std::string::npos)
            line.replace(in, 5, " (at ").append(")");
        result.append(line).append("\n");
    }
    return tavrec::vm::String::New(result.c_str());
}
}

namespace ovrinengine
{
void OvrinException::CtorBody()
{
    message = tavrec::vm::String::New("A Ovrin Runtime error occurred!");
    hresult = Result;
}
void OvrinException::CtorBody(StringRef text)
{
    message = text;
    hresult = Result;
}
void OvrinException::CtorBody(StringRef text, Ref<TavrecException> innerException)
{
    message = text;
    this->innerException = innerException;
    hresult = Result;
}
}
