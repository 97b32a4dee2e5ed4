#include "libtavrec/vm/Managed.h"

#include <cstdio>
#include <cstdlib>

namespace tavrec::vm
{
const TavrecMethod* RequireMethod(const TavrecClass* klass, const char* name, int32_t parameterCount)
{
    const TavrecMethod* method = Class::GetMethodFromName(klass, name, parameterCount);
    if (method == nullptr)
    {
        std::fprintf(stderr, "managed code needs the missing method %s.%s::%s\n", klass->nameSpace, klass->name, name);
        std::abort();
    }
    return method;
}

TavrecMulticastDelegate* NewDelegate(TavrecClass* delegateClass, TavrecObjectHeader* target, const TavrecMethod* method)
{
    auto* delegate = static_cast<TavrecMulticastDelegate*>(Object::Allocate(delegateClass));
    delegate->methodPtr = method->methodPointer;
    delegate->invokeImpl = method->invoker;
    delegate->target = target;
    delegate->method = method;
    return delegate;
}
}
