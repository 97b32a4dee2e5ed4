#pragma once
// RenderBufferManager: the process-wide pool of render textures that rendering borrows for a frame
// or less. Given-back textures wait in a free list, oldest first, and go to the next request that
// matches them exactly; those not taken again within the frames a collection allows are destroyed.

#include "Runtime/ObjectModel/Memory/MemoryPoolAllocator.h"

#include <functional>
#include <list>
#include <set>

class RenderTexture;

// Flags of RenderBufferManager::GetTempBuffer.
enum TempBufferFlags : int
{
    kTempBufferCube = 1 << 0,
    // The caller does not need the old contents: a reused texture discards them.
    kTempBufferDiscardContents = 1 << 1,
    // The texture's depth surface option; part of the match.
    kTempBufferDepthOption = 1 << 2,
};

// sRGB choices of a request.
enum TempBufferReadWrite : int
{
    kTempBufferReadWriteDefault = 0,
    kTempBufferReadWriteLinear = 1,
    kTempBufferReadWriteSRGB = 2,
};

class RenderBufferManager
{
public:
    RenderBufferManager() = default;
    ~RenderBufferManager() { Cleanup(); }
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    static void InitializeGlobal();
    static void CleanupGlobal();
    // The pool, made on first use.
    static RenderBufferManager& Get();

    // A texture of the description, reused or made; null for a description that cannot be had.
    // A width or height below 1 takes the current camera's size (divided by -value when negative).
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, int flags,
                                 int readWrite = kTempBufferReadWriteDefault, int antiAliasing = 1);
    // Back into the free list, surfaces and contents kept; an error for one not handed out.
    void ReleaseTempBuffer(RenderTexture* texture);
    // Advances the frame and destroys the free textures older than maxAge frames; forgets handed-out
    // ones destroyed by others.
    void GarbageCollect(int maxAge);
    // Destroys every pooled texture, handed out or free.
    void Cleanup();

    int GetCurrentFrame() const { return m_CurrentFrame; }
    size_t GetFreeCount() const { return m_Free.size(); }
    size_t GetTakenCount() const { return m_Taken.size(); }

private:
    struct FreeNode
    {
        int frame;
        int instanceID;
    };
    std::list<FreeNode, MemoryPoolAllocator<FreeNode>> m_Free;
    std::set<int, std::less<int>, MemoryPoolAllocator<int>> m_Taken;
    int m_TempBufferCounter = 0;
    int m_CurrentFrame = 0;
};

RenderBufferManager& GetRenderBufferManager();
