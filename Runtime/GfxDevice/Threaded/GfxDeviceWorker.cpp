#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstring>

std::atomic<int32_t> g_LastGfxCommand{0};

namespace
{
// Command ids of the stream format (those the interface table does not name the same way).
enum : int32_t
{
    kFirstCommand = 10001,
    kLastCommand = 10163,
    kCmdCPUFence = 10078,
    kCmdQuit = 10099,
    kCmdAcquireThreadOwnership = 10126,
    kCmdReleaseThreadOwnership = 10127,
};

// Payload items, laid out as the stream carries them.
struct ClearItem
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
static_assert(sizeof(ClearItem) == 28);

struct NormalizationItem
{
    int32_t mode;
    uint8_t backface;
    uint8_t padding[3];
};
static_assert(sizeof(NormalizationItem) == 8);

struct LightingFlagsItem
{
    uint8_t on;
    uint8_t flagA;
    uint8_t padding[2];
    int32_t flagB;
};
static_assert(sizeof(LightingFlagsItem) == 8);

struct MaterialItem
{
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emission[4];
    float shininess;
};
static_assert(sizeof(MaterialItem) == 68);

struct SetTextureItem
{
    int32_t stage;
    int32_t unit;
    int32_t samplerUnit;
    int32_t texture;
    int32_t dimension;
    float mipBias;
};
static_assert(sizeof(SetTextureItem) == 24);

struct TextureParamsItem
{
    int32_t texture;
    int32_t dimension;
    int32_t filter;
    int32_t wrap;
    int32_t anisotropy;
    uint8_t hasMips;
    uint8_t padding[3];
    int32_t colorSpace;
};
static_assert(sizeof(TextureParamsItem) == 28);

struct TextureTransformItem
{
    int32_t unit;
    int32_t dimension;
    int32_t texGen;
    uint8_t identity;
    uint8_t padding[3];
    float matrix[16];
};
static_assert(sizeof(TextureTransformItem) == 80);

struct TextureNameItem
{
    int32_t texture;
    uint32_t length; // with the terminating zero
};

struct Vector3Item
{
    float x, y, z;
};

struct TexCoordItem
{
    int32_t unit;
    float x, y, z;
};

struct Ints2
{
    int32_t values[2];
};
struct Ints3
{
    int32_t values[3];
};
struct Ints4
{
    int32_t values[4];
};
struct Floats4
{
    float values[4];
};
struct Floats16
{
    float values[16];
};

bool IsHandled(int32_t command)
{
    switch (command)
    {
    case 10001: case 10003: case 10004: case 10005: case 10006: case 10016: case 10017: case 10018:
    case 10019: case 10020: case 10021: case 10022: case 10023: case 10024: case 10025: case 10026:
    case 10027: case 10031: case 10032: case 10033: case 10034: case 10040: case 10041: case 10043:
    case 10045: case 10056: case 10070: case 10073: case 10074: case 10077: case 10078: case 10079:
    case 10080: case 10081: case 10082: case 10083: case 10084: case 10085: case 10089: case 10090:
    case 10093: case 10094: case 10097: case 10099: case 10126: case 10127: case 10137: case 10162:
    case 10163:
        return true;
    default:
        return false;
    }
}
} // namespace

GfxDeviceWorker::GfxDeviceWorker(int maxDisplayListDepth, CommandRingBuffer* mainStream)
    : m_MaxDisplayListDepth(maxDisplayListDepth), m_CurrentStream(mainStream), m_MainStream(mainStream)
{
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(kRequestQuitAndJoin);
        OVRIN_DELETE(m_Thread, kMemGfxThread);
        SetGfxRenderThreadId();
    }
}

bool GfxDeviceWorker::Start(GfxThreadableDevice* realDevice, bool startThread)
{
    m_RealDevice = realDevice;
    if (!startThread)
        return true;
    m_RealDevice->ReleaseThreadOwnership();
    m_Thread = OVRIN_NEW(Thread, kMemGfxThread)();
    // Linux keeps 15 bytes of a thread name; Thread shortens it where it names the system thread.
    m_Thread->SetName(kThreadName);
    if (!m_Thread->Run(ThreadMain, this))
    {
        OVRIN_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
        return false;
    }
    m_Thread->SetPriority(kRenderThreadPriority);
    return true;
}

