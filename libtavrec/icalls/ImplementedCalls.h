#pragma once
// How an implementation file hands its class-library calls to the table: one registrar per file,
// listing each key beside its function, so that a file linked in brings its calls with it.
//
//   static const ImplementedCalls s_StringCalls{{"System.String::InternalIntern(System.String)", Call(&InternalIntern)}};

#include "libtavrec/icalls/ClassLibraryCalls.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace tavrec::icalls
{
class ImplementedCalls
{
public:
    ImplementedCalls(std::initializer_list<ClassLibraryCall> calls);
};

template <class F>
const void* Call(F* function)
{
    return reinterpret_cast<const void*>(function);
}

// The registered function of a key, or null.
const void* FindImplementedCall(std::string_view name);
// Every registered call, in registration order.
const std::vector<ClassLibraryCall>& AllImplementedCalls();
}
