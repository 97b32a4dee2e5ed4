#pragma once
// A Metal framework that records instead of drawing, installed behind the Metal seam for tests.
// It knows only the classes, selectors, argument orders and enumeration numbers the engine's
// Metal users send: descriptor classes by name, a device that makes buffers (heap memory behind
// `contents`), textures (bytes per level and slice), libraries, functions and state objects, a
// command queue whose command buffers and encoders log every message, a layer with drawables.
//
// Every object is reference-counted as the framework counts: `alloc`/`new`/`new...` answers are
// owned by the caller, other answers are autoreleased and go at `Drain` (the fake's stand-in for
// the OS's memory pools, drained once per frame by the test). Objects are never freed before the
// fake goes, so a message to a released object is reported instead of crashing. An object's id
// is a number of its own, never an address and never reused, so a message to a forgotten one
// reads as one to an unknown object however its storage is reused. `Problems`
// lists leaks and over-releases. Commit hands the buffer's completion handlers to the fake's
// completion thread, which runs them in commit order, as the GPU completes buffers.

#include "Platform/Metal/MetalRuntime.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ovrintest
{
// One attachment of a render pass as the encoder was made with it: property name to its text
// ("loadAction" -> "2", "texture" -> "texture3").
using FakeAttachment = std::map<std::string, std::string>;

struct FakePass
{
    std::string encoder;
    std::vector<FakeAttachment> colors; // up to the highest index set
    FakeAttachment depth;
    FakeAttachment stencil;
};

class FakeMetal : public metal::Runtime
{
public:
    // Installs itself as the current runtime; the destructor waits for completion threads and
    // restores the machine's own.
    FakeMetal();
    ~FakeMetal() override;
    FakeMetal(const FakeMetal&) = delete;
    FakeMetal& operator=(const FakeMetal&) = delete;

    metal::Id LookUpClass(const char* name) override;
    metal::Id CreateSystemDefaultDevice() override;
    metal::Id Send(metal::Id receiver, const char* selector, std::initializer_list<metal::Value> arguments) override;
    void Retain(metal::Id object) override;
    void Release(metal::Id object) override;
    void Autorelease(metal::Id object) override;
    int OSVersion() override { return m_OSVersion; }
    void SetOSVersion(int version) { m_OSVersion = version; }
    void AddCompletedHandler(metal::Id commandBuffer, std::function<void()> handler) override;
    int CreateTextureCache(metal::Id device, metal::Id* cache) override;

    // The fake's own objects (never reported as leaks).
    metal::Id Device() const { return m_Device; }
    metal::Id CommandQueue() const { return m_Queue; }
    metal::Id Layer() const { return m_Layer; }
    // The next count creations (or drawables) by that selector answer nil.
    void FailNext(const std::string& selector, int count = 1);
    // Lookups of that class name answer nil.
    void HideClass(const std::string& name);

    // Off: messages are answered but neither they nor the passes are logged (benchmarks, fuzzing).
    void SetLogging(bool on) { m_Logging = on; }
    // Every message so far, as "receiver selector arguments", and forgets them.
    std::vector<std::string> TakeLog();
    std::vector<std::string> Log() const;
    // The passes encoders were made for, in order, while logging.
    std::vector<FakePass> Passes() const;

    std::string Name(metal::Id object) const;
    // The source text a library was made from ("" for other objects).
    std::string Source(metal::Id library) const;
    int References(metal::Id object) const;
    // A stored property's text ("" when not set).
    std::string Property(metal::Id object, const std::string& name) const;
    // A stored object property (an attachment, an array element by its index), or nil.
    metal::Id ObjectProperty(metal::Id object, const std::string& name) const;
    // Heap memory of a buffer, or of level and slice of a texture.
    std::vector<uint8_t>& Bytes(metal::Id object, int level = 0, int slice = 0);
    // The object made by the nth creation of that kind ("buffer", 1 for the first), or nil.
    metal::Id Made(const std::string& kind, int n) const;
    int MadeCount(const std::string& kind) const;

    // Gives every autoreleased object its release.
    void Drain();
    // For long runs (fuzzing): frees the objects released for good and forgets the passes, so the
    // fake's memory stays bounded. A later message to a freed object reads as one to an unknown
    // object, and Made no longer finds it.
    void ForgetReleased();
    // The slots of the fake's record of live objects: bounded by what lives, not by what was made.
    size_t ObjectRecordSlots() const;
    // Waits for every committed buffer's completion handlers.
    void WaitForCompletions();
    // While held, committed buffers wait to be completed one by one, in any order; releasing the
    // hold completes the rest in commit order.
    void HoldCompletions(bool held);
    // Completes the held buffer of that place in commit order (0 the first held), on the
    // completion thread; false when there is none.
    bool CompleteHeld(size_t index);
    // Leaks (objects made for callers still referenced after a drain) and over-releases, one per
    // line; empty when every count balanced.
    std::string Problems();
    // Only the misuses (over-releases, messages to released objects, bad regions), one per line.
    std::string Misuses() const;

private:
    struct Object;
    struct ObjectTable;
    struct Selector;
    Object& Make(std::string_view kind, bool owned);
    Object* Find(metal::Id id) const;
    void ReleaseLocked(Object& object);
    void Deallocate(Object& object); // its count reached zero
    std::pair<const std::string, int>& FirstOfKind(std::string_view kind);
    // A misuse: before, the text, then the object's name when there is one.
    void Problem(std::string_view what, const Object* object = nullptr, std::string_view before = {});
    // Property and selector names are kept once; objects hold them by address.
    const std::string* Intern(std::string_view name);
    const std::string* Interned(std::string_view name) const; // null when never kept
    // The slow paths stand apart, so that the hot ones keep small frames: the fuzzers' sanitizer
    // takes a frame off the stack, per call, for a function whose locals' addresses are taken.
    const Selector& Classified(const char* selector);
    const Selector& ClassifiedFirst(const char* selector);
    std::unique_ptr<Selector> MakeSelector(std::string_view text);
    // A message refused (to an unknown or released object), reported.
    metal::Id Refused(const Object* receiver, const char* selector);
    // Hands the buffer's completion handlers to the completion thread.
    void QueueCompletions(Object& commandBuffer);
    void LogMessage(metal::Id receiver, const char* selector, std::initializer_list<metal::Value> arguments);
    void SetProperty(Object& object, const std::string* name, const metal::Value& value);
    metal::Id SendLocked(Object& receiver, const Selector& selector, std::span<const metal::Value> arguments);
    metal::Id SendSpecial(Object& receiver, const Selector& selector, std::span<const metal::Value> arguments);
    metal::Id SendRare(Object& receiver, const Selector& selector, std::span<const metal::Value> arguments);
    metal::Id SetOrGet(Object& receiver, const Selector& selector, std::span<const metal::Value> arguments);
    void SetReals(Object& receiver, const Selector& selector, std::span<const metal::Value> arguments);
    metal::Id NewTexture(Object& descriptor);
    // Whether a failure asked for by FailNext answers this message (and uses it up).
    bool FailsNow(std::string_view selector);
    metal::Id Create(std::string_view selector, std::string_view kind);
    void RecordPass(Object& encoder, Object& descriptor);

    mutable std::recursive_mutex m_Mutex;
    // The live objects by id, and forgotten ones kept for later creations: an object made and
    // forgotten per frame costs no allocation then.
    std::unique_ptr<ObjectTable> m_Objects;
    uint64_t m_LastSerial = 0; // creation order, in which Problems lists; ids are made from it
    std::vector<Object*> m_Released; // counts that reached zero since the last ForgetReleased
    // Transparent: messages look up by view. Unordered, as every creation looks its kind up.
    struct TextHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> m_KindCounts;
    std::unordered_set<std::string, TextHash, std::equal_to<>> m_Names;
    // By the selector's address, its text checked on each use: looking a selector up by its text
    // and making its property name per message were a large share of a fuzzed frame's time.
    std::unordered_map<const char*, std::unique_ptr<Selector>> m_Selectors;
    // In front of it, one slot per address: most messages find their selector there without a
    // hashed look-up.
    struct SelectorSlot
    {
        const char* address = nullptr;
        const Selector* selector = nullptr;
    };
    static constexpr size_t kSelectorSlots = 512;
    static size_t SelectorSlotOf(const char* selector);
    std::array<SelectorSlot, kSelectorSlots> m_SelectorSlots{};
    std::map<std::string, metal::Id> m_Classes;
    std::vector<std::string> m_HiddenClasses;
    std::map<std::string, int, std::less<>> m_Failures;
    std::vector<metal::Id> m_Autoreleased;
    std::vector<metal::Id> m_Draining; // the pool being drained
    std::vector<std::string> m_Log;
    std::vector<FakePass> m_Passes;
    std::vector<std::string> m_Problems;
    void RunCompletions();
    std::mutex m_CompletionMutex;
    std::condition_variable m_CompletionChanged;
    std::deque<std::vector<std::function<void()>>> m_PendingCompletions;
    std::vector<std::vector<std::function<void()>>> m_HeldCompletions; // null entries completed
    bool m_HoldingCompletions = false;
    bool m_CompletionRunning = false;
    bool m_Stopping = false;
    std::thread m_CompletionThread;
    bool m_Logging = true;
    int m_OSVersion = 900;
    metal::Id m_Device = nullptr;
    metal::Id m_Queue = nullptr;
    metal::Id m_Layer = nullptr;
};

// Bytes per pixel of the pixel formats the fake's textures know; 0 for others.
int FakeMetalBytesPerPixel(int pixelFormat);
}
