#pragma once
// One OpenGL ES buffer object with its target, usage and the frames it was last allocated,
// written and used in; and the process-wide pool that recycles buffers by kind and size. A buffer
// given back while the GPU may still read it waits two frames; free buffers left unused are
// deleted after a time that shrinks with their size. Only the thread that owns the context uses
// them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

enum DataBufferKindGLES30 : int32_t
{
    kDataBufferVertexStatic = 0,
    kDataBufferVertexDynamic = 1,
    kDataBufferTransformFeedback = 2,
    kDataBufferIndexStatic = 3,
    kDataBufferIndexDynamic = 4,
    kDataBufferUniformStatic = 5,
    kDataBufferUniformDynamic = 6,
    kDataBufferKindCount = 7,
};

class DataBufferPoolGLES30;

class DataBufferGLES30
{
public:
    // Generates the GL name; no storage yet. An invalid kind is logged and gets
    // GL_COPY_WRITE_BUFFER with GL_DYNAMIC_DRAW.
    DataBufferGLES30(DataBufferPoolGLES30& pool, int size, int kind);
    ~DataBufferGLES30();
    DataBufferGLES30(const DataBufferGLES30&) = delete;
    DataBufferGLES30& operator=(const DataBufferGLES30&) = delete;

    // The context that owned the name is gone: no GL call later.
    void ForgetName();
    // Back to the pool; the caller no longer owns the buffer.
    void Release();
    void Allocate(int size) { Upload(size, nullptr); }
    // Allocates when there is no storage or it is smaller than asked.
    void EnsureStorage(int size);
    // New storage of the size with the data (null: undefined contents).
    void Upload(int size, const void* data);
    void RecordStorage(int size);
    // Writes bytes into the storage, allocating it first when there is none. A range outside the
    // buffer is refused with an error.
    void UploadRange(int offset, int length, const void* data);
    // Null when GL refuses the mapping.
    void* Map(int offset, int length, uint32_t access);
    void FlushMappedRange(int offset, int length);
    void Unmap();
    void MarkWritten();
    void MarkUsed();
    // The GPU may still read it: used in this frame or the one before.
    bool IsInFlight() const;

    unsigned GetName() const { return m_Name; }
    int GetSize() const { return m_Size; }
    int GetKind() const { return m_Kind; }
    uint32_t GetTarget() const { return m_Target; }
    uint32_t GetUsage() const { return m_Usage; }
    bool HasStorage() const { return m_HasStorage; }
    uint32_t GetAllocationFrame() const { return m_AllocationFrame; }
    uint32_t GetWriteFrame() const { return m_WriteFrame; }
    uint32_t GetUseFrame() const { return m_UseFrame; }

private:
    void Bind() const;
    void Unbind() const;
    void BindName(unsigned name) const;

    DataBufferPoolGLES30& m_Pool;
    unsigned m_Name = 0;
    int32_t m_Size;
    int32_t m_Kind;
    uint32_t m_Target;
    uint32_t m_Usage;
    bool m_HasStorage = false;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_WriteFrame = 0;
    uint32_t m_UseFrame = 0;
};

class DataBufferPoolGLES30
{
public:
    // The process's pool, made on the first call and never destroyed.
    static DataBufferPoolGLES30& Get();

    DataBufferPoolGLES30() = default;
    // Frees the records it holds without GL calls (as ReleaseAll).
    ~DataBufferPoolGLES30();
    DataBufferPoolGLES30(const DataBufferPoolGLES30&) = delete;
    DataBufferPoolGLES30& operator=(const DataBufferPoolGLES30&) = delete;

    // The smallest free buffer of the kind that holds the size, unless it is twice as big or more;
    // else a new buffer of exactly the size, without storage.
    DataBufferGLES30* GetBuffer(int size, int kind);
    // A buffer in flight waits; any other becomes free. A buffer of an invalid kind is deleted.
    void Give(DataBufferGLES30* buffer);
    // Ends a frame: waiting buffers out of flight become free; every tenth frame old free buffers
    // are deleted.
    void OnFrame();
    // The context is gone: every held record is freed without GL calls.
    void ReleaseAll();

    uint32_t GetFrame() const { return m_Frame; }
    size_t GetWaitingCount() const { return m_Waiting.size(); }
    size_t GetFreeCount(int kind) const { return m_Free[kind].size(); }

private:
    void AgeOut();

    uint32_t m_Frame = 0;
    std::vector<DataBufferGLES30*> m_Waiting;
    // Equal sizes keep their insertion order.
    std::multimap<int, DataBufferGLES30*> m_Free[kDataBufferKindCount];
};
