#pragma once
// Per-device rendering statistics: draw and batch counters of the frame, timings, and an estimate
// of back-buffer and render-texture memory.

#include <cstdint>

// The record's data and what only touches it, in a plain base: each access to a member of a
// polymorphic class takes the sanitizer's dynamic-type check, and devices count on every draw.
struct GfxDeviceStatsData
{
    // Zeroes the draw counters and the state counters.
    void ResetDrawCounters();
    // Zeroes the state counters and frameTime.
    void ResetStateCounters();
    void BeginFrameTiming();
    void EndFrameTiming();
    void EndClientFrameTiming();

    // One draw of count indices (or vertices) with a topology, and its ticks when measured.
    void AddDrawCall(int count, int topology, int vertexCount, int64_t ticks);
    // One draw whose primitives the caller counted.
    void AddDraw(int primitiveCount, int vertexCount, int64_t ticks);
    // One batch: (1, merged parts, primitives, vertices) and its ticks.
    void AddBatch(int mergedParts, int primitives, int vertexCount, int64_t ticks);

    // Draw counters.
    int32_t renderTargetChanges = 0;
    int32_t vertexBufferUploads = 0;
    int32_t vertexBufferUploadBytes = 0;
    int32_t indexBufferUploads = 0;
    int32_t indexBufferUploadBytes = 0;
    int32_t drawCalls = 0;
    int32_t primitives = 0;
    int32_t primitivesSent = 0;
    int32_t vertices = 0;
    int32_t batches = 0;
    int32_t batchedDrawCalls = 0;
    int32_t batchedPrimitives = 0;
    int32_t batchedVertices = 0;
    int64_t drawTime = 0;
    int64_t batchTime = 0;
    int64_t reservedCounter = 0;
    // State counters.
    int32_t shadowCasters = 0;
    int32_t stateCounters[4] = {};
    // Screen.
    int32_t screenWidth = 64;
    int32_t screenHeight = 64;
    int32_t screenColorBytes = 4;
    int32_t screenSampleColorBytes = 4;
    int32_t screenDepthBytes = 4;
    int32_t screenSamples = 0;
    int32_t screenBytes = 0xC000;
    int64_t renderTextureBytes = 0;
    // Timing.
    double frameStartTime = 0.0;
    float frameTime = 0.0f;
    float renderThreadFrameTime = 0.0f;
    bool isTiming = false;

protected:
    void RecomputeScreenBytes();
};

class GfxDeviceStats : public GfxDeviceStatsData
{
public:
    virtual ~GfxDeviceStats() = default;

    // Stores width and height; each of the next four only when it is 0 or more.
    virtual void SetScreenParams(int width, int height, int sampleColorBytes, int colorBytes, int depthBytes,
                                 int samples);
    // Nothing; the render thread calls it before copying the record.
    virtual void UpdateHook(int) {}

    static void CopyDrawStats(GfxDeviceStats& destination, const GfxDeviceStats& source);
    static void CopyStateChangeStats(GfxDeviceStats& destination, const GfxDeviceStats& source);
};
