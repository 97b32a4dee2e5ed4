#include "tests/Support/FakeMetalRuntime.h"

#include "Platform/System/SanitizerBuild.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <functional>
#include <cstring>
#include <sstream>

#include <sparsehash/dense_hash_map>

namespace ovrintest
{
namespace
{
// A number as a stream writes it by default (six significant digits), without a stream per value.
std::string RealText(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}
}

// The records below are outside the anonymous namespace: FakeMetal::Object, which the header
// declares, holds them.

// A property as it was set; its text is made only when asked for, as most are never read.
struct StoredValue
{
    enum Kind : uint8_t
    {
        kInteger,
        kReal,
        kText,
        kBytes,
        kName,  // an object's name at the time: nameKind, then integer unless 0 ("texture3", "nil")
        kReals, // the arguments of a setter of several values, joined by commas
    };
    static constexpr size_t kMostReals = 6;

    Kind kind = kInteger;
    uint8_t count = 0; // kReals
    int64_t integer = 0;
    double reals[kMostReals] = {};
    std::string_view nameKind;
    std::string text;

    std::string Text() const
    {
        switch (kind)
        {
        case kInteger: return std::to_string(integer);
        case kReal: return RealText(reals[0]);
        case kText: return text;
        case kBytes: return "bytes";
        case kName: return integer != 0 ? std::string(nameKind) + std::to_string(integer) : std::string(nameKind);
        case kReals:
        {
            std::string joined;
            for (size_t i = 0; i < count; ++i)
                joined += (i > 0 ? "," : "") + RealText(reals[i]);
            return joined;
        }
        }
        return text;
    }
};

// A few entries by interned name, looked up by address: an object holds few properties.
template <typename Value> struct NameTable
{
    std::vector<std::pair<const std::string*, Value>> entries;

    Value* Find(const std::string* name)
    {
        for (auto& entry : entries)
            if (entry.first == name)
                return &entry.second;
        return nullptr;
    }
    const Value* Find(const std::string* name) const { return const_cast<NameTable*>(this)->Find(name); }
    Value& operator[](const std::string* name)
    {
        if (Value* found = Find(name))
            return *found;
        return Add(name);
    }
    // Apart, so that a look-up that finds its entry has a small frame; the entry is made in place,
    // without a value built on the frame and moved in.
    [[gnu::noinline]] Value& Add(const std::string* name)
    {
        auto& entry = entries.emplace_back();
        entry.first = name;
        return entry.second;
    }
    void Erase(const std::string* name)
    {
        for (auto at = entries.begin(); at != entries.end(); ++at)
            if (at->first == name)
            {
                entries.erase(at);
                return;
            }
    }
};

struct FakeMetal::Object
{
    metal::Id id = nullptr;
    std::string_view kind; // the key of its count, which outlives it
    int number = 0;        // of its kind, from 1; 0 for a class, named by its kind alone
    uint64_t serial = 0;   // creation order
    int references = 1;
    bool fakeOwn = false; // the fake's own device, queue, layer and classes
    bool inReleasedList = false;
    bool isClass = false;
    NameTable<StoredValue> properties;
    NameTable<metal::Id> objectProperties; // retained
    // A buffer's bytes, or a texture's per level and slice. A texture's are zero-filled at their
    // first use: an upload touches few of its images, and a volume has one per depth layer.
    std::vector<std::vector<uint8_t>> images;
    std::vector<size_t> imageBytes; // of each image once used
    int levels = 1;
    int slices = 1;
    std::vector<std::function<void()>> completionHandlers;
    std::string source; // a library's text

    // Room for the properties most objects take, made with the object: a table that grows later
    // frees its old storage as it allocates the new, and a reused object keeps its tables'.
    Object()
    {
        properties.entries.reserve(8);
        objectProperties.entries.reserve(8);
    }
    // As made, for a later creation; the property tables keep their storage, and what else it held
    // goes, as it would with the object.
    void Reuse()
    {
        id = nullptr;
        kind = {};
        number = 0;
        serial = 0;
        references = 1;
        fakeOwn = inReleasedList = isClass = false;
        properties.entries.clear();
        objectProperties.entries.clear();
        std::vector<std::vector<uint8_t>>().swap(images);
        std::vector<size_t>().swap(imageBytes);
        levels = slices = 1;
        std::vector<std::function<void()>>().swap(completionHandlers);
        std::string().swap(source);
    }
    std::string Name() const { return number != 0 ? std::string(kind) + std::to_string(number) : std::string(kind); }
    std::vector<uint8_t>& Image(size_t index)
    {
        std::vector<uint8_t>& image = images[index];
        if (image.empty())
            image.resize(imageBytes[index]);
        return image;
    }
    // A stored integer property, 0 when not set or set to another kind of value.
    int64_t Integer(const std::string* property) const
    {
        const StoredValue* found = properties.Find(property);
        return found != nullptr && found->kind == StoredValue::kInteger ? found->integer : 0;
    }
    // The leading digits of a stored property's text as a number, 0 when it has none.
    int64_t LeadingNumber(const std::string* property) const
    {
        const StoredValue* found = properties.Find(property);
        if (found == nullptr)
            return 0;
        if (found->kind == StoredValue::kInteger)
            return found->integer >= 0 ? found->integer : 0;
        const std::string text = found->Text();
        int64_t value = 0;
        if (!text.empty() && text[0] != '-')
            std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
};

namespace
{
// Ids lie outside any address this machine gives out (dereferencing one faults) and follow
// creation order: serial n has id kFirstId + n.
constexpr uintptr_t kFirstId = uintptr_t(0x0FAE) << 48;
// Objects kept for later creations: more than a frame makes.
constexpr size_t kSpareObjects = 256;

metal::Id IdOfSerial(uint64_t serial)
{
    return reinterpret_cast<metal::Id>(kFirstId + serial);
}
}

struct FakeMetal::ObjectTable
{
    // Mixed: the table takes the low bits, and ids that follow each other would fill runs of
    // buckets that its probes then walk.
    struct IdHash
    {
        size_t operator()(metal::Id id) const
        {
            const uint64_t mixed = reinterpret_cast<uintptr_t>(id) * 0x9E3779B97F4A7C15ull;
            return static_cast<size_t>(mixed ^ (mixed >> 29));
        }
    };
    // The newest objects by their serial's place in a ring, older ones hashed: most objects are
    // forgotten in the frame that made them, before a later creation takes their place, and so
    // never cost a hashed insert and erase, nor their messages a hashed look-up.
    static constexpr uint64_t kRecent = 1024;
    std::array<Object*, kRecent> recent{}; // null where the object of that serial is gone
    google::dense_hash_map<metal::Id, Object*, IdHash> older;
    uint64_t lastSerial = 0; // of the newest object made
    std::vector<Object*> spare;

