/*
 * Implements the method bodies of managed classes that tests call and inspect: constructors that
 * throw, by-reference and nullable results, stack probes, type name lookup and handlers for
 * unhandled exceptions. Results that a return value cannot carry go to globals or to the statics
 * of Calls, to be read after the call. Probe and lookup results are overwritten by the next run,
 * so they must be read before it, while the attribute counter keeps growing.
 */
#include "tests/Tavrec/AtlasAssembly.h"

#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/StackTrace.h"

namespace atlas
{
std::atomic<int32_t> g_TaggedAttributeGenerations{0};
std::vector<const TavrecMethod*> g_ProbeTrace;
const TavrecMethod* g_ProbeFrames[3] = {};
bool g_ProbeFound[3] = {};
const TavrecType* g_Resolved[2] = {};
const TavrecImage* g_ResolvedExecutingImage = nullptr;
std::atomic<std::thread::id> g_UnhandledHandlerThread{};

void DerivedMarkerAttribute::CtorBody()
{
    ++g_TaggedAttributeGenerations;
}

void Grumpy::CtorBody()
{
    // Set before the throw, so an object whose constructor failed still shows that the body ran.
    reached = 1;
    Exception::Throw(Exception::CreateInvalidOperation("grumpy"));
}

void Calls::CtorBody(int32_t given)
{
    // Stored before the check: Calls given -3 throws, yet its value is already -3.
    value = given;
    if (given < 0)
        Exception::Throw(Exception::CreateInvalidOperation("negative"));
}
void Calls::EmptyBody()
{
}
int32_t Calls::TwiceBody(int32_t given)
{
    return given * 2;
}
void Calls::SetOutBody(int32_t& result)
{
    result = 42;
}
void Calls::SetNullableBody(corlib::Nullable<int32_t>& given, bool give)
{
    // Both fields are written either way, so nothing of the caller's old value remains: {7, true}
    // or {0, false}.
    given.hasValue = give;
    given.value = give ? 7 : 0;
}
int32_t Calls::SumPointBody(zoo::Point point)
{
    return point.x + point.y;
}
StringRef Calls::DescribeBody(ObjectRef item)
{
    return item == nullptr ? String::New("null") : String::New(item->klass->name);
}
void Calls::OnUnhandledBody(ObjectRef sender, Ref<corlib::UnhandledExceptionEventArgs> arguments)
{
    Statics()->lastSender = sender;
    Statics()->lastArguments = arguments;
    // The atomic store comes last, so a thread that reads this id also sees the sender and
    // arguments stored above.
    g_UnhandledHandlerThread = std::this_thread::get_id();
}
void Calls::OnUnhandledThrowsBody(ObjectRef, Ref<corlib::UnhandledExceptionEventArgs>)
{
    Exception::Throw(Exception::CreateInvalidOperation("from the handler"));
}
int32_t Calls::Add(int32_t extra)
{
    return value + extra;
}
int32_t Calls::Outer()
{
    // Adds to the probe's result after it returns, so this method is still on the stack while the
    // trace is taken.
    return Probe() + 1;
}
void Calls::ResolveNames()
{
    const char* names[] = {"Atlas.Outer", "System.Int32"};
    for (int i = 0; i < 2; ++i)
    {
        ParsedTypeName info;
        // A name that does not parse leaves null in its slot, so no result of an earlier run
        // survives.
        g_Resolved[i] = TypeNameParser::ParseTypeName(names[i], &info) ? Class::GetTypeFromTypeNameInfo(info, false) : nullptr;
    }
    g_ResolvedExecutingImage = Image::GetExecutingImage();
}
int32_t Calls::ProbeBody()
{
    g_ProbeTrace = StackTrace::CaptureCurrent();
    // Slots follow this order, not the level: g_ProbeFrames[1] belongs to level -1 and
    // g_ProbeFrames[2] to level 1.
    const int32_t levels[] = {0, -1, 1};
    for (int i = 0; i < 3; ++i)
        g_ProbeFound[i] = StackTrace::GetFrameAt(levels[i], &g_ProbeFrames[i]);
    return static_cast<int32_t>(g_ProbeTrace.size());
}

namespace
{
// In the calling convention: the method record last.
int32_t* CounterAddress(const TavrecMethod*)
{
    // Hands out the static field itself, not a copy, so a write through the pointer changes the
    // counter.
    return &Calls::Statics()->counter;
}
}
void Calls::DescribePointerResult(ClassBuilder<Calls>& c)
{
    c.StaticMethod("CounterAddress", &CounterAddress);
}
}
