#pragma once
// System calls the collector's stop signal can interrupt are called again until they finish.

#include <cerrno>

namespace tavrec::os
{
// The call's result once it is not a failure with EINTR.
template <class Call>
auto RetryInterrupted(Call call)
{
    decltype(call()) result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}
}
