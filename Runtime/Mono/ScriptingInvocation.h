#pragma once
// Calling script methods from engine code: an argument block of at most ten arguments, one
// invocation through the runtime, and the exception logged once with the engine object it
// concerns. Engine code never sees a managed exception propagate.
//
// An invocation lives on the stack of a thread attached to the runtime (the collector scans it);
// its object and argument references are therefore safe for its life.

#include "Runtime/Mono/ScriptingAPI.h"

#include <cstdint>
#include <string>

// Made on the stack of the call it serves (the collector scans it there), never kept on the heap.
class ScriptingInvocation
{
public:
    static constexpr int kMaxArguments = 10;

    explicit ScriptingInvocation(ScriptingMethod method) : m_Method(method) {}
    // The method from FindMethodInNamedClass; none (the invocation refuses to call) when the class or
    // the method is missing. Prints nothing.
    ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName);

    ScriptingObject* object = nullptr; // the receiver; null for a static method
    int32_t logContextInstanceID = 0;  // the engine object an exception is logged against
    bool logException = true;

    // Each answers false, logs and marks the invocation refused when the block is full or the
    // argument is unusable (a null string); a refused invocation does not call.
    bool AddBoolean(bool value);
    bool AddInt(int32_t value);
    bool AddUInt(uint32_t value);
    bool AddFloat(float value);
    bool AddString(const char* utf8);
    bool AddObject(ScriptingObject* value);
    bool AddDouble(double value);
    // A value-type argument by the address of its data (a boxed value's, kept alive by its box).
    bool AddValue(void* data);
    // A managed array (null passes null).
    bool AddArray(TavrecArray* array);

    // Calls the method; the managed exception (or null) in *exception when given, and the last
    // failed call's in exception. Answers the boxed result, null for none, an exception or a refusal.
    ScriptingObject* Invoke(TavrecException** exception = nullptr);
    // A method, not refused, whose parameter count equals the arguments added.
    bool IsValid() const;
    // For calls whose result nobody reads: the exception is logged (unless logException is off)
    // and goes no further.
    void InvokeIgnoringException() { Invoke(); }
    // Invoke when IsValid; null otherwise.
    ScriptingObject* InvokeIfValid();
    // For methods returning a boolean: its value; false after an exception or a refusal.
    bool InvokeReturningBool(TavrecException** exception = nullptr);
    // Drops the arguments beyond the method's parameter count.
    void TruncateArgumentsToMethod();
    int ArgumentCount() const { return m_Count; }
    bool IsRefused() const { return m_Refused; }

    // The last failed call's; a later success keeps it.
    TavrecException* exception = nullptr; // managed-pointer-lint: allowed (invocations live on the stack of their call)

private:
    bool Reserve(const char* what);

    ScriptingMethod m_Method;
    union Argument
    {
        int32_t int32Value;
        uint32_t uint32Value;
        float floatValue;
        double doubleValue;
        bool boolValue;
        ScriptingObject* object;
    };
    Argument m_Arguments[kMaxArguments] = {};
    void* m_ArgumentAddresses[kMaxArguments] = {};
    int m_Count = 0;
    bool m_Refused = false;
};

// The first method of the name, any parameter count, in the class (core library first, then the
// loaded assemblies) or its bases; null when either is missing.
ScriptingMethod FindMethodInNamedClass(const char* nameSpace, const char* className, const char* methodName);

// Logs a managed exception as one exception entry ("<class>: <message>" and its stack trace) tied
// to the engine object's instance ID (0: none); a prefix is put right before the message.
void LogScriptingException(TavrecException* exception, int32_t instanceID, const std::string& prefix = std::string());
// "<class>: <message>", or the class name alone without a message.
std::string FormatScriptingException(TavrecException* exception);
