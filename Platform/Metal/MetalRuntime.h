#pragma once
// The platform's Metal framework reached the way Objective-C code reaches it: classes looked up
// by name, messages sent by selector, reference counts, completion blocks on command buffers.
// Everything that talks to Metal (the shell's drawing surfaces, the engine's Metal device) goes
// through this one seam. This machine has no Metal: without an installed runtime no class is
// found, no device is made and every message answers nil.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace metal
{
using Id = void*;

// One message argument: an integer, a floating-point value, an object, a C text or the address
// of plain bytes (the bytes a buffer or texture is filled from or read into). A structure
// argument (a viewport, a region, a clear colour) is passed as its fields in order. One word and
// its kind: every message builds its arguments, and a field per kind cost each of them its
// zeroing. A value read as another kind reads zero (nil).
class Value
{
public:
    enum Kind
    {
        kInteger,
        kFloat,
        kObject,
        kText,
        kBytes,
    };
    Value(int v) : kind(kInteger), m_Integer(v) {}
    Value(unsigned v) : kind(kInteger), m_Integer(v) {}
    Value(long v) : kind(kInteger), m_Integer(v) {}
    Value(unsigned long v) : kind(kInteger), m_Integer(static_cast<int64_t>(v)) {}
    Value(bool v) : kind(kInteger), m_Integer(v ? 1 : 0) {}
    Value(double v) : kind(kFloat), m_Real(v) {}
    Value(Id v) : kind(kObject), m_Object(v) {}
    Value(const char* v) : kind(kText), m_Text(v) {}
    Value(const void* v) : kind(kBytes), m_Bytes(v) {}

    int64_t Integer() const { return kind == kInteger ? m_Integer : 0; }
    double Real() const { return kind == kFloat ? m_Real : 0.0; }
    Id Object() const { return kind == kObject ? m_Object : nullptr; }
    const char* Text() const { return kind == kText ? m_Text : nullptr; }
    const void* Bytes() const { return kind == kBytes ? m_Bytes : nullptr; }

    Kind kind;

private:
    union
    {
        int64_t m_Integer;
        double m_Real;
        Id m_Object;
        const char* m_Text;
        const void* m_Bytes;
    };
};

class Runtime
{
public:
    virtual ~Runtime() = default;
    // The class of that name, or nil.
    virtual Id LookUpClass(const char* name) = 0;
    // MTLCreateSystemDefaultDevice: the device, or nil.
    virtual Id CreateSystemDefaultDevice() = 0;
    // The answer of the receiver (an object or a class) to the selector; nil to a nil receiver.
    virtual Id Send(Id receiver, const char* selector, std::initializer_list<Value> arguments) = 0;
    virtual void Retain(Id object) = 0;
    virtual void Release(Id object) = 0;
    // Hands the caller's reference to the current memory pool, which releases it later.
    virtual void Autorelease(Id /*object*/) {}
    // The platform's OS version as major x 100 + minor (801 for 8.1); 0 when unknown.
    virtual int OSVersion() { return 0; }
    // addCompletedHandler: the handler runs once the GPU has finished the buffer, on a thread of
    // Metal's own.
    virtual void AddCompletedHandler(Id commandBuffer, std::function<void()> handler) = 0;
    // CVMetalTextureCacheCreate: 0 and the cache, or an error code.
    virtual int CreateTextureCache(Id device, Id* cache) = 0;
};

// The installed runtime, or the machine's own (which has no Metal).
Runtime& CurrentRuntime();
// Tests install a fake; null restores the machine's own.
void SetRuntime(Runtime* runtime);

// Shorthands over the current runtime.
Id LookUpClass(const char* name);
Id Send(Id receiver, const char* selector, std::initializer_list<Value> arguments = {});
void Retain(Id object);
// Releases and clears; nothing for nil.
void Release(Id& object);
void Autorelease(Id object);
// Keeps the new object (retained) in place of the old one (released).
void Replace(Id& slot, Id object);
// An integer answer (a length, a pixel format) carried in the answer word.
inline int64_t AsInteger(Id answer)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(answer));
}
// Whether this machine offers Metal at all: its framework bundle and a default device.
bool IsMetalAvailable();
// Whether two blocks hold the same bytes, compared a word at a time rather than by memcmp, which
// the fuzzers intercept and trace: for the Metal users' compares of their own keys and texts.
bool SameBytes(const void* a, const void* b, size_t size);
}