int GfxDeviceWorker::ThreadMain(void* userData)
{
    GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(userData);
    worker.m_RealDevice->AcquireThreadOwnership();
    SetGfxRenderThreadId();
    worker.m_RealDevice->ReservedThreadableHook(true);
    while (!worker.m_Quit.load())
    {
        // Re-read for every command: a display-list call or end changes the stream.
        if (!worker.RunCommand(*worker.m_CurrentStream))
            break;
    }
    return 0;
}

void GfxDeviceWorker::WaitOnCPUFence(int32_t fence) const
{
    while (fence - m_PassedFences.load() >= 1 && !m_StreamFailed.load())
        ThreadSleep(0.001);
}

void GfxDeviceWorker::FailStream(int32_t command, const char* reason)
{
    if (m_StreamFailed.exchange(true))
        return;
    if (reason == nullptr)
        ErrorString(FormatLogMessage("Gfx command not handled: %d (Last command: %d)", command,
                                     g_LastGfxCommand.load())
                        .c_str());
    else
        ErrorString(FormatLogMessage("Gfx command stream broken at command %d (Last command: %d): %s", command,
                                     g_LastGfxCommand.load(), reason)
                        .c_str());
    // A main thread waiting for this command's reply or a present must not wait for ever.
    SignalReply();
    SignalPresent();
}

bool GfxDeviceWorker::RunCommand(CommandRingBuffer& stream)
{
    if (m_StreamFailed.load())
        return false;
    // Everything of the previous command is done with; a reader about to block may hand it back.
    stream.MarkReadBoundary();
    int32_t command = 0;
    if (!stream.ReadValue(command))
    {
        FailStream(0, "the stream ends");
        return false;
    }
    if (command < kFirstCommand || command > kLastCommand || !IsHandled(command))
    {
        FailStream(command, nullptr);
        return false;
    }
    if (!Perform(command, stream))
    {
        FailStream(command, "its payload cannot be read");
        return false;
    }
    g_LastGfxCommand.store(command);
    return true;
}

