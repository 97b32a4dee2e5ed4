#include "tests/Tavrec/ZooAssembly.h"

#include <chrono>
#include <thread>

namespace zoo
{
std::atomic<int32_t> g_CounterConstructorRuns{0};
std::atomic<int32_t> g_SlowConstructorRuns{0};
std::atomic<int32_t> g_Finalized{0};
std::atomic<void (*)()> g_FinalizeHook{nullptr};
std::atomic<void*> g_LastPointReceiver{nullptr};

ManagedAssembly& ZooAssembly()
{
    static ManagedAssembly* assembly = [] {
        auto* created = new ManagedAssembly("Zoo");
        created->AddArrayClass(ClassOf<Animal>(), 1);
        created->AddArrayClass(ClassOf<int32_t>(), 2);
        return created;
    }();
    return *assembly;
}

namespace
{
AssemblyRegistration<&ZooAssembly> s_Registration;
const StringLiteral kWoof(u"Woof");
const StringLiteral kHello(u"Hello from ");
}

void Animal::Ctor()
{
    legs = 4;
}
int32_t Animal::GetLegs()
{
    return legs;
}
int32_t Animal::AddLegs(int32_t value)
{
    return value + legs;
}
TavrecString* Animal::SpeakBody()
{
    return String::New("...");
}
TavrecString* Dog::SpeakBody()
{
    return kWoof;
}
TavrecString* Dog::GreetBody()
{
    std::string text = String::ToUtf8(kHello) + String::ToUtf8(name.operator->());
    return String::New(text.c_str());
}

TavrecString* Point::ToStringBody()
{
    g_LastPointReceiver.store(this);
    return String::New((std::to_string(x) + "," + std::to_string(y)).c_str());
}
int32_t Point::Sum(int32_t extra)
{
    return x + y + extra;
}

int32_t Gauge::ReadBody(int32_t offset)
{
    return level + offset;
}

TAVREC_CLASS(ZooAssembly, "Zoo", IGreeter);
TAVREC_CLASS(ZooAssembly, "Zoo", IReading);
TAVREC_CLASS(ZooAssembly, "Zoo", Gauge);
TAVREC_CLASS(ZooAssembly, "Zoo", Animal);
TAVREC_CLASS(ZooAssembly, "Zoo", Dog);
TAVREC_CLASS(ZooAssembly, "Zoo", Point);
TAVREC_CLASS(ZooAssembly, "Zoo", Labelled);
TAVREC_CLASS(ZooAssembly, "Zoo", Holder);
TAVREC_CLASS(ZooAssembly, "Zoo", Color, [](ClassBuilder<Color>& c) { c.ValueField("value__"); });
TAVREC_CLASS(ZooAssembly, "Zoo", Block);
TAVREC_CLASS(ZooAssembly, "Zoo", Wide);

const StringLiteral kCounted(u"counted");
void Counter::StaticCtor()
{
    ++g_CounterConstructorRuns;
    Statics()->count = 10;
    Statics()->label = kCounted.Get();
}
TAVREC_CLASS(ZooAssembly, "Zoo", Counter);

void Faulty::StaticCtor()
{
    Statics()->half = 1;
    Exception::Throw(Exception::CreateInvalidOperation("static constructor failed"));
}
TAVREC_CLASS(ZooAssembly, "Zoo", Faulty);

void Slow::StaticCtor()
{
    ++g_SlowConstructorRuns;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Statics()->ready = 1;
}
TAVREC_CLASS(ZooAssembly, "Zoo", Slow);

void SelfReading::StaticCtor()
{
    StaticFields* statics = Statics(); // re-entry: returns at once
    statics->seenInside = statics->value;
    statics->value = 7;
}
TAVREC_CLASS(ZooAssembly, "Zoo", SelfReading);

static ManagedClass<BoxDefinition> s_BoxDefinition(ZooAssembly(), "Zoo", "Box`1", [](ClassBuilder<BoxDefinition>& c) { c.GenericParameters({"T"}); });
static ManagedClass<Box<int32_t>> s_BoxInt32(ZooAssembly(), "Zoo", "Box`1", [](ClassBuilder<Box<int32_t>>& c) {
    c.GenericInstanceOf(ClassOf<BoxDefinition>(), {TypeOf<int32_t>()});
});
static ManagedClass<Box<Ref<TavrecString>>> s_BoxString(ZooAssembly(), "Zoo", "Box`1", [](ClassBuilder<Box<Ref<TavrecString>>>& c) {
    c.GenericInstanceOf(ClassOf<BoxDefinition>(), {TypeOf<TavrecString*>()});
});

// The shared body of Identity<T> for every reference-type T.
static TavrecObjectHeader* Util_IdentityObject(TavrecObjectHeader* value, const TavrecMethod*)
{
    return value;
}
TAVREC_CLASS(ZooAssembly, "Zoo", Util, [](ClassBuilder<Util>& c) {
    c.GenericMethodDefinition("Identity", MethodTypeParameter(0), {MethodTypeParameter(0)})
        .GenericMethodInstance("Identity", {TypeOf<TavrecObjectHeader*>()}, &Util_IdentityObject)
        .StaticMethod("Throw", &ThrowFromManaged);
});

void Countdown::Ctor(int32_t start)
{
    from = start;
}
bool Countdown::MoveNext()
{
    switch (state)
    {
    case 0:
        current = from;
        state = 1;
        return true;
    case 1:
        if (current > 1)
        {
            --current;
            return true;
        }
        state = 2;
        return false;
    default:
        return false;
    }
}
TAVREC_CLASS(ZooAssembly, "Zoo", Countdown);
TAVREC_CLASS(ZooAssembly, "Zoo", Callback);

void Tracked::FinalizeBody()
{
    if (void (*hook)() = g_FinalizeHook.load())
        hook();
    ++g_Finalized;
}
TAVREC_CLASS(ZooAssembly, "Zoo", Tracked);

__attribute__((noinline)) TavrecString* ThrowFromManaged(TavrecString* message, const TavrecMethod*)
{
    Exception::Throw(Exception::CreateInvalidOperation(String::ToUtf8(message).c_str()));
}
}
