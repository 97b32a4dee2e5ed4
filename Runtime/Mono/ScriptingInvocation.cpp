/*
 * Gathers the arguments of one managed call, makes the call and turns a thrown exception into a
 * null result, a stored pointer and, unless switched off, a log entry. The add methods share
 * m_Count as the next free slot and record an address for the runtime to read in
 * m_ArgumentAddresses; except for AddValue, that address points at a copy in m_Arguments. A failed
 * add marks the invocation refused, and Invoke then returns null without calling, so callers may
 * add everything first and check once. Arguments must be added in parameter order before Invoke.
 */
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptStackTraces.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"

#include <algorithm>

ScriptingMethod FindMethodInNamedClass(const char* nameSpace, const char* className, const char* methodName)
{
    return FindScriptingMethodByFullName(kEngineAssembly, nameSpace, className, methodName, 0);
}

// A failed lookup leaves m_Refused false, so IsRefused does not reveal it; IsValid does.
ScriptingInvocation::ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName)
    : m_Method(FindMethodInNamedClass(nameSpace, className, methodName))
{
}

// Guards against a wrong count, which Invoke itself does not check: a method with two parameters
// and one added argument is invalid here, yet a direct Invoke would still go to the runtime.
bool ScriptingInvocation::IsValid() const
{
    return m_Method != nullptr && !m_Refused && tavrec::api::MethodParameterCount(m_Method) == m_Count;
}

ScriptingObject* ScriptingInvocation::InvokeIfValid()
{
    return IsValid() ? Invoke() : nullptr;
}

bool ScriptingInvocation::InvokeReturningBool(TavrecException** exceptionOut)
{
    // A local pointer is needed because the exception member keeps an older failure after a
    // success and so cannot tell how this call went.
    TavrecException* thrown = nullptr;
    ScriptingObject* result = Invoke(&thrown);
    if (exceptionOut != nullptr)
        *exceptionOut = thrown;
    // The unboxed data is read as a bool without a type check, so the method must return a
    // boolean.
    return thrown == nullptr && result != nullptr && *static_cast<bool*>(tavrec::api::ObjectUnbox(ToManagedObject(result)));
}

// With three arguments and a one-parameter method, m_Count drops from 3 to 1 and the next add
// reuses slot 1. Too few arguments stay too few, and a refusal is not lifted.
void ScriptingInvocation::TruncateArgumentsToMethod()
{
    if (m_Method != nullptr)
        m_Count = std::min(m_Count, int(tavrec::api::MethodParameterCount(m_Method)));
}

// Checks for room but takes no slot; the caller raises m_Count after storing. With ten arguments
// held, the eleventh is refused, and nothing in the class clears the mark again.
bool ScriptingInvocation::Reserve(const char* what)
{
    if (m_Count < kMaxArguments)
        return true;
    ErrorStringObject(FormatLogMessage("Too many arguments for %s: at most %d are allowed (refused a %s argument).",
                                       m_Method != nullptr ? tavrec::api::MethodName(m_Method) : "(no method)",
                                       kMaxArguments, what).c_str(),
                      logContextInstanceID);
    m_Refused = true;
    return false;
}

bool ScriptingInvocation::AddBoolean(bool value)
{
    if (!Reserve("bool"))
        return false;
    m_Arguments[m_Count].boolValue = value;
    // The address points into this object, so an invocation has to stay where it is once it holds
    // arguments: a copy would still point at the original's slots.
    m_ArgumentAddresses[m_Count] = &m_Arguments[m_Count].boolValue;
    ++m_Count;
    return true;
}

bool ScriptingInvocation::AddInt(int32_t value)
{
    if (!Reserve("int"))
        return false;
    m_Arguments[m_Count].int32Value = value;
    m_ArgumentAddresses[m_Count] = &m_Arguments[m_Count].int32Value;
    ++m_Count;
    return true;
}

bool ScriptingInvocation::AddUInt(uint32_t value)
{
    if (!Reserve("uint"))
        return false;
    m_Arguments[m_Count].uint32Value = value;
    m_ArgumentAddresses[m_Count] = &m_Arguments[m_Count].uint32Value;
    ++m_Count;
    return true;
}

