#pragma once
// The OpenGL ES 3.0 uniform buffers: one GL buffer per distinct (block name, size), mirrored in
// memory, written as values change and uploaded and bound right before a draw.

#include <cstddef>
#include <cstdint>
#include <vector>

class ConstantBufferSetGLES
{
public:
    static constexpr int kBindingPoints = 16;

    ConstantBufferSetGLES() = default;
    ConstantBufferSetGLES(const ConstantBufferSetGLES&) = delete;
    ConstantBufferSetGLES& operator=(const ConstantBufferSetGLES&) = delete;
    ~ConstantBufferSetGLES() { Clear(); }

    // Creates the buffer when the (name, size) pair is new.
    void Register(int32_t nameID, uint32_t size);
    // The buffer's index, or -1; a found buffer takes the binding point when it is not negative.
    int Find(int32_t nameID, int bindingPoint, uint32_t size);
    void ResetBindings();
    // Something else bound the point: the next commit binds it again.
    void ForgetBoundBuffer(int bindingPoint) { m_BoundBuffers[bindingPoint] = ~0u; }
    // GL's bindings are unknown (state changed behind the device): the next commit binds every point.
    void ForgetBoundBuffers();
    // Copies a value into the buffer's mirror and marks it dirty when the bytes differ. Writes
    // that would reach past the buffer change nothing.
    void SetBytes(int index, uint32_t offset, const void* source, uint32_t length);
    // Uploads the dirty buffers whole and binds those whose binding point holds another buffer.
    void Commit();
    void Clear();

    size_t GetBufferCount() const { return m_Buffers.size(); }
    unsigned GetGLBuffer(int index) const { return m_Buffers[index].buffer; }
    bool IsDirty(int index) const { return m_Buffers[index].dirty; }

private:
    struct Buffer
    {
        int32_t nameID;
        uint32_t size;
        std::vector<uint8_t> data;
        unsigned buffer;
        int16_t bindingPoint;
        bool dirty;
    };
    int IndexOf(int32_t nameID, uint32_t size) const;

    // Keyed on the whole pair: a name ID or size beyond 16 bits must not alias another buffer.
    std::vector<Buffer> m_Buffers;
    unsigned m_BoundBuffers[kBindingPoints] = {};
};
