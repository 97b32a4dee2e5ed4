#pragma once
// TEMPORARY: stands in for the memory manager and the engine mutex until they land on main.
// Delete this file (and its includes) once Runtime/ObjectModel/Memory and Threads/Mutex.h exist.

#include <cstdlib>
#include <pthread.h>

typedef int MemoryLabel;
const MemoryLabel kMemDefault = 0;
const MemoryLabel kMemPoolAlloc = 61;
const MemoryLabel kMemBaseObject = 39;
const MemoryLabel kMemSTL = 54;
const MemoryLabel kMemTempAlloc = 78;

inline void* AllocLabelled(size_t size, MemoryLabel, int align, const char*, int)
{
    void* p = nullptr;
    if (posix_memalign(&p, align < 16 ? 16 : align, size ? size : 1) != 0)
        return nullptr;
    return p;
}
inline void FreeLabelled(void* p, MemoryLabel) { free(p); }

class Mutex
{
public:
    Mutex()
    {
        pthread_mutexattr_t a;
        pthread_mutexattr_init(&a);
        pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&m_Mutex, &a);
        pthread_mutexattr_destroy(&a);
    }
    ~Mutex() { pthread_mutex_destroy(&m_Mutex); }
    void Lock() { pthread_mutex_lock(&m_Mutex); }
    void Unlock() { pthread_mutex_unlock(&m_Mutex); }

private:
    pthread_mutex_t m_Mutex;
};

class MutexLock
{
public:
    explicit MutexLock(Mutex& m) : m_Mutex(m) { m_Mutex.Lock(); }
    ~MutexLock() { m_Mutex.Unlock(); }

private:
    Mutex& m_Mutex;
};