    ObjectTable()
    {
        older.set_empty_key(nullptr);
        older.set_deleted_key(IdOfSerial(0)); // serials count from 1
        // A frame's forgotten objects leave room for the next frame's: the table shrinks only far
        // below its load. Never (a factor of zero) would let it double at every purge of the
        // deleted entries, which ever new serials fill, whatever the live count.
        older.min_load_factor(0.05f);
    }
    ~ObjectTable()
    {
        ForEach([](Object* object) { delete object; });
        for (Object* object : spare)
            delete object;
    }
    // Its serial the next one: the object it displaces from the ring moves to the hashed ones.
    void Insert(Object* made)
    {
        lastSerial = made->serial;
        Object*& slot = recent[made->serial % kRecent];
        if (slot != nullptr)
            older.insert({slot->id, slot});
        slot = made;
    }
    bool InRing(uint64_t serial) const { return lastSerial - serial < kRecent; }
    // Older objects found last, one slot per serial's place: the device's long-lived buffers,
    // states and textures take most messages, and each was a hashed look-up. Serial 0 is none.
    struct OlderSlot
    {
        uint64_t serial = 0;
        Object* object = nullptr;
    };
    static constexpr uint64_t kOlderSlots = 256;
    mutable std::array<OlderSlot, kOlderSlots> olderSlots{};

