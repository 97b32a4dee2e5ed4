/*
 * Makes and cuts the links between renderer handles and a canvas's entries. Linking appends to
 * both arrays and stores the two positions in the handle. Cutting one link nulls its slot rather
 * than erasing it, so the positions in the other handles stay right; the bulk calls reset the
 * handles before emptying the arrays that lead to them.
 */
#include "Runtime/UICanvas/CanvasRenderData.h"

#include <limits>

void InitRenderEntry(CanvasRenderEntry& entry)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    entry.material = 0;
    entry.texture = 0;
    entry.orderIndex = 0;
    entry.localBoundsMin = Vector3f(inf, inf, inf);
    entry.localBoundsMax = Vector3f(-inf, -inf, -inf);
    entry.canvasRect = Rectf(0, 0, 0, 0);
    entry.color = ColorRGBAf(1, 1, 1, 1);
    entry.groupAlpha = 1.0f;
    entry.vertices = nullptr;
    entry.vertexCount = 0;
    entry.maskKind = kCanvasEntryNormal;
    entry.isNestedCanvas = 0;
}

CanvasRenderEntry& CanvasRenderList::AppendEntry(std::vector<CanvasRenderEntry>& entries)
{
    if (entries.size() == entries.capacity())
        entries.reserve(entries.empty() ? 1 : entries.size() * 2);
    return entries.emplace_back();
}

void CanvasRenderData::Init(CanvasRenderDataHandle& handle, CanvasRenderData& data)
{
    // Both positions are read before the appends: with 3 entries present the new one gets
    // entryIndex 3.
    handle.handleIndex = int32_t(data.handles.size());
    handle.entryIndex = int32_t(data.entries.size());
    handle.data = &data;
    InitRenderEntry(CanvasRenderList::AppendEntry(data.entries));
    data.handles.push_back(&handle);
    data.MarkDirty();
}

void CanvasRenderData::Detach(CanvasRenderDataHandle& handle, CanvasRenderData& data)
{
    if (handle.data != nullptr)
    {
        CanvasRenderData& linked = *handle.data;
        // Nulls the slot only if it still holds this handle, so a stale index can't cut another
        // renderer's link.
        if (handle.handleIndex >= 0 && size_t(handle.handleIndex) < linked.handles.size() &&
            linked.handles[size_t(handle.handleIndex)] == &handle)
            linked.handles[size_t(handle.handleIndex)] = nullptr;
        handle.Reset();
    }
    data.MarkDirty();
}

void CanvasRenderData::ResetLinkedHandles()
{
    for (CanvasRenderDataHandle* handle : handles)
        if (handle != nullptr && handle->data == this)
            handle->Reset();
}

void CanvasRenderData::DetachAll(CanvasRenderData& data)
{
    data.ResetLinkedHandles();
    data.handles.clear();
    data.entries.clear();
    data.retintEntries.clear();
}

void CanvasRenderData::Release(CanvasRenderData& data)
{
    data.ResetLinkedHandles();
    // Swapping with an empty temporary frees the storage, which clear() would keep.
    std::vector<CanvasRenderDataHandle*>().swap(data.handles);
    std::vector<CanvasRenderEntry>().swap(data.entries);
    std::vector<int32_t>().swap(data.retintEntries);
}
