#include "tests/Tavrec/AtlasAssembly.h"

#include "libtavrec/vm/CustomAttributes.h"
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

ManagedAssembly& AtlasAssembly()
{
    static ManagedAssembly* assembly = new ManagedAssembly("Atlas");
    return *assembly;
}

namespace
{
AssemblyRegistration<&AtlasAssembly> s_Registration;

void GenerateTaggedAttributes(TavrecCustomAttributeInfo* info)
{
    ++g_TaggedAttributeGenerations;
    info->objects = CustomAttributes::AllocateObjects(info->count);
    auto* marker = New<DerivedMarkerAttribute>();
    marker->order = 1;
    info->objects[0] = marker;
    info->objects[1] = New<OtherAttribute>();
}
TavrecCustomAttributeInfo s_TaggedAttributes{2, nullptr, &GenerateTaggedAttributes};
}

void Vector2::Ctor(int32_t first, int32_t second)
{
    x = first;
    y = second;
}

void Grumpy::Ctor()
{
    reached = 1;
    Exception::Throw(Exception::CreateInvalidOperation("grumpy"));
}

void Calls::Ctor(int32_t given)
{
    value = given;
    if (given < 0)
        Exception::Throw(Exception::CreateInvalidOperation("negative"));
}
void Calls::Empty()
{
}
int32_t Calls::Twice(int32_t given)
{
    return given * 2;
}
void Calls::SetOut(int32_t& result)
{
    result = 42;
}
void Calls::SetNullable(corlib::Nullable<int32_t>& given, bool give)
{
    given.hasValue = give;
    given.value = give ? 7 : 0;
}
int32_t Calls::SumPoint(zoo::Point point)
{
    return point.x + point.y;
}
TavrecString* Calls::Describe(TavrecObjectHeader* item)
{
    return item == nullptr ? String::New("null") : String::New(item->klass->name);
}
int32_t* Calls::CounterAddress()
{
    return &Statics()->counter;
}
void Calls::OnUnhandled(TavrecObjectHeader* sender, corlib::UnhandledExceptionEventArgs* arguments)
{
    Statics()->lastSender = sender;
    Statics()->lastArguments = arguments;
    g_UnhandledHandlerThread = std::this_thread::get_id();
}
void Calls::OnUnhandledThrows(TavrecObjectHeader*, corlib::UnhandledExceptionEventArgs*)
{
    Exception::Throw(Exception::CreateInvalidOperation("from the handler"));
}
int32_t Calls::Add(int32_t extra)
{
    return value + extra;
}
int32_t Calls::Outer()
{
    return Probe() + 1;
}
void Calls::ResolveNames()
{
    const char* names[] = {"Atlas.Outer", "System.Int32"};
    for (int i = 0; i < 2; ++i)
    {
        ParsedTypeName info;
        g_Resolved[i] = TypeNameParser::ParseTypeName(names[i], &info) ? Class::GetTypeFromTypeNameInfo(info, false) : nullptr;
    }
    g_ResolvedExecutingImage = Image::GetExecutingImage();
}
int32_t Calls::ProbeBody()
{
    g_ProbeTrace = StackTrace::CaptureCurrent();
    const int32_t levels[] = {0, -1, 1};
    for (int i = 0; i < 3; ++i)
        g_ProbeFound[i] = StackTrace::GetFrameAt(levels[i], &g_ProbeFrames[i]);
    return static_cast<int32_t>(g_ProbeTrace.size());
}

TAVREC_CLASS(AtlasAssembly, "Atlas", MarkerAttribute);
TAVREC_CLASS(AtlasAssembly, "Atlas", DerivedMarkerAttribute);
TAVREC_CLASS(AtlasAssembly, "Atlas", OtherAttribute);
TAVREC_CLASS(AtlasAssembly, "Atlas", Outer);
static ManagedClass<OuterInner> s_Inner(AtlasAssembly(), "Atlas", "Inner", [](ClassBuilder<OuterInner>& c) { c.NestedIn(ClassOf<Outer>()); });
TAVREC_CLASS(AtlasAssembly, "Atlas", Tiny, [](ClassBuilder<Tiny>& c) { c.ValueField("value__"); });
TAVREC_CLASS(AtlasAssembly, "Atlas", Tagged, [](ClassBuilder<Tagged>& c) { c.CustomAttributes(&s_TaggedAttributes); });
TAVREC_CLASS(AtlasAssembly, "Atlas", Vector2);
TAVREC_CLASS(AtlasAssembly, "Atlas", Grumpy);
TAVREC_CLASS(AtlasAssembly, "Atlas", Calls);
}