    // Null unless a live object has this serial (1 to lastSerial).
    Object* Find(uint64_t serial) const
    {
        if (InRing(serial))
            return recent[serial % kRecent];
        const OlderSlot& slot = olderSlots[serial % kOlderSlots];
        return slot.serial == serial ? slot.object : FindOlder(serial);
    }
    // Apart, as the fuzzers' sanitizer takes the hashed look-up's frame off the stack per call.
    [[gnu::noinline]] Object* FindOlder(uint64_t serial) const
    {
        auto found = older.find(IdOfSerial(serial));
        if (found == older.end())
            return nullptr;
        olderSlots[serial % kOlderSlots] = {serial, found->second};
        return found->second;
    }
    void Erase(const Object& object)
    {
        if (InRing(object.serial))
        {
            recent[object.serial % kRecent] = nullptr;
            return;
        }
        older.erase(object.id);
        if (OlderSlot& slot = olderSlots[object.serial % kOlderSlots]; slot.serial == object.serial)
            slot = {};
    }
    template <typename Visit> void ForEach(Visit visit) const
    {
        for (Object* object : recent)
            if (object != nullptr)
                visit(object);
        for (const auto& entry : older)
            visit(entry.second);
    }
    size_t Buckets() const { return older.bucket_count() + kRecent; }
    size_t Size() const
    {
        return older.size() + kRecent - static_cast<size_t>(std::count(recent.begin(), recent.end(), nullptr));
    }
};

struct FakeMetal::Selector
{
    std::string text;
    uint8_t message = 0;                  // a Message
    bool oneColon = false;                // a setter of this form takes all its arguments as one value
    bool setter = false;                  // "set..." with an argument
    const std::string* property = nullptr; // a setter's
    const std::string* getter = nullptr;   // a selector without a colon: the property it answers
};

namespace
{
// The descriptor classes the Metal users look up by name.
const char* const kClassNames[] = {
    "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor", "MTLSamplerDescriptor", "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor", "NSString"};

// The messages the fake answers specially, found by one hash look-up: comparing the selector
// with each in turn took a large share of a fuzzed input's time.
enum class Message : uint8_t
{
    kOther, // a setter, a getter or one the fake does not know
    kAlloc,
    kNew,
    kStringWithFormat,
    kTexture2DDescriptor,
    kInit,
    kCopyWithZone,
    kRetain,
    kNewBuffer,
    kNewBufferWithBytes,
    kNewTexture,
    kNewSamplerState,
    kNewDepthStencilState,
    kNewPipelineState,
    kNewCommandQueue,
    kNewLibrary,
    kNewFunction,
    kName,
    kUTF8String,
    kContents,
    kReplaceRegionInSlice,
    kReplaceRegion,
    kGetBytesOfSlice,
    kGetBytes,
    kCommandBuffer,
    kRenderEncoder,
    kBlitEncoder,
    kCopyTexture,
    kWaitUntilCompleted,
    kCommit,
    kColorAttachments,
    kAttributes,
    kLayouts,
    kSetObjectAtIndex,
    kObjectAtIndex,
    kNextDrawable,
};

Message Classify(std::string_view selector)
{
    static const std::unordered_map<std::string_view, Message> kMessages = {
        {"alloc", Message::kAlloc},
        {"new", Message::kNew},
        {"stringWithFormat:", Message::kStringWithFormat},
        {"texture2DDescriptorWithPixelFormat:width:height:mipmapped:", Message::kTexture2DDescriptor},
        {"init", Message::kInit},
        {"copyWithZone:", Message::kCopyWithZone},
        {"retain", Message::kRetain},
        {"newBufferWithLength:options:", Message::kNewBuffer},
        {"newBufferWithBytes:length:options:", Message::kNewBufferWithBytes},
        {"newTextureWithDescriptor:", Message::kNewTexture},
        {"newSamplerStateWithDescriptor:", Message::kNewSamplerState},
        {"newDepthStencilStateWithDescriptor:", Message::kNewDepthStencilState},
        {"newRenderPipelineStateWithDescriptor:error:", Message::kNewPipelineState},
        {"newCommandQueue", Message::kNewCommandQueue},
        {"newLibraryWithSource:options:error:", Message::kNewLibrary},
        {"newFunctionWithName:", Message::kNewFunction},
        {"name", Message::kName},
        {"UTF8String", Message::kUTF8String},
        {"contents", Message::kContents},
        {"replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage:", Message::kReplaceRegionInSlice},
        {"replaceRegion:mipmapLevel:withBytes:bytesPerRow:", Message::kReplaceRegion},
        {"getBytes:bytesPerRow:bytesPerImage:fromRegion:mipmapLevel:slice:", Message::kGetBytesOfSlice},
        {"getBytes:bytesPerRow:fromRegion:mipmapLevel:", Message::kGetBytes},
        {"commandBuffer", Message::kCommandBuffer},
        {"renderCommandEncoderWithDescriptor:", Message::kRenderEncoder},
        {"blitCommandEncoder", Message::kBlitEncoder},
        {"copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:", Message::kCopyTexture},
        {"waitUntilCompleted", Message::kWaitUntilCompleted},
        {"commit", Message::kCommit},
        {"colorAttachments", Message::kColorAttachments},
        {"attributes", Message::kAttributes},
        {"layouts", Message::kLayouts},
        {"setObject:atIndexedSubscript:", Message::kSetObjectAtIndex},
        {"objectAtIndexedSubscript:", Message::kObjectAtIndex},
        {"nextDrawable", Message::kNextDrawable},
    };
    auto found = kMessages.find(selector);
    return found != kMessages.end() ? found->second : Message::kOther;
}

// "setLoadAction:" -> "loadAction".
std::string PropertyOfSetter(std::string_view selector)
{
    std::string name(selector.substr(3, selector.find(':') - 3));
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

// Whether the text declares the entry as a function: the name as a whole word, then "(". The
// generated fixed-function libraries are long and looked into for every program made from them:
// one memmem per occurrence of the whole name costs less than a scan by its first letter, which
// is common in the text.
bool Declares(std::string_view source, std::string_view entry)
{
    if (entry.empty())
        return false;
    for (size_t at = 0; at + entry.size() <= source.size(); ++at)
    {
        const void* found = ::memmem(source.data() + at, source.size() - at, entry.data(), entry.size());
        if (found == nullptr)
            return false;
        at = static_cast<size_t>(static_cast<const char*>(found) - source.data());
        const bool startsWord = at == 0 || !(std::isalnum(static_cast<unsigned char>(source[at - 1])) || source[at - 1] == '_');
        size_t after = at + entry.size();
        while (after < source.size() && source[after] == ' ')
            ++after;
        if (startsWord && after < source.size() && source[after] == '(')
            return true;
    }
    return false;
}
}

int FakeMetalBytesPerPixel(int pixelFormat)
{
    switch (pixelFormat)
    {
    case 1: case 10: case 253: return 1;             // A8, R8, stencil 8
    case 40: case 41: case 42: case 43: case 25: return 2; // 16-bit colour, R16 float
    case 70: case 71: case 80: case 81: case 90: case 55: case 65: case 252: return 4;
    case 115: case 260: return 8;                   // RGBA16 float, depth 32 float + stencil 8
    case 125: return 16;                            // RGBA32 float
    default: return 0;
    }
}

FakeMetal::FakeMetal() : m_Objects(std::make_unique<ObjectTable>())
{
    Object& device = Make("device", true);
    device.fakeOwn = true;
    SetProperty(device, Intern("name"), metal::Value("Fake GPU"));
    m_Device = device.id;
    Object& queue = Make("commandQueue", true);
    queue.fakeOwn = true;
    m_Queue = queue.id;
    Object& layer = Make("layer", true);
    layer.fakeOwn = true;
    m_Layer = layer.id;
    m_CompletionThread = std::thread([this] { RunCompletions(); });
    metal::SetRuntime(this);
}

FakeMetal::~FakeMetal()
{
    HoldCompletions(false);
    WaitForCompletions();
    {
        std::lock_guard<std::mutex> lock(m_CompletionMutex);
        m_Stopping = true;
    }
    m_CompletionChanged.notify_all();
    m_CompletionThread.join();
    metal::SetRuntime(nullptr);
}

void FakeMetal::RunCompletions()
{
    std::unique_lock<std::mutex> lock(m_CompletionMutex);
    for (;;)
    {
        m_CompletionChanged.wait(lock, [this] { return m_Stopping || !m_PendingCompletions.empty(); });
        if (m_PendingCompletions.empty())
            return;
        std::vector<std::function<void()>> handlers = std::move(m_PendingCompletions.front());
        m_PendingCompletions.pop_front();
        m_CompletionRunning = true;
        lock.unlock();
        for (const auto& handler : handlers)
            handler();
        lock.lock();
        m_CompletionRunning = false;
        m_CompletionChanged.notify_all();
    }
}

FakeMetal::Object& FakeMetal::Make(std::string_view kind, bool owned)
{
    std::vector<Object*>& spare = m_Objects->spare;
    Object* made = nullptr;
    if (spare.empty())
        made = new Object();
    else
    {
        made = spare.back();
        spare.pop_back();
    }
    made->serial = ++m_LastSerial;
    made->id = IdOfSerial(made->serial);
    m_Objects->Insert(made);
    auto count = m_KindCounts.find(kind);
    std::pair<const std::string, int>& entry = count != m_KindCounts.end() ? *count : FirstOfKind(kind);
    made->kind = entry.first;
    made->number = ++entry.second;
    if (!owned)
        m_Autoreleased.push_back(made->id);
    return *made;
}

[[gnu::noinline]] std::pair<const std::string, int>& FakeMetal::FirstOfKind(std::string_view kind)
{
    return *m_KindCounts.emplace(std::string(kind), 0).first;
}

[[gnu::noinline]] void FakeMetal::Problem(std::string_view what, const Object* object, std::string_view before)
{
    m_Problems.push_back(std::string(before) + std::string(what) + (object != nullptr ? object->Name() : std::string()));
}

FakeMetal::Object* FakeMetal::Find(metal::Id id) const
{
    // Anything but an id ever handed out is unknown without a look-up.
    const uintptr_t serial = reinterpret_cast<uintptr_t>(id) - kFirstId;
    if (serial == 0 || serial > m_LastSerial)
        return nullptr;
    return m_Objects->Find(serial);
}

metal::Id FakeMetal::LookUpClass(const char* name)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (std::find(m_HiddenClasses.begin(), m_HiddenClasses.end(), name) != m_HiddenClasses.end())
        return nullptr;
    if (std::find_if(std::begin(kClassNames), std::end(kClassNames),
                     [name](const char* known) { return std::strcmp(known, name) == 0; }) == std::end(kClassNames))
        return nullptr;
    metal::Id& slot = m_Classes[name];
    if (slot == nullptr)
    {
        Object& cls = Make(name, true);
        --m_KindCounts[name]; // instances count from 1
        cls.number = 0;
        cls.fakeOwn = true;
        cls.isClass = true;
        slot = cls.id;
    }
    return slot;
}

metal::Id FakeMetal::CreateSystemDefaultDevice()
{
    Retain(m_Device);
    return m_Device;
}

void FakeMetal::Retain(metal::Id id)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Object* object = Find(id);
    if (object == nullptr)
        Problem("retain of an unknown object");
    else if (object->references <= 0)
        Problem("retain of released ", object);
    else
        ++object->references;
}

void FakeMetal::Release(metal::Id id)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Object* object = Find(id);
    if (object == nullptr)
        Problem("release of an unknown object");
    else
        ReleaseLocked(*object);
}

