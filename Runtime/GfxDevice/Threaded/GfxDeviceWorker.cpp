/*
 * Replays the client's command stream against the real device. ThreadMain loops over RunCommand,
 * which reads one command number and hands it to Perform; Perform reads the payload, calls the
 * device and, where the client waits, signals a reply. A display list call puts a view of the
 * list's bytes on a stack and makes it the current stream, and the end command goes back to the
 * stream below, so one loop serves nested lists too. Without a thread, ExecuteDisplayListNow takes
 * the same path on the caller's thread. The first command that cannot be read sets m_StreamFailed;
 * from then on nothing is replayed and waiting callers are let go. Start has to come before any
 * replay, because it supplies the real device.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/Threaded/GfxCommandItems.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"
#include "Runtime/GfxDevice/VBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/ScriptingServices.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/ShaderRecords/MaterialPropertyRecords.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

// Number of the last command that was carried out in full. RunCommand stores it after Perform has
// succeeded, so in a failure message it names the command before the broken one, which is often
// the better clue to where the stream went out of step.
std::atomic<int32_t> g_LastGfxCommand{0};

namespace
{
// Client commands carry proxies, because the real surface is made later, when 10057 or 10058 is
// replayed. The handle is therefore looked up at replay time; it is null for a null proxy and for
// a proxy whose real surface was not made.
RenderSurfaceHandle RealOf(const ClientRenderSurface* proxy)
{
    return proxy != nullptr ? proxy->real.load() : nullptr;
}

// A null proxy, or one whose real surface is null, stands for the back buffer.
RenderSurfaceHandle RealOrBackBuffer(const ClientRenderSurface* proxy, RenderSurfaceHandle backBuffer)
{
    RenderSurfaceHandle real = RealOf(proxy);
    return real != nullptr ? real : backBuffer;
}

// A finished recording cannot hold a block larger than itself: a wild length from it allocates
// nothing. The ring's writer is this process's client.
bool CouldHold(const CommandRingBuffer& stream, uint64_t bytes)
{
    // In these two modes all the bytes are already there, so the size bounds any block inside. A
    // live ring is refilled while it is read, so its size is no limit: a finished list of 1000
    // bytes refuses a claimed block of 4000, while an 8 MiB ring accepts 20 MiB, which arrives in
    // chunks.
    const bool finished = stream.GetMode() == kRingUnsynchronised || stream.GetMode() == kRingGrowable;
    return !finished || bytes <= stream.CurrentSize();
}

// The number of values a 16-bit index can take, 0 to 65535.
constexpr uint32_t kMaxDynamicBatchVertices = 65536;
// Room for six indices for each vertex of a full batch: 6 * 65536 = 393216. Command 10052 refuses
// larger requests before the device sees them.
constexpr uint32_t kMaxDynamicBatchIndices = 6 * kMaxDynamicBatchVertices;

// Tells whether Perform has a case for a number, and must be kept in step with its switch,
// including the cases written there as named constants. A case missing here is never reached and
// is reported as not handled; a number listed here without a case there is reported as an
// unreadable payload.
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
    case 10008: case 10009: case 10010: case 10011: case 10012: case 10013: case 10014: case 10015:
    case 10042: case 10044: case 10057: case 10058: case 10059: case 10060: case 10061: case 10062:
    case 10063: case 10064: case 10065: case 10066: case 10067: case 10068: case 10069: case 10071:
    case 10072: case 10075: case 10076: case 10086: case 10087: case 10088: case 10091: case 10092:
    case 10095: case 10138: case 10139: case 10140: case 10141: case 10142: case 10143: case 10144:
    case 10145: case 10146: case 10147: case 10148: case 10149: case 10150: case 10151: case 10152:
    case 10153: case 10154: case 10118: case 10119: case 10100: case 10101: case 10102: case 10103:
    case 10104: case 10105: case 10107: case 10113: case 10114: case 10116: case 10117:
    case 10028: case 10029: case 10030: case 10035: case 10036: case 10037: case 10038: case 10039:
    case 10046: case 10047: case 10048: case 10049: case 10050: case 10051: case 10052: case 10053:
    case 10054: case 10055: case 10157: case 10158: case 10159: case 10160:
        return true;
    default:
        return false;
    }
}
} // namespace

// A negative depth becomes 0, with which every display list is refused. Each nesting level gets
// one stream view and one stack slot, set up once here. The later initialisers use
// m_MaxDisplayListDepth, so the class must declare it before the two arrays.
GfxDeviceWorker::GfxDeviceWorker(int maxDisplayListDepth, CommandRingBuffer* mainStream)
    : m_MaxDisplayListDepth(maxDisplayListDepth > 0 ? maxDisplayListDepth : 0), m_CurrentStream(mainStream),
      m_MainStream(mainStream), m_DisplayListStreams(new CommandRingBuffer[m_MaxDisplayListDepth]),
      m_DisplayListStack(static_cast<size_t>(m_MaxDisplayListDepth), nullptr)
{
    // GetStatsCopy may be called before the first statistics copy has been replayed; the counters
    // are reset so that it has something defined to hand out.
    m_StatsCopy.ResetDrawCounters();
}

// Ends the thread first, then takes the device back to the destroying thread, and only then
// destroys the device if it is owned. The replay loop ends on m_Quit or on a failed command, so a
// healthy thread has to have been sent kGfxCmdQuit before the join here can return.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        // After a broken stream the thread sits in the DiscardPublished loop, which does not look
        // at m_Quit. This call has to come before the join, or the join would wait on that loop.
        m_MainStream->StopDiscarding();
        m_Thread->WaitForExit(kRequestQuitAndJoin);
        OVRIN_DELETE(m_Thread, kMemGfxThread);
        // ThreadMain released the device as it ended, so it belongs to no thread at this point.
        // Taking it here lets the destruction below run with the device held by the calling
        // thread.
        m_RealDevice->AcquireThreadOwnership();
    }
    if (m_OwnsRealDevice)
    {
        // The registered render thread is gone or was never started, so the calling thread takes
        // that role before the device is torn down.
        SetGfxRenderThreadId();
        DestroyRealGfxDevice();
    }
    else if (m_Thread != nullptr)
        SetGfxRenderThreadId();
    // Lists whose end a broken stream never reached still hold their references.
    while (m_DisplayListDepth > 0)
        PopDisplayList();
}

// Returns false only when the thread cannot be run, and the caller then holds the device again.
// The device pointer and the ownership flag are stored before anything can fail, so after a failed
// start the destructor still destroys an owned device. Without a thread the device stays with the
// caller, who replays through ExecuteDisplayListNow.
bool GfxDeviceWorker::Start(GfxThreadableDevice* realDevice, bool startThread, bool ownsDevice)
{
    m_RealDevice = realDevice;
    m_OwnsRealDevice = ownsDevice;
    if (!startThread)
        return true;
    // Has to come before Run: ThreadMain begins by acquiring the device, and an OpenGL ES context
    // cannot be current on two threads at once.
    m_RealDevice->ReleaseThreadOwnership();
    m_Thread = OVRIN_NEW(Thread, kMemGfxThread)();
    // Linux keeps 15 bytes of a thread name; Thread shortens it where it names the system thread.
    m_Thread->SetName(kThreadName);
    // On failure the steps above are undone in reverse: the thread object goes, m_Thread becomes
    // null so that the destructor does not try to join it, and the caller gets the device back.
    if (!m_Thread->Run(ThreadMain, this))
    {
        OVRIN_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
        m_RealDevice->AcquireThreadOwnership();
        return false;
    }
    m_Thread->SetPriority(kRenderThreadPriority);
    return true;
}

// Body of the render thread. It attaches to scripting, takes the device, replays until a quit or a
// failure, and then gives both up in the opposite order. The result is 0 in every case; a failure
// shows in m_StreamFailed, not in the exit code.
int GfxDeviceWorker::ThreadMain(void* userData)
{
    GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(userData);
    // Replayed commands may reach managed objects (plugin events, property values).
    AttachScriptingThread(nullptr);
    // The OpenGL ES devices make their context current here, before the first command.
    worker.m_RealDevice->AcquireThreadOwnership();
    // Done after the device is acquired and before the first command, so that this thread is the
    // registered render thread for the whole replay. Lending the device to the client changes the
    // registration, and kGfxCmdAcquireThreadOwnership sets it again.
    SetGfxRenderThreadId();
    worker.m_RealDevice->ReservedThreadableHook(true);
    // The flag is looked at between commands only: the quit command finishes, reply included, and
    // whatever was queued behind it is not replayed.
    while (!worker.m_Quit.load())
    {
        // Re-read for every command: a display-list call or end changes the stream.
        if (!worker.RunCommand(*worker.m_CurrentStream))
            break;
    }
    // A broken stream is not replayed, but the client may still be writing: keep it from blocking
    // on a full ring until the worker is destroyed.
    if (worker.m_StreamFailed.load())
        while (worker.m_MainStream->DiscardPublished())
        {
        }
    // The thread that destroys the worker takes the device (and an OpenGL ES context) back.
    worker.m_RealDevice->ReleaseThreadOwnership();
    // Pairs with the attach at the top and has to run on the same thread, after the last command
    // that could reach managed objects.
    DetachScriptingThread();
    return 0;
}

// Blocks until the render thread has replayed that many fence commands. With fence 5 and 3 passed,
// 5 - 3 = 2 keeps waiting; once 5 are passed the difference is 0 and the call returns. A broken
// stream ends the wait as well, because the remaining fences will never be replayed.
void GfxDeviceWorker::WaitOnCPUFence(int32_t fence) const
{
    while (fence - m_PassedFences.load() >= 1 && !m_StreamFailed.load())
        ThreadSleep(0.001);
}

// Gives the figures as they stood at the last replayed kGfxCmdStatsCopy, not the device's current
// ones. Both sides hold the same mutex, so a caller never sees a copy that is half written.
void GfxDeviceWorker::GetStatsCopy(GfxDeviceStats& destination)
{
    MutexLock lock(m_StatsMutex);
    GfxDeviceStats::CopyDrawStats(destination, m_StatsCopy);
}

// Finds a block that follows a command's header and points data at it. A block in the main stream
// larger than half the ring arrives in chunks and is gathered in m_ScratchData; any other block
// lies in one piece and is used in place. The pointer therefore holds only until the next chunked
// read or until the segment is released, so callers use the data before releasing.
bool GfxDeviceWorker::ReadDataBlock(CommandRingBuffer& stream, int32_t length, const uint8_t*& data)
{
    if (length < 0)
        return false;
    // This limit must agree with the client's FitsOneItem, or the two sides would disagree on the
    // layout. For a ring of 8 MiB, a block of 4194304 bytes is read in place and one of 4194305 in
    // chunks. Inside a display list the block was recorded whole, whatever its size, so the depth
    // test sends it to the in-place path.
    const int32_t half = static_cast<int32_t>(stream.CurrentSize() / 2);
    if (half < length && m_DisplayListDepth < 1)
    {
        if (!ReadChunked(stream, length))
            return false;
        data = m_ScratchData.data();
        return true;
    }
    // Hands the space read so far back to the writer, which may need it to place a block of up to
    // half the ring. Callers have already copied their header items, so nothing still points into
    // that space.
    stream.ReadReleaseSegment();
    // Blocks take up a multiple of four bytes in the stream: a length of 5 reads 8 bytes, a length
    // of 8 stays 8. Reading the bare length would leave the next item out of step.
    data = static_cast<const uint8_t*>(
        stream.GetReadDataPointer((static_cast<uint32_t>(length) + 3) & ~3u, CommandRingBuffer::kItemAlignment));
    return data != nullptr;
}

// Copies a block that may be larger than the ring into m_ScratchData, piece by piece as the writer
// supplies it. The length is checked before the buffer is resized, so a false length in a finished
// recording allocates nothing. The buffer is shared by all commands, so each call overwrites the
// block before it.
bool GfxDeviceWorker::ReadChunked(CommandRingBuffer& stream, int32_t length)
{
    if (length < 0 || !CouldHold(stream, static_cast<uint64_t>(length)))
        return false;
    m_ScratchData.resize(static_cast<size_t>(length));
    return stream.ReadData(m_ScratchData.data(), static_cast<uint32_t>(length));
}

// Makes a list the current stream. With a maximum of 4, a push succeeds at depths 0 to 3 and a
// fifth nested list is refused with nothing changed. The caller need not keep the list alive
// afterwards, since the stack holds a reference until PopDisplayList.
bool GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    if (m_DisplayListDepth >= m_MaxDisplayListDepth)
        return false;
    // The view below reads the list's own bytes without copying them, so the list has to outlive
    // its replay even when the client drops it in the meantime.
    list->AddRef();
    m_DisplayListStack[m_DisplayListDepth] = list;
    CommandRingBuffer& view = m_DisplayListStreams[m_DisplayListDepth];
    view.InitOverMemory(list->GetData(), list->GetSize());
    m_CurrentStream = &view;
    ++m_DisplayListDepth;
    return true;
}

// Leaves the innermost list and resumes the stream that called it, right after the call command,
// since that stream kept its read position. Returns false when no list is being played, so an end
// command in the main stream breaks the stream.
bool GfxDeviceWorker::PopDisplayList()
{
    if (m_DisplayListDepth <= 0)
        return false;
    --m_DisplayListDepth;
    // The view is closed before the reference is given up: Release may free the list, and the view
    // lies over its bytes.
    m_DisplayListStreams[m_DisplayListDepth].DestroyStorage();
    m_DisplayListStack[m_DisplayListDepth]->Release();
    m_DisplayListStack[m_DisplayListDepth] = nullptr;
    // The depth has already been lowered: leaving the second of two lists gives depth 1, and the
    // stream to resume is view 0. At depth 0 it is the main stream.
    m_CurrentStream = m_DisplayListDepth == 0 ? m_MainStream : &m_DisplayListStreams[m_DisplayListDepth - 1];
    return true;
}

// Plays a whole list on the calling thread and returns when its end command has been replayed.
// Lists it calls are played within the same loop. When a command fails, the lists stay on the
// stack and the destructor releases them.
bool GfxDeviceWorker::ExecuteDisplayListNow(ThreadedDisplayList& list)
{
    const int outerDepth = m_DisplayListDepth;
    if (!PushDisplayList(&list))
    {
        FailStream(kGfxCmdCallDisplayList, "display lists nest too deep");
        return false;
    }
    // The list's own end command brings the depth back to where it started. Begun at depth 0, the
    // list runs at 1, a list it calls at 2; the inner end gives 1 and the loop goes on, the outer
    // end gives 0 and it stops.
    while (m_DisplayListDepth > outerDepth)
        if (!RunCommand(*m_CurrentStream))
            return false;
    return true;
}

// The callers read into arrays of kGfxMaxComputeArray entries, so a count has to pass this check
// before the first element is read. Zero is valid and reads no elements.
bool GfxDeviceWorker::ReadComputeCount(CommandRingBuffer& stream, int32_t& count)
{
    return stream.ReadValue(count) && count >= 0 && count <= kGfxMaxComputeArray;
}

// Marks the stream as broken for good. There is no way to resume: once one payload has been
// misread, the place where the next command begins is unknown. A null reason means an unknown
// command number; otherwise the text says what went wrong.
void GfxDeviceWorker::FailStream(int32_t command, const char* reason)
{
    // Only the first failure is logged and signalled. The exchange sets the flag and tells in one
    // step whether it was already set, so later failures that follow from the first stay silent.
    if (m_StreamFailed.exchange(true))
        return;
    if (reason == nullptr)
        ErrorStringFormat("Gfx command not handled: %d (Last command: %d)", command, g_LastGfxCommand.load());
    else
        ErrorStringFormat("Gfx command stream broken at command %d (Last command: %d): %s", command,
                          g_LastGfxCommand.load(), reason);
    // A main thread waiting for this command's reply or a present must not wait for ever.
    SignalReply();
    SignalPresent();
}

// Replays one command from the given stream. False means that replay is over, either now or from
// an earlier failure; it is never a reason to skip a command and go on. After a display list call
// or end, m_CurrentStream differs from the stream passed in, so callers must read it afresh for
// the next command.
bool GfxDeviceWorker::RunCommand(CommandRingBuffer& stream)
{
    if (m_StreamFailed.load())
        return false;
    // Everything of the previous command is done with; a reader about to block may hand it back.
    stream.MarkReadBoundary();
    int32_t command = 0;
    // No command number was read, so the failure is reported with 0. A finished recording gets
    // here when it runs out before its end command.
    if (!stream.ReadValue(command))
    {
        FailStream(0, "the stream ends");
        return false;
    }
    // Commands carry no length, so an unknown one cannot be stepped over: its payload would be
    // taken for the next command number. That is why an unknown number ends the replay.
    if (command < kGfxFirstCommand || command > kGfxLastCommand || !IsHandled(command))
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
    // Returns false only when the payload cannot be read or is refused, which makes RunCommand
    // break the stream. A device object that could not be made is no such failure: those cases
    // read their payload in full, skip the device call and return true. Commands the client waits
    // on call SignalReply last, after the results are written.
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
        GfxClearItem item;
        if (!stream.ReadValue(item))
            return false;
        device.Clear(item.flags, item.color, item.depth, item.stencil);
        // Gives the ring space of this command back to the writer at once. Cases that do not call
        // it leave that to the boundary RunCommand marks before the next command. Where data is
        // used in place, the release has to follow the device call.
        stream.ReadReleaseSegment();
        return true;
    }
    // Four switches with the same payload: one int32 in which any value but 0 means on. The shared
    // read works only as long as all four are written alike.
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
    // Three matrices of 16 floats each. The projection is wrapped in a Matrix4x4f because the
    // device takes that type there, while the other two are passed as plain floats.
    case 10017:
    case 10018:
    case 10019: {
        GfxFloats16Item matrix;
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
        GfxNormalizationItem item;
        if (!stream.ReadValue(item))
            return false;
        device.SetNormalizationBackface(item.mode, item.backface != 0);
        return true;
    }
    case 10022: {
        GfxLightingFlagsItem item;
        if (!stream.ReadValue(item))
            return false;
        device.SetLightingFlags(item.on != 0, item.flagA != 0, item.flagB != 0);
        return true;
    }
    case 10023: {
        GfxMaterialItem item;
        if (!stream.ReadValue(item))
            return false;
        device.SetMaterial(item.ambient, item.diffuse, item.specular, item.emission, item.shininess);
        return true;
    }
    case 10024:
    case 10043: {
        GfxFloats4Item color;
        if (!stream.ReadValue(color))
            return false;
        if (command == 10024)
            device.SetColor(color.values);
        else
            device.SetAmbient(color.values);
        return true;
    }
    // Both rectangles are sent as x, y, width, height.
    case 10025:
    case 10026: {
        GfxInts4Item rect;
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
        GfxSetTextureItem item;
        if (!stream.ReadValue(item))
            return false;
        device.SetTexture(item.stage, item.unit, item.samplerUnit, item.texture, item.dimension, item.mipBias);
        return true;
    }
    case 10032: {
        GfxTextureParamsItem item;
        if (!stream.ReadValue(item))
            return false;
        device.SetTextureParams(item.texture, item.dimension, item.filter, item.wrap, item.anisotropy,
                                item.hasMips != 0, item.colorSpace);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10033: {
        GfxTextureTransformItem item;
        if (!stream.ReadValue(item))
            return false;
        device.SetTextureTransform(item.unit, item.dimension, item.texGen, item.identity != 0, item.matrix);
        return true;
    }
    // The length counts the terminating zero, so it is at least 1: the name Rock is sent with
    // length 5 and name[4] must be zero. A length of 0 is refused first, since length - 1 would
    // otherwise index far outside the block.
    case 10034: {
        GfxTextureNameItem item;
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
    // Six commands that carry one int32. Of these, 10089 alone is one the client waits on, so it
    // alone replies; a reply from any of the others would be taken for the answer to a later
    // request.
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
        GfxInts3Item stats;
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
    // The reply comes after the device has finished, so a client that waits for it continues only
    // once FinishRendering has returned.
    case 10077:
        device.FinishRendering();
        SignalReply();
        return true;
    // Fences are counted, not numbered: after the third fence command the counter is 3 and
    // WaitOnCPUFence(3) returns. The ring space is released before the counter goes up, so a
    // client let go by the fence finds that space already handed back.
    case kGfxCmdCPUFence:
        stream.ReadReleaseSegment();
        m_PassedFences.fetch_add(1);
        return true;
    case 10079:
    case 10080:
    case 10082: {
        GfxVector3Item v;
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
        GfxFloats4Item c;
        if (!stream.ReadValue(c))
            return false;
        device.ImmediateColor(c.values[0], c.values[1], c.values[2], c.values[3]);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10083: {
        GfxTexCoordItem t;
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
    // The flag is set before the reply, so a client that has its answer can rely on the replay
    // loop ending without reading another command.
    case kGfxCmdQuit:
        m_Quit.store(true);
        SignalReply();
        return true;
    // Takes the device back after it was lent to the client, and registers this thread as the
    // render thread again. The reply comes last, so the client goes on only when the device has
    // changed hands.
    case kGfxCmdAcquireThreadOwnership:
        device.AcquireThreadOwnership();
        SetGfxRenderThreadId();
        SignalReply();
        return true;
    // Lends the device to the client's thread. The release comes before the reply, so the client
    // does not try to take a device that is still held here. Until kGfxCmdAcquireThreadOwnership
    // is replayed this thread does not hold the device, so no drawing commands may be queued in
    // between.
    case kGfxCmdReleaseThreadOwnership:
        device.ReleaseThreadOwnership();
        SignalReply();
        return true;
    // The client has already handed the record out as a state object; here its real counterpart is
    // filled in. The record itself is passed as the descriptor, so the descriptor has to lie at
    // its start. Commands that set the state come later in the stream and so find real filled in.
    case 10008:
    case 10009:
    case 10010:
    case 10011: {
        void* record;
        if (!ReadAddress(stream, record))
            return false;
        if (command == 10008)
            static_cast<ClientBlendState*>(record)->real = device.CreateBlendState(record);
        else if (command == 10009)
            static_cast<ClientDepthState*>(record)->real = device.CreateDepthState(record);
        else if (command == 10010)
            static_cast<ClientStencilState*>(record)->real = device.CreateStencilState(record);
        else
            static_cast<ClientRasterState*>(record)->real = device.CreateRasterState(record);
        stream.ReadReleaseSegment();
        return true;
    }
    // Both commands carry a record address and one 32-bit word. For the stencil state the word is
    // an integer reference, for the blend state it holds the bits of a float.
    case 10012:
    case 10014: {
        void* record;
        int32_t reference;
        if (!ReadAddress(stream, record) || !stream.ReadValue(reference))
            return false;
        if (command == 10012)
        {
            // The bits are copied, not converted: the word 0x3F000000 becomes 0.5, whereas a cast
            // would give 1056964608.
            float alphaRef;
            memcpy(&alphaRef, &reference, sizeof(alphaRef));
            device.SetBlendState(static_cast<ClientBlendState*>(record)->real, alphaRef);
        }
        else
            device.SetStencilState(static_cast<ClientStencilState*>(record)->real, reference);
        return true;
    }
    case 10013:
    case 10015: {
        void* record;
        if (!ReadAddress(stream, record))
            return false;
        if (command == 10013)
            device.SetDepthState(static_cast<ClientDepthState*>(record)->real);
        else
            device.SetRasterState(static_cast<ClientRasterState*>(record)->real);
        return true;
    }
    case 10042: {
        int32_t light;
        GfxVertexLight data;
        if (!stream.ReadValue(light) || !stream.ReadValue(data))
            return false;
        device.SetLight(light, data);
        return true;
    }
    case 10044: {
        GfxFogParams fog;
        if (!stream.ReadValue(fog))
            return false;
        device.EnableFog(fog);
        return true;
    }
    // The client is already using the proxy as its surface. The real handle is stored in it here,
    // and until then RealOf gives null for it.
    case 10057: {
        void* proxy;
        GfxColorSurfaceItem item;
        if (!ReadAddress(stream, proxy) || !stream.ReadValue(item))
            return false;
        static_cast<ClientRenderSurface*>(proxy)->real.store(device.CreateRenderColorSurface(
            item.texture, item.width, item.height, item.samples, item.depth, item.dimension, item.format,
            item.flags));
        stream.ReadReleaseSegment();
        return true;
    }
    case 10058: {
        void* proxy;
        GfxDepthSurfaceItem item;
        if (!ReadAddress(stream, proxy) || !stream.ReadValue(item))
            return false;
        static_cast<ClientRenderSurface*>(proxy)->real.store(device.CreateRenderDepthSurface(
            item.texture, item.width, item.height, item.samples, item.dimension, item.depthFormat, item.flags));
        stream.ReadReleaseSegment();
        return true;
    }
    // Both commands work on the real surface behind a proxy. Destroying also frees the proxy, here
    // and not on the client's side, because commands queued earlier may still refer to it; no
    // later command may use its address.
    case 10059:
    case 10060: {
        void* proxy;
        if (!ReadAddress(stream, proxy))
            return false;
        ClientRenderSurface* surface = static_cast<ClientRenderSurface*>(proxy);
        RenderSurfaceHandle real = surface->real.load();
        if (command == 10059)
        {
            device.DestroyRenderSurface(real);
            OVRIN_DELETE(surface, kMemGfxThread);
        }
        else
            device.DiscardContents(real);
        stream.ReadReleaseSegment();
        return true;
    }
    // The second command has the same payload as the first with one more word for the flags, which
    // is read only for that command. Reading it for the first would swallow the next command
    // number.
    case 10061:
    case 10062: {
        GfxRenderTargetsItem item;
        uint32_t flags = 0;
        if (!stream.ReadValue(item) || (command == 10062 && !stream.ReadValue(flags)))
            return false;
        // The count has to be checked before the loops, as it indexes arrays of four. Zero colour
        // targets are allowed.
        if (item.count < 0 || item.count > 4 || !IsUsable(item.depth, kMayBeNull))
            return false;
        for (int i = 0; i < item.count; ++i)
            if (!IsUsable(item.colors[i], kMayBeNull))
                return false;
        RenderSurfaceHandle colors[4] = {};
        // The back buffer is put in here, at replay, because only the real device knows its
        // handles. With a count of 2, slots 0 and 1 get a surface or the back buffer, and slots 2
        // and 3 stay null.
        for (int i = 0; i < item.count; ++i)
            colors[i] = RealOrBackBuffer(item.colors[i], device.GetBackBufferColorSurface());
        RenderSurfaceHandle depth = RealOrBackBuffer(item.depth, device.GetBackBufferDepthSurface());
        if (command == 10061)
            device.SetRenderTargets(item.count, colors, depth, item.mipLevel, item.face);
        else
            device.SetRenderTarget(item.count, colors, depth, item.mipLevel, item.face, flags);
        stream.ReadReleaseSegment();
        return true;
    }
    // Here a null surface is passed on as null. It does not stand for the back buffer as it does
    // when render targets are set.
    case 10063:
    case 10064: {
        void* first;
        void* second;
        if (!ReadAddress(stream, first, kMayBeNull) || !ReadAddress(stream, second, kMayBeNull))
            return false;
        RenderSurfaceHandle a = RealOf(static_cast<ClientRenderSurface*>(first));
        RenderSurfaceHandle b = RealOf(static_cast<ClientRenderSurface*>(second));
        if (command == 10063)
            device.ResolveColorSurface(a, b);
        else
            device.ResolveDepthIntoTexture(a, b);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10065: {
        GfxSurfaceFlagsItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.surface))
            return false;
        device.SetSurfaceFlags(RealOf(item.surface), item.value, item.keepMask);
        stream.ReadReleaseSegment();
        return true;
    }
    // The header comes first, then the pixels. The data may lie in the ring itself, so the segment
    // is released only after the device has returned. The other three uploads below follow the
    // same pattern.
    case 10066: {
        GfxUpload2DItem item;
        const uint8_t* data;
        if (!stream.ReadValue(item) || !ReadDataBlock(stream, item.dataSize, data))
            return false;
        device.UploadTexture2D(item.texture, item.dimension, data, item.dataSize, item.width, item.height,
                               item.format, item.mipCount, item.uploadFlags, item.skipMipLevels, item.usage,
                               item.colorSpace);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10067: {
        GfxUploadSubData2DItem item;
        const uint8_t* data;
        if (!stream.ReadValue(item) || !ReadDataBlock(stream, item.dataSize, data))
            return false;
        device.UploadTextureSubData2D(item.texture, data, item.dataSize, item.mipLevel, item.x, item.y, item.width,
                                      item.height, item.format, item.colorSpace);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10068: {
        GfxUploadCubeItem item;
        const uint8_t* data;
        if (!stream.ReadValue(item) || !ReadDataBlock(stream, item.dataSize, data))
            return false;
        device.UploadTextureCube(item.texture, data, item.dataSize, item.faceDataSize, item.size, item.format,
                                 item.mipCount, item.uploadFlags, item.colorSpace);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10069: {
        GfxUpload3DItem item;
        const uint8_t* data;
        if (!stream.ReadValue(item) || !ReadDataBlock(stream, item.dataSize, data))
            return false;
        device.UploadTexture3D(item.texture, data, item.dataSize, item.width, item.height, item.depth, item.format,
                               item.mipCount, item.uploadFlags);
        stream.ReadReleaseSegment();
        return true;
    }
    // The result is written straight into memory of the waiting client. It has to be written
    // before the reply, since the client may read or give up that memory as soon as it continues.
    case 10071: {
        GfxSyncQueryItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.result))
            return false;
        const int* v = item.values;
        *item.result = device.ReservedSyncQuery(v[0], v[1], v[2], v[3], v[4], v[5]);
        stream.ReadReleaseSegment();
        SignalReply();
        return true;
    }
    // A size of 0 means that no block follows, and the device gets a null pointer. A negative size
    // goes to ReadDataBlock, which refuses it.
    case 10072: {
        GfxDataCommandItem item;
        const uint8_t* data = nullptr;
        if (!stream.ReadValue(item) || (item.dataSize != 0 && !ReadDataBlock(stream, item.dataSize, data)))
            return false;
        const int* v = item.values;
        device.ReservedDataCommand(v[0], v[1], v[2], v[3], data, static_cast<size_t>(item.dataSize), item.last);
        stream.ReadReleaseSegment();
        return true;
    }
    case kGfxCmdPresent: {
        GfxPresentItem item;
        const void* info = nullptr;
        if (!stream.ReadValue(item))
            return false;
        // Only the lowest bit of the word counts. When it is set, a fixed-size info block follows
        // and PresentFrame receives it; otherwise nothing follows and PresentFrameImpl is called
        // instead.
        if ((item.hasInfo & 1) != 0 &&
            (info = stream.GetReadDataPointer(kGfxPresentInfoSize, CommandRingBuffer::kItemAlignment)) == nullptr)
            return false;
        if (info != nullptr)
            device.PresentFrame(info);
        else
            device.PresentFrameImpl(nullptr);
        // Signalled after the device call, so a client waiting for a present goes on only when
        // that present has been handed to the device. A client that does not wait leaves the bit
        // clear.
        if ((item.signalPresent & 1) != 0)
            SignalPresent();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        stream.ReadReleaseSegment();
        return true;
    }
    case kGfxCmdHandleInvalidState: {
        bool* result;
        if (!ReadAddress(stream, result))
            return false;
        *result = device.HandleInvalidState();
        SignalReply();
        return true;
    }
    // The pixels and the result both go directly into the client's memory, which has to stay in
    // place until the reply.
    case 10086: {
        GfxScreenshotItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.rgba) || !IsUsable(item.result))
            return false;
        *item.result = device.CaptureScreenshot(item.left, item.bottom, item.width, item.height, item.rgba);
        stream.ReadReleaseSegment();
        SignalReply();
        return true;
    }
    case 10087: {
        GfxReadbackItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.image) || !IsUsable(item.result))
            return false;
        *item.result = device.ReadbackImage(*item.image, item.left, item.bottom, item.width, item.height, item.destX,
                                            item.destY);
        SignalReply();
        return true;
    }
    case 10088: {
        GfxGrabItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.color, kMayBeNull) || !IsUsable(item.depth, kMayBeNull))
            return false;
        device.GrabIntoRenderTexture(RealOf(item.color), RealOf(item.depth), item.x, item.y, item.width,
                                     item.height);
        stream.ReadReleaseSegment();
        return true;
    }
    // The wait time is set to zero together with the start of the frame, so that
    // kGfxCmdEndFrameStats subtracts only the waits of this frame.
    case kGfxCmdBeginFrameStats:
        device.GetFrameStats().BeginFrameTiming();
        stream.ResetReaderWaitSeconds();
        return true;
    // Closes the timing opened above. If 0.016 seconds passed in between and the reader waited
    // 0.010 of them for commands, the frame time becomes 0.006. The subtraction is made in double
    // and narrowed afterwards.
    case kGfxCmdEndFrameStats: {
        GfxDeviceStats& stats = device.GetFrameStats();
        stats.EndClientFrameTiming();
        // Time spent waiting for commands is not the render thread's frame time.
        stats.renderThreadFrameTime =
            static_cast<float>(static_cast<double>(stats.renderThreadFrameTime) - stream.GetReaderWaitSeconds());
        return true;
    }
    // Refreshes the copy that GetStatsCopy reads. There is no reply: the client does not wait for
    // this command and gets the previous figures until it has been replayed.
    case kGfxCmdStatsCopy: {
        MutexLock lock(m_StatsMutex);
        device.GetFrameStats().UpdateHook(0);
        m_StatsCopy = device.GetFrameStats();
        return true;
    }
    // This block is read in chunks whatever its size, unlike the texture uploads, where small
    // blocks lie in one piece. The writer has to use the same form.
    case 10138: {
        ComputeBufferHandle handle;
        int32_t size;
        if (!stream.ReadValue(handle) || !stream.ReadValue(size) || !ReadChunked(stream, size))
            return false;
        device.ComputeSetData(handle, m_ScratchData.data(), size);
        return true;
    }
    // Reads back into the client's own memory, so the client must wait for the reply before it
    // uses or frees the destination.
    case 10139: {
        ComputeBufferHandle handle;
        int32_t size;
        void* destination;
        if (!stream.ReadValue(handle) || !stream.ReadValue(size) || !ReadAddress(stream, destination) || size < 0)
            return false;
        device.ComputeGetData(handle, destination, size);
        stream.ReadReleaseSegment();
        SignalReply();
        return true;
    }
    case 10140:
    case 10153:
    case 10154: {
        GfxInts3Item words;
        if (!stream.ReadValue(words))
            return false;
        const int32_t* w = words.values;
        if (command == 10140)
            device.ComputeCommandA(w[0], w[1], w[2]);
        else if (command == 10153)
            device.ComputeCommandF(w[0], w[1], w[2]);
        else
            device.ComputeCommandG(w[0], w[1], w[2]);
        return true;
    }
    case 10141:
    case 10142: {
        GfxInts2Item words;
        if (!stream.ReadValue(words))
            return false;
        if (command == 10141)
            device.ComputeCommandB(words.values[0], words.values[1]);
        else
            device.ComputeCommandC(words.values[0], words.values[1]);
        return true;
    }
    case 10143:
        device.ComputeCommandD();
        return true;
    // The cell stands for the program on the client's side, and its handle is filled in here. No
    // reply is needed, because dispatch and destroy commands come later in the stream and look
    // into the cell only when they are replayed.
    case 10144: {
        ComputeProgramHandle* cell;
        int32_t size;
        if (!ReadAddress(stream, cell) || !stream.ReadValue(size) || !ReadChunked(stream, size))
            return false;
        *cell = device.CreateComputeProgram(m_ScratchData.data(), static_cast<size_t>(size));
        return true;
    }
    // The cell is freed here, after its program, because dispatches queued earlier still read it.
    // This has to be the last command that carries its address.
    case 10145: {
        ComputeProgramHandle* cell;
        if (!ReadAddress(stream, cell))
            return false;
        device.DestroyComputeProgram(*cell);
        OVRIN_DELETE(cell, kMemGfxThread);
        return true;
    }
    // Both commands carry a count and that many cell addresses. A null cell is accepted only when
    // destroying; when creating, each cell is written to and so must exist.
    case 10146:
    case 10147: {
        int32_t count;
        ComputeBufferCell* cells[kGfxMaxComputeArray];
        if (!ReadComputeCount(stream, count))
            return false;
        for (int i = 0; i < count; ++i)
            if (!ReadAddress(stream, cells[i], command == 10147))
                return false;
        ComputeBufferHandle handles[kGfxMaxComputeArray] = {};
        if (command == 10146)
        {
            // The size of each buffer travels in its cell, not in the stream. The device makes all
            // buffers in one call, and the handles are then spread back over the cells in the same
            // order.
            uint32_t sizes[kGfxMaxComputeArray];
            for (int i = 0; i < count; ++i)
                sizes[i] = cells[i]->size;
            device.CreateComputeConstantBuffers(count, sizes, handles);
            for (int i = 0; i < count; ++i)
                cells[i]->handle = handles[i];
        }
        else
        {
            // A null cell leaves a null handle in its place, so the count still fits the array.
            // Each handle is taken out before its cell is freed, and the buffers themselves are
            // destroyed together afterwards.
            for (int i = 0; i < count; ++i)
            {
                if (cells[i] == nullptr)
                    continue;
                handles[i] = cells[i]->handle;
                OVRIN_DELETE(cells[i], kMemGfxThread);
            }
            device.DestroyComputeConstantBuffers(count, handles);
        }
        stream.ReadReleaseSegment();
        return true;
    }
    case 10148: {
        GfxInts4Item words;
        if (!stream.ReadValue(words))
            return false;
        const int32_t* w = words.values;
        device.ComputeCommandE(w[0], w[1], w[2], w[3]);
        return true;
    }
    case 10149: {
        ComputeBufferHandle handle;
        if (!stream.ReadValue(handle))
            return false;
        device.ComputeReleaseHandle(handle);
        return true;
    }
    // Each entry is a cell address followed by three words; after the last entry come the size and
    // the data, always in chunks. The addresses are turned into device handles at replay, and a
    // null cell gives a null handle.
    case 10150: {
        int32_t count;
        uint32_t word;
        if (!ReadComputeCount(stream, count) || !stream.ReadValue(word))
            return false;
        ComputeBufferHandle handles[kGfxMaxComputeArray] = {};
        uint32_t words[3][kGfxMaxComputeArray] = {};
        for (int i = 0; i < count; ++i)
        {
            ComputeBufferCell* cell;
            if (!ReadAddress(stream, cell, kMayBeNull))
                return false;
            handles[i] = cell != nullptr ? cell->handle : nullptr;
            for (auto& column : words)
                if (!stream.ReadValue(column[i]))
                    return false;
        }
        int32_t size;
        if (!stream.ReadValue(size) || !ReadChunked(stream, size))
            return false;
        device.UpdateComputeConstantBuffers(count, handles, word, m_ScratchData.data(), words[0], words[1]);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10151: {
        // Texture IDs, their units, then buffer handles and their units: four counted groups.
        int32_t counts[4];
        int32_t values[4][kGfxMaxComputeArray] = {};
        ComputeBufferHandle buffers[kGfxMaxComputeArray] = {};
        for (int group = 0; group < 4; ++group)
        {
            if (!ReadComputeCount(stream, counts[group]))
                return false;
            for (int i = 0; i < counts[group]; ++i)
            {
                // The third group holds buffer handles, the other three plain integers. The two
                // kinds are read by type, since a handle need not be the size of an int32.
                const bool ok = group == 2 ? stream.ReadValue(buffers[i]) : stream.ReadValue(values[group][i]);
                if (!ok)
                    return false;
            }
        }
        // Each ID or handle needs a unit of its own. Three textures and two buffers are sent with
        // the counts 3, 3, 2, 2; with unequal counts the device would be given units that were
        // never sent.
        if (counts[0] != counts[1] || counts[2] != counts[3])
            return false;
        device.UpdateComputeResources(counts[0], values[0], values[1], counts[2], buffers, values[3]);
        stream.ReadReleaseSegment();
        return true;
    }
    case kGfxCmdCreateVBO: {
        ThreadedVBOCell* cell;
        if (!ReadAddress(stream, cell))
            return false;
        cell->real = device.CreateVBO();
        return true;
    }
    // Frees the cell as well, since earlier commands may still have needed it. No command after
    // this one may carry its address.
    case kGfxCmdDeleteVBO: {
        ThreadedVBOCell* cell;
        if (!ReadAddress(stream, cell))
            return false;
        device.DeleteVBO(cell->real);
        OVRIN_DELETE(cell, kMemGfxThread);
        return true;
    }
    // The buffer pointer inside the item is an address on the client's side and serves only as a
    // sign: when it is not null, a block follows. It is then replaced by the address of the block
    // as read here, or stays null without one.
    case kGfxCmdUpdateVertexData: {
        ThreadedVBOCell* cell;
        VertexBufferData data;
        const uint8_t* block = nullptr;
        if (!ReadAddress(stream, cell) || !stream.ReadValue(data) ||
            (data.buffer != nullptr && !ReadDataBlock(stream, data.dataSize, block)))
            return false;
        data.buffer = const_cast<uint8_t*>(block);
        cell->UpdateVertexData(data);
        stream.ReadReleaseSegment();
        return true;
    }
    // Indices are 16 bits wide, so three of them take 6 bytes. The count is limited to 1073741823
    // before it is doubled, which keeps the byte length within int32. With no indices the cell
    // receives a null pointer, not the address of an empty block.
    case kGfxCmdUpdateIndexData: {
        ThreadedVBOCell* cell;
        int32_t count;
        uint32_t topologyMask;
        const uint8_t* block;
        if (!ReadAddress(stream, cell) || !stream.ReadValue(count) || !stream.ReadValue(topologyMask) || count < 0 ||
            count > INT32_MAX / 2 || !ReadDataBlock(stream, count * 2, block))
            return false;
        cell->UpdateIndexData(
            IndexBufferData{count != 0 ? reinterpret_cast<const uint16_t*>(block) : nullptr, count, topologyMask});
        stream.ReadReleaseSegment();
        return true;
    }
    // Without a real buffer the draw is dropped, but the payload has been read, so the commands
    // behind it still replay.
    case kGfxCmdDrawVBO: {
        GfxDrawVBOItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.cell))
            return false;
        if (VBO* real = item.cell->real)
            real->DrawVBO(item.channels, item.firstIndexByte, item.indexCount, item.topology, item.firstVertex,
                          item.vertexCount);
        stream.ReadReleaseSegment();
        return true;
    }
    // The indices come in chunks and are gathered in m_ScratchData, which the draw reads before
    // the next command can overwrite it. The limit on the count keeps the doubled value within
    // int32.
    case kGfxCmdDrawCustomIndexed: {
        GfxDrawCustomIndexedItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.cell) || item.indexCount > INT32_MAX / 2 ||
            !ReadChunked(stream, static_cast<int32_t>(item.indexCount * 2)))
            return false;
        if (item.cell->real != nullptr)
            item.cell->real->DrawCustomIndexed(item.channels, reinterpret_cast<const uint16_t*>(m_ScratchData.data()),
                                               item.indexCount, item.topology, item.firstVertex, item.endVertex,
                                               item.vertexCount);
        return true;
    }
    case kGfxCmdRecreateVBO: {
        ThreadedVBOCell* cell;
        if (!ReadAddress(stream, cell))
            return false;
        if (cell->real != nullptr)
            cell->real->Recreate();
        return true;
    }
    case kGfxCmdFillVertexStream: {
        // Nothing in the ring is needed any more at this point, so the space is handed back before
        // a block that may be larger than the ring has to come through.
        stream.ReadReleaseSegment();
        ThreadedVBOCell* cell;
        int32_t streamIndex;
        uint32_t size;
        if (!ReadAddress(stream, cell) || !stream.ReadValue(streamIndex) || !stream.ReadValue(size) ||
            size > INT32_MAX || !ReadChunked(stream, static_cast<int32_t>(size)))
            return false;
        // All bytes have been read by now, so an unusable buffer, a stream index outside 0 to 3 or
        // a lost device drops the update without breaking the stream. A failed mapping below is
        // logged and treated the same way.
        if (cell->real == nullptr || streamIndex < 0 || streamIndex >= 4 || !device.IsValidState())
            return true;
        VertexStreamData mapped;
        if (!cell->real->MapVertexStream(mapped, streamIndex))
        {
            ErrorString("Failed to map vertex stream!");
            return true;
        }
        // The copy stops at the smaller of the two sizes: 1000 bytes sent for a stream of 20
        // vertices with a stride of 32 copy 640. The product is formed in size_t so that it does
        // not wrap on a 64-bit platform.
        memcpy(mapped.buffer, m_ScratchData.data(), std::min<size_t>(size, size_t{mapped.stride} * mapped.vertexCount));
        cell->real->UnmapVertexStream(streamIndex);
        return true;
    }
    // An index outside the four vertex streams is ignored and does not count as a broken payload.
    case kGfxCmdSetVertexStreamMode: {
        ThreadedVBOCell* cell;
        GfxInts2Item values;
        if (!ReadAddress(stream, cell) || !stream.ReadValue(values))
            return false;
        if (cell->real != nullptr && values.values[0] >= 0 && values.values[0] < 4)
            cell->real->SetVertexStreamMode(values.values[0], values.values[1]);
        return true;
    }
    case kGfxCmdFillDynamicChunk: {
        // The real buffer sizes the chunk by the channels: a stride that is not theirs is no chunk
        // the client wrote.
        GfxDynamicChunkItem item;
        if (!stream.ReadValue(item) || item.stride != DefaultVertexStride(item.channelMask))
            return false;
        // Formed in 64 bits: a stride of 64 with 67108864 vertices makes 4294967296 bytes, which
        // would be 0 in 32 bits and slip past the test below.
        const uint64_t vertexBytes = uint64_t{item.stride} * item.vertexCount;
        if (vertexBytes > INT32_MAX || item.indexCount > INT32_MAX / 2 ||
            !CouldHold(stream, vertexBytes + uint64_t{item.indexCount} * 2))
            return false;
        DynamicVBO& dynamic = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // The data is read directly into the chunk the device grants, with no copy in between. The
        // index pointer is asked for only when there are indices.
        const bool granted = dynamic.GetChunk(item.channelMask, item.vertexCount, item.indexCount, item.drawMode,
                                              &vertices, item.indexCount != 0 ? &indices : nullptr);
        // A refused chunk still has its bytes read, so the stream stays in step.
        if (!stream.ReadData(granted ? vertices : nullptr, static_cast<uint32_t>(vertexBytes)) ||
            (item.indexCount != 0 && !stream.ReadData(granted ? indices : nullptr, item.indexCount * 2)))
            return false;
        // Only a granted chunk is closed, with the counts that were really filled. It has to be
        // closed before kGfxCmdDrawDynamicChunk draws it.
        if (granted)
            dynamic.ReleaseChunk(item.vertexCount, item.indexCount);
        stream.ReadReleaseSegment();
        return true;
    }
    // Draws whatever chunk was filled last; the command names none. The fill command therefore has
    // to come before it in the stream.
    case kGfxCmdDrawDynamicChunk: {
        VertexChannelAssigns channels;
        if (!stream.ReadValue(channels))
            return false;
        device.GetDynamicVBO().DrawChunk(channels);
        stream.ReadReleaseSegment();
        return true;
    }
    case kGfxCmdCallDisplayList: {
        // The stack takes a reference of its own. A call from the main stream brought the one the
        // client took for it, dropped here; a call inside a list belongs to that list.
        ThreadedDisplayList* list;
        if (!ReadAddress(stream, list))
            return false;
        // Noted before the push, which raises the depth. Taken afterwards it would never be 0
        // after a successful push, and the client's reference would never be dropped.
        const bool fromMainStream = m_DisplayListDepth == 0;
        // The patch values follow the address in the calling stream, so they are read and written
        // into the list before the push makes that list the current stream. When patching fails,
        // the list is not played.
        const bool pushed = list->ApplyPatchesFromStream(stream) && PushDisplayList(list);
        if (fromMainStream)
            list->Release();
        return pushed;
    }
    case kGfxCmdEndDisplayList:
        return PopDisplayList();
    // The count is sent as well as kept in the record, and the two must agree, because the device
    // reads that many environments from the record. The real set may come back null, which 10030
    // allows for.
    case 10028: {
        ClientCombinerRecord* record;
        GfxCreateCombinersItem item;
        if (!ReadAddress(stream, record) || !stream.ReadValue(item) || item.count != record->count)
            return false;
        record->real = device.CreateTextureCombiners(item.count, record->environments, nullptr, item.flagA != 0,
                                                     item.flagB != 0);
        return true;
    }
    // The record is freed only after its real set, and on this thread, as commands queued earlier
    // may still use it.
    case 10029: {
        ClientCombinerRecord* record;
        if (!ReadAddress(stream, record))
            return false;
        device.DeleteTextureCombiners(record->real);
        FreeClientCombinerRecord(record);
        return true;
    }
    // The number of stages comes from the record, not from the stream, and has to be within
    // kGfxMaxCombinerStages for the arrays below. Then come one binding and four floats for each
    // stage: three stages carry 48 bytes of colour.
    case 10030: {
        ClientCombinerRecord* record;
        if (!ReadAddress(stream, record) || record->count < 0 || record->count > kGfxMaxCombinerStages)
            return false;
        const uint32_t count = static_cast<uint32_t>(record->count);
        const void* bindings = stream.GetReadDataPointer(sizeof(TextureBinding) * count, CommandRingBuffer::kItemAlignment);
        const void* colors = stream.GetReadDataPointer(sizeof(float) * 4 * count, CommandRingBuffer::kItemAlignment);
        if (bindings == nullptr || colors == nullptr)
            return false;
        // A set the device refused still had its bindings and colours sent.
        if (record->real != nullptr)
        {
            TextureBinding copied[kGfxMaxCombinerStages];
            float colorValues[4 * kGfxMaxCombinerStages];
            memcpy(copied, bindings, sizeof(TextureBinding) * count);
            memcpy(colorValues, colors, sizeof(float) * 4 * count);
            m_RealDevice->SetTextureCombinersThreadable(record->real, copied, colorValues);
        }
        stream.ReadReleaseSegment();
        return true;
    }
    case 10035: {
        GfxMaterialPropertiesItem item;
        // The counts are tested before the blocks are asked for, and the products are formed in 64
        // bits so that a large count cannot wrap to a small size.
        if (!stream.ReadValue(item) || item.propertyCount < 0 || item.valueCount < 0 ||
            !CouldHold(stream, uint64_t(item.propertyCount) * sizeof(ShaderPropertyRecord)) ||
            !CouldHold(stream, uint64_t(item.valueCount) * sizeof(uint32_t)))
            return false;
        const void* records = stream.GetReadDataPointer(sizeof(ShaderPropertyRecord) * uint32_t(item.propertyCount),
                                                        CommandRingBuffer::kItemAlignment);
        const void* values =
            stream.GetReadDataPointer(sizeof(uint32_t) * uint32_t(item.valueCount), CommandRingBuffer::kItemAlignment);
        if (records == nullptr || values == nullptr)
            return false;
        // Viewed in place for the command's duration: the device copies what it keeps.
        MaterialPropertyRecords properties;
        properties.records = static_cast<const ShaderPropertyRecord*>(records);
        properties.recordCount = uint32_t(item.propertyCount);
        properties.values = static_cast<const uint32_t*>(values);
        properties.valueCount = uint32_t(item.valueCount);
        device.SetMaterialProperties(properties);
        return true;
    }
    // The client waits here, since it needs the program and the parameter info at once. The
    // source, info and result are its own memory, so none of them may be touched after the reply;
    // what follows only releases ring space.
    case 10036: {
        GfxCreateGpuProgramItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.source) || !IsUsable(item.info) || !IsUsable(item.result))
            return false;
        const std::string source(item.source);
        *item.result = device.CreateGpuProgram(source.c_str(), *item.info);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        SignalReply();
        stream.ReadReleaseSegment();
        return true;
    }
    // Up to six blocks of prepared parameter values follow the item, one for each stage with a
    // size above 0. If only stage 1 has 64 bytes, just those are in the stream, values[1] points
    // at them and the other entries stay null. They are used in place, so nothing is released
    // before the device call.
    case 10037: {
        GfxSetShadersItem item;
        if (!stream.ReadValue(item))
            return false;
        const uint8_t* values[6] = {};
        for (int stage = 0; stage < 6; ++stage)
        {
            const int32_t size = item.preparedSizes[stage];
            if (!IsUsable(item.programs[stage], kMayBeNull) || !IsUsable(item.parameters[stage], kMayBeNull))
                return false;
            // The device reads as many prepared bytes as the parameters say.
            const int32_t expected = item.parameters[stage] != nullptr ? item.parameters[stage]->GetPreparedSize() : 0;
            if (size != expected)
                return false;
            if (size > 0 && (values[stage] = static_cast<const uint8_t*>(stream.GetReadDataPointer(
                                 static_cast<uint32_t>(size), CommandRingBuffer::kItemAlignment))) == nullptr)
                return false;
        }
        m_RealDevice->SetShadersThreadable(nullptr, item.programs, item.parameters, values);
        return true;
    }
    // The client waits for the variant, so the result is stored before the reply is signalled. The
    // fence between them keeps that order visible to the other thread.
    case 10038: {
        GfxProgramVariantItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.variantBlock) || !IsUsable(item.result))
            return false;
        *item.result = m_RealDevice->CreateProgramForVariant(item.variantBlock, item.fogMode);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        SignalReply();
        return true;
    }
    case 10039: {
        Fragmora::SubProgram* program;
        if (!ReadAddress(stream, program, kMayBeNull))
            return false;
        device.DestroySubProgram(program);
        return true;
    }
    case kGfxCmd_BeginSkinningJobs: {
        // Each job comes in a command of its own: a finished recording holds no more than fit in it.
        int32_t count;
        if (!stream.ReadValue(count) || count < 0 || !CouldHold(stream, uint64_t(count) * sizeof(SkinMeshInfo)))
            return false;
        device.BeginSkinningJobs(count);
        return true;
    }
    // The job's arrays are sent as addresses, not copied, so they have to stay in place until the
    // command is replayed. A job whose target has no real buffer is dropped.
    case kGfxCmd_QueueSkinningJob: {
        SkinMeshInfo job;
        ThreadedVBOCell* cell;
        if (!stream.ReadValue(job) || !ReadAddress(stream, cell) || !IsUsable(job.inVertices, kMayBeNull) ||
            !IsUsable(job.outVertices, kMayBeNull) || !IsUsable(job.memoryBlock, kMayBeNull) ||
            !IsUsable(job.influences, kMayBeNull) || !IsUsable(job.boneMatrices, kMayBeNull) ||
            !IsUsable(job.blendShapeWeights, kMayBeNull) || !IsUsable(job.blendShapes, kMayBeNull) ||
            !IsUsable(job.gpuRecord, kMayBeNull))
            return false;
        stream.ReadReleaseSegment();
        if (cell->real != nullptr)
            device.QueueSkinningJob(job, cell->real);
        return true;
    }
    case kGfxCmd_EndSkinningJobs:
        device.EndSkinningJobs();
        return true;
    case 10049: {
        GfxBeginStaticBatchItem item;
        if (!stream.ReadValue(item))
            return false;
        device.BeginStaticBatching(item.channels, item.topology);
        return true;
    }
    // The indices are passed by address and read only now, so the client must not change or free
    // them before the replay. A null address is accepted only when the index count is 0.
    case 10050: {
        GfxStaticBatchMeshItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.indices, item.indexCount == 0))
            return false;
        device.StaticBatchMesh(item.firstVertex, item.vertexCount, item.indices, item.firstIndex, item.indexCount);
        stream.ReadReleaseSegment();
        return true;
    }
    // Without a real buffer there is nothing to draw from, so the batch is not closed on the
    // device; the stream itself goes on.
    case 10051: {
        GfxEndStaticBatchItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.cell))
            return false;
        if (item.cell->real != nullptr)
            device.EndStaticBatching(*item.cell->real, item.matrix, item.transformType, item.unused);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10052: {
        // A batch is drawn with 16-bit indices: no more vertices than they reach.
        GfxBeginDynamicBatchItem item;
        if (!stream.ReadValue(item) || item.vertexCapacity > kMaxDynamicBatchVertices ||
            item.indexCount > kMaxDynamicBatchIndices)
            return false;
        device.BeginDynamicBatching(item.channels, item.channelMask, item.vertexCapacity, item.indexCount,
                                    item.topology);
        return true;
    }
    // Vertices and indices stay in the client's memory and only their addresses travel. They have
    // to be unchanged until this command has been replayed.
    case 10053: {
        GfxDynamicBatchMeshItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.vertices.buffer, kMayBeNull) ||
            !IsUsable(item.indices, item.indexCount == 0))
            return false;
        device.DynamicBatchMesh(item.matrix, item.vertices, item.firstVertex, item.vertexCount, item.indices,
                                item.firstIndex, item.indexCount);
        stream.ReadReleaseSegment();
        return true;
    }
    // Positions, texture coordinates and indices are addresses into the client's memory. Each may
    // be null only when the count that goes with it is 0.
    case 10054: {
        GfxDynamicBatchSpriteItem item;
        if (!stream.ReadValue(item) || !IsUsable(item.sprite.positions, item.vertexCount == 0) ||
            !IsUsable(item.sprite.uvs, item.vertexCount == 0) || !IsUsable(item.indices, item.indexCount == 0))
            return false;
        device.DynamicBatchSprite(item.matrix, item.sprite, item.vertexCount, item.indices, item.indexCount,
                                  item.color);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10055: {
        int32_t transformType;
        if (!stream.ReadValue(transformType))
            return false;
        device.EndDynamicBatching(transformType);
        stream.ReadReleaseSegment();
        return true;
    }
    case 10157: {
        GPUSkinningInfo* info;
        if (!ReadAddress(stream, info))
            return false;
        device.DeleteGPUSkinningInfo(info);
        return true;
    }
    // The last item is a single byte, read with an alignment of 1; reading it as an int32 would
    // run into the next command.
    case 10158: {
        GPUSkinningInfo* info;
        ThreadedVBOCell* cell;
        const uint8_t* last;
        if (!ReadAddress(stream, info) || !ReadAddress(stream, cell, kMayBeNull) ||
            (last = static_cast<const uint8_t*>(stream.GetReadDataPointer(1, 1))) == nullptr)
            return false;
        // The destination is set at replay because the real buffer exists only on this side; the
        // client knows no more than its cell. A null cell clears the destination.
        info->SetDestVBO(cell != nullptr ? cell->real : nullptr);
        device.SkinOnGPU(info, *last != 0);
        return true;
    }
    case 10159: {
        GfxSkinSourceItem item;
        const uint8_t* dirty;
        if (!stream.ReadValue(item) || !IsUsable(item.info) || !IsUsable(item.vertices, kMayBeNull) ||
            !IsUsable(item.boneInfluences, kMayBeNull) ||
            (dirty = static_cast<const uint8_t*>(stream.GetReadDataPointer(1, 1))) == nullptr)
            return false;
        device.UpdateSkinSourceData(item.info, item.vertices, item.boneInfluences, *dirty != 0);
        return true;
    }
    // Unlike the skinning jobs, the poses themselves are in the stream, so the client may change
    // its own array at once. The count is checked against a finished recording before it sizes the
    // vector. With a count of 0 nothing is copied and the device is still called.
    case 10160: {
        GPUSkinningInfo* info;
        int32_t count;
        if (!ReadAddress(stream, info) || !stream.ReadValue(count) || count < 0 ||
            !CouldHold(stream, uint64_t(count) * sizeof(Matrix4x4f)))
            return false;
        const void* poses = stream.GetReadDataPointer(sizeof(Matrix4x4f) * uint32_t(count), CommandRingBuffer::kItemAlignment);
        if (poses == nullptr)
            return false;
        std::vector<Matrix4x4f> copied(static_cast<size_t>(count));
        if (count != 0)
            memcpy(static_cast<void*>(copied.data()), poses, sizeof(Matrix4x4f) * size_t(count));
        device.UpdateSkinBonePoses(info, count, copied.data());
        stream.ReadReleaseSegment();
        return true;
    }
    // The program handle is read out of the cell only now, after the command that created it
    // earlier in the stream has filled it in.
    case 10152: {
        ComputeProgramHandle* cell;
        GfxInts3Item groups;
        if (!ReadAddress(stream, cell) || !stream.ReadValue(groups))
            return false;
        device.DispatchComputeProgram(*cell, groups.values[0], groups.values[1], groups.values[2]);
        return true;
    }
    // IsHandled turns unknown numbers away first, so this is reached only when its list names a
    // command that has no case above.
    default:
        return false;
    }
}
