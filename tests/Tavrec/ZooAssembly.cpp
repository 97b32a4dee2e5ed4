/*
 * Bodies of the managed test types, each leaving evidence in process-wide atomics or in fields
 * that a test can read afterwards. Static constructor bodies count their runs or store
 * recognisable values, and finalizer bodies bump counters. DescribeUtil hands the class builder
 * the native functions behind Identity and Throw. Nothing here sets a counter back to zero.
 */
#include "tests/Tavrec/ZooAssembly.h"

#include <chrono>
#include <thread>

namespace zoo
{
std::atomic<int32_t> g_CounterConstructorRuns{0};
std::atomic<int32_t> g_SlowConstructorRuns{0};
std::atomic<int32_t> g_Finalized{0};
std::atomic<void (*)()> g_FinalizeHook{nullptr};
std::atomic<int32_t> g_FinalizedWithTheirLabel{0};
std::atomic<void*> g_LastPointReceiver{nullptr};

namespace
{
const StringLiteral kWoof(u"Woof");
const StringLiteral kHello(u"Hello from ");
}

int32_t Animal::GetLegs()
{
    return legs;
}
int32_t Animal::AddLegs(int32_t value)
{
    return value + legs;
}
StringRef Animal::SpeakBody()
{
    return String::New("...");
}
StringRef Dog::SpeakBody()
{
    return kWoof;
}
StringRef Dog::GreetBody()
{
    std::string text = String::ToUtf8(kHello) + String::ToUtf8(name.operator->());
    return String::New(text.c_str());
}

const StringLiteral kCounted(u"counted");
void Counter::StaticCtorBody()
{
    ++g_CounterConstructorRuns;
    Statics()->count = 10;
    Statics()->label = kCounted.Get();
}

void Faulty::StaticCtorBody()
{
    // Stored before the throw, so the field already holds 1 when the constructor fails.
    Statics()->half = 1;
    Exception::Throw(Exception::CreateInvalidOperation("static constructor failed"));
}

void Slow::StaticCtorBody()
{
    ++g_SlowConstructorRuns;
    // Holds the constructor open between the count and ready, so a thread arriving in that time
    // finds ready not yet set.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Statics()->ready = 1;
}

void SelfReading::StaticCtorBody()
{
    StaticFields* statics = Statics(); // re-entry: returns at once
    // Reads value before the next line writes 7, so seenInside keeps what the field held until
    // then.
    statics->seenInside = statics->value;
    statics->value = 7;
}

// The shared body of Identity<T> for every reference-type T.
static TavrecObjectHeader* Util_IdentityObject(TavrecObjectHeader* value, const TavrecMethod*)
{
    return value;
}
void Util::DescribeUtil(ClassBuilder<Util>& c)
{
    c.GenericMethodDefinition("Identity", MethodTypeParameter(0), {MethodTypeParameter(0)})
        .GenericMethodInstance("Identity", {TypeOf<TavrecObjectHeader*>()}, &Util_IdentityObject)
        .StaticMethod("Throw", &ThrowFromManaged);
}

void Countdown::CtorBody(int32_t start)
{
    from = start;
}
// State 0 is before the first element, 1 is counting, 2 is finished. A start of 3 yields 3, 2, 1
// and then false; a start of 0 or less still yields that one value.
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

void Tracked::FinalizeBody()
{
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread clears the hook in between.
    if (void (*hook)() = g_FinalizeHook.load())
        hook();
    ++g_Finalized;
}

std::string LabelFor(int32_t id)
{
    return "label of " + std::to_string(id);
}

void LabelledTracked::FinalizeBody()
{
    if (label.Get() != nullptr && String::ToUtf8(label) == LabelFor(id))
        ++g_FinalizedWithTheirLabel;
}

__attribute__((noinline)) TavrecString* ThrowFromManaged(TavrecString* message, const TavrecMethod*)
{
    Exception::Throw(Exception::CreateInvalidOperation(String::ToUtf8(message).c_str()));
}
}