void FakeMetal::Autorelease(metal::Id id)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (Find(id) != nullptr)
        m_Autoreleased.push_back(id);
}

void FakeMetal::ReleaseLocked(Object& object)
{
    if (object.references <= 0)
    {
        Problem("over-release of ", &object);
        return;
    }
    if (--object.references > 0)
        return;
    Deallocate(object);
}

// Apart from the release, whose frame then holds no list.
[[gnu::noinline]] void FakeMetal::Deallocate(Object& object)
{
    if (!object.inReleasedList)
    {
        object.inReleasedList = true;
        m_Released.push_back(&object);
    }
    // Deallocation: strong properties go with the holder.
    // Taken first: a release can reach this object again.
    std::vector<std::pair<const std::string*, metal::Id>> held;
    held.swap(object.objectProperties.entries);
    for (auto& entry : held)
        if (Object* heldObject = Find(entry.second))
            ReleaseLocked(*heldObject);
    // The table's storage stays with the object, for its next use (a released object takes no
    // properties, so the table is still empty).
    if (object.objectProperties.entries.empty())
    {
        held.clear();
        object.objectProperties.entries.swap(held);
    }
}

void FakeMetal::AddCompletedHandler(metal::Id commandBuffer, std::function<void()> handler)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (Object* object = Find(commandBuffer))
        object->completionHandlers.push_back(std::move(handler));
    if (m_Logging)
        m_Log.push_back(Name(commandBuffer) + " addCompletedHandler:");
}

int FakeMetal::CreateTextureCache(metal::Id, metal::Id* cache)
{
    *cache = nullptr;
    return -6661;
}

void FakeMetal::FailNext(const std::string& selector, int count)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Failures[selector] += count;
}

void FakeMetal::HideClass(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_HiddenClasses.push_back(name);
}

std::vector<std::string> FakeMetal::TakeLog()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    std::vector<std::string> taken;
    taken.swap(m_Log);
    return taken;
}

std::vector<std::string> FakeMetal::Log() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Log;
}

std::vector<FakePass> FakeMetal::Passes() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Passes;
}

std::string FakeMetal::Name(metal::Id id) const
{
    if (id == nullptr)
        return "nil";
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Object* object = Find(id);
    return object != nullptr ? object->Name() : "?";
}

int FakeMetal::References(metal::Id id) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Object* object = Find(id);
    return object != nullptr ? object->references : 0;
}

std::string FakeMetal::Property(metal::Id id, const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Object* object = Find(id);
    if (object == nullptr)
        return "";
    const StoredValue* found = object->properties.Find(Interned(name));
    return found != nullptr ? found->Text() : "";
}

metal::Id FakeMetal::ObjectProperty(metal::Id id, const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Object* object = Find(id);
    if (object == nullptr)
        return nullptr;
    const metal::Id* found = object->objectProperties.Find(Interned(name));
    return found != nullptr ? *found : nullptr;
}

std::vector<uint8_t>& FakeMetal::Bytes(metal::Id id, int level, int slice)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Object* object = Find(id);
    static std::vector<uint8_t> none;
    if (object == nullptr || level >= object->levels || slice >= object->slices)
        return none;
    return object->Image(static_cast<size_t>(slice * object->levels + level));
}

metal::Id FakeMetal::Made(const std::string& kind, int n) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    metal::Id made = nullptr;
    m_Objects->ForEach([&](const Object* object) {
        if (object->kind == kind && !object->isClass && object->number == n)
            made = object->id;
    });
    return made;
}

std::string FakeMetal::Source(metal::Id library) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const Object* object = Find(library);
    return object != nullptr && object->kind == "library" ? object->source : std::string();
}

int FakeMetal::MadeCount(const std::string& kind) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    auto found = m_KindCounts.find(kind);
    return found != m_KindCounts.end() ? found->second : 0;
}

size_t FakeMetal::ObjectRecordSlots() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Objects->Buckets();
}

void FakeMetal::Drain()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The pool's storage is kept from drain to drain: fuzzing drains once per input.
    m_Draining.swap(m_Autoreleased);
    for (metal::Id id : m_Draining)
        ReleaseLocked(*Find(id));
    m_Draining.clear();
}

void FakeMetal::ForgetReleased()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Only the objects whose count reached zero are looked at: a walk over every live object per
    // frame made long runs slower the more state the device cached.
    // Those still waiting in the pool stay listed, in place, so the list keeps its storage.
    std::vector<Object*>& spare = m_Objects->spare;
    size_t waiting = 0;
    for (Object* object : m_Released)
    {
        if (object->references > 0 || object->fakeOwn)
        {
            object->inReleasedList = false; // taken again as a property's value
            continue;
        }
        if (std::find(m_Autoreleased.begin(), m_Autoreleased.end(), object->id) != m_Autoreleased.end())
        {
            m_Released[waiting++] = object;
            continue;
        }
        m_Objects->Erase(*object);
        if (spare.size() < kSpareObjects)
        {
            object->Reuse();
            spare.push_back(object);
        }
        else
            delete object;
    }
    m_Released.resize(waiting);
    // The spare objects are kept at one count, so that the fake allocates over a frame only what
    // the frame left alive, as when it freed what it forgot: a fuzzer looks for leaks after any
    // input that allocates more than it frees. New ones go under the reused ones, whose property
    // tables have their storage already.
    if (spare.size() < kSpareObjects)
    {
        std::vector<Object*> made(kSpareObjects - spare.size());
        for (Object*& object : made)
            object = new Object();
        spare.insert(spare.begin(), made.begin(), made.end());
    }
    m_Passes.clear();
}

void FakeMetal::WaitForCompletions()
{
    std::unique_lock<std::mutex> lock(m_CompletionMutex);
    m_CompletionChanged.wait(lock, [this] { return m_PendingCompletions.empty() && !m_CompletionRunning; });
}

void FakeMetal::HoldCompletions(bool held)
{
    {
        std::lock_guard<std::mutex> lock(m_CompletionMutex);
        m_HoldingCompletions = held;
        if (held)
            return;
        for (auto& handlers : m_HeldCompletions)
            if (!handlers.empty())
                m_PendingCompletions.push_back(std::move(handlers));
        m_HeldCompletions.clear();
    }
    m_CompletionChanged.notify_all();
}

