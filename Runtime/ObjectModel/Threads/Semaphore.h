#pragma once
// A kernel counting semaphore that starts at 0. Failures are logged and the operation goes on as
// if it had succeeded; a wait interrupted by a signal (the collector stops the world with them)
// is resumed, since an interruption is no grant.

#include <semaphore.h>

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Wait();
    // As Wait, but a failure other than an interruption aborts: a side that went on as if granted
    // would use data the other side has not published.
    void WaitOrAbort();
    void Signal();

private:
    sem_t m_Semaphore;
};

// Logs a failed kernel semaphore operation ("open", "close", "wait on", "post to").
void LogSemaphoreFailure(const char* operation, int error, int line);
