// Mistakes the managed-code form turns into compile errors. Built by CompileErrorTests with
// -DMISTAKE=n against the declarations generated from Mistakes.tav: 0 must compile, every other
// number must fail with its message. Mistakes a .tav file cannot hold are the generator's errors
// (tools/tavgen/cases). The last ones are made in the macro form itself, which the runtime's
// hand-written classes (libtavrec/vm/corlib) still use.

#include "tests/Tavrec/CompileErrors/Mistakes.tav.h"

using namespace tavrec::vm;
using namespace mistakes;

#if MISTAKE == 1 // an override body of another signature
int32_t Derived::GetPowerBody(int64_t bonus)
{
    return static_cast<int32_t>(bonus);
}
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
Handler* Make(Listener* listener)
{
    return Handler::New<&Listener::OnText>(listener);
}
#elif MISTAKE == 7 // a delegate invoked with the wrong argument type
void Raise(Handler* handler, TavrecString* text)
{
    handler->Invoke(text);
}
#elif MISTAKE == 8 // an interface implementation body of another signature
StringRef Greeter::GreetBody(int32_t times)
{
    return nullptr;
}
#elif MISTAKE == 10 // a constructor called with arguments it does not take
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
#elif MISTAKE == 12 // a hand-registered method body whose receiver is not the class
void Other_Method(Base*, const TavrecMethod*);
void Other::DescribeOther(ClassBuilder<Other>& c)
{
    c.Method("Method", &Other_Method);
}
#elif MISTAKE == 14 // an instance of an abstract class
Shape* MakeShape()
{
    return New<Shape>();
}
#elif MISTAKE == 15 // an instance of an interface
IGreeter* MakeGreeter()
{
    return New<IGreeter>();
}
#elif MISTAKE == 16 // a new instance kept as a raw pointer, whose use on null nothing would check
int32_t PowerOfNew()
{
    auto* base = New<Base>();
    return base->power;
}
#endif

// The macro form written by hand.
namespace handwritten
{
ManagedAssembly& Assembly();
#if MISTAKE == 2 // a data member outside the field list
struct Derived : Base
{
    TAVREC_FIELDS(Derived, (int32_t) listed);
    int32_t hidden;
};
TAVREC_CLASS(Assembly, "Test", Derived);
#elif MISTAKE == 3 // a raw pointer member
struct Derived : Base
{
    TAVREC_FIELDS(Derived, (TavrecString*) name);
};
TAVREC_CLASS(Assembly, "Test", Derived);
#elif MISTAKE == 9 // an interface base left out of the list
struct Greeter : ManagedObject, IGreeter
{
    TAVREC_FIELDS(Greeter);
};
TAVREC_CLASS(Assembly, "Test", Greeter);
#endif
}