bool FakeMetal::CompleteHeld(size_t index)
{
    {
        std::lock_guard<std::mutex> lock(m_CompletionMutex);
        if (index >= m_HeldCompletions.size() || m_HeldCompletions[index].empty())
            return false;
        m_PendingCompletions.push_back(std::move(m_HeldCompletions[index]));
        m_HeldCompletions[index].clear();
    }
    m_CompletionChanged.notify_all();
    return true;
}

std::string FakeMetal::Misuses() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    std::string text;
    for (const std::string& problem : m_Problems)
        text += problem + "\n";
    return text;
}

std::string FakeMetal::Problems()
{
    WaitForCompletions();
    Drain();
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    std::string text = Misuses();
    // The fake's own objects live on, and so do the references their properties hold (the
    // layer's device).
    std::map<metal::Id, int> heldByFakeOwn;
    m_Objects->ForEach([&](const Object* object) {
        if (object->fakeOwn)
            for (const auto& property : object->objectProperties.entries)
                ++heldByFakeOwn[property.second];
    });
    // Reported in creation order.
    std::vector<Object*> objects;
    objects.reserve(m_Objects->Size());
    m_Objects->ForEach([&](Object* object) { objects.push_back(object); });
    std::sort(objects.begin(), objects.end(), [](const Object* a, const Object* b) { return a->serial < b->serial; });
    for (Object* object : objects)
    {
        const int references = object->references - heldByFakeOwn[object->id];
        if (!object->fakeOwn && references > 0)
            text += "leak of " + object->Name() + " (" + std::to_string(references) + ")\n";
        else if (object->fakeOwn && references != 1)
            text += "unbalanced " + object->Name() + " (" + std::to_string(references) + ")\n";
    }
    return text;
}

const std::string* FakeMetal::Intern(std::string_view name)
{
    auto found = m_Names.find(name);
    if (found == m_Names.end())
        found = m_Names.emplace(name).first;
    return &*found;
}

const std::string* FakeMetal::Interned(std::string_view name) const
{
    auto found = m_Names.find(name);
    return found != m_Names.end() ? &*found : nullptr;
}

size_t FakeMetal::SelectorSlotOf(const char* selector)
{
    return ((reinterpret_cast<uintptr_t>(selector) * 0x9E3779B97F4A7C15ull) >> 40) % kSelectorSlots;
}

// Whether the C string at selector is text: byte by byte up to the first difference or the
// selector's end, so that no byte past a shorter selector is read. Unchecked by the address
// sanitizer, whose check of each byte of both texts was most of a message's classification;
// the caller checks the matched bytes at once.
[[gnu::no_sanitize_address]] static bool SelectorIs(const char* selector, const std::string& text)
{
    const char* const expected = text.c_str();
    size_t at = 0;
    while (expected[at] != '\0' && selector[at] == expected[at])
        ++at;
    return at == text.size() && selector[at] == '\0';
}

const FakeMetal::Selector& FakeMetal::Classified(const char* selector)
{
    // The slot of the address, its text checked: an address may hold another text by now.
    const SelectorSlot& slot = m_SelectorSlots[SelectorSlotOf(selector)];
    if (slot.address == selector && SelectorIs(selector, slot.selector->text))
    {
        CheckAddressable(selector, slot.selector->text.size() + 1);
        return *slot.selector;
    }
    return ClassifiedFirst(selector);
}

[[gnu::noinline]] const FakeMetal::Selector& FakeMetal::ClassifiedFirst(const char* selector)
{
    std::unique_ptr<Selector>& made = m_Selectors[selector];
    const std::string_view text = selector;
    if (made == nullptr || made->text.size() != text.size() || !metal::SameBytes(made->text.data(), text.data(), text.size()))
        made = MakeSelector(text);
    m_SelectorSlots[SelectorSlotOf(selector)] = {selector, made.get()};
    return *made;
}

[[gnu::noinline]] std::unique_ptr<FakeMetal::Selector> FakeMetal::MakeSelector(std::string_view text)
{
    auto made = std::make_unique<Selector>();
    made->text = text;
    made->message = static_cast<uint8_t>(Classify(text));
    made->oneColon = std::count(text.begin(), text.end(), ':') == 1;
    made->setter = text.starts_with("set") && text.size() > 4;
    if (made->setter)
        made->property = Intern(PropertyOfSetter(text));
    if (text.find(':') == std::string_view::npos)
        made->getter = Intern(text);
    return made;
}

void FakeMetal::SetProperty(Object& object, const std::string* name, const metal::Value& value)
{
    StoredValue& stored = object.properties[name];
    switch (value.kind)
    {
    case metal::Value::kInteger:
        stored.kind = StoredValue::kInteger;
        stored.integer = value.Integer();
        break;
    case metal::Value::kFloat:
        stored.kind = StoredValue::kReal;
        stored.reals[0] = value.Real();
        break;
    case metal::Value::kText:
        stored.kind = StoredValue::kText;
        stored.text = value.Text() != nullptr ? value.Text() : "";
        break;
    case metal::Value::kBytes: stored.kind = StoredValue::kBytes; break;
    case metal::Value::kObject:
    {
        Object* held = Find(value.Object());
        stored.kind = StoredValue::kName;
        stored.nameKind = value.Object() == nullptr ? "nil" : held != nullptr ? held->kind : "?";
        stored.integer = held != nullptr ? held->number : 0;
        metal::Id* slot = object.objectProperties.Find(name);
        const metal::Id old = slot != nullptr ? *slot : nullptr;
        if (held != nullptr)
            ++held->references;
        if (value.Object() == nullptr)
            object.objectProperties.Erase(name);
        else if (slot != nullptr)
            *slot = value.Object();
        else
            object.objectProperties[name] = value.Object();
        if (Object* oldObject = Find(old))
            ReleaseLocked(*oldObject);
        break;
    }
    }
}

[[gnu::noinline]] void FakeMetal::LogMessage(metal::Id receiver, const char* selector, std::initializer_list<metal::Value> arguments)
{
    std::ostringstream line;
    line << Name(receiver) << ' ' << selector;
    for (const metal::Value& value : arguments)
    {
        line << ' ';
        switch (value.kind)
        {
        case metal::Value::kInteger: line << value.Integer(); break;
        case metal::Value::kFloat: line << value.Real(); break;
        case metal::Value::kObject: line << Name(value.Object()); break;
        case metal::Value::kText: line << '"' << value.Text() << '"'; break;
        case metal::Value::kBytes: line << "bytes"; break;
        }
    }
    m_Log.push_back(line.str());
}

