// The process-wide table of interned property names.

#include "Runtime/ShaderNames/FastPropertyName.h"

#include "Platform/System/CRC32.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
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
    explicit InternedNameTable(uint32_t capacity) : mask(capacity - 1), slots(new std::atomic<const InternedName*>[capacity]())
    {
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

// User ID to name, read without a lock: three levels of 1024 slots cover the 2^30 user IDs, and a
// page is made only when an ID in it is handed out (IDs keep growing after a cleanup, so pages
// sized by the ID would grow with them).
constexpr int kUserNamePageBits = 10;
constexpr uint32_t kUserNamePageMask = (1u << kUserNamePageBits) - 1;

struct UserNameLeaf
{
    std::atomic<const InternedName*> names[1u << kUserNamePageBits] = {};
};

struct UserNameMiddle
{
    std::atomic<UserNameLeaf*> leaves[1u << kUserNamePageBits] = {};
};

// Called under the lock only; the made page joins the owner's list.
template <class Page> Page& GetOrMakePage(std::atomic<Page*>& slot, std::vector<std::unique_ptr<Page>>& made)
{
    Page* page = slot.load(std::memory_order_relaxed);
    if (page == nullptr)
    {
        page = made.emplace_back(std::make_unique<Page>()).get();
        slot.store(page, std::memory_order_release);
    }
    return *page;
}

struct PropertyNameRegistry
{
    std::mutex lock;
    std::atomic<InternedNameTable*> table{nullptr};
    std::atomic<UserNameMiddle*> userNames[1u << kUserNamePageBits] = {};
    // Owned under the lock: every name, the user-name pages, the tables replaced while readers may
    // hold them.
    std::vector<std::unique_ptr<InternedName>> names;
    std::vector<std::unique_ptr<UserNameMiddle>> middlePages;
    std::vector<std::unique_ptr<UserNameLeaf>> leafPages;
    uint32_t userNameTopsUsed = 0; // the top slots below this may hold a page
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
    const uint32_t id = static_cast<uint32_t>(name->id);
    const uint32_t top = id >> (2 * kUserNamePageBits);
    registry.userNameTopsUsed = std::max(registry.userNameTopsUsed, top + 1);
    UserNameMiddle& middle = GetOrMakePage(registry.userNames[top], registry.middlePages);
    UserNameLeaf& leaf =
        GetOrMakePage(middle.leaves[(id >> kUserNamePageBits) & kUserNamePageMask], registry.leafPages);
    leaf.names[id & kUserNamePageMask].store(name, std::memory_order_release);
}

const InternedName* FindUserName(const PropertyNameRegistry& registry, int32_t userID)
{
    const uint32_t id = static_cast<uint32_t>(userID);
    const UserNameMiddle* middle = registry.userNames[id >> (2 * kUserNamePageBits)].load(std::memory_order_acquire);
    if (middle == nullptr)
        return nullptr;
    const UserNameLeaf* leaf = middle->leaves[(id >> kUserNamePageBits) & kUserNamePageMask].load(std::memory_order_acquire);
    return leaf != nullptr ? leaf->names[id & kUserNamePageMask].load(std::memory_order_acquire) : nullptr;
}

int32_t InternLocked(PropertyNameRegistry& registry, std::string_view text, uint64_t hash)
{
    if (registry.currentTable == nullptr)
    {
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
        const InternedName* name = FindUserName(ThePropertyNameRegistry(), index);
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

namespace
{
std::atomic<uint32_t> s_CleanupCount{0};
}

uint32_t FastPropertyName::CleanupCount()
{
    return s_CleanupCount.load(std::memory_order_relaxed);
}

void FastPropertyName::Cleanup()
{
    PropertyNameRegistry& registry = ThePropertyNameRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    s_CleanupCount.fetch_add(1, std::memory_order_relaxed);
    registry.table.store(nullptr, std::memory_order_release);
    for (uint32_t top = 0; top < registry.userNameTopsUsed; ++top)
        registry.userNames[top].store(nullptr, std::memory_order_relaxed);
    registry.userNameTopsUsed = 0;
    registry.currentTable.reset();
    // Their memory too: after cleanup the names hold nothing.
    std::vector<std::unique_ptr<InternedNameTable>>().swap(registry.retiredTables);
    std::vector<std::unique_ptr<InternedName>>().swap(registry.names);
    std::vector<std::unique_ptr<UserNameMiddle>>().swap(registry.middlePages);
    std::vector<std::unique_ptr<UserNameLeaf>>().swap(registry.leafPages);
}

uint32_t ComputePropertyNameHash(const char* name)
{
    return CRC32Of(name, std::strlen(name)) & 0x0FFFFFFFu;
}
}
