/*
 * Keeps a memory mirror and a GL uniform buffer for a registered pair of name ID and size.
 * Register creates the pair, Find turns it into an index and may give it a binding point, SetBytes
 * writes to the mirror through that index, and Commit brings GL up to date. m_BoundBuffers
 * remembers which GL buffer a point holds, so that Commit can skip bindings already in place.
 */
#include "Runtime/GfxDevice/GLES/ConstantBufferSetGLES.h"

#include "Runtime/ObjectModel/Memory/AllocationTracker.h"

#include <GLES3/gl3.h>

#include <cstdint>

#include <cstring>

namespace
{
// Uniform buffers are accounted under their GL name with the top nibble 0xB.
const void* TrackerKey(unsigned buffer)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(buffer | 0xB0000000u));
}
}

int ConstantBufferSetGLES::IndexOf(int32_t nameID, uint32_t size) const
{
    for (size_t i = 0; i < m_Buffers.size(); ++i)
        if (m_Buffers[i].nameID == nameID && m_Buffers[i].size == size)
            return static_cast<int>(i);
    return -1;
}

void ConstantBufferSetGLES::Register(int32_t nameID, uint32_t size)
{
    if (IndexOf(nameID, size) >= 0)
        return;
    // Starts dirty, because glBufferData with a null pointer leaves the contents undefined; the
    // first Commit uploads the zeros.
    Buffer record = {nameID, size, std::vector<uint8_t>(size, 0), 0, -1, true};
    glGenBuffers(1, &record.buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, record.buffer);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW);
    AllocationTracker::Register(TrackerKey(record.buffer), size, this, __FILE__, __LINE__);
    // Appending keeps earlier indices valid until Clear.
    m_Buffers.push_back(std::move(record));
}

int ConstantBufferSetGLES::Find(int32_t nameID, int bindingPoint, uint32_t size)
{
    int index = IndexOf(nameID, size);
    // A point outside 0 to 15 is ignored, and the index is still returned.
    if (index >= 0 && bindingPoint >= 0 && bindingPoint < kBindingPoints)
        m_Buffers[index].bindingPoint = static_cast<int16_t>(bindingPoint);
    return index;
}

void ConstantBufferSetGLES::ResetBindings()
{
    for (Buffer& buffer : m_Buffers)
        buffer.bindingPoint = -1;
}

void ConstantBufferSetGLES::SetBytes(int index, uint32_t offset, const void* source, uint32_t length)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Buffers.size())
        return;
    Buffer& buffer = m_Buffers[index];
    // Subtracting avoids the overflow that offset + length could have. With size 64 and offset 60,
    // a length of 8 exceeds the remaining 4 and is refused.
    if (offset > buffer.size || length > buffer.size - offset)
        return;
    uint8_t* destination = buffer.data.data() + offset;
    if (std::memcmp(destination, source, length) == 0)
        return;
    std::memcpy(destination, source, length);
    buffer.dirty = true;
}

void ConstantBufferSetGLES::Commit()
{
    for (Buffer& buffer : m_Buffers)
    {
        if (buffer.dirty)
        {
            glBindBuffer(GL_UNIFORM_BUFFER, buffer.buffer);
            // The record's size: a 64 KiB block has no room in a 16-bit field.
            glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(buffer.size), buffer.data.data(), GL_DYNAMIC_DRAW);
        }
        // A buffer without a point is uploaded but not bound.
        if (buffer.bindingPoint >= 0 && m_BoundBuffers[buffer.bindingPoint] != buffer.buffer)
        {
            glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(buffer.bindingPoint), buffer.buffer);
            m_BoundBuffers[buffer.bindingPoint] = buffer.buffer;
        }
        buffer.dirty = false;
    }
}

void ConstantBufferSetGLES::ForgetBoundBuffers()
{
    for (int point = 0; point < kBindingPoints; ++point)
        ForgetBoundBuffer(point);
}

void ConstantBufferSetGLES::Clear()
{
    // GL never hands out buffer name 0, so new buffers get bound even if they reuse a deleted
    // name.
    for (unsigned& bound : m_BoundBuffers)
        bound = 0;
    for (Buffer& buffer : m_Buffers)
        if (buffer.buffer != 0)
        {
            AllocationTracker::Unregister(TrackerKey(buffer.buffer));
            glDeleteBuffers(1, &buffer.buffer);
        }
    m_Buffers.clear();
}
