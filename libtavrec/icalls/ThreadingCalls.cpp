/*
 * Connects the managed Thread, Monitor, Interlocked and ThreadPool classes to the runtime through
 * small adapters, which the tables at the end bind to managed signatures. A thread object passes
 * through Thread_init, which sets up its lock and marks it unstarted, before Thread_internal
 * starts it; a join tests that mark. The name and the cultures kept on a thread object are read
 * and changed under its StateLock. The Interlocked calls work directly on the caller's memory with
 * sequentially consistent atomics. Two process-wide atomics hold the last managed id and the
 * replaceable thread starter.
 */
#include "libtavrec/icalls/ThreadingCalls.h"

#include "libtavrec/icalls/ImplementedCalls.h"

#include "libtavrec/os/Thread.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Monitor.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/ThreadPool.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;

// The source location that the abort and suspend calls below pass to RaiseUnsupported.
constexpr const char* kThreadSource = "libtavrec/icalls/mscorlib/System.Threading/Thread";
constexpr const char* kNoAbort = "Thread abortion is currently not implemented on TAVREC; it is recommended to use safer mechanisms to terminate threads.";
constexpr const char* kNoSuspend = "Thread suspension is obsolete and not supported on TAVREC.";

// The last id GetNewManagedId_internal handed out; 0 means none yet.
std::atomic<int32_t> s_LastManagedId{0};
// Loaded afresh for each start and called without a null test, so a null starter must not be
// stored. It is atomic because SetManagedThreadStarter may replace it while another thread is in
// Thread_internal.
std::atomic<ThreadingCalls::ManagedThreadStarter> s_Starter{&Thread::StartManaged};

// The platform's time-out for a managed one: -1 (and any other negative) waits without limit.
uint32_t PlatformTimeout(int32_t timeoutMs)
{
    // The sign is tested before the cast: -2 cast directly would become 4294967294, which need not
    // be the platform's no-limit value. 5000 stays 5000.
    return timeoutMs < 0 ? os::kInfiniteTimeout : static_cast<uint32_t>(timeoutMs);
}

// The null check shared by the Monitor calls. It hands the object back so that it can wrap the
// argument in place, and it names "obj", the parameter name of the managed methods, in the
// ArgumentNullException.
TavrecObjectHeader* NonNull(TavrecObjectHeader* object)
{
    if (object == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("obj"));
    return object;
}

// One body serves integers, floating-point values and pointers, because the generic __atomic_load
// copies through a pointer; the _n form does not take a float or double. The value is fetched in
// one atomic access, so an eight-byte read is not split into halves on a 32-bit platform.
template <class T>
T VolatileRead(T* address)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    T value;
    __atomic_load(address, &value, __ATOMIC_RELAXED);
    return value;
}

