// Mistakes the managed-code form turns into compile errors. Built by CompileErrorTests with
// -DMISTAKE=n: 0 must compile, every other number must fail with its message.

#include "libtavrec/vm/Managed.h"

using namespace tavrec::vm;

struct Base : ManagedObject
{
    TAVREC_FIELDS(Base, (int32_t) power);
    TAVREC_VIRTUAL(int32_t, GetPower, int32_t bonus);
};
struct IGreeter : Interface<IGreeter>
{
    TAVREC_INTERFACE(IGreeter);
    TAVREC_ABSTRACT(TavrecString*, Greet);
};
TAVREC_DELEGATE(Handler, void, int32_t value);

#if MISTAKE == 1 // an override of another signature
struct Derived : Base
{
    TAVREC_FIELDS(Derived);
    TAVREC_OVERRIDE(GetPower);
};
int32_t Derived::GetPowerBody(int64_t bonus)
{
    return static_cast<int32_t>(bonus);
}
#elif MISTAKE == 2 // a data member outside the field list
struct Derived : Base
{
    TAVREC_FIELDS(Derived, (int32_t) listed);
    int32_t hidden;
};
ManagedAssembly& Assembly();
TAVREC_CLASS(Assembly, "Test", Derived);
#elif MISTAKE == 3 // a raw pointer member
struct Derived : Base
{
    TAVREC_FIELDS(Derived, (TavrecString*) name);
};
ManagedAssembly& Assembly();
TAVREC_CLASS(Assembly, "Test", Derived);
#elif MISTAKE == 4 // a virtual call with an argument of the wrong type
int32_t Call(Base* base, TavrecString* text)
{
    return base->GetPower(text);
}
#elif MISTAKE == 5 // a virtual call whose result is used as another type
TavrecString* Call(Base* base)
{
    return base->GetPower(1);
}
#elif MISTAKE == 6 // a delegate over a method of another signature
struct Listener : ManagedObject
{
    TAVREC_FIELDS(Listener);
    TAVREC_METHOD(void, OnText, TavrecString* text);
};
Handler* Make(Listener* listener)
{
    return Handler::New<&Listener::OnText>(listener);
}
#elif MISTAKE == 7 // a delegate invoked with the wrong argument type
void Raise(Handler* handler, TavrecString* text)
{
    handler->Invoke(text);
}
#elif MISTAKE == 8 // an interface implementation of another signature
struct Greeter : ManagedObject, IGreeter
{
    TAVREC_FIELDS(Greeter);
    TAVREC_INTERFACES(IGreeter);
    TAVREC_IMPLEMENT(IGreeter, Greet);
};
TavrecString* Greeter::GreetBody(int32_t times)
{
    return nullptr;
}
#elif MISTAKE == 9 // an interface base left out of the list
struct Greeter : ManagedObject, IGreeter
{
    TAVREC_FIELDS(Greeter);
};
ManagedAssembly& Assembly();
TAVREC_CLASS(Assembly, "Test", Greeter);
#elif MISTAKE == 10 // a constructor called with arguments it does not take
struct Built : ManagedObject
{
    TAVREC_FIELDS(Built, (int32_t) size);
    TAVREC_CONSTRUCTOR(int32_t size);
};
Built* Make()
{
    return New<Built>(String::New("x"));
}
#elif MISTAKE == 11 // a virtual call that narrows its argument
int32_t Call(Base* base, int64_t bonus)
{
    return base->GetPower(bonus);
}
#elif MISTAKE == 13 // a delegate invoked with a narrowing argument
void Raise(Handler* handler, double value)
{
    handler->Invoke(value);
}
#elif MISTAKE == 12 // a method body registered for a class that is not its receiver
struct Other : ManagedObject
{
    TAVREC_FIELDS(Other);
};
void Other_Method(Base*, const TavrecMethod*);
ManagedAssembly& Assembly();
TAVREC_CLASS(Assembly, "Test", Other, [](ClassBuilder<Other>& c) { c.Method("Method", &Other_Method); });
#elif MISTAKE == 14 // an instance of an abstract class (the generator marks one so)
struct Shape : ManagedObject
{
    TAVREC_FIELDS(Shape);
    using TavrecAbstractSelf = Shape;
};
Shape* MakeShape()
{
    return New<Shape>();
}
#elif MISTAKE == 15 // an instance of an interface
IGreeter* MakeGreeter()
{
    return New<IGreeter>();
}
#endif