// No local of this frame has its address taken: the fuzzers' sanitizer would take a frame for
// them off the stack per message.
metal::Id FakeMetal::Send(metal::Id receiver, const char* selector, std::initializer_list<metal::Value> arguments)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Object* object = Find(receiver);
    // Unlogged runs (benchmarks, fuzzing) format no line: that took most of a message's time.
    if (m_Logging)
        LogMessage(receiver, selector, arguments);
    if (object == nullptr || object->references <= 0)
        return Refused(object, selector);
    return SendLocked(*object, Classified(selector), std::span<const metal::Value>(arguments.begin(), arguments.size()));
}

[[gnu::noinline]] metal::Id FakeMetal::Refused(const Object* receiver, const char* selector)
{
    if (receiver == nullptr)
        Problem(selector, nullptr, "message to an unknown object: ");
    else
        Problem("message " + std::string(selector) + " to released ", receiver);
    return nullptr;
}

// Under the fake's lock: the completion lock is only ever taken inside it, never the other way.
[[gnu::noinline]] void FakeMetal::QueueCompletions(Object& commandBuffer)
{
    if (commandBuffer.completionHandlers.empty())
        return;
    std::vector<std::function<void()>> handlers;
    handlers.swap(commandBuffer.completionHandlers);
    {
        std::lock_guard<std::mutex> lock(m_CompletionMutex);
        if (m_HoldingCompletions)
            m_HeldCompletions.push_back(std::move(handlers));
        else
            m_PendingCompletions.push_back(std::move(handlers));
    }
    m_CompletionChanged.notify_all();
}

bool FakeMetal::FailsNow(std::string_view selector)
{
    auto failure = m_Failures.find(selector);
    if (failure == m_Failures.end() || failure->second <= 0)
        return false;
    --failure->second;
    if (m_Logging && !m_Log.empty())
        m_Log.back() += " -> nil";
    return true;
}

metal::Id FakeMetal::Create(std::string_view selector, std::string_view kind)
{
    return FailsNow(selector) ? nullptr : Make(kind, true).id;
}

metal::Id FakeMetal::NewTexture(Object& descriptor)
{
    auto integer = [this, &descriptor](const char* name, int64_t otherwise) {
        const StoredValue* found = descriptor.properties.Find(Interned(name));
        return found != nullptr && found->kind == StoredValue::kInteger ? found->integer : otherwise;
    };
    const int64_t format = integer("pixelFormat", 80);
    if (format == 0)
    {
        m_Problems.push_back("texture of pixel format 0 asked for");
        if (m_Logging && !m_Log.empty())
            m_Log.back() += " -> nil";
        return nullptr;
    }
    metal::Id id = Create("newTextureWithDescriptor:", "texture");
    if (id == nullptr)
        return nullptr;
    Object& texture = *Find(id);
    const int width = static_cast<int>(integer("width", 1));
    const int height = static_cast<int>(integer("height", 1));
    const int type = static_cast<int>(integer("textureType", 2));
    texture.levels = static_cast<int>(std::max<int64_t>(1, integer("mipmapLevelCount", 1)));
    texture.slices = type == 5 ? 6 : type == 7 ? static_cast<int>(integer("depth", 1))
                                               : static_cast<int>(std::max<int64_t>(1, integer("arrayLength", 1)));
    for (const char* copied : {"pixelFormat", "width", "height", "depth", "mipmapLevelCount", "sampleCount", "textureType",
                               "usage", "arrayLength"})
    {
        const StoredValue* found = descriptor.properties.Find(Interned(copied));
        if (found != nullptr && found->kind == StoredValue::kInteger)
            SetProperty(texture, Intern(copied), metal::Value(static_cast<long>(found->integer)));
    }
    const size_t bytesPerPixel = static_cast<size_t>(std::max(1, FakeMetalBytesPerPixel(static_cast<int>(format))));
    for (int slice = 0; slice < texture.slices; ++slice)
        for (int level = 0; level < texture.levels; ++level)
            texture.imageBytes.push_back(static_cast<size_t>(std::max(1, width >> level)) *
                                         static_cast<size_t>(std::max(1, height >> level)) * bytesPerPixel);
    texture.images.resize(texture.imageBytes.size());
    return id;
}

void FakeMetal::RecordPass(Object& encoder, Object& descriptor)
{
    FakePass pass;
    pass.encoder = encoder.Name();
    auto snapshot = [this](const metal::Id* id) {
        FakeAttachment attachment;
        if (Object* object = id != nullptr ? Find(*id) : nullptr)
            for (const auto& entry : object->properties.entries)
                attachment[*entry.first] = entry.second.Text();
        return attachment;
    };
    if (const metal::Id* colorsId = descriptor.objectProperties.Find(Interned("colorAttachments")))
        if (Object* colors = Find(*colorsId))
            for (const auto& entry : colors->objectProperties.entries)
            {
                const size_t index = std::stoul(*entry.first);
                if (pass.colors.size() <= index)
                    pass.colors.resize(index + 1);
                pass.colors[index] = snapshot(&entry.second);
            }
    pass.depth = snapshot(descriptor.objectProperties.Find(Interned("depthAttachment")));
    pass.stencil = snapshot(descriptor.objectProperties.Find(Interned("stencilAttachment")));
    m_Passes.push_back(pass);
}

// The selector stays a view and the arguments a span: a copy of either per message was a large
// share of a fuzzed input's time. Most messages set or get a plain object's property: they are
// answered on this function's small frame, the others on the large one of the messages the fake
// answers specially.
metal::Id FakeMetal::SendLocked(Object& receiver, const Selector& classified, std::span<const metal::Value> arguments)
{
    if (receiver.isClass || static_cast<Message>(classified.message) != Message::kOther)
        return SendSpecial(receiver, classified, arguments);
    return SetOrGet(receiver, classified, arguments);
}

