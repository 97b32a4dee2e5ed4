#include "Runtime/ObjectModel/Utilities/ConstantString.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <algorithm>
#include <atomic>
#include <cstring>

// The count is 32 bits wide so that it cannot wrap with many holders; the label is kept whole.
// Labels are never negative: a negative one marks a block carved from a pool chunk, and is the
// block's distance from the chunk's start, negated.
struct ConstantString::HeapHeader
{
    std::atomic<uint32_t> count;
    int32_t label;
};
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

// The chunk's live strings, plus kPoolHold less the strings carved so far while the pool still
// carves from it: the pool counts what it carves and settles the count once, as it leaves.
struct ConstantStringPool::ChunkHeader
{
    std::atomic<uint32_t> holders;
    int32_t label;
};

namespace
{
// The characters follow the header 8-aligned, so bit 0 of their address is free for the flag.
const size_t kHeaderSize = 8;
// More than a chunk's strings could ever be (each takes at least 16 bytes): the count never reaches
// 0 while the pool holds the chunk, however many of its strings have gone.
const uint32_t kPoolHold = 1u << 30;
static_assert(ConstantStringPool::kChunkBytes / 16 < kPoolHold);

CommonStringTable* g_CommonStringTable = nullptr;

[[maybe_unused]] const int g_CommonStringTableEntry =
    AddRuntimeInitCleanupEntry(0, CommonStringTable::StaticInitialize, CommonStringTable::StaticDestroy, 0);
}

ConstantString::HeapHeader* ConstantString::Header() const
{
    static_assert(sizeof(HeapHeader) == kHeaderSize);
    return reinterpret_cast<HeapHeader*>((m_Word & ~uintptr_t(1)) - kHeaderSize);
}

void ConstantString::Create(const char* text, int32_t label)
{
    Create(text, text != nullptr ? strlen(text) : 0, label);
}

void ConstantString::Create(const char* text, size_t length, int32_t label)
{
    Create(text, length, label, nullptr);
}

void ConstantString::Create(const char* text, size_t length, int32_t label, ConstantStringPool* pool)
{
    Release();
    if (text == nullptr)
        text = "";
    else if (const void* terminator = memchr(text, 0, length))
        length = size_t(static_cast<const char*>(terminator) - text);
    if (CommonStringTable* table = GetCommonStringTable())
    {
        if (const char* entry = table->Find(text, length))
        {
            m_Word = reinterpret_cast<uintptr_t>(entry);
            return;
        }
    }
    char* block = pool != nullptr && pool->GetLabel() == label ? pool->Take(length) : nullptr;
    int32_t labelMark = label;
    if (block != nullptr)
        labelMark = -int32_t(block - reinterpret_cast<char*>(pool->m_Chunk));
    else
        block = static_cast<char*>(AllocLabelled(kHeaderSize + length + 1, label, 16, __FILE__, __LINE__));
    if (block == nullptr)
        return; // exhausted and reported: the name stays null
    // No other thread sees the header yet: set, not stored atomically.
    new (block) HeapHeader{1, labelMark};
    memcpy(block + kHeaderSize, text, length);
    block[kHeaderSize + length] = '\0';
    m_Word = reinterpret_cast<uintptr_t>(block + kHeaderSize) | 1;
}

void ConstantString::Assign(const ConstantString& other)
{
    if (this == &other)
        return;
    Release();
    m_Word = other.m_Word;
    if (IsHeapOwned())
        Header()->count.fetch_add(1);
}

alignas(8) const char ConstantString::kEmptyText[1] = "";

void ConstantString::Release()
{
    if (IsHeapOwned())
    {
        HeapHeader* header = Header();
        if (header->count.fetch_sub(1) == 1)
        {
            const int32_t label = header->label;
            header->~HeapHeader();
            if (label < 0)
                ConstantStringPool::ReleaseInChunk(reinterpret_cast<char*>(header), label);
            else
                FreeLabelled(header, label);
        }
    }
    m_Word = 0;
}

const char* ConstantString::c_str() const
{
    return m_Word != 0 ? reinterpret_cast<const char*>(m_Word & ~uintptr_t(1)) : "";
}

uint32_t ConstantString::GetReferenceCount() const
{
    return IsHeapOwned() ? Header()->count.load() : 0;
}

bool ConstantString::operator==(const char* text) const
{
    return strcmp(c_str(), text != nullptr ? text : "") == 0;
}

ConstantStringPool::~ConstantStringPool()
{
    LeaveChunk();
}

