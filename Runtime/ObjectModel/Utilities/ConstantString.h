#pragma once
// A name that is set rarely and copied often (game objects, named objects, blend-shape channels):
// one word, pointing either at an entry of the common-string table (no allocation, never freed)
// or, with bit 0 set, at the characters of a reference-counted heap block shared by its copies.
// Copies may be made and released on any thread; one ConstantString must not be written on one
// thread while another reads it.

#include <cstddef>
#include <cstdint>

class ConstantStringPool;

class ConstantString
{
public:
    ConstantString() = default;
    ConstantString(const char* text, int32_t label) { Create(text, label); }
    ConstantString(const ConstantString& other) { Assign(other); }
    ConstantString& operator=(const ConstantString& other)
    {
        Assign(other);
        return *this;
    }
    ~ConstantString() { Release(); }

    // The table's entry when it holds an equal string, else a new heap block under label.
    void Create(const char* text, int32_t label);
    // Create from the first length characters of text (which need no terminator); a NUL among
    // them ends the string there, as it ends text for the form above. Null text stands for "".
    void Create(const char* text, size_t length, int32_t label);
    // As above; a new heap block is carved from pool when it has one under label (null: none).
    void Create(const char* text, size_t length, int32_t label, ConstantStringPool* pool);
    // Shares other's text (one more holder of a heap block).
    void Assign(const ConstantString& other);
    // Assign from the ConstantString that is the first field of record.
    void CopyFromRecord(const void* record) { Assign(*static_cast<const ConstantString*>(record)); }
    // The table's empty string. Inline: every game object made starts with it, and a fresh string
    // holds no block to let go of.
    void InitEmpty()
    {
        if (IsHeapOwned())
            Release();
        m_Word = reinterpret_cast<uintptr_t>(kEmptyText);
    }
    // Lets go of the text; the last holder of a heap block frees it. The word becomes null.
    void Release();

    // The text; "" for a released (null) string.
    const char* c_str() const;
    bool IsNull() const { return m_Word == 0; }
    bool IsHeapOwned() const { return (m_Word & 1) != 0; }
    // Holders of the heap block (0 for table entries and null).
    uint32_t GetReferenceCount() const;
    bool operator==(const char* text) const;

private:
    friend class ConstantStringPool;
    friend class CommonStringTable;
    struct HeapHeader;
    // The common table's "" entry: static, so that its address is known without the table; aligned
    // so that bit 0, the heap flag, stays clear.
    alignas(8) static const char kEmptyText[1];
    HeapHeader* Header() const;

    uintptr_t m_Word = 0;
};

// Carves the heap blocks of many strings made one after another (the names of one file's objects)
// out of shared chunks: one allocation for a chunk's worth of names instead of one each. Each string
// keeps its own count and may be released on any thread in any order; a chunk is freed with the
// last of its strings once the pool has moved past it. Filled from one thread at a time.
class ConstantStringPool
{
public:
    explicit ConstantStringPool(int32_t label) : m_Label(label) {}
    ~ConstantStringPool();
    ConstantStringPool(const ConstantStringPool&) = delete;
    ConstantStringPool& operator=(const ConstantStringPool&) = delete;

    int32_t GetLabel() const { return m_Label; }

    static const size_t kChunkBytes = 4096;

private:
    friend class ConstantString;
    struct ChunkHeader;
    // Room for a string's header and length + 1 characters; null when the string does not fit a
    // chunk or no chunk could be had (the caller allocates the string alone).
    char* Take(size_t length);
    // Leaves the chunk for a fresh one; out of line, so that Take's common case inlines into Create.
    [[gnu::noinline]] bool OpenChunk();
    // Lets go of the pool's own hold on its chunk.
    void LeaveChunk();
    // A pooled string's release: its chunk goes when it held the chunk's last string.
    static void ReleaseInChunk(char* block, int32_t offsetMark);
    static void DropHolders(ChunkHeader* chunk, uint32_t count);

    const int32_t m_Label;
    ChunkHeader* m_Chunk = nullptr;
    size_t m_Used = 0;
    uint32_t m_Carved = 0; // strings carved from m_Chunk
};

// The process-wide table of strings that names share without allocating: "" and "TextMesh".
class CommonStringTable
{
public:
    // The first entry equal to text, or null.
    const char* Find(const char* text) const;
    // The first entry equal to the length characters at text (no NUL among them), or null.
    const char* Find(const char* text, size_t length) const;
    const char* EmptyString() const;
    // Appends a copy of text.
    bool Add(const char* text);
    int Count() const;

    // The table's runtime initialisation and clean-up (registered with the runtime list at order 0).
    static void StaticInitialize();
    static void StaticDestroy();

private:
    CommonStringTable();
    ~CommonStringTable();
    struct Storage;
    Storage* m_Storage;
};

// Null before start-up and after shutdown.
CommonStringTable* GetCommonStringTable();
