/*
 * Keeps a recorded run of commands and refreshes the shader property values inside its bytes. With
 * a render thread, WritePatchValues puts the values in the stream after a call and
 * ApplyPatchesFromStream copies them into the bytes on the reading side; without one, PatchInPlace
 * does both steps at once. All three walk the same two patch lists, floats before vectors, because
 * nothing in the stream tells which value belongs to which patch.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

#include "Runtime/GfxDevice/Threaded/CommandRingBuffer.h"
#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"

#include <algorithm>
#include <cstring>

namespace
{
// Through the property's storage, or by its ID in the global sheet when it was not found then.
const float* CurrentValue(const ValuePatch& patch, bool vector)
{
    if (patch.value != nullptr)
        return static_cast<const float*>(patch.value);
    int source = 0;
    const Fragmora::DevicePropertySheet& global = Fragmora::GlobalDevicePropertySheet();
    const int32_t id = static_cast<int32_t>(patch.propertyID);
    return vector ? global.LookupVector(id, source) : global.LookupFloat(id, source);
}

constexpr uint32_t kFloatSize = 4;
constexpr uint32_t kVectorSize = 16;
} // namespace

ThreadedDisplayList::ThreadedDisplayList(const void* bytes, uint32_t size,
                                         std::vector<ThreadedDisplayList*> calledLists, const GfxPatchLists* patches)
    : m_Data(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size),
      m_CalledLists(std::move(calledLists))
{
    // A list that calls nothing stays at 1; one that calls lists of depth 1 and 3 gets max(1, 2,
    // 4) = 4.
    for (const ThreadedDisplayList* called : m_CalledLists)
        m_NestingDepth = std::max(m_NestingDepth, called->GetNestingDepth() + 1);
    if (patches == nullptr)
        return;
    // Only patches that lie inside the bytes are kept, so a replay never writes outside them.
    for (const ValuePatch& patch : patches->floats)
        if (uint64_t{patch.offset} + kFloatSize <= size)
            m_FloatPatches.push_back(patch);
    // The sum is 64-bit so that a large 32-bit offset cannot wrap past the test. With size 64, a
    // vector at 48 is kept (48 + 16 = 64) and one at 52 is dropped.
    for (const ValuePatch& patch : patches->vectors)
        if (uint64_t{patch.offset} + kVectorSize <= size)
            m_VectorPatches.push_back(patch);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_CalledLists)
        list->Release();
}

void ThreadedDisplayList::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means the last reference is gone.
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

void ThreadedDisplayList::WritePatchValues(CommandRingBuffer& stream) const
{
    // Sizes and alignment must match the reads in ApplyPatchesFromStream, or everything after the
    // first mismatch is read from the wrong place.
    for (const ValuePatch& patch : m_FloatPatches)
        memcpy(stream.GetWriteDataPointer(kFloatSize, CommandRingBuffer::kItemAlignment), CurrentValue(patch, false),
               kFloatSize);
    for (const ValuePatch& patch : m_VectorPatches)
        memcpy(stream.GetWriteDataPointer(kVectorSize, CommandRingBuffer::kItemAlignment), CurrentValue(patch, true),
               kVectorSize);
}

bool ThreadedDisplayList::ApplyPatchesFromStream(CommandRingBuffer& stream)
{
    for (const ValuePatch& patch : m_FloatPatches)
    {
        const void* value = stream.GetReadDataPointer(kFloatSize, CommandRingBuffer::kItemAlignment);
        // Patches applied before a short read stay written, so after false the bytes mix new and
        // old values.
        if (value == nullptr)
            return false;
        memcpy(m_Data.data() + patch.offset, value, kFloatSize);
    }
    for (const ValuePatch& patch : m_VectorPatches)
    {
        const void* value = stream.GetReadDataPointer(kVectorSize, CommandRingBuffer::kItemAlignment);
        if (value == nullptr)
            return false;
        memcpy(m_Data.data() + patch.offset, value, kVectorSize);
    }
    return true;
}

void ThreadedDisplayList::PatchInPlace()
{
    for (const ValuePatch& patch : m_FloatPatches)
        memcpy(m_Data.data() + patch.offset, CurrentValue(patch, false), kFloatSize);
    for (const ValuePatch& patch : m_VectorPatches)
        memcpy(m_Data.data() + patch.offset, CurrentValue(patch, true), kVectorSize);
}
