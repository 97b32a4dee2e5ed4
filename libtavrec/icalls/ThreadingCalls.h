#pragma once
// The native routines behind System.Threading.Thread, Monitor, Interlocked and ThreadPool: starting,
// joining, sleeping and interrupting managed threads, names, monitors, atomic operations and the
// pool limits. Instance calls take the thread object first.

#include "libtavrec/vm/Threads.h"

#include <cstdint>

struct TavrecArray;
struct TavrecMulticastDelegate;
struct TavrecObjectHeader;
struct TavrecString;

namespace tavrec::os
{
class Thread;
}

namespace tavrec::icalls::ThreadingCalls
{
using ThreadObject = vm::Thread::ThreadObject;

// System.Threading.ThreadState bits these calls write.
constexpr int32_t kStateUnstarted = 8;

void Thread_init(ThreadObject* self);
// Throws System.OutOfMemoryException when no platform thread could be started.
os::Thread* Thread_internal(ThreadObject* self, TavrecMulticastDelegate* start);
void Thread_free_internal(ThreadObject* self, os::Thread* handle);
ThreadObject* CurrentThread_internal();
int32_t GetDomainID();
int32_t GetState(ThreadObject* self);
void SetState(ThreadObject* self, int32_t bits);
void ClrState(ThreadObject* self, int32_t bits);
// True when the thread ended within the time-out (-1: no limit).
bool Join_internal(ThreadObject* self, int32_t timeoutMs, os::Thread* handle);
void Sleep_internal(int32_t timeoutMs);
void Interrupt_internal(ThreadObject* self);
TavrecString* GetName_internal(ThreadObject* self);
void SetName_internal(ThreadObject* self, TavrecString* name);
int32_t GetNewManagedId_internal();

// The culture caches: the first culture held in the kind's four slots (null before any), and the
// store that replaces the first held one or fills the kind's last slot.
TavrecObjectHeader* GetCachedCurrentCulture(ThreadObject* self);
TavrecObjectHeader* GetCachedCurrentUICulture(ThreadObject* self);
void SetCachedCurrentCulture(ThreadObject* self, TavrecObjectHeader* culture);
void SetCachedCurrentUICulture(ThreadObject* self, TavrecObjectHeader* culture);
// A new byte array of the stored serialized culture, null when none is stored; a store of null
// clears it.
TavrecArray* GetSerializedCurrentCulture(ThreadObject* self);
TavrecArray* GetSerializedCurrentUICulture(ThreadObject* self);
void SetSerializedCurrentCulture(ThreadObject* self, TavrecArray* bytes);
void SetSerializedCurrentUICulture(ThreadObject* self, TavrecArray* bytes);

// How Thread_internal starts the platform thread (vm::Thread::StartManaged); tests replace it.
using ManagedThreadStarter = bool (*)(ThreadObject* thread, TavrecMulticastDelegate* start, os::Thread** started);
void SetManagedThreadStarter(ManagedThreadStarter starter);

void MonitorEnter(TavrecObjectHeader* object);
void MonitorExit(TavrecObjectHeader* object);
bool Monitor_try_enter(TavrecObjectHeader* object, int32_t timeoutMs);
bool Monitor_test_synchronised(TavrecObjectHeader* object);
void Monitor_pulse(TavrecObjectHeader* object);
void Monitor_pulse_all(TavrecObjectHeader* object);
bool Monitor_wait(TavrecObjectHeader* object, int32_t timeoutMs);

int32_t CompareExchange32(int32_t* location, int32_t value, int32_t comparand);
int64_t CompareExchange64(int64_t* location, int64_t value, int64_t comparand);
float CompareExchangeSingle(float* location, float value, float comparand);
double CompareExchangeDouble(double* location, double value, double comparand);
void* CompareExchangePointer(void** location, void* value, void* comparand);
int32_t Exchange32(int32_t* location, int32_t value);
int64_t Exchange64(int64_t* location, int64_t value);
float ExchangeSingle(float* location, float value);
double ExchangeDouble(double* location, double value);
void* ExchangePointer(void** location, void* value);
int32_t Add32(int32_t* location, int32_t value);
int64_t Add64(int64_t* location, int64_t value);
int64_t Read64(int64_t* location);

void GetMinThreads(int32_t* worker, int32_t* io);
void GetMaxThreads(int32_t* worker, int32_t* io);
void GetAvailableThreads(int32_t* worker, int32_t* io);
bool SetMinThreads(int32_t worker, int32_t io);
bool SetMaxThreads(int32_t worker, int32_t io);
}
