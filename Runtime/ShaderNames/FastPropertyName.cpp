// The process-wide table of interned property names.

#include "Runtime/ShaderNames/FastPropertyName.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <zlib.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr const char* kNoPropertyName = "<noninit>";
// User IDs end where the built-in flags begin.
constexpr int32_t kUserPropertyIDLimit = kBuiltinVectorPropertyFlag;

struct InternedName
{
    std::string text;
    uint64_t lookupHash;
    uint32_t propertyHash;
    int32_t id;
};

// Open addressing, at most half full, so every probe ends at an empty slot. A full table is
// replaced by one twice its size; readers may still be probing the old one, so it is kept until
// cleanup (together they are less than twice the last one).
struct InternedNameTable
{
    explicit InternedNameTable(uint32_t capacity)
        : mask(capacity - 1), slots(new std::atomic<const InternedName*>[capacity])
    {
        for (uint32_t i = 0; i < capacity; ++i)
            slots[i].store(nullptr, std::memory_order_relaxed);
    }

    uint32_t Capacity() const { return mask + 1; }

    // Called under the lock only.
    void Insert(const InternedName* name)
    {
        uint32_t i = static_cast<uint32_t>(name->lookupHash) & mask;
        while (slots[i].load(std::memory_order_relaxed) != nullptr)
            i = (i + 1) & mask;
        slots[i].store(name, std::memory_order_release);
    }

    const uint32_t mask;
    const std::unique_ptr<std::atomic<const InternedName*>[]> slots;
};

// User ID to name, read without a lock: chunk k holds the IDs from kFirstChunkSize * (2^k - 1) on,
// kFirstChunkSize * 2^k of them, so 20 chunks cover every user ID and none is made before it is needed.
constexpr uint32_t kFirstChunkSize = 1024;
constexpr int kUserNameChunkCount = 21;

struct UserNameSlot
{
    int chunk;
    uint32_t offset;
};

UserNameSlot UserNameSlotOf(int32_t id)
{
    const uint32_t scaled = static_cast<uint32_t>(id) / kFirstChunkSize + 1;
    const int chunk = 31 - __builtin_clz(scaled);
    const uint32_t chunkStart = kFirstChunkSize * ((1u << chunk) - 1);
    return {chunk, static_cast<uint32_t>(id) - chunkStart};
}

struct PropertyNameRegistry
{
    std::mutex lock;
    std::atomic<InternedNameTable*> table{nullptr};
    std::atomic<std::atomic<const InternedName*>*> userNames[kUserNameChunkCount] = {};
    // Owned under the lock: every name, the tables replaced while readers may hold them.
    std::vector<std::unique_ptr<InternedName>> names;
    std::vector<std::unique_ptr<InternedNameTable>> retiredTables;
    std::unique_ptr<InternedNameTable> currentTable;
    int32_t nextUserID = 0;
};

// Never destroyed: objects freed after static destruction still look up their names.
PropertyNameRegistry& ThePropertyNameRegistry()
{
    static PropertyNameRegistry& registry = *new PropertyNameRegistry();
    return registry;
}

// Eight bytes a step, the last eight read again where they overlap, without calls: this hash is
// computed on every interning, known names included.
uint64_t LookupHashOf(const char* text, size_t length)
{
    constexpr uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;
    uint64_t hash = 0x9E3779B97F4A7C15ull * (length + 1);
    uint64_t word = 0;
    if (length >= 8)
    {
        for (size_t i = 0; i + 8 < length; i += 8)
        {
            std::memcpy(&word, text + i, 8);
            hash = (hash ^ word) * kMultiplier;
        }
        std::memcpy(&word, text + length - 8, 8);
    }
    else if (length >= 4)
    {
        uint32_t first, last;
        std::memcpy(&first, text, 4);
        std::memcpy(&last, text + length - 4, 4);
        word = uint64_t(last) << 32 | first;
    }
    else if (length > 0)
    {
        word = uint64_t(uint8_t(text[0])) | uint64_t(uint8_t(text[length / 2])) << 8 |
               uint64_t(uint8_t(text[length - 1])) << 16;
    }
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
    hash *= 0xC4CEB9FE1A85EC53ull;
    return hash ^ (hash >> 29);
}

const InternedName* FindInterned(const InternedNameTable* table, std::string_view text, uint64_t hash)
{
    if (table == nullptr)
        return nullptr;
    for (uint32_t i = static_cast<uint32_t>(hash) & table->mask;; i = (i + 1) & table->mask)
    {
        const InternedName* name = table->slots[i].load(std::memory_order_acquire);
        if (name == nullptr)
            return nullptr;
        if (name->lookupHash == hash && name->text == text)
            return name;
    }
}

// The ID a new name gets: the built-in tables are asked in this order, then the counter.
int32_t NewPropertyID(PropertyNameRegistry& registry, std::string_view text)
{
    int index = -1;
    if (BuiltinShaderParams::FindVectorParam(text, index))
        return kBuiltinVectorPropertyFlag | index;
    if (BuiltinShaderParams::FindMatrixParam(text, index))
        return kBuiltinMatrixPropertyFlag | index;
    if (BuiltinShaderParams::FindTextureParam(text, index))
        return kBuiltinTexturePropertyFlag | index;
    if (registry.nextUserID >= kUserPropertyIDLimit)
        return -1;
    return registry.nextUserID++;
}