// The special messages of every frame, on a frame of their own; the others on SendRare's.
[[gnu::noinline]] metal::Id FakeMetal::SendSpecial(Object& receiver, const Selector& classified,
                                                   std::span<const metal::Value> arguments)
{
    const Message message = static_cast<Message>(classified.message);
    if (receiver.isClass)
        return message == Message::kAlloc || message == Message::kNew ? Make(receiver.kind, true).id
                                                                       : SendRare(receiver, classified, arguments);
    switch (message)
    {
    case Message::kInit: return receiver.id;
    case Message::kRetain: ++receiver.references; return receiver.id;
    case Message::kNewSamplerState: return Create(classified.text, "samplerState");
    case Message::kNewDepthStencilState: return Create(classified.text, "depthStencilState");
    case Message::kNewPipelineState: return Create(classified.text, "pipelineState");
    case Message::kNewCommandQueue: return Create(classified.text, "commandQueue");
    case Message::kContents: return receiver.images.empty() ? nullptr : receiver.Image(0).data();
    case Message::kCommandBuffer: return Make("commandBuffer", false).id;
    case Message::kRenderEncoder:
    {
        Object& encoder = Make("renderEncoder", false);
        Object* descriptor = arguments.empty() ? nullptr : Find(arguments[0].Object());
        if (descriptor != nullptr && m_Logging)
            RecordPass(encoder, *descriptor);
        return encoder.id;
    }
    case Message::kBlitEncoder: return Make("blitEncoder", false).id;
    case Message::kWaitUntilCompleted: return nullptr; // completion handlers run on the completion thread; nothing here waits on them
    case Message::kCommit: QueueCompletions(receiver); return nullptr;
    // Descriptors: attachment arrays made on first use.
    case Message::kColorAttachments:
    case Message::kAttributes:
    case Message::kLayouts:
    {
        metal::Id& slot = receiver.objectProperties[classified.getter];
        if (slot == nullptr)
            slot = Make("array", true).id;
        return slot;
    }
    default: return SendRare(receiver, classified, arguments);
    }
}

[[gnu::noinline]] metal::Id FakeMetal::SendRare(Object& receiver, const Selector& classified,
                                                std::span<const metal::Value> arguments)
{
    const std::string_view selector = classified.text;
    auto argumentObject = [this, &arguments](size_t index) {
        return index < arguments.size() ? Find(arguments[index].Object()) : nullptr;
    };
    auto argumentInteger = [&arguments](size_t index) { return index < arguments.size() ? arguments[index].Integer() : 0; };
    const Message message = static_cast<Message>(classified.message);

    if (receiver.isClass)
    {
        if (message == Message::kStringWithFormat)
            return Make("string", false).id;
        if (message == Message::kTexture2DDescriptor)
        {
            Object& descriptor = Make(receiver.kind, false);
            SetProperty(descriptor, Intern("pixelFormat"), arguments[0]);
            SetProperty(descriptor, Intern("width"), arguments[1]);
            SetProperty(descriptor, Intern("height"), arguments[2]);
            return descriptor.id;
        }
        return nullptr;
    }
    if (message == Message::kCopyWithZone)
    {
        Object& copy = Make(receiver.kind, true);
        copy.properties = receiver.properties;
        return copy.id;
    }

    // Device: creations.
    if (message == Message::kNewBuffer || message == Message::kNewBufferWithBytes)
    {
        const bool withBytes = message == Message::kNewBufferWithBytes;
        const int64_t length = argumentInteger(withBytes ? 1 : 0);
        if (length <= 0)
            return nullptr;
        metal::Id id = Create(selector, "buffer");
        if (id == nullptr)
            return nullptr;
        Object& buffer = *Find(id);
        // Made in place from the bytes given, else zero-filled: a temporary copied in, then
        // overwritten, took three passes over buffers of up to a few MB.
        const auto* bytes = withBytes ? static_cast<const uint8_t*>(arguments[0].Bytes()) : nullptr;
        buffer.images.clear();
        if (bytes != nullptr)
            buffer.images.emplace_back(bytes, bytes + length);
        else
            buffer.images.emplace_back(static_cast<size_t>(length));
        buffer.imageBytes.assign(1, static_cast<size_t>(length));
        SetProperty(buffer, Intern("length"), metal::Value(static_cast<long>(length)));
        return id;
    }
    if (message == Message::kNewTexture)
        return argumentObject(0) != nullptr ? NewTexture(*argumentObject(0)) : nullptr;
    if (message == Message::kNewLibrary)
    {
        metal::Id id = Create(selector, "library");
        if (id != nullptr && !arguments.empty() && arguments[0].Text() != nullptr)
            Find(id)->source = arguments[0].Text();
        return id;
    }
    if (message == Message::kNewFunction)
    {
        if (arguments.empty() || arguments[0].Text() == nullptr || !Declares(receiver.source, arguments[0].Text()))
            return nullptr;
        return Create(selector, "function");
    }

    if (message == Message::kName && receiver.kind == "device")
    {
        Object& text = Make("string", false);
        const StoredValue* name = receiver.properties.Find(Interned("name"));
        text.source = name != nullptr ? name->Text() : "";
        return text.id;
    }
    if (message == Message::kUTF8String)
        return const_cast<char*>(receiver.source.c_str());

    // Buffers and textures.
    if (message == Message::kReplaceRegionInSlice ||
        message == Message::kReplaceRegion ||
        message == Message::kGetBytesOfSlice ||
        message == Message::kGetBytes)
    {
        const bool replace = message == Message::kReplaceRegionInSlice || message == Message::kReplaceRegion;
        const bool withSlice = message == Message::kReplaceRegionInSlice || message == Message::kGetBytesOfSlice;
        // replace: region (x y z w h d), level, [slice], bytes, row bytes; get: bytes, row bytes,
        // [image bytes], region, level, [slice].
        const size_t region = replace ? 0 : (withSlice ? 3 : 2);
        const int64_t x = argumentInteger(region), y = argumentInteger(region + 1);
        const int64_t width = argumentInteger(region + 3), height = argumentInteger(region + 4);
        const int64_t level = argumentInteger(replace ? 6 : region + 6);
        const bool volume = receiver.Integer(Interned("textureType")) == 7;
        // A 3D texture keeps its depth layers as slices: the region's z picks one.
        const int64_t slice = volume ? argumentInteger(region + 2) : withSlice ? argumentInteger(replace ? 7 : region + 7) : 0;
        const metal::Value& bytes = arguments[replace ? (withSlice ? 8 : 7) : 0];
        const int64_t rowBytes = argumentInteger(replace ? (withSlice ? 9 : 8) : 1);
        const int pixel = FakeMetalBytesPerPixel(static_cast<int>(receiver.Integer(Interned("pixelFormat"))));
        if (pixel == 0) // block-compressed: only the call is recorded
            return nullptr;
        // The level is checked before the texture's size at that level is taken from it.
        const bool levelKnown = level >= 0 && level < receiver.levels;
        const int64_t texWidth = levelKnown ? std::max<int64_t>(1, receiver.LeadingNumber(Interned("width")) >> level) : 0;
        const int64_t texHeight = levelKnown ? std::max<int64_t>(1, receiver.LeadingNumber(Interned("height")) >> level) : 0;
        if (!levelKnown || slice < 0 || slice >= receiver.slices || x < 0 || y < 0 || width < 0 || height < 0 ||
            x + width > texWidth || y + height > texHeight || rowBytes < width * pixel)
        {
            Problem(" outside ", &receiver, selector);
            return nullptr;
        }
        std::vector<uint8_t>& image = receiver.Image(static_cast<size_t>(slice * receiver.levels + level));
        for (int64_t row = 0; row < height; ++row)
        {
            uint8_t* texel = image.data() + ((y + row) * texWidth + x) * pixel;
            if (replace)
                std::memcpy(texel, static_cast<const uint8_t*>(bytes.Bytes()) + row * rowBytes, static_cast<size_t>(width * pixel));
            else
                std::memcpy(static_cast<uint8_t*>(bytes.Object()) + row * rowBytes, texel, static_cast<size_t>(width * pixel));
        }
        return nullptr;
    }

    // Command queue, command buffers, encoders.
    if (message == Message::kCopyTexture)
    {
        // source, slice, level, origin (3), size (3), destination, slice, level, origin (3).
        Object* from = argumentObject(0);
        Object* to = argumentObject(9);
        const std::string* format = Interned("pixelFormat");
        const int pixel = from != nullptr ? FakeMetalBytesPerPixel(static_cast<int>(from->Integer(format))) : 0;
        if (from == nullptr || to == nullptr || pixel == 0 || from->Integer(format) != to->Integer(format))
        {
            Problem("copy between textures of other formats");
            return nullptr;
        }
        const std::string* widthName = Interned("width");
        const std::string* heightName = Interned("height");
        const int64_t fromWidth = from->Integer(widthName), fromHeight = from->Integer(heightName);
        const int64_t toWidth = to->Integer(widthName), toHeight = to->Integer(heightName);
        const int64_t sx = argumentInteger(3), sy = argumentInteger(4), w = argumentInteger(6), h = argumentInteger(7);
        const int64_t dx = argumentInteger(12), dy = argumentInteger(13);
        if (sx < 0 || sy < 0 || sx + w > fromWidth || sy + h > fromHeight || dx < 0 || dy < 0 || dx + w > toWidth ||
            dy + h > toHeight || from->images.empty() || to->images.empty())
        {
            Problem("copy outside a texture");
            return nullptr;
        }
        for (int64_t row = 0; row < h; ++row)
            std::memcpy(to->Image(0).data() + ((dy + row) * toWidth + dx) * pixel,
                        from->Image(0).data() + ((sy + row) * fromWidth + sx) * pixel, size_t(w * pixel));
        return nullptr;
    }

    // Descriptors: elements by index, element descriptors made on first use.
    if (message == Message::kSetObjectAtIndex)
    {
        SetProperty(receiver, Intern(std::to_string(argumentInteger(1))), arguments[0]);
        return nullptr;
    }
    if (message == Message::kObjectAtIndex)
    {
        const std::string* key = Intern(std::to_string(argumentInteger(0)));
        if (const metal::Id* found = receiver.objectProperties.Find(key))
            return *found;
        // Pipeline and vertex descriptors hand out their own element descriptors.
        Object& element = Make("element", true);
        receiver.objectProperties[key] = element.id;
        StoredValue& name = receiver.properties[key];
        name.kind = StoredValue::kName;
        name.nameKind = element.kind;
        name.integer = element.number;
        return element.id;
    }

    // Layer and drawables.
    if (message == Message::kNextDrawable)
    {
        if (FailsNow(selector)) // none available
            return nullptr;
        Object& drawable = Make("drawable", false);
        Object& texture = Make("texture", true);
        SetProperty(texture, Intern("pixelFormat"), metal::Value(80));
        const std::string* textureName = Intern("texture");
        drawable.objectProperties[textureName] = texture.id;
        StoredValue& name = drawable.properties[textureName];
        name.kind = StoredValue::kName;
        name.nameKind = texture.kind;
        name.integer = texture.number;
        texture.images.assign(1, {});
        texture.imageBytes.assign(1, 0);
        return drawable.id;
    }

    return SetOrGet(receiver, classified, arguments);
}

