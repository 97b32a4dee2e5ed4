#pragma once
// The procedural-texture kit: our own, in place of the platform's. It links packages (graphs of
// generators and filters, ProceduralKitPackage.h) into runnable data and computes their outputs
// on the calling thread. The engine sees only what is declared here: contexts with numbered
// callbacks, the linker, engine handles with inputs and outputs, and the records they exchange.
// Every operation answers 0 on success, else one of the Result codes; none logs. Everything an
// engine handle allocates goes through the context's callbacks 5 and 6, so a failure there is an
// error of the operation (kResultOutOfMemory), never a crash. README.md beside this file gives the
// formats and every generator's definition.

#include <cstddef>
#include <cstdint>

namespace ProceduralKit
{
enum Result : uint32_t
{
    kResultOk = 0,
    kResultInvalidArgument = 1, // null pointer, wrong type, index or mode out of range
    kResultBadData = 2,         // a package or linked data that does not parse or match its header
    kResultOutOfMemory = 3,     // the allocation callback answered null
    kResultUnknownIdentifier = 4,
    kResultOutOfBudget = 5, // the computation needs more than the memory budget, even raised
    kResultUnsupportedFormat = 6,
    kResultNoMoreItems = 7, // an input or output index past the last
};

// Versions the two contexts accept.
constexpr uint32_t kEngineApiVersion = 0x10003;
constexpr uint32_t kLinkerApiVersion = 0x10001;
constexpr uint32_t kLinkerTarget = 19;

// Kinds of the callbacks a context takes.
enum CallbackKind : uint32_t
{
    kCallbackOutputCompleted = 2,
    kCallbackRaiseMemoryBudget = 3,
    kCallbackUIDCollision = 4, // linker contexts only
    kCallbackMalloc = 5,
    kCallbackFree = 6,
    kCallbackInputImageLock = 9,
    kCallbackInputImageUnlock = 10,
};

// Input value types (SetInput's type; "type" of an input description).
enum InputType : uint32_t
{
    kInputFloat1 = 0,
    kInputFloat2 = 1,
    kInputFloat3 = 2,
    kInputFloat4 = 3,
    kInputInteger1 = 4,
    kInputImage = 5,
    kInputInteger2 = 8,
    kInputInteger3 = 9,
    kInputInteger4 = 10,
};
// Components of a value of the type (0 for an image or an unknown type).
uint32_t InputComponentCount(uint32_t type);
bool IsIntegerInput(uint32_t type);

// Pixel format codes: of an output (shuffle), of an image request (image inputs).
enum PixelFormat : uint32_t
{
    kFormatRGBA8 = 0,
    kFormatDXT1 = 1,  // output: produced as kFormatRGBA8 (the kit compresses nothing)
    kFormatPVRTC = 7, // output: as kFormatRGBA8
    kFormatRGB8 = 8,
    kFormatETC = 11,  // output: as kFormatRGBA8
    kFormatA8 = 12,
    kFormatRGBA16 = 16,
    kFormatDXT5 = 17, // output: as kFormatRGBA8
    kFormatRGB16 = 24,
};

// Flags of SetInput and PushOutputs.
constexpr uint32_t kFlagHint = 0x800;   // SetInput: a hint, no value; PushOutputs with kFlagOutputs
constexpr uint32_t kFlagOutputs = 0x2;  // PushOutputs: the list holds output identifiers
constexpr uint32_t kFlagByIdentifier = 0x2; // GetOutputTexture: select the output by identifier

// One computed output. Its pixels (all mip levels, top row first, level after level) belong to
// whoever takes the record from GetOutputTexture and are freed through the context's callback 6.
struct SubstanceTextureData
{
    void* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelFormat = 0; // always kFormatRGBA8
    uint8_t channelsOrder = 0;
    uint8_t mipCount = 0; // 0: the full chain down to 1 x 1
    uint8_t reserved = 0;
};

// An image request (callback 9) and the record an image input's value points at (SetInput type 5).
// The kit fills the request part; the engine copies it, points `pixels` at the image (top row
// first, `format`'s layout, `width` x `height`) and the kit reads that record after the callback.
struct SubstanceTextureInput
{
    const void* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t format = 0;
    uint8_t zero = 0;
    uint8_t mipCount = 0;
    uint8_t reserved = 0;
    uint32_t requestWidth = 0; // what the kit asks for
    uint32_t requestHeight = 0;
    int8_t requestFormat = 0;
    uint8_t requestMipCount = 0;
    uint8_t more[2] = {};
};

// Processor slots and memory budget (88 bytes as the engine builds them).
struct SubstanceHardwareResources
{
    uint8_t bytes[88] = {};
    uint32_t MemoryBudget() const; // bytes 68 to 71, 0: no limit
    void SetMemoryBudget(uint32_t budget);
};

// An input as the linked data exposes it.
struct InputDescription
{
    uint32_t identifier = 0;
    uint32_t type = 0;
    const char* name = ""; // valid while the handle lives
    const char* description = "";
    float defaultValue[4] = {};
    float minimum = 0.0f;
    float maximum = 0.0f;
    uint32_t enumCount = 0;
    const int32_t* enumValues = nullptr;
};

struct OutputDescription
{
    uint32_t identifier = 0;
    uint32_t usage = 0; // the package's usage of its source output (README: outputs)
    uint32_t formatCode = 0;
    bool mipmaps = false;
};

// The channel layout of a shuffled output: destination channel c takes source channel
// `channels[c].channel` of output `channels[c].output`; with `useScaleBias` set it becomes
// value * scale + bias.
struct ShuffleDescriptor
{
    struct Channel
    {
        uint32_t output = 0;
        uint32_t channel = 0;
        float scale = 0.0f;
        float bias = 0.0f;
    };
    Channel channels[4];
    uint32_t useScaleBias = 0;
};

struct Context;
struct Handle;
struct LinkerContext;
struct LinkerHandle;

using MallocCallback = void* (*)(size_t size, size_t alignment);
using FreeCallback = void (*)(void* pointer);
using OutputCompletedCallback = void (*)(Handle* handle, uint32_t outputIndex);
// Asked when a computation needs more than the budget: it may set a larger one (SetHardwareResources).
using RaiseMemoryBudgetCallback = void (*)(Handle* handle, uint32_t currentBudget, uint32_t neededBytes);
using InputImageLockCallback = void (*)(Handle* handle, uint32_t unused, uint32_t inputIdentifier, uint32_t unused2,
                                        SubstanceTextureInput* request);
using InputImageUnlockCallback = void (*)(Handle* handle, uint32_t unused, uint32_t inputIdentifier, uint32_t unused2);
// kind 0: an output identifier, 1: an input identifier was taken by an earlier assembly.
using UIDCollisionCallback = void (*)(uint32_t kind, uint32_t previous, uint32_t replacement);

// Engine contexts. Without callbacks 5 and 6 the kit allocates with the C library's aligned
// allocation.
Result ContextInit(Context** context, void* userData, uint32_t apiVersion, uint32_t reserved);
// Handles made in the context may outlive its release: it goes with the last of them, its user data
// null from the release on.
Result ContextRelease(Context* context);
void* ContextUserData(const Context* context);
// The callback's type must be the one of its kind.
Result ContextSetCallback(Context* context, CallbackKind kind, MallocCallback callback);
Result ContextSetCallback(Context* context, CallbackKind kind, FreeCallback callback);
Result ContextSetCallback(Context* context, CallbackKind kind, OutputCompletedCallback callback);
Result ContextSetCallback(Context* context, CallbackKind kind, RaiseMemoryBudgetCallback callback);
Result ContextSetCallback(Context* context, CallbackKind kind, InputImageLockCallback callback);
Result ContextSetCallback(Context* context, CallbackKind kind, InputImageUnlockCallback callback);

// The linker: packages pushed as assemblies, outputs shuffled and selected, inputs made constant.
Result LinkerContextInit(LinkerContext** context, uint32_t apiVersion, uint32_t target);
Result LinkerContextSetCallback(LinkerContext* context, CallbackKind kind, UIDCollisionCallback callback);
Result LinkerContextRelease(LinkerContext* context);
Result LinkerHandleInit(LinkerHandle** handle, LinkerContext* context);
Result LinkerHandleRelease(LinkerHandle* handle);
// Parses and checks the package; identifiers already taken by an earlier assembly get new ones,
// reported through callback 4.
Result LinkerHandlePushAssemblyMemory(LinkerHandle* handle, const void* data, size_t size);
// mode must be 2. The new output's identifier is written to `outputIdentifier`.
Result LinkerHandleShuffleOutput(LinkerHandle* handle, uint32_t formatCode, uint32_t mipmaps, uint32_t mode,
                                 const ShuffleDescriptor& descriptor, uint32_t* outputIdentifier);
Result LinkerHandleSetConstantInput(LinkerHandle* handle, uint32_t inputIdentifier, const int32_t values[4]);
// Mode 2 clears the selection (identifier 0); mode 1 selects one output, and with it the shuffles
// made over it. Without a selection every output of every assembly is linked (no shuffle).
Result LinkerHandleSelectOutputs(LinkerHandle* handle, uint32_t mode, uint32_t outputIdentifier);
// The linked data lives until the linker handle is released or links again. It carries its size
// and checksum in its header.
Result LinkerHandleLink(LinkerHandle* handle, const void** data, size_t* size);

// Engine handles over linked data. `size` 0 takes the size the data's header gives.
Result HandleInit(Handle** handle, Context* context, const void* linkedData, size_t size, const void* options);
Result HandleRelease(Handle* handle);
Context* HandleContext(const Handle* handle);
Result HandleGetInputDesc(Handle* handle, uint32_t index, InputDescription* description);
Result HandleGetOutputDesc(Handle* handle, uint32_t index, OutputDescription* description);
// flags 0: `value` points at the type's components (floats or 32-bit integers, or for an image a
// SubstanceTextureInput kept by pointer until the next computation); kFlagHint: no value.
Result HandleSetInput(Handle* handle, uint32_t flags, uint32_t index, uint32_t type, const void* value,
                      const void* reserved);
Result HandlePushOutputs(Handle* handle, uint32_t flags, const uint32_t* identifiers, uint32_t count,
                         const void* reserved);
// Computes every pushed output (hints aside) and calls callback 2 for each; the results wait for
// GetOutputTexture until the next start or the handle's release.
Result HandleStart(Handle* handle, uint32_t flags);
Result HandleFlush(Handle* handle);
Result HandleGetOutputTexture(Handle* handle, uint32_t flags, uint32_t identifier, uint32_t count,
                              SubstanceTextureData* texture);
Result HandleSetHardwareResources(Handle* handle, uint32_t flags, const SubstanceHardwareResources* resources,
                                  const void* second, const void* reserved);
// The current budget (0: no limit).
uint32_t HandleMemoryBudget(const Handle* handle);
// Bytes of one output of the size with `mipCount` levels (0: full chain), RGBA8.
size_t OutputByteSize(uint32_t width, uint32_t height, uint32_t mipCount);
} // namespace ProceduralKit
