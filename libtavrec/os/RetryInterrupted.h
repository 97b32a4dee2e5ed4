#pragma once
// System calls that a signal may interrupt (the runtime sends SIGUSR1 to its threads) are
// repeated until they finish or fail for another reason.

#include <cerrno>

namespace tavrec::os
{
template <class Call>
auto RetryInterrupted(Call call)
{
    for (;;)
    {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}
}
