#pragma once
// The flat render list of one canvas: one entry per attached canvas renderer (two for a mask) and
// one placeholder per nested canvas drawn in it, and the small handles through which renderers find
// their entries. The render data keeps a back-pointer to every handle it linked, so that it can cut
// all links at once.

#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Text/UIVertex.h"

#include <cstdint>
#include <vector>

enum CanvasMaskKind : int32_t
{
    kCanvasEntryNormal = 0,
    kCanvasEntryMask = 1,    // draws the mask and writes its stencil bit
    kCanvasEntryMaskEnd = 2, // clears the stencil bit after the mask's children
};

// One drawable thing of the list, in root-canvas space.
struct CanvasRenderEntry
{
    int32_t material;    // instance ID; 0 takes no part in batching
    int32_t texture;     // instance ID bound as "_MainTex"; 0 for none
    int32_t orderIndex;  // list position of the renderer's main entry; batch-sort tie-break
    Matrix4x4f canvasMatrix;
    Vector3f localBoundsMin;
    Vector3f localBoundsMax;
    Rectf canvasRect;    // x-y box of the local bounds in root-canvas space
    ColorRGBAf color;
    float groupAlpha;
    const UIVertex* vertices; // the renderer's own array, borrowed
    int32_t vertexCount;
    int32_t maskKind;
    uint8_t isNestedCanvas;
};

class CanvasRenderData;

// A renderer's link to its entry; unlinked: null data and -1 in the three integers.
struct CanvasRenderDataHandle
{
    CanvasRenderData* data = nullptr;
    int32_t entryIndex = -1;
    int32_t handleIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsLinked() const { return data != nullptr; }
    void Reset() { *this = CanvasRenderDataHandle(); }
};

class CanvasRenderData
{
public:
    CanvasRenderData() = default;
    ~CanvasRenderData() { Release(*this); }
    CanvasRenderData(const CanvasRenderData&) = delete;
    CanvasRenderData& operator=(const CanvasRenderData&) = delete;

    // Links the handle to a new entry at the end of the list; both flags set.
    static void Init(CanvasRenderDataHandle& handle, CanvasRenderData& data);
    // Unlinks one handle (its entry stays until the next rebuild); both flags set in every case.
    static void Detach(CanvasRenderDataHandle& handle, CanvasRenderData& data);
    // Unlinks every handle still linked here (a handle meanwhile linked elsewhere is left alone) and
    // empties both arrays, keeping their memory; the flags are the caller's.
    static void DetachAll(CanvasRenderData& data);
    // The same, freeing the memory (canvas teardown).
    static void Release(CanvasRenderData& data);

    Matrix4x4f canvasMatrix = Matrix4x4f::identity;
    std::vector<CanvasRenderDataHandle*> handles;
    std::vector<CanvasRenderEntry> entries;
    bool batchesDirty = false;
    bool listDirty = false;
    // Entries whose colour or group alpha alone changed since the last batching: their vertices can
    // be tinted again in place instead of rebuilding the batches.
    std::vector<int32_t> retintEntries;

    void MarkDirty() { batchesDirty = listDirty = true; }

private:
    void ResetLinkedHandles();
};

namespace CanvasRenderList
{
// One more entry, not initialised beyond zero; the canvas fills nested-canvas entries itself.
CanvasRenderEntry& AppendEntry(std::vector<CanvasRenderEntry>& entries);
}

// A fresh entry as a renderer's attach leaves it: white, alpha 1, no vertices, inverted infinite
// bounds; the matrix is written by the transform sync, which always follows an attach.
void InitRenderEntry(CanvasRenderEntry& entry);
