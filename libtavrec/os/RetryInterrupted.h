#pragma once
// System calls that a signal interrupts (the collector stops threads with signals) are made again.

#include <cerrno>

namespace tavrec::os
{
// Calls call() until it succeeds (a result of 0 or more) or fails with an error other than EINTR.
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
