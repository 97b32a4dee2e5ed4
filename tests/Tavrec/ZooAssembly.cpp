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

TavrecString* Animal_Speak(Animal*, const TavrecMethod*)
{
    return String::New("...");
}
int32_t Animal_GetLegs(Animal* self, const TavrecMethod*)
{
    return self->legs;
}
void Animal_ctor(Animal* self, const TavrecMethod*)
{
    self->legs = 4;
}
TavrecString* Dog_Speak(Dog*, const TavrecMethod*)
{
    return kWoof.Get();
}
TavrecString* Dog_Greet(Dog* self, const TavrecMethod*)
{
    std::string text = String::ToUtf8(kHello.Get()) + String::ToUtf8(NotNull(self->name));
    return String::New(text.c_str());
}

ManagedClass<IGreeter> s_IGreeter(ZooAssembly(), "Zoo", "IGreeter", [](ClassBuilder<IGreeter>& c) {
    c.Interface().AbstractVirtual<TavrecString*(IGreeter*, const TavrecMethod*)>("Greet");
});
ManagedClass<Animal> s_Animal(ZooAssembly(), "Zoo", "Animal", [](ClassBuilder<Animal>& c) {
    c.Field("legs", &Animal::legs)
        .Field("name", &Animal::name)
        .Field("companion", &Animal::companion)
        .Constructor(&Animal_ctor)
        .Method("GetLegs", &Animal_GetLegs)
        .Virtual("Speak", &Animal_Speak);
});
ManagedClass<Dog> s_Dog(ZooAssembly(), "Zoo", "Dog", [](ClassBuilder<Dog>& c) {
    c.Parent(ClassOf<Animal>())
        .Field("bones", &Dog::bones)
        .Field("tricks", &Dog::tricks)
        .Override("Speak", &Dog_Speak)
        .Virtual("Greet", &Dog_Greet)
        .Implements(ClassOf<IGreeter>());
});

TavrecString* Point_ToString(Point* self, const TavrecMethod*)
{
    g_LastPointReceiver.store(self);
    return String::New((std::to_string(self->x) + "," + std::to_string(self->y)).c_str());
}
int32_t Point_Sum(Point* self, int32_t extra, const TavrecMethod*)
{
    return self->x + self->y + extra;
}
ManagedClass<Point> s_Point(ZooAssembly(), "Zoo", "Point", [](ClassBuilder<Point>& c) {
    c.Field("x", &Point::x).Field("y", &Point::y).Override("ToString", &Point_ToString).Method("Sum", &Point_Sum);
});
ManagedClass<Labelled> s_Labelled(ZooAssembly(), "Zoo", "Labelled", [](ClassBuilder<Labelled>& c) {
    c.Field("value", &Labelled::value).Field("label", &Labelled::label);
});
ManagedClass<Holder> s_Holder(ZooAssembly(), "Zoo", "Holder", [](ClassBuilder<Holder>& c) {
    c.Field("id", &Holder::id).Field("labelled", &Holder::labelled).Field("point", &Holder::point);
});
ManagedClass<Color> s_Color(ZooAssembly(), "Zoo", "Color", [](ClassBuilder<Color>& c) { c.ValueField("value__"); });
ManagedClass<Block> s_Block(ZooAssembly(), "Zoo", "Block", [](ClassBuilder<Block>& c) {
    c.Field("a", &Block::a).Field("b", &Block::b).Field("c", &Block::c).Field("d", &Block::d);
    c.Field("e", &Block::e).Field("f", &Block::f).Field("g", &Block::g).Field("h", &Block::h);
});
ManagedClass<Wide> s_Wide(ZooAssembly(), "Zoo", "Wide", [](ClassBuilder<Wide>& c) {
    c.Field("first", &Wide::first).Field("second", &Wide::second).Field("third", &Wide::third);
    c.Field("p", &Wide::p).Field("q", &Wide::q).Field("r", &Wide::r).Field("s", &Wide::s).Field("t", &Wide::t);
    c.Field("far", &Wide::far);
});

const StringLiteral kCounted(u"counted");
void Counter_cctor(const TavrecMethod*)
{
    ++g_CounterConstructorRuns;
    Counter::Statics* statics = StaticsOf<Counter>();
    statics->count = 10;
    statics->label = kCounted.Get();
}
ManagedClass<Counter> s_Counter(ZooAssembly(), "Zoo", "Counter", [](ClassBuilder<Counter>& c) {
    c.StaticField("count", &Counter::Statics::count).StaticField("label", &Counter::Statics::label).StaticConstructor(&Counter_cctor);
});

void Faulty_cctor(const TavrecMethod*)
{
    StaticsOf<Faulty>()->half = 1;
    Exception::Throw(Exception::CreateInvalidOperation("static constructor failed"));
}
ManagedClass<Faulty> s_Faulty(ZooAssembly(), "Zoo", "Faulty", [](ClassBuilder<Faulty>& c) {
    c.StaticField("half", &Faulty::Statics::half).StaticConstructor(&Faulty_cctor);
});

