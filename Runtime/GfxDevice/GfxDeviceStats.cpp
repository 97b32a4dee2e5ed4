/*
 * Accumulates draw, batch and timing figures in a plain record and derives an estimate of screen
 * memory from the screen parameters. Draw calls are turned into primitive counts by topology and
 * added to running totals, which grow until a reset clears them. The copy functions move the
 * record in two halves, draw figures and state figures, and leave the screen fields and the
 * running timer of the destination alone. Frame timing needs a begin call before either end call,
 * because both ends measure from the same start time.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include "Platform/System/MonotonicClock.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// A negative value for any of the last four keeps what was stored before, so a caller can resize
// the screen without knowing its formats. The byte estimate is refreshed on each call.
void GfxDeviceStats::SetScreenParams(int width, int height, int sampleColorBytes, int colorBytes, int depthBytes,
                                     int samples)
{
    screenWidth = width;
    screenHeight = height;
    if (sampleColorBytes >= 0)
        screenSampleColorBytes = sampleColorBytes;
    if (colorBytes >= 0)
        screenColorBytes = colorBytes;
    if (depthBytes >= 0)
        screenDepthBytes = depthBytes;
    if (samples >= 0)
        screenSamples = samples;
    RecomputeScreenBytes();
}

void GfxDeviceStatsData::RecomputeScreenBytes()
{
    // A stored sample count of 0 means no multisampling and still costs one sample per pixel.
    int32_t samples = screenSamples < 1 ? 1 : screenSamples;
    // 32-bit arithmetic, wrapping as the stored field does.
    uint32_t perPixel = static_cast<uint32_t>(screenColorBytes) +
                        static_cast<uint32_t>(samples) *
                            (static_cast<uint32_t>(screenSampleColorBytes) + static_cast<uint32_t>(screenDepthBytes));
    // Colour is counted once for the resolved image, while sample colour and depth are counted per
    // sample. The defaults give 64 * 64 * (4 + 1 * (4 + 4)) = 49152, the 0xC000 the field starts
    // with; 4 samples would give 64 * 64 * 36 = 147456.
    screenBytes = static_cast<int32_t>(static_cast<uint32_t>(screenWidth) * static_cast<uint32_t>(screenHeight) *
                                       perPixel);
}

// Both frame times survive this reset; frameTime is cleared by ResetStateCounters.
void GfxDeviceStatsData::ResetDrawCounters()
{
    renderTargetChanges = vertexBufferUploads = vertexBufferUploadBytes = 0;
    indexBufferUploads = indexBufferUploadBytes = 0;
    drawCalls = primitives = primitivesSent = vertices = 0;
    batches = batchedDrawCalls = batchedPrimitives = batchedVertices = 0;
    drawTime = batchTime = reservedCounter = 0;
    shadowCasters = 0;
    for (int32_t& counter : stateCounters)
        counter = 0;
}

void GfxDeviceStatsData::ResetStateCounters()
{
    shadowCasters = 0;
    for (int32_t& counter : stateCounters)
        counter = 0;
    frameTime = 0.0f;
}

// Carries renderThreadFrameTime with the draw half, whereas frameTime travels with
// CopyStateChangeStats. A counter added to the record has to be added to one of the two by hand.
void GfxDeviceStats::CopyDrawStats(GfxDeviceStats& destination, const GfxDeviceStats& source)
{
    destination.renderTargetChanges = source.renderTargetChanges;
    destination.vertexBufferUploads = source.vertexBufferUploads;
    destination.vertexBufferUploadBytes = source.vertexBufferUploadBytes;
    destination.indexBufferUploads = source.indexBufferUploads;
    destination.indexBufferUploadBytes = source.indexBufferUploadBytes;
    destination.drawCalls = source.drawCalls;
    destination.primitives = source.primitives;
    destination.primitivesSent = source.primitivesSent;
    destination.vertices = source.vertices;
    destination.batches = source.batches;
    destination.batchedDrawCalls = source.batchedDrawCalls;
    destination.batchedPrimitives = source.batchedPrimitives;
    destination.batchedVertices = source.batchedVertices;
    destination.drawTime = source.drawTime;
    destination.batchTime = source.batchTime;
    destination.reservedCounter = source.reservedCounter;
    destination.renderThreadFrameTime = source.renderThreadFrameTime;
}

void GfxDeviceStats::CopyStateChangeStats(GfxDeviceStats& destination, const GfxDeviceStats& source)
{
    destination.shadowCasters = source.shadowCasters;
    // The bound must match the length of stateCounters.
    for (int i = 0; i < 4; ++i)
        destination.stateCounters[i] = source.stateCounters[i];
    destination.frameTime = source.frameTime;
}

void GfxDeviceStatsData::BeginFrameTiming()
{
    isTiming = true;
    frameStartTime = GetMachTimeSeconds();
}

void GfxDeviceStatsData::EndFrameTiming()
{
    isTiming = false;
    // Adds to the earlier value, so several begin and end pairs sum up until ResetStateCounters.
    // The sum is formed in double and narrowed to float once.
    frameTime = static_cast<float>(static_cast<double>(frameTime) + (GetMachTimeSeconds() - frameStartTime));
}

// Same measurement as EndFrameTiming, but summed into renderThreadFrameTime.
void GfxDeviceStatsData::EndClientFrameTiming()
{
    isTiming = false;
    renderThreadFrameTime =
        static_cast<float>(static_cast<double>(renderThreadFrameTime) + (GetMachTimeSeconds() - frameStartTime));
}

namespace
{
// Counts come from callers (and, through the render thread, from a command stream): the counters
// wrap like the 32-bit counters they are instead of overflowing.
void AddCount(int32_t& counter, int value)
{
    // Unsigned addition is defined modulo 2^32, so 2147483647 plus 1 becomes -2147483648, and a
    // negative value subtracts as expected.
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + static_cast<uint32_t>(value));
}
} // namespace

// For example, 36 indices as triangles are booked as one draw of 12 primitives.
void GfxDeviceStatsData::AddDrawCall(int count, int topology, int vertexCount, int64_t ticks)
{
    AddDraw(GetPrimitiveCount(count, topology), vertexCount, ticks);
}

void GfxDeviceStatsData::AddDraw(int primitiveCount, int vertexCount, int64_t ticks)
{
    AddCount(drawCalls, 1);
    AddCount(primitives, primitiveCount);
    AddCount(primitivesSent, primitiveCount);
    AddCount(vertices, vertexCount);
    drawTime += ticks;
}

void GfxDeviceStatsData::AddBatch(int mergedParts, int primitiveCount, int vertexCount, int64_t ticks)
{
    AddCount(batches, 1);
    AddCount(batchedDrawCalls, mergedParts);
    AddCount(batchedPrimitives, primitiveCount);
    AddCount(batchedVertices, vertexCount);
    batchTime += ticks;
}

int GetPrimitiveCount(int count, int topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return count / 3;
    case kPrimitiveTriangleStripDeprecated:
        return count - 2;
    case kPrimitiveQuads:
        // Dividing first drops an incomplete quad: 10 vertices hold 2 whole quads, counted as 4
        // triangles.
        return count / 4 * 2;
    case kPrimitiveLines:
        return count / 2;
    case kPrimitiveLineStrip:
        // Each vertex after the first adds a line, so 5 vertices make 4.
        return count - 1;
    case kPrimitivePoints:
        return count;
    default:
        return 0;
    }
}
