#pragma once
// The managed handle of an engine operation (AsyncOperation or a request derived from it), made as
// the engine hands one to scripts: no constructor run, and a reference of its own on the operation,
// which its finaliser gives up. The caller keeps its own reference and releases it as before.

#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "libtavrec/vm/Managed.h"

template <class Managed> Managed* NewAsyncOperationWrapper(AsyncOperation* operation)
{
    auto* wrapper = static_cast<Managed*>(tavrec::vm::Object::Allocate(tavrec::vm::ClassOf<Managed>()));
    if (operation != nullptr)
        operation->Retain();
    wrapper->m_Ptr = operation;
    return wrapper;
}