void Slow_cctor(const TavrecMethod*)
{
    ++g_SlowConstructorRuns;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    StaticsOf<Slow>()->ready = 1;
}
ManagedClass<Slow> s_Slow(ZooAssembly(), "Zoo", "Slow", [](ClassBuilder<Slow>& c) {
    c.StaticField("ready", &Slow::Statics::ready).StaticConstructor(&Slow_cctor);
});

void SelfReading_cctor(const TavrecMethod*)
{
    SelfReading::Statics* statics = StaticsOf<SelfReading>(); // re-entry: returns at once
    statics->seenInside = statics->value;
    statics->value = 7;
}
ManagedClass<SelfReading> s_SelfReading(ZooAssembly(), "Zoo", "SelfReading", [](ClassBuilder<SelfReading>& c) {
    c.StaticField("value", &SelfReading::Statics::value)
        .StaticField("seenInside", &SelfReading::Statics::seenInside)
        .StaticConstructor(&SelfReading_cctor);
});

ManagedClass<BoxDefinition> s_BoxDefinition(ZooAssembly(), "Zoo", "Box`1", [](ClassBuilder<BoxDefinition>& c) {
    c.GenericParameters({"T"});
});
ManagedClass<Box<int32_t>> s_BoxInt32(ZooAssembly(), "Zoo", "Box`1", [](ClassBuilder<Box<int32_t>>& c) {
    c.GenericInstanceOf(ClassOf<BoxDefinition>(), {TypeOf<int32_t>()}).Field("value", &Box<int32_t>::value);
});
ManagedClass<Box<TavrecString*>> s_BoxString(ZooAssembly(), "Zoo", "Box`1", [](ClassBuilder<Box<TavrecString*>>& c) {
    c.GenericInstanceOf(ClassOf<BoxDefinition>(), {TypeOf<TavrecString*>()}).Field("value", &Box<TavrecString*>::value);
});

// The shared body of Identity<T> for every reference-type T.
TavrecObjectHeader* Util_IdentityObject(TavrecObjectHeader* value, const TavrecMethod*)
{
    return value;
}
ManagedClass<Util> s_Util(ZooAssembly(), "Zoo", "Util", [](ClassBuilder<Util>& c) {
    c.GenericMethodDefinition("Identity", MethodTypeParameter(0), {MethodTypeParameter(0)})
        .GenericMethodInstance("Identity", {TypeOf<TavrecObjectHeader*>()}, &Util_IdentityObject)
        .StaticMethod("Throw", &ThrowFromManaged);
});

ManagedClass<Countdown> s_Countdown(ZooAssembly(), "Zoo", "Countdown", [](ClassBuilder<Countdown>& c) {
    c.Field("state", &Countdown::state)
        .Field("current", &Countdown::current)
        .Field("from", &Countdown::from)
        .Method("MoveNext", &Countdown_MoveNext);
});

int32_t Callback_Invoke(Callback* self, int32_t value, const TavrecMethod*)
{
    return InvokeDelegate<int32_t>(self, value);
}
ManagedClass<Callback> s_Callback(ZooAssembly(), "Zoo", "Callback", [](ClassBuilder<Callback>& c) {
    c.Parent(ClassOf<TavrecMulticastDelegate>()).Sealed().Method("Invoke", &Callback_Invoke);
});

void Tracked_Finalize(Tracked*, const TavrecMethod*)
{
    if (void (*hook)() = zoo::g_FinalizeHook.load())
        hook();
    ++g_Finalized;
}
ManagedClass<Tracked> s_Tracked(ZooAssembly(), "Zoo", "Tracked", [](ClassBuilder<Tracked>& c) {
    c.Field("id", &Tracked::id).Override("Finalize", &Tracked_Finalize);
});
}

Countdown* NewCountdown(int32_t from)
{
    Countdown* countdown = New<Countdown>();
    countdown->from = from;
    return countdown;
}

bool Countdown_MoveNext(Countdown* self, const TavrecMethod*)
{
    switch (self->state)
    {
    case 0:
        self->current = self->from;
        self->state = 1;
        return true;
    case 1:
        if (self->current > 1)
        {
            --self->current;
            return true;
        }
        self->state = 2;
        return false;
    default:
        return false;
    }
}

int32_t Callback_Target(TavrecObjectHeader* self, int32_t value, const TavrecMethod*)
{
    return value + static_cast<Animal*>(self)->legs;
}

__attribute__((noinline)) TavrecString* ThrowFromManaged(TavrecString* message, const TavrecMethod*)
{
    Exception::Throw(Exception::CreateInvalidOperation(String::ToUtf8(message).c_str()));
}
}