void PublishUserName(PropertyNameRegistry& registry, const InternedName* name)
{
    const UserNameSlot slot = UserNameSlotOf(name->id);
    std::atomic<const InternedName*>* chunk = registry.userNames[slot.chunk].load(std::memory_order_relaxed);
    if (chunk == nullptr)
    {
        const uint32_t size = kFirstChunkSize << slot.chunk;
        chunk = new std::atomic<const InternedName*>[size];
        for (uint32_t i = 0; i < size; ++i)
            chunk[i].store(nullptr, std::memory_order_relaxed);
        registry.userNames[slot.chunk].store(chunk, std::memory_order_release);
    }
    chunk[slot.offset].store(name, std::memory_order_release);
}

int32_t InternLocked(PropertyNameRegistry& registry, std::string_view text, uint64_t hash)
{
    if (registry.currentTable == nullptr)
    {
        BuiltinShaderParams::Initialize();
        registry.currentTable = std::make_unique<InternedNameTable>(256);
        registry.table.store(registry.currentTable.get(), std::memory_order_release);
    }
    if (const InternedName* known = FindInterned(registry.currentTable.get(), text, hash))
        return known->id;
    const int32_t id = NewPropertyID(registry, text);
    if (id == -1)
    {
        ErrorStringFormat("Too many shader property names: '%.*s' gets no ID", static_cast<int>(text.size()),
                          text.data());
        return -1;
    }
    auto name = std::make_unique<InternedName>();
    name->text.assign(text);
    name->lookupHash = hash;
    name->propertyHash = Fragmora::ComputePropertyNameHash(name->text.c_str());
    name->id = id;
    if (2 * (registry.names.size() + 1) > registry.currentTable->Capacity())
    {
        auto grown = std::make_unique<InternedNameTable>(2 * registry.currentTable->Capacity());
        for (const std::unique_ptr<InternedName>& entry : registry.names)
            grown->Insert(entry.get());
        registry.table.store(grown.get(), std::memory_order_release);
        registry.retiredTables.push_back(std::move(registry.currentTable));
        registry.currentTable = std::move(grown);
    }
    registry.currentTable->Insert(name.get());
    if ((id & kBuiltinPropertyFlagMask) == 0)
        PublishUserName(registry, name.get());
    registry.names.push_back(std::move(name));
    return id;
}
}

namespace Fragmora
{
int32_t FastPropertyName::AssignFromString(const char* name)
{
    PropertyNameRegistry& registry = ThePropertyNameRegistry();
    const std::string_view text(name);
    const uint64_t hash = LookupHashOf(text.data(), text.size());
    if (const InternedName* known = FindInterned(registry.table.load(std::memory_order_acquire), text, hash))
        return index = known->id;
    std::lock_guard<std::mutex> guard(registry.lock);
    return index = InternLocked(registry, text, hash);
}

const char* FastPropertyName::GetName() const
{
    if (index == -1)
        return kNoPropertyName;
    const char* builtin = nullptr;
    switch (static_cast<uint32_t>(index) >> 30)
    {
    case 0:
    {
        const UserNameSlot slot = UserNameSlotOf(index);
        const std::atomic<const InternedName*>* chunk =
            ThePropertyNameRegistry().userNames[slot.chunk].load(std::memory_order_acquire);
        const InternedName* name = chunk != nullptr ? chunk[slot.offset].load(std::memory_order_acquire) : nullptr;
        return name != nullptr ? name->text.c_str() : kNoPropertyName;
    }
    case 1: builtin = BuiltinShaderVectorName(BuiltinVectorOfProperty(index)); break;
    case 2: builtin = BuiltinMatrixParamName(BuiltinMatrixOfProperty(index)); break;
    default: builtin = BuiltinTextureName(BuiltinTextureOfProperty(index)); break;
    }
    return builtin != nullptr ? builtin : kNoPropertyName;
}

int32_t FastPropertyName::FindByHash(uint32_t hash)
{
    PropertyNameRegistry& registry = ThePropertyNameRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const InternedName* last = nullptr;
    for (const std::unique_ptr<InternedName>& name : registry.names)
        if (name->propertyHash == hash && (last == nullptr || last->text < name->text))
            last = name.get();
    return last != nullptr ? last->id : -1;
}

void FastPropertyName::Cleanup()
{
    PropertyNameRegistry& registry = ThePropertyNameRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.table.store(nullptr, std::memory_order_release);
    for (auto& chunk : registry.userNames)
        delete[] chunk.exchange(nullptr, std::memory_order_acq_rel);
    registry.currentTable.reset();
    registry.retiredTables.clear();
    registry.names.clear();
    BuiltinShaderParams::Cleanup();
}

uint32_t ComputePropertyNameHash(const char* name)
{
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(name), static_cast<uInt>(std::strlen(name)));
    return static_cast<uint32_t>(crc) & 0x0FFFFFFFu;
}
}
