/*
 * Moves buffers round a loop: GetBuffer hands one out, an upload or mapping fills it, MarkUsed
 * stamps it, and Release passes it to Give, which parks or frees it by that stamp. The stamps come
 * from the pool's frame counter, which OnFrame advances, so both reuse and ageing stand still
 * unless OnFrame runs every frame. The pool keeps no list of the buffers it has handed out; until
 * Release they belong to the caller.
 */
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VertexAttribs.h"
#include "Runtime/ObjectModel/Memory/AllocationTracker.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

namespace
{
struct KindInfo
{
    GLenum target;
    GLenum usage;
};
// Indexed by kind, so the rows must follow the order of DataBufferKindGLES30: kind 4 gives an
// element array buffer with dynamic usage.
const KindInfo kKinds[kDataBufferKindCount] = {
    {GL_ARRAY_BUFFER, GL_STATIC_DRAW},          {GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_STATIC_COPY}, {GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW}, {GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW},
};

bool IsValidKind(int kind)
{
    return kind >= 0 && kind < kDataBufferKindCount;
}

// Buffers are accounted under their GL name with the top bits 0xC.
const void* TrackerKey(unsigned name)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(name | 0xC0000000u));
}
}

DataBufferGLES30::DataBufferGLES30(DataBufferPoolGLES30& pool, int size, int kind)
    : m_Pool(pool), m_Size(size), m_Kind(kind), m_Target(GL_COPY_WRITE_BUFFER), m_Usage(GL_DYNAMIC_DRAW)
{
    if (IsValidKind(kind))
    {
        m_Target = kKinds[kind].target;
        m_Usage = kKinds[kind].usage;
    }
    else
    {
        LogPrintf("ERROR: Invalid DataBufferGLES30 binding: %d", kind);
        LogPrintf("ERROR: Invalid DataBufferGLES30 usage: %d", kind);
    }
    // Only the name exists now. m_Size is the size asked for, and m_HasStorage stays false until
    // RecordStorage, which tells Map and UploadRange to allocate m_Size bytes first.
    glGenBuffers(1, &m_Name);
}

DataBufferGLES30::~DataBufferGLES30()
{
    // ForgetName leaves 0 here, which is how a buffer is destroyed without a GL call once its
    // context is gone.
    if (m_Name == 0)
        return;
    AllocationTracker::Unregister(TrackerKey(m_Name));
    // The binding record must drop the name before GL frees it: GL may reuse the number, and a
    // stale record would then match a different buffer.
    GLES3ForgetBuffer(m_Name);
    glDeleteBuffers(1, &m_Name);
}

void DataBufferGLES30::ForgetName()
{
    // The tracker key is made from the name, so it has to be unregistered before the name is
    // zeroed.
    if (m_Name != 0)
        AllocationTracker::Unregister(TrackerKey(m_Name));
    m_Name = 0;
}

void DataBufferGLES30::Release()
{
    // Give may delete this object at once, so nothing may touch it after the call.
    m_Pool.Give(this);
}

// The draws' two targets are bound through the device's record of them.
void DataBufferGLES30::Bind() const
{
    BindName(m_Name);
}

void DataBufferGLES30::Unbind() const
{
    BindName(0);
}

void DataBufferGLES30::BindName(unsigned name) const
{
    if (m_Target == GL_ARRAY_BUFFER)
        GLES3BindArrayBuffer(name);
    else if (m_Target == GL_ELEMENT_ARRAY_BUFFER)
        GLES3BindElementBuffer(name);
    else
        glBindBuffer(m_Target, name);
}

// Storage only grows here: with 256 bytes, a request for 200 changes nothing, while 300 allocates
// anew and loses the old contents.
void DataBufferGLES30::EnsureStorage(int size)
{
    if (!m_HasStorage || m_Size < size)
        Allocate(size);
}

void DataBufferGLES30::Upload(int size, const void* data)
{
    Bind();
    glBufferData(m_Target, size, data, m_Usage);
    Unbind();
    RecordStorage(size);
}

// Shared by Upload and by callers that gave the buffer its storage themselves. The old tracker
// entry goes first because the key stays the same when the size changes.
void DataBufferGLES30::RecordStorage(int size)
{
    m_Size = size;
    m_AllocationFrame = m_Pool.GetFrame();
    m_HasStorage = true;
    AllocationTracker::Unregister(TrackerKey(m_Name));
    AllocationTracker::Register(TrackerKey(m_Name), static_cast<size_t>(std::max(size, 0)), this, __FILE__, __LINE__);
}

void DataBufferGLES30::UploadRange(int offset, int length, const void* data)
{
    // Comparing the length with m_Size - offset avoids the sum offset + length, which could
    // overflow. In 100 bytes, 60+40 passes and 60+41 is refused.
    if (offset < 0 || length < 0 || offset > m_Size || length > m_Size - offset)
    {
        ErrorStringFormat("Buffer range %d+%d does not fit a buffer of %d bytes", offset, length, m_Size);
        return;
    }
    if (!m_HasStorage)
    {
        // A write of the whole buffer allocates and fills it in one call; a partial one needs
        // storage for all m_Size bytes first.
        if (offset == 0 && length == m_Size)
        {
            Upload(length, data);
            return;
        }
        Allocate(m_Size);
    }
    Bind();
    if (GetGraphicsCaps().glesBuffersWrittenByMapping)
    {
        const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        void* mapped = glMapBufferRange(m_Target, offset, length, access);
        // A refused mapping is reported, never written through.
        if (mapped != nullptr)
        {
            std::memcpy(mapped, data, static_cast<size_t>(length));
            glUnmapBuffer(m_Target);
        }
        else
            ErrorString("Mapping a buffer for writing failed");
    }
    else
        glBufferSubData(m_Target, offset, length, data);
    Unbind();
    m_WriteFrame = m_Pool.GetFrame();
}

