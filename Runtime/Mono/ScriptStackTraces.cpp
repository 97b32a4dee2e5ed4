/*
 * Produces the managed stack traces shown with log entries and turns managed exceptions into text.
 * Both paths obtain a raw trace from a managed method and pass it through
 * PostprocessScriptingStackTrace for the stripped form. The managed methods come from the common
 * scripting classes, and each is checked for null before it is invoked. An exception thrown by one
 * of them is logged here and goes no further.
 */
#include "Runtime/Mono/ScriptStackTraces.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "libtavrec/api/RuntimeApi.h"

namespace
{
// The folder the managed side cuts from paths; set once per process, before the first use.
bool s_ProjectFolderSet = false;
const char kProjectFolder[] = "TAVRECTOBEIMPLEMENTED";
}

void ExtractScriptingStackTrace(std::string&, std::string& strippedStackTrace, std::string& stackTrace, int,
                                std::string& file, int* line, int mode, int)
{
    // A script exception's entry comes with its own traces, empty ones included.
    if (!IsMainThread() || tavrec::api::ThreadCurrent() == nullptr || (mode & kLogModeNoStackTrace) != 0 ||
        (mode & kLogModeException) != 0 || !stackTrace.empty())
        return;
    // Without the managed extractor the entry keeps its empty traces.
    const TavrecMethod* extract = GetCommonScriptingClasses().extractStackTrace;
    if (extract == nullptr)
        return;
    TavrecException* exception = nullptr;
    TavrecObjectHeader* trace = tavrec::api::MethodInvoke(extract, nullptr, nullptr, &exception);
    if (exception != nullptr)
    {
        LogPrintf("Failed to extract tavrec stacktrace from Log message\n");
        return;
    }
    stackTrace = ScriptingStringToUtf8(reinterpret_cast<TavrecString*>(trace));
    if (stackTrace.empty())
        return;
    if ((mode & kLogModeNoSourceLocation) == 0)
        stackTrace = FormatLogMessage("%s\n[%s line %d]", stackTrace.c_str(), file.c_str(), *line);
    PostprocessScriptingStackTrace(stackTrace.c_str(), &strippedStackTrace);
}

void PostprocessScriptingStackTrace(const char* rawTrace, std::string* out)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (!s_ProjectFolderSet)
    {
        // Set before the call, so that if logging its exception leads back into this function, the
        // call is not made a second time.
        s_ProjectFolderSet = true; // never retried, even when the call fails
        if (common.setProjectFolder != nullptr)
        {
            TavrecString* folder = ScriptingStringNew(kProjectFolder);
            void* arguments[] = {&folder};
            TavrecException* exception = nullptr;
            tavrec::api::MethodInvoke(common.setProjectFolder, nullptr, arguments, &exception);
            if (exception != nullptr)
                LogScriptingException(exception, 0, std::string());
        }
    }
    // Returning here leaves out untouched, so callers must give it a sensible value beforehand.
    if (common.postprocessStacktrace == nullptr)
        return;
    TavrecString* raw = ScriptingStringNew(rawTrace);
    bool strip = true;
    // The flag is passed by address like the string reference, so both locals must live until the
    // call returns.
    void* arguments[] = {&raw, &strip};
    TavrecException* exception = nullptr;
    TavrecObjectHeader* result = tavrec::api::MethodInvoke(common.postprocessStacktrace, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        LogPrintf("Failed to postprocess stacktrace\n");
        return;
    }
    *out = ScriptingStringToUtf8(reinterpret_cast<TavrecString*>(result));
}

void GetScriptingExceptionText(TavrecException* exception, ScriptingExceptionText* out)
{
    // Both start as null because the managed method may be absent or may leave a slot unfilled.
    TavrecString* message = nullptr;
    TavrecString* trace = nullptr;
    if (const TavrecMethod* extract = GetCommonScriptingClasses().extractStringFromException)
    {
        // Every argument by its address: the exception's reference, and the two slots the call fills.
        void* arguments[] = {&exception, &message, &trace};
        TavrecException* failure = nullptr;
        tavrec::api::MethodInvoke(extract, nullptr, arguments, &failure);
        if (failure != nullptr)
        {
            const std::string text =
                std::string("Couldn't extract exception string from exception (another exception of class '") +
                tavrec::api::ClassName(tavrec::api::ObjectClass(failure)) +
                "' was thrown while processing the stack trace)";
            // Logged as plain text: asking for the text of the second exception in the same way
            // could fail again.
            LogEngineMessage(text.c_str(), 0, "", 393, kLogModeError, 0);
            return;
        }
    }
    // With no message from the exception, the one already in out stays.
    if (message != nullptr)
        out->message = ScriptingStringToUtf8(message);
    const std::string raw = ScriptingStringToUtf8(trace);
    std::string stripped;
    // Goes through a local that starts empty: if post-processing fails, the stripped trace in out
    // becomes empty instead of keeping an old value, and the raw trace is still delivered.
    PostprocessScriptingStackTrace(raw.c_str(), &stripped);
    out->strippedStackTrace = stripped;
    out->stackTrace = raw;
    out->errorNumber = 0;
    // The source position is not worked out from the exception: file is this fixed text and line
    // is -1.
    out->file = "currently not available on tavrec";
    out->line = -1;
}
