#pragma once
// One platform thread-specific key, and the per-thread last-error code kept in one.

#include <pthread.h>

#include <cstdint>

namespace tavrec::os
{
class ThreadLocalSlot
{
public:
    // Creates the key with no destructor function; it is never deleted.
    ThreadLocalSlot();
    // 0, or 31 when the platform refuses.
    int32_t SetValue(void* value);
    // Null when never set on the calling thread.
    void* GetValue() const;

    // The slot holding each thread's Thread record.
    static ThreadLocalSlot& CurrentThread();

private:
    pthread_key_t m_Key{};
    bool m_Valid = false;
};

class LastError
{
public:
    static void Set(int32_t code);
    // 0 when never set on the calling thread.
    static int32_t Get();
};
}
