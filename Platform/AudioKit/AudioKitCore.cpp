// The kit's memory through the installed callbacks, its result texts and the test seam.

#include "Platform/AudioKit/AudioKitInternal.h"

#include <cstdlib>
#include <mutex>

namespace audiokit
{
namespace
{
// Gives the kit its heap, its error texts and a set of switches that make chosen operations fail
// on demand. KitAlloc, KitRealloc and KitFree go through three replaceable function pointers and
// share one atomic byte count, which works because each block starts with a header holding its
// size. The pointers may change only while g_SystemCount is zero. On the test side, functions in
// the testing namespace set up failures under a lock, and ShouldFail uses them up one call at a
// time.
void* DefaultAlloc(unsigned size, uint32_t)
{
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding up: 116
    // becomes 128, and 128 stays 128.
    return std::aligned_alloc(16, (size + 15u) & ~15u);
}
void* DefaultRealloc(void* pointer, unsigned size, uint32_t)
{
    return std::realloc(pointer, size); // glibc's realloc keeps 16-byte alignment on x86_64
}
void DefaultFree(void* pointer, uint32_t)
{
    std::free(pointer);
}

MemoryAllocCallback g_Alloc = &DefaultAlloc;
MemoryReallocCallback g_Realloc = &DefaultRealloc;
MemoryFreeCallback g_Free = &DefaultFree;
std::atomic<size_t> g_BytesInUse{0};

// Each block carries its size in front so that the count of bytes in use stays exact.
const size_t kHeader = 16;
}

extern std::atomic<int> g_SystemCount;

// Installs three callbacks together or, given three nulls, goes back to the defaults. A partial
// set is refused, because memory from one allocator would then reach the free of another.
Result SetMemoryCallbacks(MemoryAllocCallback alloc, MemoryReallocCallback realloc, MemoryFreeCallback free)
{
    // A change while a system exists could pass blocks made by the old alloc to the new free.
    if (g_SystemCount.load() != 0)
        return kErrInitialized;
    bool all = alloc && realloc && free;
    bool none = !alloc && !realloc && !free;
    if (!all && !none)
        return kErrInvalidParam;
    g_Alloc = all ? alloc : &DefaultAlloc;
    g_Realloc = all ? realloc : &DefaultRealloc;
    g_Free = all ? free : &DefaultFree;
    return kOK;
}

// The level is ignored, and the call succeeds for any value.
Result SetDebugLevel(int)
{
    return kOK;
}

// A request for 100 bytes asks the callback for 116, writes 100 into the header and returns the
// address 16 bytes in. That pointer must come back through KitRealloc or KitFree: the callback's
// own free would not know the address.
void* KitAlloc(size_t size, uint32_t type)
{
    // The callbacks take an unsigned size. Without this test the cast could cut a huge request
    // down to a small block.
    if (size > UINT32_MAX - kHeader)
        return nullptr;
    auto* block = static_cast<uint8_t*>(g_Alloc(static_cast<unsigned>(size + kHeader), type));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    // The count takes the caller's size without the header, and only after the allocation has
    // succeeded.
    g_BytesInUse += size;
    return block + kHeader;
}

// A null pointer makes this a plain KitAlloc. Size 0 does not free: the callback is still asked
// for the 16 header bytes, and the result must be freed like any other block.
void* KitRealloc(void* pointer, size_t size, uint32_t type)
{
    if (pointer == nullptr)
        return KitAlloc(size, type);
    if (size > UINT32_MAX - kHeader)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(pointer) - kHeader;
    // The old size has to be read before the callback runs, since the callback may move the block
    // and release the old one.
    size_t old = *reinterpret_cast<size_t*>(block);
    auto* grown = static_cast<uint8_t*>(g_Realloc(block, static_cast<unsigned>(size + kHeader), type));
    // On failure the header and the count are untouched. Under realloc's usual contract the old
    // block is still valid and still the caller's to free.
    if (grown == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(grown) = size;
    // Adding comes before subtracting so that a parallel reader can see a brief excess but no
    // shortfall. Growing a lone block from 100 to 300 takes the count to 400 and then 300, not
    // through 0.
    g_BytesInUse += size;
    g_BytesInUse -= old;
    return grown + kHeader;
}

void KitFree(void* pointer, uint32_t type)
{
    if (pointer == nullptr)
        return;
    uint8_t* block = static_cast<uint8_t*>(pointer) - kHeader;
    // The header must be read before g_Free gives the memory away.
    g_BytesInUse -= *reinterpret_cast<size_t*>(block);
    g_Free(block, type);
}

size_t KitBytesInUse()
{
    return g_BytesInUse.load();
}

// A row's position is its code, so a row left out would shift all later texts and leave a null
// pointer at the end. The returned text is static: the caller must not free it.
const char* ResultText(int code)
{
    // Codes the kit does not answer keep a row so that the numbering stays that of stored logs.
    static const char* const kTexts[kResultCount] = {
        "No errors. ",
        "Tried to lock a resource that was already locked. ",
        "Tried to call a function on a data type that does not allow this type of functionality. ",
        "Error trying to allocate a CD-audio channel. ",
        "Error trying to allocate a channel. ",
        "The channel was stolen by a play of higher priority. ",
        "DMA failure. ",
        "Device that does not support cross-fades. ",
        "Tried to read past the end of a DSP buffer. ",
        "DSP program error. ",
        "DSP connection error: a unit was connected to itself or into a cycle. ",
        "DSP format error: the unit cannot take the channel count given. ",
        "DSP unit was not found. ",
        "DSP unit is running: the operation needs it stopped. ",
        "DSP unit has too many inputs or outputs. ",
        "An effect was given an unsupported parameter. ",
        "Loading of the effect failed. ",
        "Effect parameter is out of range. ",
        "A device has not been set up. ",
        "Error loading file. ",
        "Couldn't perform seek operation. ",
        "Media was ejected while reading. ",
        "End of file unexpectedly reached while trying to read essential data (truncated data?). ",
        "File not found. ",
        "The file is not of the kind asked for. ",
        "Unsupported file or audio format. ",
        "A HTTP error occurred. ",
        "The requested HTTP resource needs authentication. ",
        "The HTTP resource is not reachable through the proxy. ",
        "The HTTP server answered with an error. ",
        "The HTTP request timed out. ",
        "The audio system was not initialised correctly to support this function. ",
        "Cannot call this command after the system has been initialised. ",
        "An error occurred that wasn't supposed to. ",
        "Value passed in was a NaN, an infinity or a denormal. ",
        "An invalid speaker mode was given for the driver. ",
        "An invalid object handle was used. ",
        "An invalid parameter was passed to this function. ",
        "An invalid seek position was passed to this function. ",
        "An invalid speaker was passed to this function. ",
        "An invalid sync point was given. ",
        "The vector passed in is not of unit length or is not perpendicular. ",
        "Reserved. ",
        "Not enough memory or resources. ",
        "Can't use memory-point with a compressed sound type. ",
        "Software mixing is needed for this operation. ",
        "The data is not ready yet: try again later. ",
        "A network connection was refused. ",
        "Couldn't connect to the host. ",
        "A socket error occurred. ",
        "The host could not be resolved. ",
        "The output device is in use by another program. ",
        "Error creating the output's buffer. ",
        "A call to the output driver failed. ",
        "Error enumerating the output devices. ",
        "The output device does not support the sample format. ",
        "Error initialising the output. ",
        "The output has no hardware voices for this operation. ",
        "The output has no software voices for this operation. ",
        "Panning only works with mono or stereo sound sources. ",
        "Error initializing output device. ",
        "A plugin is missing, or could not be loaded. ",
        "A plugin failed to start. ",
        "A plugin has run out of resources. ",
        "A plugin was built for another version of the kit. ",
        "Recording error. ",
        "Reverb instance is out of range. ",
        "A sub-sound could not be read. ",
        "A sub-sound is already in use elsewhere. ",
        "A sound with sub-sounds was not handled as such. ",
        "The sub-sound index is out of range. ",
        "A tag could not be found. ",
        "More channels were asked for than the system was made with. ",
        "The operation is not implemented. ",
        "The audio system has not been initialised. ",
        "The command is not supported by this output or sound. ",
        "Reserved. ",
        "The version of a stored sound or preset is not supported. ",
        "An event could not be made. ",
        "An event's data could not be read. ",
        "An event failed. ",
        "An event was stolen. ",
        "An event was released while in use. ",
        "An event name was not found. ",
        "An event project is in use elsewhere. ",
        "An event project does not match. ",
        "An event system is required. ",
        "Reserved. ",
        "Reserved. ",
        "Reserved. ",
        "Reserved. ",
        "Reserved. ",
        "Reserved. ",
        "Music has not been initialised. ",
        "A music entity was not found. ",
        "The music callback is required, but it has not been set. ",
    };
    if (code < 0 || code >= kResultCount)
        return "Unknown error.";
    return kTexts[code];
}

// An unlisted mode gives 0, so a caller must check the result before dividing by it.
int SpeakerModeChannels(int mode)
{
    switch (mode)
    {
    case kSpeakerRaw: return 2;
    case kSpeakerMono: return 1;
    case kSpeakerStereo: return 2;
    case kSpeakerQuad: return 4;
    case kSpeakerSurround: return 5;
    case kSpeaker5Point1: return 6;
    case kSpeaker7Point1: return 8;
    case kSpeakerStereoMatrix: return 2;
    default: return 0;
    }
}

// ---- The test seam.
namespace
{
// A positive times fails that many calls, a negative one fails every call until the plan is
// replaced, and 0 means no failure.
struct FailPlan
{
    Result result = kOK;
    int times = 0;
};
std::mutex g_SeamLock;
FailPlan g_Plans[kOpCount];
// How many more group creations pass before one fails; −1 means none is due.
int g_GroupFailIndex = -1;
Result g_GroupFailResult = kOK;
}
// The values here and in the next three lines are the resting state that Reset restores.
int g_TestDriverCount = -1;
int g_TestDriverSpeakerMode = -1;
unsigned g_TestRefusedSpeakerModes = 0;
int g_TestDefaultOutput = -1;

// Asks whether this call of op should fail, and writes *result only when the answer is true.
// Asking has a side effect, as it uses up a planned failure, so an operation should ask once per
// call.
bool ShouldFail(KitOperation op, Result* result)
{
    std::lock_guard<std::mutex> hold(g_SeamLock);
    if (op == kOpCreateChannelGroup && g_GroupFailIndex >= 0)
    {
        // The test looks at the value before the decrement. An index of 2 lets two creations pass
        // this check, fails the third and ends at −1, which disarms it. Creations that pass still
        // face the ordinary plan below.
        if (g_GroupFailIndex-- == 0)
        {
            *result = g_GroupFailResult;
            return true;
        }
    }
    FailPlan& plan = g_Plans[op];
    if (plan.times == 0)
        return false;
    // A negative count is left alone, which is what makes it last.
    if (plan.times > 0)
        --plan.times;
    *result = plan.result;
    return true;
}

namespace testing
{
void FailOperation(KitOperation op, Result result, int times)
{
    std::lock_guard<std::mutex> hold(g_SeamLock);
    // Passing kOK clears the plan whatever times says, so no planned failure can report success.
    g_Plans[op] = result == kOK ? FailPlan{} : FailPlan{result, times};
}
// The index counts from this call, not from the start of the program: 0 fails the very next group
// creation, once.
void FailChannelGroupCreation(int index, Result result)
{
    std::lock_guard<std::mutex> hold(g_SeamLock);
    g_GroupFailIndex = index;
    g_GroupFailResult = result;
}
void SetDriverCount(int count) { g_TestDriverCount = count; }
void SetDriverSpeakerMode(int mode) { g_TestDriverSpeakerMode = mode; }
void RefuseSpeakerModes(unsigned modeMask) { g_TestRefusedSpeakerModes = modeMask; }
void SetDefaultOutput(int output) { g_TestDefaultOutput = output; }
void Reset()
{
    {
        std::lock_guard<std::mutex> hold(g_SeamLock);
        for (FailPlan& plan : g_Plans)
            plan = FailPlan{};
        // A negative index is enough to disarm the failure, so the stored result can stay as it
        // is.
        g_GroupFailIndex = -1;
    }
    g_TestDriverCount = -1;
    g_TestDriverSpeakerMode = -1;
    g_TestRefusedSpeakerModes = 0;
    g_TestDefaultOutput = -1;
}
}
}