// Every payload item is read before the device is called, so a command cut short calls nothing.
bool GfxDeviceWorker::Perform(int32_t command, CommandRingBuffer& stream)
{
    GfxDevice& device = *m_RealDevice;
    switch (command)
    {
    case 10001:
        device.InvalidateState();
        return true;
    case 10003: {
        int32_t value;
        if (!stream.ReadValue(value))
            return false;
        device.SetDeviceParameter(value);
        return true;
    }
    case 10004: {
        ClearItem item;
        if (!stream.ReadValue(item))
            return false;
        device.Clear(item.flags, item.color, item.depth, item.stencil);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10005:
    case 10006:
    case 10016:
    case 10097: {
        int32_t flag;
        if (!stream.ReadValue(flag))
            return false;
        if (command == 10005)
            device.SetBackfaceMode(flag != 0);
        else if (command == 10006)
            device.SetInvertProjectionMatrix(flag != 0);
        else if (command == 10016)
            device.SetSRGBWrite(flag != 0);
        else
            device.SetWireframe(flag != 0);
        return true;
    }
    case 10017:
    case 10018:
    case 10019: {
        Floats16 matrix;
        if (!stream.ReadValue(matrix))
            return false;
        if (command == 10017)
            device.SetWorldMatrix(matrix.values);
        else if (command == 10018)
            device.SetViewMatrix(matrix.values);
        else
            device.SetProjectionMatrix(Matrix4x4f(matrix.values));
        return true;
    }
    case 10020: {
        float scale;
        if (!stream.ReadValue(scale))
            return false;
        device.SetInverseScale(scale);
        return true;
    }
    case 10021: {
        NormalizationItem item;
        if (!stream.ReadValue(item))
            return false;
        device.SetNormalizationBackface(item.mode, item.backface != 0);
        return true;
    }
    case 10022: {
        LightingFlagsItem item;
        if (!stream.ReadValue(item))
            return false;
        device.SetLightingFlags(item.on != 0, item.flagA != 0, item.flagB != 0);
        return true;
    }
    case 10023: {
        MaterialItem item;
        if (!stream.ReadValue(item))
            return false;
        device.SetMaterial(item.ambient, item.diffuse, item.specular, item.emission, item.shininess);
        return true;
    }
    case 10024:
    case 10043: {
        Floats4 color;
        if (!stream.ReadValue(color))
            return false;
        if (command == 10024)
            device.SetColor(color.values);
        else
            device.SetAmbient(color.values);
        return true;
    }
    case 10025:
    case 10026: {
        Ints4 rect;
        if (!stream.ReadValue(rect))
            return false;
        const int32_t* r = rect.values;
        if (command == 10025)
            device.SetViewport(r[0], r[1], r[2], r[3]);
        else
            device.SetScissorRect(r[0], r[1], r[2], r[3]);
        return true;
    }
    case 10027:
        device.DisableScissor();
        return true;
    case 10031: {
        SetTextureItem item;
        if (!stream.ReadValue(item))
            return false;
        device.SetTexture(item.stage, item.unit, item.samplerUnit, item.texture, item.dimension, item.mipBias);
        return true;
    }
    case 10032: {
        TextureParamsItem item;
        if (!stream.ReadValue(item))
            return false;
        device.SetTextureParams(item.texture, item.dimension, item.filter, item.wrap, item.anisotropy,
                                item.hasMips != 0, item.colorSpace);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10033: {
        TextureTransformItem item;
        if (!stream.ReadValue(item))
            return false;
        device.SetTextureTransform(item.unit, item.dimension, item.texGen, item.identity != 0, item.matrix);
        return true;
    }
    case 10034: {
        TextureNameItem item;
        if (!stream.ReadValue(item) || item.length == 0)
            return false;
        const char* name = static_cast<const char*>(stream.GetReadDataPointer(item.length, 1));
        // The name is used as a C string: it must end inside its block.
        if (name == nullptr || name[item.length - 1] != '\0')
            return false;
        device.SetTextureName(item.texture, name);
        return true;
    }
    case 10040: {
        int32_t nameID, size;
        if (!stream.ReadValue(nameID) || !stream.ReadValue(size))
            return false;
        device.SetConstantBufferInfo(nameID, size);
        return true;
    }
    case 10041:
    case 10084:
    case 10089:
    case 10137:
    case 10162:
    case 10163: {
        int32_t value;
        if (!stream.ReadValue(value))
            return false;
        if (command == 10041)
            device.DisableLights(value);
        else if (command == 10084)
            device.ImmediateBegin(value);
        else if (command == 10089)
        {
            device.ReservedSyncCommand(value);
            SignalReply();
        }
        else if (command == 10137)
            device.InvokePluginEvent(value);
        else if (command == 10162)
            device.SetOutputSelector(value);
        else
            device.ReservedCameraHook(value);
        return true;
    }
    case 10045:
        device.DisableFog();
        return true;
    case 10056: {
        Ints3 stats;
        if (!stream.ReadValue(stats))
            return false;
        device.AddBatchingStats(stats.values[0], stats.values[1], stats.values[2]);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10070: {
        int32_t texture;
        if (!stream.ReadValue(texture))
            return false;
        device.DeleteTexture(texture);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10073:
        device.BeginFrame();
        return true;
    case 10074:
        device.EndFrame();
        return true;
    case 10077:
        device.FinishRendering();
        SignalReply();
        return true;
    case kCmdCPUFence:
        stream.ReadReleaseSegment();
        m_PassedFences.fetch_add(1);
        return true;
    case 10079:
    case 10080:
    case 10082: {
        Vector3Item v;
        if (!stream.ReadValue(v))
            return false;
        if (command == 10079)
            device.ImmediateVertex(v.x, v.y, v.z);
        else if (command == 10080)
            device.ImmediateNormal(v.x, v.y, v.z);
        else
            device.ImmediateTexCoordAll(v.x, v.y, v.z);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10081: {
        Floats4 c;
        if (!stream.ReadValue(c))
            return false;
        device.ImmediateColor(c.values[0], c.values[1], c.values[2], c.values[3]);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10083: {
        TexCoordItem t;
        if (!stream.ReadValue(t))
            return false;
        device.ImmediateTexCoord(t.unit, t.x, t.y, t.z);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10085:
        device.ImmediateEnd();
        stream.ReadReleaseSegment();
        return true;
    case 10090:
        device.ResetFrameStats();
        return true;
    case 10093:
        device.SaveStats();
        return true;
    case 10094:
        device.RestoreStats();
        return true;
    case kCmdQuit:
        m_Quit.store(true);
        SignalReply();
        return true;
    case kCmdAcquireThreadOwnership:
        device.AcquireThreadOwnership();
        SetGfxRenderThreadId();
        SignalReply();
        return true;
    case kCmdReleaseThreadOwnership:
        device.ReleaseThreadOwnership();
        SignalReply();
        return true;
    default:
        return false;
    }
}