char* ConstantStringPool::Take(size_t length)
{
    static_assert(sizeof(ChunkHeader) == kHeaderSize);
    // Blocks stay 8-aligned, as a string's flag bit needs.
    const size_t bytes = (kHeaderSize + length + 1 + 7) & ~size_t(7);
    if (bytes > kChunkBytes - kHeaderSize)
        return nullptr;
    if ((m_Chunk == nullptr || m_Used + bytes > kChunkBytes) && !OpenChunk())
        return nullptr;
    char* block = reinterpret_cast<char*>(m_Chunk) + m_Used;
    m_Used += bytes;
    ++m_Carved;
    return block;
}

bool ConstantStringPool::OpenChunk()
{
    LeaveChunk();
    void* memory = AllocLabelled(kChunkBytes, m_Label, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return false;
    m_Chunk = new (memory) ChunkHeader{kPoolHold, m_Label};
    m_Used = kHeaderSize;
    m_Carved = 0;
    return true;
}

void ConstantStringPool::LeaveChunk()
{
    if (m_Chunk == nullptr)
        return;
    DropHolders(m_Chunk, kPoolHold - m_Carved);
    m_Chunk = nullptr;
}

void ConstantStringPool::ReleaseInChunk(char* block, int32_t offsetMark)
{
    DropHolders(reinterpret_cast<ChunkHeader*>(block + offsetMark), 1);
}

void ConstantStringPool::DropHolders(ChunkHeader* chunk, uint32_t count)
{
    if (chunk->holders.fetch_sub(count) == count)
    {
        const int32_t label = chunk->label;
        chunk->~ChunkHeader();
        FreeLabelled(chunk, label);
    }
}

struct CommonStringTable::Storage
{
    DynamicArray<char*> entries{kMemDynamicArray};
    size_t longest = 0; // of the entries: most names are longer and need no search
};

CommonStringTable::CommonStringTable() : m_Storage(OVRIN_NEW(Storage, kMemStaticString)()) {}

CommonStringTable::~CommonStringTable()
{
    if (m_Storage == nullptr)
        return;
    for (char* entry : m_Storage->entries)
        if (entry != ConstantString::kEmptyText)
            FreeLabelled(entry, kMemStaticString);
    OVRIN_DELETE(m_Storage, kMemStaticString);
}

const char* CommonStringTable::Find(const char* text) const
{
    return Find(text, strlen(text));
}

const char* CommonStringTable::Find(const char* text, size_t length) const
{
    if (m_Storage == nullptr || length > m_Storage->longest)
        return nullptr;
    // Most names differ from every entry in the first byte: that test spares the call.
    const char first = length != 0 ? text[0] : '\0';
    for (const char* entry : m_Storage->entries)
        if (entry[0] == first && strncmp(entry, text, length) == 0 && entry[length] == '\0')
            return entry;
    return nullptr;
}

const char* CommonStringTable::EmptyString() const
{
    return m_Storage != nullptr && !m_Storage->entries.Empty() ? m_Storage->entries[0] : "";
}

bool CommonStringTable::Add(const char* text)
{
    if (m_Storage == nullptr)
        return false;
    const size_t length = strlen(text);
    char* copy = static_cast<char*>(AllocLabelled(length + 1, kMemStaticString, 16, __FILE__, __LINE__));
    if (copy == nullptr)
        return false;
    memcpy(copy, text, length + 1);
    if (!m_Storage->entries.PushBack(copy))
    {
        FreeLabelled(copy, kMemStaticString);
        return false;
    }
    m_Storage->longest = std::max(m_Storage->longest, length);
    return true;
}

int CommonStringTable::Count() const
{
    return m_Storage != nullptr ? static_cast<int>(m_Storage->entries.Size()) : 0;
}

void CommonStringTable::StaticInitialize()
{
    if (g_CommonStringTable != nullptr)
        return;
    void* memory = OVRIN_MALLOC(kMemStaticString, sizeof(CommonStringTable));
    if (memory == nullptr)
        return;
    g_CommonStringTable = new (memory) CommonStringTable();
    // "" first, as the static text InitEmpty stores without asking the table.
    if (Storage* storage = g_CommonStringTable->m_Storage)
        storage->entries.PushBack(const_cast<char*>(ConstantString::kEmptyText));
    g_CommonStringTable->Add("TextMesh");
}

void CommonStringTable::StaticDestroy()
{
    if (g_CommonStringTable == nullptr)
        return;
    g_CommonStringTable->~CommonStringTable();
    OVRIN_FREE(kMemStaticString, g_CommonStringTable);
    g_CommonStringTable = nullptr;
}

CommonStringTable* GetCommonStringTable()
{
    return g_CommonStringTable;
}
