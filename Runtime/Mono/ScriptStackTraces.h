#pragma once
// Managed stack traces in the engine log: the log-entry hook the scripting manager installs (the
// managed trace of the code that logged), post-processing of raw traces into the log's form, and
// the text of a managed exception. The text itself is made by the engine API's StackTraceUtility.

#include "Runtime/Mono/ScriptingAPI.h"

#include <string>

struct ScriptingExceptionText
{
    std::string message;
    std::string strippedStackTrace;
    std::string stackTrace;
    int32_t errorNumber = 0;
    std::string file;
    int32_t line = -1;
};

// The engine log's entry hook: on the main thread, for an attached thread and an entry without
// kLogModeNoStackTrace, the managed trace of the caller, with "\n[file line n]" unless the entry has
// kLogModeNoSourceLocation, and its stripped form. An entry that came with its traces (a script
// exception's) keeps them.
void ExtractScriptingStackTrace(std::string& message, std::string& strippedStackTrace, std::string& stackTrace,
                                int errorNumber, std::string& file, int* line, int mode, int instanceID);
// The raw trace in the log's form into out; out is left as it was when that is not possible.
void PostprocessScriptingStackTrace(const char* rawTrace, std::string* out);
// Fills out from the exception; an extraction that throws is logged and leaves out as it was.
void GetScriptingExceptionText(TavrecException* exception, ScriptingExceptionText* out);
