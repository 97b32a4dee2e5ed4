#pragma once
// Values that the I/O pool thread's completions and the main thread both read and write (the
// connection state, the online flag, the connect-failure count, the shutdown flag, the time of the
// last frame): each access is one atomic operation on the field where it lives.

#include <atomic>

namespace gamenet
{
template <class T>
T LoadShared(T& value)
{
    return std::atomic_ref<T>(value).load();
}

template <class T>
void StoreShared(T& value, T next)
{
    std::atomic_ref<T>(value).store(next);
}

template <class T>
T ExchangeShared(T& value, T next)
{
    return std::atomic_ref<T>(value).exchange(next);
}

template <class T>
T IncrementShared(T& value)
{
    return std::atomic_ref<T>(value).fetch_add(1) + 1;
}
}
