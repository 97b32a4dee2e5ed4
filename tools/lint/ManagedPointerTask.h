#pragma once
// The smallest coroutine return type, for the lint's files of mistakes and safe forms.

#include <coroutine>

namespace lintcoroutine
{
struct Task
{
    struct promise_type
    {
        Task get_return_object() { return {}; }
        std::suspend_never initial_suspend() { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
};
}
