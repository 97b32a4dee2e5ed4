// The constructors of the reflection and application-domain classes (see Reflection.tav).

#include "libtavrec/vm/corlib/Reflection.h"

#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/StackTrace.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavrec::vm::corlib
{
void UnhandledExceptionEventArgs::CtorBody(ObjectRef thrown, bool isTerminating)
{
    exception = thrown;
    m_isTerminating = isTerminating;
}

void Version::CtorBody(int32_t major, int32_t minor, int32_t build, int32_t revision)
{
    _Major = major;
    _Minor = minor;
    _Build = build;
    _Revision = revision;
}

Ref<MethodBase> StackFrame::GetMethod()
{
    return methodBase;
}
StringRef StackFrame::GetFileName()
{
    return fileName;
}
int32_t StackFrame::GetFileLineNumber()
{
    return lineNumber;
}

namespace
{
// Compares the namespace as well as the name, so a class called StackTrace elsewhere still counts
// as a caller's frame. A method without a class is no match.
bool IsStackTraceMethod(const TavrecMethod* method)
{
    const TavrecClass* type = api::MethodClass(method);
    return type != nullptr && std::strcmp(api::ClassName(type), "StackTrace") == 0 &&
           std::strcmp(api::ClassNamespace(type), "System.Diagnostics") == 0;
}
}

// Reverses the captured order, so that index 0 is the innermost frame left. With Main, A, B and
// this constructor captured and skipFrames 1, the constructor's frame is popped, B is skipped, and
// the result is A, then Main.
void StackTrace::CtorBody(int32_t skipFrames, bool /*fNeedFileInfo*/)
{
    std::vector<const TavrecMethod*> methods = vm::StackTrace::CaptureCurrent(); // outermost first
    // This constructor's own frames, where the compiler kept them, are not the caller's.
    while (!methods.empty() && IsStackTraceMethod(methods.back()))
        methods.pop_back();
    // A negative skipFrames counts as 0, and one beyond the depth is cut to it. Without that limit
    // the unsigned subtraction below would wrap; with it, skipping too many leaves an empty array.
    const size_t skipped = std::min(methods.size(), size_t(std::max(skipFrames, 0)));
    methods.resize(methods.size() - skipped);
    frames = ArrayOf<Ref<StackFrame>>::New(int32_t(methods.size()));
    for (size_t k = 0; k < methods.size(); ++k)
    {
        const TavrecMethod* method = methods[methods.size() - 1 - k];
        auto frame = New<StackFrame>();
        // The method object is made with no reflected class given, only the method itself.
        frame->methodBase = reinterpret_cast<MethodBase*>(Reflection::MethodObject(method, nullptr));
        frames->Set(int32_t(k), frame);
    }
}
int32_t StackTrace::get_FrameCount()
{
    return frames->Length();
}
// An index outside the array, negative ones included, answers null instead of raising, so a caller
// can walk outwards until null.
Ref<StackFrame> StackTrace::GetFrame(int32_t index)
{
    return index >= 0 && index < frames->Length() ? frames->Get(index) : nullptr;
}
}