// Setters keep their value; getters answer it.
metal::Id FakeMetal::SetOrGet(Object& receiver, const Selector& classified, std::span<const metal::Value> arguments)
{
    if (classified.setter && !arguments.empty())
    {
        if (arguments.size() > 1 && classified.oneColon)
            SetReals(receiver, classified, arguments);
        else
            SetProperty(receiver, classified.property, arguments[0]);
        return nullptr;
    }
    if (classified.getter != nullptr)
    {
        if (const metal::Id* object = receiver.objectProperties.Find(classified.getter))
            return *object;
        if (const StoredValue* stored = receiver.properties.Find(classified.getter))
            if (stored->kind == StoredValue::kInteger)
                return reinterpret_cast<metal::Id>(static_cast<intptr_t>(stored->integer));
    }
    return nullptr;
}

namespace
{
// More values than a stored value holds: kept as their text, on a frame of its own.
[[gnu::noinline]] void StoreRealsText(StoredValue& stored, std::span<const metal::Value> arguments)
{
    std::string text;
    for (size_t i = 0; i < arguments.size(); ++i)
        text += (i > 0 ? "," : "") + RealText(arguments[i].kind == metal::Value::kFloat
                                                  ? arguments[i].Real()
                                                  : static_cast<double>(arguments[i].Integer()));
    stored.kind = StoredValue::kText;
    stored.text = std::move(text);
}
}

// A setter of several values (a viewport, a clear colour) keeps them as one.
[[gnu::noinline]] void FakeMetal::SetReals(Object& receiver, const Selector& classified, std::span<const metal::Value> arguments)
{
    StoredValue& stored = receiver.properties[classified.property];
    if (arguments.size() <= StoredValue::kMostReals)
    {
        stored.kind = StoredValue::kReals;
        stored.count = static_cast<uint8_t>(arguments.size());
        for (size_t i = 0; i < arguments.size(); ++i)
            stored.reals[i] = arguments[i].kind == metal::Value::kFloat ? arguments[i].Real()
                                                                        : static_cast<double>(arguments[i].Integer());
        return;
    }
    StoreRealsText(stored, arguments);
}
}