// Mapping goes through the copy-write target: an element buffer bound for it would land in
// whichever vertex array object is bound, and the draws' cached binding may not be what GL holds,
// so a buffer could be unmapped under another's name and stay mapped.
void* DataBufferGLES30::Map(int offset, int length, uint32_t access)
{
    if (!m_HasStorage)
        Allocate(m_Size);
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_Name);
    void* mapped = glMapBufferRange(GL_COPY_WRITE_BUFFER, offset, length, access);
    // A mapping belongs to the buffer object, not to the target, so it survives this unbind;
    // FlushMappedRange and Unmap bind the name again to reach it.
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return mapped;
}

// The offset counts from the start of the mapped range, not of the buffer: after Map(256, 128,
// ...), flushing 0 and 64 covers bytes 256 to 319. GL accepts this only for a mapping made with
// the explicit-flush bit.
void DataBufferGLES30::FlushMappedRange(int offset, int length)
{
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_Name);
    glFlushMappedBufferRange(GL_COPY_WRITE_BUFFER, offset, length);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void DataBufferGLES30::Unmap()
{
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_Name);
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    m_WriteFrame = m_Pool.GetFrame();
}

void DataBufferGLES30::MarkWritten()
{
    m_WriteFrame = m_Pool.GetFrame();
}

// IsInFlight looks at this stamp alone, so a draw that reads the buffer without marking it lets
// the pool hand it out too early.
void DataBufferGLES30::MarkUsed()
{
    m_UseFrame = m_Pool.GetFrame();
}

bool DataBufferGLES30::IsInFlight() const
{
    // Used in frame 10, it is in flight in 10 and 11 and free in 12. The unsigned difference stays
    // right when the counter wraps.
    return m_Pool.GetFrame() - m_UseFrame < 2u;
}

DataBufferPoolGLES30& DataBufferPoolGLES30::Get()
{
    static DataBufferPoolGLES30* pool = new DataBufferPoolGLES30();
    return *pool;
}

DataBufferPoolGLES30::~DataBufferPoolGLES30()
{
    ReleaseAll();
}

DataBufferGLES30* DataBufferPoolGLES30::GetBuffer(int size, int kind)
{
    if (IsValidKind(kind))
    {
        auto& free = m_Free[kind];
        // A request for 100 takes the smallest free buffer of 100 to 199 bytes, which keeps its
        // own size and old contents. Doubling in 64 bits cannot overflow, and a size of 0 never
        // matches, so it gets a new buffer.
        auto found = free.lower_bound(size);
        // Twice the size or more wastes too much: a new buffer instead.
        if (found != free.end() && static_cast<int64_t>(found->first) < 2 * static_cast<int64_t>(size))
        {
            DataBufferGLES30* buffer = found->second;
            free.erase(found);
            return buffer;
        }
    }
    return new DataBufferGLES30(*this, size, kind);
}

// Takes ownership, so a buffer may be given back only once; a second time would list it twice and
// later delete it twice.
void DataBufferPoolGLES30::Give(DataBufferGLES30* buffer)
{
    if (buffer == nullptr)
        return;
    // No free list holds an invalid kind.
    if (!IsValidKind(buffer->GetKind()))
    {
        delete buffer;
        return;
    }
    if (buffer->IsInFlight())
        m_Waiting.push_back(buffer);
    else
        m_Free[buffer->GetKind()].emplace(buffer->GetSize(), buffer);
}

void DataBufferPoolGLES30::OnFrame()
{
    m_Frame++;
    for (size_t i = 0; i < m_Waiting.size();)
    {
        DataBufferGLES30* buffer = m_Waiting[i];
        if (buffer->IsInFlight())
        {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved buffer is checked next. The
        // order of waiting buffers is not kept.
        m_Waiting[i] = m_Waiting.back();
        m_Waiting.pop_back();
        m_Free[buffer->GetKind()].emplace(buffer->GetSize(), buffer);
    }
    if (m_Frame % 10 == 0)
        AgeOut();
}

void DataBufferPoolGLES30::AgeOut()
{
    for (auto& free : m_Free)
        for (auto it = free.begin(); it != free.end();)
        {
            DataBufferGLES30* buffer = it->second;
            const float unused = static_cast<float>(m_Frame - buffer->GetUseFrame());
            // About one point per 6000 bytes, at most 50, added to the frames unused. A
            // 60,000-byte buffer weighs about 10 and goes after some 49 unused frames, one of
            // 300,000 bytes or more after about 9, at the next tenth-frame check.
            const float sizeWeight = std::min(static_cast<float>(buffer->GetSize()) * 0.00016666666f, 50.0f);
            if (unused + sizeWeight >= 59.0f)
            {
                it = free.erase(it);
                delete buffer;
            }
            else
                ++it;
        }
}

void DataBufferPoolGLES30::ReleaseAll()
{
    auto forget = [](DataBufferGLES30* buffer) {
        // Zeroing the name first keeps the destructor from calling GL. Buffers still held by
        // callers are in neither list and keep their names.
        buffer->ForgetName();
        delete buffer;
    };
    for (DataBufferGLES30* buffer : m_Waiting)
        forget(buffer);
    m_Waiting.clear();
    for (auto& free : m_Free)
    {
        for (auto& [size, buffer] : free)
            forget(buffer);
        free.clear();
    }
}