bool ScriptingInvocation::AddFloat(float value)
{
    if (!Reserve("float"))
        return false;
    m_Arguments[m_Count].floatValue = value;
    m_ArgumentAddresses[m_Count] = &m_Arguments[m_Count].floatValue;
    ++m_Count;
    return true;
}

bool ScriptingInvocation::AddDouble(double value)
{
    if (!Reserve("double"))
        return false;
    m_Arguments[m_Count].doubleValue = value;
    m_ArgumentAddresses[m_Count] = &m_Arguments[m_Count].doubleValue;
    ++m_Count;
    return true;
}

bool ScriptingInvocation::AddValue(void* data)
{
    if (!Reserve("struct"))
        return false;
    // Only the pointer is kept. The data is read when the call is made, so it must stay alive
    // until then, and changes made before that are seen.
    m_ArgumentAddresses[m_Count] = data;
    ++m_Count;
    return true;
}

bool ScriptingInvocation::AddString(const char* utf8)
{
    if (utf8 == nullptr)
    {
        ErrorStringObject(FormatLogMessage("A null string argument for %s is refused.",
                                           m_Method != nullptr ? tavrec::api::MethodName(m_Method) : "(no method)").c_str(),
                          logContextInstanceID);
        m_Refused = true;
        return false;
    }
    // Reserving before the string is made avoids a managed allocation for a full block and names
    // the right type in the log. AddObject reserves again, which is harmless because Reserve takes
    // no slot.
    if (!Reserve("string"))
        return false;
    return AddObject(ToScriptingObject(reinterpret_cast<TavrecObjectHeader*>(ScriptingStringNew(utf8))));
}

bool ScriptingInvocation::AddObject(ScriptingObject* value)
{
    if (!Reserve("object"))
        return false;
    // Every argument is passed by its address, a reference as the address of the reference.
    m_Arguments[m_Count].object = value;
    m_ArgumentAddresses[m_Count] = &m_Arguments[m_Count].object;
    ++m_Count;
    return true;
}

bool ScriptingInvocation::AddArray(TavrecArray* array)
{
    return AddObject(ToScriptingObject(reinterpret_cast<TavrecObjectHeader*>(array)));
}

ScriptingObject* ScriptingInvocation::Invoke(TavrecException** exceptionOut)
{
    // Cleared before the early return, so a refused call does not leave an old exception in the
    // caller's variable. Null result and null exception can thus mean a refusal, a missing method
    // or a method that returned nothing.
    if (exceptionOut != nullptr)
        *exceptionOut = nullptr;
    if (m_Refused || m_Method == nullptr)
        return nullptr;
    TavrecException* exception = nullptr;
    TavrecObjectHeader* result =
        tavrec::api::MethodInvoke(m_Method, ToManagedObject(object), m_Count > 0 ? m_ArgumentAddresses : nullptr, &exception);
    if (exception == nullptr)
        return ToScriptingObject(result);
    if (exceptionOut != nullptr)
        *exceptionOut = exception;
    // The local variable hides the member of the same name, hence this->. Taking the exception
    // through exceptionOut does not stop the logging below; only logException does.
    this->exception = exception;
    if (logException)
        LogScriptingException(exception, logContextInstanceID);
    return nullptr;
}

// A null exception gives an empty string.
std::string FormatScriptingException(TavrecException* exception)
{
    if (exception == nullptr)
        return std::string();
    const TavrecClass* klass = tavrec::api::ObjectClass(exception);
    std::string text = tavrec::api::ClassName(klass);
    const std::string message = ScriptingStringToUtf8(exception->message);
    if (!message.empty())
        text += ": " + message;
    return text;
}

void LogScriptingException(TavrecException* exception, int32_t instanceID, const std::string& prefix)
{
    if (exception == nullptr)
        return;
    ScriptingExceptionText text;
    GetScriptingExceptionText(exception, &text);
    // The prefix goes right before the message, with nothing in between.
    const std::string message = prefix + text.message;
    LogEngineMessageWithTraces(message.c_str(), text.strippedStackTrace.c_str(), text.stackTrace.c_str(), text.errorNumber,
                               text.file.c_str(), text.line, kLogMaskManagedException, instanceID);
}