// The storing counterpart, generic for the same reason: __atomic_store takes the new value by
// address, so float and double need no separate version.
template <class T>
void VolatileWrite(T* address, T value)
{
    __atomic_store(address, &value, __ATOMIC_RELAXED);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

// Compares and stores the bits, so that NaN and signed zeros compare as their patterns do.
template <class T>
T CompareExchangeBits(T* location, T value, T comparand)
{
    // The false asks for the strong form, which never fails without cause. Callers detect success
    // by comparing the result with their comparand, so a spurious failure would look like a store
    // that happened. On failure the builtin writes the current contents into comparand: with 7 in
    // memory and a comparand of 5, nothing is stored and 7 is returned.
    __atomic_compare_exchange(location, &comparand, &value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand; // the previous contents, whether or not the store happened
}

// Stores without a condition and returns what was there before. The swap is one atomic step, so of
// several racing callers each receives a different link of the chain: from 1, exchanges with 2 and
// then 3 return 1 and 2.
template <class T>
T ExchangeBits(T* location, T value)
{
    T previous;
    __atomic_exchange(location, &value, &previous, __ATOMIC_SEQ_CST);
    return previous;
}

// Returns the value after the addition, as Interlocked.Increment promises: 4 in memory gives 5. A
// fetch_add here would return 4 and put callers that count from the result off by one.
template <class T>
T Increment(T* location)
{
    return __atomic_add_fetch(location, T(1), __ATOMIC_SEQ_CST);
}

// Also returns the new value, so a caller releasing the last of its references sees 0.
template <class T>
T Decrement(T* location)
{
    return __atomic_sub_fetch(location, T(1), __ATOMIC_SEQ_CST);
}

// The generic reference form "Exchange(T&,T,T)" carries an unused third argument.
void* ExchangeReference(void** location, void* value, void* /*unused*/)
{
    return ThreadingCalls::ExchangePointer(location, value);
}

void MemoryBarrier()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void NoEffect() {}
void FreeLocalSlotValues(int32_t /*slot*/, bool /*threadLocal*/) {}

[[noreturn]] void ResetAbort_internal() { InternalCalls::RaiseUnsupported(kThreadSource, 91, "Thread::ResetAbort_internal", kNoAbort); }
[[noreturn]] void Abort_internal(ThreadingCalls::ThreadObject*, TavrecObjectHeader*)
{
    InternalCalls::RaiseUnsupported(kThreadSource, 351, "Thread::Abort_internal", kNoAbort);
}
// The object return type only keeps the shape of the managed signature. The function ends by
// raising, which is why it has no return statement.
[[noreturn]] TavrecObjectHeader* GetAbortExceptionState(ThreadingCalls::ThreadObject*)
{
    InternalCalls::RaiseUnsupported(kThreadSource, 356, "Thread::GetAbortExceptionState", kNoAbort);
}
[[noreturn]] void Resume_internal(ThreadingCalls::ThreadObject*)
{
    InternalCalls::RaiseUnsupported(kThreadSource, 372, "Thread::Resume_internal", kNoSuspend);
}
[[noreturn]] void Suspend_internal(ThreadingCalls::ThreadObject*)
{
    InternalCalls::RaiseUnsupported(kThreadSource, 381, "Thread::Suspend_internal", kNoSuspend);
}

// The first of the four slots of each kind in "cached_culture_info".
constexpr int32_t kCultureSlot = 0;
// The UI culture slots follow the culture slots, so this must equal kSlotsPerCultureKind: cultures
// use 0 to 3 and UI cultures 4 to 7.
constexpr int32_t kUICultureSlot = 4;
// CacheCulture allocates twice this number of slots, one block for each kind.
constexpr int32_t kSlotsPerCultureKind = 4;

// Returns the first culture found in the block of slots that begins at first, or null when the
// array was never made or the block is empty. The lock keeps CacheCulture from changing the slots
// during the scan.
TavrecObjectHeader* CachedCulture(ThreadingCalls::ThreadObject* self, int32_t first)
{
    Thread::StateLock lock(self);
    ArrayOf<ObjectRef>* slots = self->cached_culture_info;
    if (slots == nullptr)
        return nullptr;
    for (int32_t slot = first; slot < first + kSlotsPerCultureKind; ++slot)
        if (TavrecObjectHeader* culture = slots->Get(slot))
            return culture;
    return nullptr;
}

// Puts a culture where CachedCulture will find it. Both scan the block from its start, and this
// replaces the first filled slot, so a non-null culture stored here is the one the next read
// returns.
void CacheCulture(ThreadingCalls::ThreadObject* self, TavrecObjectHeader* culture, int32_t first)
{
    // Made outside the lock: an allocation may collect.
    ArrayOf<ObjectRef>* fresh = nullptr;
    // This look is made without the lock and only decides whether an array may be needed; the
    // answer that counts is taken again below.
    if (self->cached_culture_info.Get() == nullptr)
        fresh = ArrayOf<ObjectRef>::New(2 * kSlotsPerCultureKind);
    Thread::StateLock lock(self);
    // Another thread may have installed its array since the first look. Its array is then kept and
    // fresh is simply dropped for the collector; overwriting it would lose the cultures already
    // stored there.
    if (self->cached_culture_info.Get() == nullptr)
        self->cached_culture_info = fresh;
    ArrayOf<ObjectRef>* slots = self->cached_culture_info;
    // An empty block is filled from its last slot: for UI cultures first is 4, so the target is 7.
    // The next store finds slot 7 filled and replaces it.
    int32_t target = first + kSlotsPerCultureKind - 1;
    for (int32_t slot = first; slot < first + kSlotsPerCultureKind; ++slot)
        if (slots->Get(slot) != nullptr)
        {
            target = slot;
            break;
        }
    slots->Set(target, culture);
}

// The pointer and the length come in as references so that they are read after the lock is taken.
// Passed by value, they would be read at the call, and a store in between could free the buffer or
// leave a length that belongs to another one.
TavrecArray* SerializedCulture(ThreadingCalls::ThreadObject* self, const NativePtr<uint8_t>& bytes, const int32_t& length)
{
    // Held until the bytes are copied, because StoreSerializedCulture deletes the old buffer under
    // the same lock.
    Thread::StateLock lock(self);
    if (bytes.Get() == nullptr)
        return nullptr;
    // A stored array of length 0 still has a non-null buffer, so it comes back as an empty array,
    // while null means that nothing is stored.
    auto copy = ArrayOf<uint8_t>::New(length);
    std::memcpy(copy->Data(), bytes.Get(), size_t(length));
    return copy;
}

// Replaces the serialized bytes with a private native copy, so later changes to the managed array
// do not reach it. A null source clears the value: the pointer becomes null and the length 0. The
// thread object owns the buffer, which comes from new[] and must be released with delete[].
void StoreSerializedCulture(ThreadingCalls::ThreadObject* self, TavrecArray* source, NativePtr<uint8_t>& bytes, int32_t& length)
{
    uint8_t* copy = nullptr;
    const int32_t count = source != nullptr ? source->maxLength : 0;
    if (source != nullptr)
    {
        // Allocated and filled before the lock is taken, so the lock covers only the swap.
        copy = new uint8_t[size_t(count)];
        std::memcpy(copy, Array::GetElementAddress(source, 1, 0), size_t(count));
    }
    Thread::StateLock lock(self);
    // Deleting null has no effect, so the first store needs no special case. Pointer and length
    // change under one lock, and a reader never sees the one without the other.
    delete[] bytes.Get();
    bytes = copy;
    length = count;
}

// hardware_concurrency may return 0 when the number is unknown; that counts as one processor so
// that SetMinThreads keeps a lower bound of at least 1.
int32_t ProcessorCount()
{
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : static_cast<int32_t>(count);
}
}

// Has to run before the calls that take this object's StateLock. The unstarted bit set here is
// what Join_internal tests and Thread_internal clears.
void ThreadingCalls::Thread_init(ThreadObject* self)
{
    Thread::InitializeLock(self);
    Thread::SetState(self, kStateUnstarted);
}

// Starts the thread through the current starter and returns its native handle. The unstarted bit
// stays cleared only if the start succeeds.
os::Thread* ThreadingCalls::Thread_internal(ThreadObject* self, TavrecMulticastDelegate* start)
{
    // Cleared first: a join or state query the new thread's own code makes must see it started.
    Thread::ClrState(self, kStateUnstarted);
    os::Thread* native = nullptr;
    // Both answers are needed: a starter that reports success but leaves native null counts as a
    // failure, since a null handle would make Join_internal return true at once.
    if (!s_Starter.load()(self, start, &native) || native == nullptr)
    {
        // Restores the mark before throwing, so that a join on this thread still reports that it
        // never started.
        Thread::SetState(self, kStateUnstarted);
        Exception::Throw(Exception::CreateOutOfMemory());
    }
    return native;
}

void ThreadingCalls::Thread_free_internal(ThreadObject* self, os::Thread*)
{
    // The finalizer: nobody can join the thread or take its lock any more (a started thread kept
    // its object alive until it detached). The native thread is found through the object, not
    // through an address managed code hands in.
    Thread::ReleaseFinalizedObject(self);
}

ThreadingCalls::ThreadObject* ThreadingCalls::CurrentThread_internal()
{
    return Thread::AttachCurrent();
}

// A constant, so each thread reports the same application domain.
int32_t ThreadingCalls::GetDomainID()
{
    return 1;
}

int32_t ThreadingCalls::GetState(ThreadObject* self)
{
    return Thread::GetState(self);
}

void ThreadingCalls::SetState(ThreadObject* self, int32_t bits)
{
    Thread::SetState(self, bits);
}

void ThreadingCalls::ClrState(ThreadObject* self, int32_t bits)
{
    Thread::ClrState(self, bits);
}

// Waits for a thread to end and tells whether it did within the time-out. Joining a thread that
// was never started throws ThreadStateException instead of waiting.
bool ThreadingCalls::Join_internal(ThreadObject* self, int32_t timeoutMs, os::Thread* handle)
{
    // The state is a set of bits, so the unstarted bit is masked out; a comparison for equality
    // would miss it when other bits are set as well.
    if ((Thread::GetState(self) & kStateUnstarted) != 0)
        Exception::Throw(Exception::CreateThreadState());
    if (handle == nullptr)
        return true; // an attached thread the runtime adopted: nothing of ours to join
    // Opened after the early exits, so a call that does not block never enters the scope. It lasts
    // until the join has returned its result.
    Thread::WaitSleepJoinScope state;
    // A result of 0 is reported as joined and any other as false, the answer Thread.Join gives for
    // a time-out.
    return handle->Join(PlatformTimeout(timeoutMs)) == 0;
}

void ThreadingCalls::Sleep_internal(int32_t timeoutMs)
{
    // Covers the whole sleep, as in Join_internal.
    Thread::WaitSleepJoinScope state;
    os::Thread::Sleep(PlatformTimeout(timeoutMs), true);
}

void ThreadingCalls::Interrupt_internal(ThreadObject* self)
{
    Thread::RequestInterrupt(self);
}

// Builds a new string on each call while holding the lock, so the name cannot change between
// reading its pointer and its characters. Returns null for a thread without a name.
TavrecString* ThreadingCalls::GetName_internal(ThreadObject* self)
{
    Thread::StateLock lock(self);
    TavrecString* name = self->name;
    return name != nullptr ? String::NewFromUtf16(name->chars, name->length) : nullptr;
}

// Sets the name once. A null name throws ArgumentNullException, and a second name throws
// InvalidOperationException and leaves the first in place.
void ThreadingCalls::SetName_internal(ThreadObject* self, TavrecString* name)
{
    if (name == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("value"));
    // Taken before the test, so that test and store are one step. Otherwise two threads could both
    // find no name and both set one.
    Thread::StateLock lock(self);
    if (self->name.Get() != nullptr)
        Exception::Throw(Exception::CreateInvalidOperation("Thread name can only be set once."));
    self->name = String::NewFromUtf16(name->chars, name->length);
    // Without a native handle only the managed name is stored. The native name is given in UTF-8.
    if (os::Thread* native = self->system_thread_handle)
        native->SetName(String::ToUtf8(name).c_str());
}

// fetch_add returns the value before the addition, so 1 is added again: the first call gives 1,
// the next 2. Threads asking at the same moment get different ids.
int32_t ThreadingCalls::GetNewManagedId_internal()
{
    return s_LastManagedId.fetch_add(1) + 1;
}

// This and the next three calls differ only in the first slot they pass: 0 for cultures and 4 for
// UI cultures.
TavrecObjectHeader* ThreadingCalls::GetCachedCurrentCulture(ThreadObject* self)
{
    return CachedCulture(self, kCultureSlot);
}

TavrecObjectHeader* ThreadingCalls::GetCachedCurrentUICulture(ThreadObject* self)
{
    return CachedCulture(self, kUICultureSlot);
}

void ThreadingCalls::SetCachedCurrentCulture(ThreadObject* self, TavrecObjectHeader* culture)
{
    CacheCulture(self, culture, kCultureSlot);
}

void ThreadingCalls::SetCachedCurrentUICulture(ThreadObject* self, TavrecObjectHeader* culture)
{
    CacheCulture(self, culture, kUICultureSlot);
}

// The fields are handed over as references and not read here; the helper reads them under the
// lock.
TavrecArray* ThreadingCalls::GetSerializedCurrentCulture(ThreadObject* self)
{
    return SerializedCulture(self, self->serialized_culture_info, self->serialized_culture_info_len);
}

TavrecArray* ThreadingCalls::GetSerializedCurrentUICulture(ThreadObject* self)
{
    return SerializedCulture(self, self->serialized_ui_culture_info, self->serialized_ui_culture_info_len);
}

void ThreadingCalls::SetSerializedCurrentCulture(ThreadObject* self, TavrecArray* bytes)
{
    StoreSerializedCulture(self, bytes, self->serialized_culture_info, self->serialized_culture_info_len);
}

void ThreadingCalls::SetSerializedCurrentUICulture(ThreadObject* self, TavrecArray* bytes)
{
    StoreSerializedCulture(self, bytes, self->serialized_ui_culture_info, self->serialized_ui_culture_info_len);
}

// Takes effect for starts that load the starter afterwards; a start that has already loaded the
// old one finishes with it. The starter must fill in the native handle as well as return true.
void ThreadingCalls::SetManagedThreadStarter(ManagedThreadStarter starter)
{
    s_Starter.store(starter);
}

// Waits without limit; Monitor_try_enter is the form with a time-out.
void ThreadingCalls::MonitorEnter(TavrecObjectHeader* object)
{
    Monitor::EnterInfinite(NonNull(object));
}

void ThreadingCalls::MonitorExit(TavrecObjectHeader* object)
{
    Monitor::Exit(NonNull(object));
}

// Returns whether the lock was obtained. Monitor has its own no-limit constant, so negative
// time-outs are mapped here and not through PlatformTimeout; 0 and above pass unchanged.
bool ThreadingCalls::Monitor_try_enter(TavrecObjectHeader* object, int32_t timeoutMs)
{
    return Monitor::Enter(NonNull(object), timeoutMs < 0 ? Monitor::kInfinite : timeoutMs);
}

bool ThreadingCalls::Monitor_test_synchronised(TavrecObjectHeader* object)
{
    return Monitor::IsLocked(NonNull(object));
}

void ThreadingCalls::Monitor_pulse(TavrecObjectHeader* object)
{
    Monitor::Pulse(NonNull(object));
}

void ThreadingCalls::Monitor_pulse_all(TavrecObjectHeader* object)
{
    Monitor::PulseAll(NonNull(object));
}

// Negative time-outs are mapped as in Monitor_try_enter, and the result of the wait goes back to
// managed code as it is.
bool ThreadingCalls::Monitor_wait(TavrecObjectHeader* object, int32_t timeoutMs)
{
    return Monitor::Wait(NonNull(object), timeoutMs < 0 ? Monitor::kInfinite : timeoutMs);
}

int32_t ThreadingCalls::CompareExchange32(int32_t* location, int32_t value, int32_t comparand)
{
    return CompareExchangeBits(location, value, comparand);
}

int64_t ThreadingCalls::CompareExchange64(int64_t* location, int64_t value, int64_t comparand)
{
    return CompareExchangeBits(location, value, comparand);
}

// Since bits are compared, a location holding 0.0 does not match a comparand of -0.0, although the
// two are equal as numbers. A NaN matches a NaN with the same bits, so a retry loop that passes
// back the value it read can finish.
float ThreadingCalls::CompareExchangeSingle(float* location, float value, float comparand)
{
    return CompareExchangeBits(location, value, comparand);
}

double ThreadingCalls::CompareExchangeDouble(double* location, double value, double comparand)
{
    return CompareExchangeBits(location, value, comparand);
}

// Serves IntPtr, object references and the generic form alike, since each is one pointer wide.
// Identity is compared, not the contents of the objects.
void* ThreadingCalls::CompareExchangePointer(void** location, void* value, void* comparand)
{
    return CompareExchangeBits(location, value, comparand);
}

int32_t ThreadingCalls::Exchange32(int32_t* location, int32_t value)
{
    return ExchangeBits(location, value);
}

int64_t ThreadingCalls::Exchange64(int64_t* location, int64_t value)
{
    return ExchangeBits(location, value);
}

float ThreadingCalls::ExchangeSingle(float* location, float value)
{
    return ExchangeBits(location, value);
}

double ThreadingCalls::ExchangeDouble(double* location, double value)
{
    return ExchangeBits(location, value);
}

// Also the target of ExchangeReference, which drops its extra argument and calls this.
void* ThreadingCalls::ExchangePointer(void** location, void* value)
{
    return ExchangeBits(location, value);
}

// Returns the sum, not the old value: 5 in memory and a value of 3 give 8. Subtraction is done by
// adding a negative value.
int32_t ThreadingCalls::Add32(int32_t* location, int32_t value)
{
    return __atomic_add_fetch(location, value, __ATOMIC_SEQ_CST);
}

int64_t ThreadingCalls::Add64(int64_t* location, int64_t value)
{
    return __atomic_add_fetch(location, value, __ATOMIC_SEQ_CST);
}

// An ordinary 64-bit load may be split into two on a 32-bit platform and mix halves of two
// different values; the atomic load cannot.
int64_t ThreadingCalls::Read64(int64_t* location)
{
    return __atomic_load_n(location, __ATOMIC_SEQ_CST);
}

// Both numbers come from one GetLimits result. Either pointer may be null, and that number is then
// left out.
void ThreadingCalls::GetMinThreads(int32_t* worker, int32_t* io)
{
    const ThreadPool::Limits limits = ThreadPool::GetLimits();
    if (worker != nullptr)
        *worker = limits.workerMinimum;
    if (io != nullptr)
        *io = limits.ioMinimum;
}

void ThreadingCalls::GetMaxThreads(int32_t* worker, int32_t* io)
{
    const ThreadPool::Limits limits = ThreadPool::GetLimits();
    if (worker != nullptr)
        *worker = limits.workerMaximum;
    if (io != nullptr)
        *io = limits.ioMaximum;
}

// Reports the idle counts, which are a snapshot and may be out of date by the time the caller uses
// them.
void ThreadingCalls::GetAvailableThreads(int32_t* worker, int32_t* io)
{
    const ThreadPool::Limits limits = ThreadPool::GetLimits();
    if (worker != nullptr)
        *worker = limits.workerIdle;
    if (io != nullptr)
        *io = limits.ioIdle;
}

// Answers true only if both numbers reach the processor count: with 8 processors, 8 and 8 give
// true, 4 and 8 give false.
bool ThreadingCalls::SetMinThreads(int32_t worker, int32_t io)
{
    // The pools keep their sizes: only the answer the class library expects is given.
    return worker >= ProcessorCount() && io >= ProcessorCount();
}

// Accepts numbers from 0 up to the current maximum and stores nothing, so GetMaxThreads gives the
// same answer after a successful call. With a worker maximum of 100, 100 passes and 101 returns
// false.
bool ThreadingCalls::SetMaxThreads(int32_t worker, int32_t io)
{
    const ThreadPool::Limits limits = ThreadPool::GetLimits();
    return worker >= 0 && worker <= limits.workerMaximum && io >= 0 && io <= limits.ioMaximum;
}

namespace
{
using namespace ThreadingCalls;

// Nothing here reads the table by name, so it acts through its constructor, which runs during
// static initialisation. The signature text lists only the managed parameters: an instance method
// such as GetState() still receives the thread object as its first native argument, while a static
// one such as Sleep_internal does not. Overloads are told apart by their parameter types, so each
// VolatileRead and VolatileWrite entry must name the instantiation of matching width and kind.
const ImplementedCalls s_ThreadCalls{
    {"System.Threading.Thread::Thread_init()", Call(&Thread_init)},
    {"System.Threading.Thread::Thread_internal(System.MulticastDelegate)", Call(&Thread_internal)},
    {"System.Threading.Thread::Thread_free_internal(System.IntPtr)", Call(&Thread_free_internal)},
    {"System.Threading.Thread::CurrentThread_internal()", Call(&CurrentThread_internal)},
    {"System.Threading.Thread::GetDomainID()", Call(&GetDomainID)},
    {"System.Threading.Thread::GetState()", Call(&GetState)},
    {"System.Threading.Thread::SetState(System.Threading.ThreadState)", Call(&SetState)},
    {"System.Threading.Thread::ClrState(System.Threading.ThreadState)", Call(&ClrState)},
    {"System.Threading.Thread::Join_internal(System.Int32,System.IntPtr)", Call(&Join_internal)},
    {"System.Threading.Thread::Sleep_internal(System.Int32)", Call(&Sleep_internal)},
    {"System.Threading.Thread::Interrupt_internal()", Call(&Interrupt_internal)},
    {"System.Threading.Thread::GetName_internal()", Call(&GetName_internal)},
    {"System.Threading.Thread::SetName_internal(System.String)", Call(&SetName_internal)},
    {"System.Threading.Thread::GetNewManagedId_internal()", Call(&GetNewManagedId_internal)},
    {"System.Threading.Thread::GetCachedCurrentCulture()", Call(&GetCachedCurrentCulture)},
    {"System.Threading.Thread::GetCachedCurrentUICulture()", Call(&GetCachedCurrentUICulture)},
    {"System.Threading.Thread::SetCachedCurrentCulture(System.Globalization.CultureInfo)", Call(&SetCachedCurrentCulture)},
    {"System.Threading.Thread::SetCachedCurrentUICulture(System.Globalization.CultureInfo)", Call(&SetCachedCurrentUICulture)},
    {"System.Threading.Thread::GetSerializedCurrentCulture()", Call(&GetSerializedCurrentCulture)},
    {"System.Threading.Thread::GetSerializedCurrentUICulture()", Call(&GetSerializedCurrentUICulture)},
    {"System.Threading.Thread::SetSerializedCurrentCulture(System.Byte[])", Call(&SetSerializedCurrentCulture)},
    {"System.Threading.Thread::SetSerializedCurrentUICulture(System.Byte[])", Call(&SetSerializedCurrentUICulture)},
    {"System.Threading.Thread::FreeLocalSlotValues(System.Int32,System.Boolean)", Call(&FreeLocalSlotValues)},
    {"System.Threading.Thread::MemoryBarrier()", Call(&MemoryBarrier)},
    {"System.Threading.Thread::SpinWait_nop()", Call(&NoEffect)},
    {"System.Threading.Thread::ResetAbort_internal()", Call(&ResetAbort_internal)},
    {"System.Threading.Thread::Abort_internal(System.Object)", Call(&Abort_internal)},
    {"System.Threading.Thread::GetAbortExceptionState()", Call(&GetAbortExceptionState)},
    {"System.Threading.Thread::Resume_internal()", Call(&Resume_internal)},
    {"System.Threading.Thread::Suspend_internal()", Call(&Suspend_internal)},
    {"System.Threading.Thread::VolatileRead(System.Byte&)", Call(&VolatileRead<uint8_t>)},
    {"System.Threading.Thread::VolatileRead(System.SByte&)", Call(&VolatileRead<int8_t>)},
    {"System.Threading.Thread::VolatileRead(System.Int16&)", Call(&VolatileRead<int16_t>)},
    {"System.Threading.Thread::VolatileRead(System.UInt16&)", Call(&VolatileRead<uint16_t>)},
    {"System.Threading.Thread::VolatileRead(System.Int32&)", Call(&VolatileRead<int32_t>)},
    {"System.Threading.Thread::VolatileRead(System.UInt32&)", Call(&VolatileRead<uint32_t>)},
    {"System.Threading.Thread::VolatileRead(System.Int64&)", Call(&VolatileRead<int64_t>)},
    {"System.Threading.Thread::VolatileRead(System.UInt64&)", Call(&VolatileRead<uint64_t>)},
    {"System.Threading.Thread::VolatileRead(System.Single&)", Call(&VolatileRead<float>)},
    {"System.Threading.Thread::VolatileRead(System.Double&)", Call(&VolatileRead<double>)},
    {"System.Threading.Thread::VolatileRead(System.IntPtr&)", Call(&VolatileRead<intptr_t>)},
    {"System.Threading.Thread::VolatileRead(System.UIntPtr&)", Call(&VolatileRead<uintptr_t>)},
    {"System.Threading.Thread::VolatileRead(System.Object&)", Call(&VolatileRead<TavrecObjectHeader*>)},
    {"System.Threading.Thread::VolatileWrite(System.Byte&,System.Byte)", Call(&VolatileWrite<uint8_t>)},
    {"System.Threading.Thread::VolatileWrite(System.SByte&,System.SByte)", Call(&VolatileWrite<int8_t>)},
    {"System.Threading.Thread::VolatileWrite(System.Int16&,System.Int16)", Call(&VolatileWrite<int16_t>)},
    {"System.Threading.Thread::VolatileWrite(System.UInt16&,System.UInt16)", Call(&VolatileWrite<uint16_t>)},
    {"System.Threading.Thread::VolatileWrite(System.Int32&,System.Int32)", Call(&VolatileWrite<int32_t>)},
    {"System.Threading.Thread::VolatileWrite(System.UInt32&,System.UInt32)", Call(&VolatileWrite<uint32_t>)},
    {"System.Threading.Thread::VolatileWrite(System.Int64&,System.Int64)", Call(&VolatileWrite<int64_t>)},
    {"System.Threading.Thread::VolatileWrite(System.UInt64&,System.UInt64)", Call(&VolatileWrite<uint64_t>)},
    {"System.Threading.Thread::VolatileWrite(System.Single&,System.Single)", Call(&VolatileWrite<float>)},
    {"System.Threading.Thread::VolatileWrite(System.Double&,System.Double)", Call(&VolatileWrite<double>)},
    {"System.Threading.Thread::VolatileWrite(System.IntPtr&,System.IntPtr)", Call(&VolatileWrite<intptr_t>)},
    {"System.Threading.Thread::VolatileWrite(System.UIntPtr&,System.UIntPtr)", Call(&VolatileWrite<uintptr_t>)},
    {"System.Threading.Thread::VolatileWrite(System.Object&,System.Object)", Call(&VolatileWrite<TavrecObjectHeader*>)},
};

// The managed Enter has no time-out and goes to MonitorEnter; the entries with a System.Int32 take
// milliseconds.
const ImplementedCalls s_MonitorCalls{
    {"System.Threading.Monitor::Enter(System.Object)", Call(&MonitorEnter)},
    {"System.Threading.Monitor::Exit(System.Object)", Call(&MonitorExit)},
    {"System.Threading.Monitor::Monitor_try_enter(System.Object,System.Int32)", Call(&Monitor_try_enter)},
    {"System.Threading.Monitor::Monitor_test_synchronised(System.Object)", Call(&Monitor_test_synchronised)},
    {"System.Threading.Monitor::Monitor_pulse(System.Object)", Call(&Monitor_pulse)},
    {"System.Threading.Monitor::Monitor_pulse_all(System.Object)", Call(&Monitor_pulse_all)},
    {"System.Threading.Monitor::Monitor_wait(System.Object,System.Int32)", Call(&Monitor_wait)},
};

// Several signatures may share one function where the values have the same size, as the pointer
// forms do. The generic Exchange needs its own entry function because its signature has three
// arguments, where ExchangePointer takes two.
const ImplementedCalls s_InterlockedCalls{
    {"System.Threading.Interlocked::CompareExchange(System.Int32&,System.Int32,System.Int32)", Call(&CompareExchange32)},
    {"System.Threading.Interlocked::CompareExchange(System.Int64&,System.Int64,System.Int64)", Call(&CompareExchange64)},
    {"System.Threading.Interlocked::CompareExchange(System.Single&,System.Single,System.Single)", Call(&CompareExchangeSingle)},
    {"System.Threading.Interlocked::CompareExchange(System.Double&,System.Double,System.Double)", Call(&CompareExchangeDouble)},
    {"System.Threading.Interlocked::CompareExchange(System.IntPtr&,System.IntPtr,System.IntPtr)", Call(&CompareExchangePointer)},
    {"System.Threading.Interlocked::CompareExchange(System.Object&,System.Object,System.Object)", Call(&CompareExchangePointer)},
    {"System.Threading.Interlocked::CompareExchange(T&,T,T)", Call(&CompareExchangePointer)},
    {"System.Threading.Interlocked::Exchange(System.Int32&,System.Int32)", Call(&Exchange32)},
    {"System.Threading.Interlocked::Exchange(System.Int64&,System.Int64)", Call(&Exchange64)},
    {"System.Threading.Interlocked::Exchange(System.Single&,System.Single)", Call(&ExchangeSingle)},
    {"System.Threading.Interlocked::Exchange(System.Double&,System.Double)", Call(&ExchangeDouble)},
    {"System.Threading.Interlocked::Exchange(System.IntPtr&,System.IntPtr)", Call(&ExchangePointer)},
    {"System.Threading.Interlocked::Exchange(System.Object&,System.Object)", Call(&ExchangePointer)},
    {"System.Threading.Interlocked::Exchange(T&,T,T)", Call(&ExchangeReference)},
    {"System.Threading.Interlocked::Add(System.Int32&,System.Int32)", Call(&Add32)},
    {"System.Threading.Interlocked::Add(System.Int64&,System.Int64)", Call(&Add64)},
    {"System.Threading.Interlocked::Increment(System.Int32&)", Call(&Increment<int32_t>)},
    {"System.Threading.Interlocked::Increment(System.Int64&)", Call(&Increment<int64_t>)},
    {"System.Threading.Interlocked::Decrement(System.Int32&)", Call(&Decrement<int32_t>)},
    {"System.Threading.Interlocked::Decrement(System.Int64&)", Call(&Decrement<int64_t>)},
    {"System.Threading.Interlocked::Read(System.Int64&)", Call(&Read64)},
};

// The System.Int32& parameters arrive as pointers to the caller's variables, which the Get calls
// fill in; the Set calls return only a bool.
const ImplementedCalls s_ThreadPoolCalls{
    {"System.Threading.ThreadPool::GetMinThreads(System.Int32&,System.Int32&)", Call(&GetMinThreads)},
    {"System.Threading.ThreadPool::GetMaxThreads(System.Int32&,System.Int32&)", Call(&GetMaxThreads)},
    {"System.Threading.ThreadPool::GetAvailableThreads(System.Int32&,System.Int32&)", Call(&GetAvailableThreads)},
    {"System.Threading.ThreadPool::SetMinThreads(System.Int32,System.Int32)", Call(&SetMinThreads)},
    {"System.Threading.ThreadPool::SetMaxThreads(System.Int32,System.Int32)", Call(&SetMaxThreads)},
};
}
}
