// Engine contexts and handles: inputs, pushed outputs and the computation.
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralKitGenerators.h"
#include "Platform/ProceduralKit/ProceduralKitLinkedData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <memory_resource>
#include <new>

namespace ProceduralKit
{
// What handles share: the callbacks and the user data passed at init. Handles hold a plain pointer
// to it, so the count below decides when it may be deleted, either in ContextRelease or in the
// HandleRelease of the last handle.
struct Context
{
    void* userData = nullptr;
    // Handles made in the context: a released context lives on (without its user data) until the
    // last of them is released, so their memory still returns through its callbacks.
    int handles = 0;
    bool released = false;
    MallocCallback onMalloc = nullptr;
    FreeCallback onFree = nullptr;
    OutputCompletedCallback onOutputCompleted = nullptr;
    RaiseMemoryBudgetCallback onRaiseMemoryBudget = nullptr;
    InputImageLockCallback onInputImageLock = nullptr;
    InputImageUnlockCallback onInputImageUnlock = nullptr;
};

namespace
{
// Memory from here must go back through KitFree on the same context while the same pair of
// callbacks is set, as nothing records which allocator made a block. Returns null on failure in
// the built-in case.
void* KitAllocate(const Context& context, size_t size, size_t alignment)
{
    if (context.onMalloc)
        return context.onMalloc(size, alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 16 become (100 + 15) / 16 * 16 = 112.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

// Null is filtered out before the callback, so callers can free an arena or pixels that were never
// made without testing them first.
void KitFree(const Context& context, void* pointer)
{
    if (!pointer)
        return;
    if (context.onFree)
        return context.onFree(pointer);
    std::free(pointer);
}

// The containers of a computation allocate through the context's callbacks.
class CallbackResource : public std::pmr::memory_resource
{
public:
    explicit CallbackResource(const Context& context) : m_Context(context) {}

private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        // An empty request asks for one byte, so that a null pointer can be read as failure.
        // Alignments below 16 are raised to 16.
        void* pointer = KitAllocate(m_Context, bytes ? bytes : 1, std::max<size_t>(alignment, 16));
        if (!pointer)
            throw std::bad_alloc();
        return pointer;
    }
    void do_deallocate(void* pointer, size_t, size_t) override { KitFree(m_Context, pointer); }
    // Identity is the test: memory of one resource object is not taken to be freeable through
    // another, even over the same context.
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    const Context& m_Context;
};

// Returns the position of the first match, or -1 when there is none; a result must be tested
// before it is used as an index.
int FindIn(const std::vector<uint32_t>& identifiers, uint32_t identifier)
{
    const auto found = std::find(identifiers.begin(), identifiers.end(), identifier);
    return found == identifiers.end() ? -1 : static_cast<int>(found - identifiers.begin());
}
} // namespace

// An input of the linked data and where its value lives.
struct EngineHandleInput
{
    uint32_t assembly = 0;
    uint32_t packageIndex = 0; // in the assembly's package
    uint32_t identifier = 0;
};

// An output the handle computes: a shuffle over the outputs of one assembly.
struct EngineHandleOutput
{
    uint32_t identifier = 0;
    uint32_t assembly = 0;
    uint32_t formatCode = kFormatRGBA8;
    bool mipmaps = false;
    uint32_t usage = 0;
    ShuffleDescriptor descriptor;
};

// One instance of the linked data with its current input values. HandleInit fills the inputs and
// outputs once and their order then stays fixed, so indices into them remain valid for callers.
// Values and images are indexed by assembly and package input, not by the exposed index.
struct Handle
{
    // Not owned, but counted in the context's handles. It must be valid in the destructor, which
    // frees through it.
    Context* context = nullptr;
    LinkedData linked;
    std::vector<EngineHandleInput> inputs;   // exposed, in linked order; constants excluded
    std::vector<EngineHandleOutput> outputs; // selected, or all
    // Per assembly, per package input: the value (integers as whole floats) and an image record.
    std::vector<std::vector<std::array<float, 4>>> values;
    std::vector<std::vector<const SubstanceTextureInput*>> images;
    std::vector<uint32_t> pushed; // output identifiers for the next start
    // Finished outputs by identifier. The pixels belong to the handle until HandleGetOutputTexture
    // passes them on; what is left is freed by the next start or the destructor.
    std::map<uint32_t, SubstanceTextureData> results;
    // In bytes; zero means no limit.
    uint32_t memoryBudget = 0;
    // The node images of a computation, kept for the next (regrown when one needs more).
    float* arena = nullptr;
    // Counted in floats, not bytes. It must be zero whenever the arena is null, or the next
    // computation would take the arena as large enough.
    size_t arenaFloats = 0;

    ~Handle()
    {
        for (auto& [identifier, data] : results)
            KitFree(*context, data.pixels);
        KitFree(*context, arena);
    }
};

// Types without numeric components, such as images, give 0, so a loop over the components does
// nothing for them.
uint32_t InputComponentCount(uint32_t type)
{
    switch (type)
    {
    case kInputFloat1: case kInputInteger1: return 1;
    case kInputFloat2: case kInputInteger2: return 2;
    case kInputFloat3: case kInputInteger3: return 3;
    case kInputFloat4: case kInputInteger4: return 4;
    default: return 0;
    }
}

bool IsIntegerInput(uint32_t type)
{
    // The first integer type is compared on its own; the range test covers the other three and
    // relies on their values being consecutive.
    return type == kInputInteger1 || (type >= kInputInteger2 && type <= kInputInteger4);
}

// The budget sits inside a raw byte array, so it is copied out with memcpy, which needs no
// alignment and breaks no aliasing rule. The setter must use the same offset.
uint32_t SubstanceHardwareResources::MemoryBudget() const
{
    uint32_t budget;
    std::memcpy(&budget, bytes + 68, 4);
    return budget;
}

void SubstanceHardwareResources::SetMemoryBudget(uint32_t budget) { std::memcpy(bytes + 68, &budget, 4); }

// Sums the levels at 4 bytes per pixel, stored one after another. A mipCount of 0 means the full
// chain down to 1 x 1: a 4 x 2 image takes 32 + 8 + 4 = 44 bytes. A count larger than the chain
// also stops at 1 x 1.
size_t OutputByteSize(uint32_t width, uint32_t height, uint32_t mipCount)
{
    size_t bytes = 0;
    for (uint32_t level = 0; mipCount == 0 || level < mipCount; ++level)
    {
        bytes += static_cast<size_t>(width) * height * 4;
        if (width == 1 && height == 1)
            break;
        width = std::max(1u, width / 2), height = std::max(1u, height / 2);
    }
    return bytes;
}

// The version must match exactly. The nothrow new keeps exceptions from leaving the call, so a
// lack of memory comes back as a result code.
Result ContextInit(Context** context, void* userData, uint32_t apiVersion, uint32_t)
{
    if (!context || apiVersion != kEngineApiVersion)
        return kResultInvalidArgument;
    *context = new (std::nothrow) Context;
    if (!*context)
        return kResultOutOfMemory;
    (*context)->userData = userData;
    return kResultOk;
}

// With handles still alive the context is only marked, and HandleRelease deletes it later; a
// second release in that state is refused. With no handles it is deleted at once and the pointer
// must not be used again.
Result ContextRelease(Context* context)
{
    if (!context || context->released)
        return kResultInvalidArgument;
    context->released = true;
    context->userData = nullptr;
    if (context->handles == 0)
        delete context;
    return kResultOk;
}

void* ContextUserData(const Context* context) { return context ? context->userData : nullptr; }

// Makes one overload per callback type. The type picks the overload and the kind must then agree
// with it, so a mismatched pair is refused and stores nothing. Passing null clears a callback,
// which for malloc and free brings back the built-in allocator.
#define OVRIN_KIT_SET_CALLBACK(Type, expectedKind, field)                                                    \
    Result ContextSetCallback(Context* context, CallbackKind kind, Type callback)                            \
    {                                                                                                          \
        if (!context || kind != (expectedKind))                                                                \
            return kResultInvalidArgument;                                                                     \
        context->field = callback;                                                                             \
        return kResultOk;                                                                                      \
    }
OVRIN_KIT_SET_CALLBACK(MallocCallback, kCallbackMalloc, onMalloc)
OVRIN_KIT_SET_CALLBACK(FreeCallback, kCallbackFree, onFree)
OVRIN_KIT_SET_CALLBACK(OutputCompletedCallback, kCallbackOutputCompleted, onOutputCompleted)
OVRIN_KIT_SET_CALLBACK(RaiseMemoryBudgetCallback, kCallbackRaiseMemoryBudget, onRaiseMemoryBudget)
OVRIN_KIT_SET_CALLBACK(InputImageLockCallback, kCallbackInputImageLock, onInputImageLock)
OVRIN_KIT_SET_CALLBACK(InputImageUnlockCallback, kCallbackInputImageUnlock, onInputImageUnlock)
#undef OVRIN_KIT_SET_CALLBACK

Result HandleInit(Handle** handle, Context* context, const void* linkedData, size_t size, const void*)
{
    // A released context takes no new handles, so its count can only fall from then on.
    if (!handle || !context || context->released || !linkedData)
        return kResultInvalidArgument;
    try
    {
        auto made = std::make_unique<Handle>();
        // Set before anything can fail: each early return destroys the handle, and its destructor
        // dereferences the context.
        made->context = context;
        std::string error;
        if (!ParseLinkedData(linkedData, size, made->linked, error))
            return kResultBadData;
        const LinkedData& linked = made->linked;
        for (uint32_t a = 0; a < linked.assemblies.size(); ++a)
        {
            const LinkedAssembly& assembly = linked.assemblies[a];
            auto& values = made->values.emplace_back();
            made->images.emplace_back(assembly.package.inputs.size(), nullptr);
            for (uint32_t i = 0; i < assembly.package.inputs.size(); ++i)
            {
                const PackageInput& input = assembly.package.inputs[i];
                // The package default is the starting value; a constant of the linked data
                // replaces it below.
                values.push_back({input.defaultValue[0], input.defaultValue[1], input.defaultValue[2],
                                  input.defaultValue[3]});
                const auto constant = std::find_if(linked.constants.begin(), linked.constants.end(),
                                                   [&](const LinkedConstant& c) {
                                                       return c.input == assembly.inputIdentifiers[i];
                                                   });
                // An input fixed by a constant gets its value here and is not exposed, so
                // HandleSetInput cannot reach it. Exposed indices therefore skip it: with three
                // inputs in one assembly and the second constant, exposed index 1 is package input
                // 2.
                if (constant == linked.constants.end())
                    made->inputs.push_back({a, i, assembly.inputIdentifiers[i]});
                else
                    for (int c = 0; c < 4; ++c)
                        values.back()[c] = static_cast<float>(constant->values[c]);
            }
        }
        // Describes a plain output as a shuffle that reads its own four channels in order with
        // scale 1 and bias 0, so the computation needs no separate path for it.
        auto addRaw = [&](uint32_t assembly, uint32_t index) {
            EngineHandleOutput& output = made->outputs.emplace_back();
            output.identifier = linked.assemblies[assembly].outputIdentifiers[index];
            output.assembly = assembly;
            output.usage = linked.assemblies[assembly].package.outputs[index].usage;
            for (uint32_t c = 0; c < 4; ++c)
                output.descriptor.channels[c] = {output.identifier, c, 1.0f, 0.0f};
        };
        // Without a selection the plain outputs of each assembly are offered and the shuffles are
        // left out.
        if (linked.selected.empty())
        {
            for (uint32_t a = 0; a < linked.assemblies.size(); ++a)
                for (uint32_t o = 0; o < linked.assemblies[a].outputIdentifiers.size(); ++o)
                    addRaw(a, o);
        }
        auto selected = [&](uint32_t identifier) { return FindIn(linked.selected, identifier) >= 0; };
        for (uint32_t identifier : linked.selected)
        {
            bool found = false;
            // The search stops at the first assembly that has the identifier, so one selected
            // entry adds at most one plain output.
            for (uint32_t a = 0; a < linked.assemblies.size() && !found; ++a)
                if (const int o = FindIn(linked.assemblies[a].outputIdentifiers, identifier); o >= 0)
                    addRaw(a, static_cast<uint32_t>(o)), found = true;
            // A selected identifier must name an output or a shuffle, otherwise the whole handle
            // is refused. Shuffles are added by the loop below.
            if (!found && std::none_of(linked.shuffles.begin(), linked.shuffles.end(),
                                       [&](const LinkedShuffle& s) { return s.identifier == identifier; }))
                return kResultBadData;
        }
        // A shuffle is offered when it or an output it reads is selected.
        for (auto shuffle = linked.shuffles.begin(); shuffle != linked.shuffles.end(); ++shuffle)
        {
            if (linked.selected.empty() ||
                (!selected(shuffle->identifier) &&
                 std::none_of(std::begin(shuffle->descriptor.channels), std::end(shuffle->descriptor.channels),
                              [&](const ShuffleDescriptor::Channel& c) { return selected(c.output); })))
                continue;
            const uint32_t identifier = shuffle->identifier;
            EngineHandleOutput& output = made->outputs.emplace_back();
            output.identifier = identifier;
            output.formatCode = shuffle->formatCode;
            output.mipmaps = shuffle->mipmaps;
            output.descriptor = shuffle->descriptor;
            // The first channel decides the assembly and the usage. The computation looks up all
            // four channels in that one assembly.
            for (uint32_t a = 0; a < linked.assemblies.size(); ++a)
                if (const int o = FindIn(linked.assemblies[a].outputIdentifiers, shuffle->descriptor.channels[0].output);
                    o >= 0)
                    output.assembly = a, output.usage = linked.assemblies[a].package.outputs[o].usage;
        }
        *handle = made.release();
        // Counted only after success, so a failed init leaves the context's count as it was.
        ++context->handles;
        return kResultOk;
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
}

// The handle goes first because its destructor frees through the context. Only then is the count
// lowered, and a context already released is deleted with its last handle.
Result HandleRelease(Handle* handle)
{
    if (!handle)
        return kResultInvalidArgument;
    Context* context = handle->context;
    delete handle;
    if (--context->handles == 0 && context->released)
        delete context;
    return kResultOk;
}

Context* HandleContext(const Handle* handle) { return handle ? handle->context : nullptr; }

// An index past the end gives kResultNoMoreItems, so a caller can count up from 0 until it
// appears. The name and description point into the handle and last as long as it does. The default
// reported is the package's, not the current value.
Result HandleGetInputDesc(Handle* handle, uint32_t index, InputDescription* description)
{
    if (!handle || !description)
        return kResultInvalidArgument;
    if (index >= handle->inputs.size())
        return kResultNoMoreItems;
    const EngineHandleInput& input = handle->inputs[index];
    const PackageInput& source = handle->linked.assemblies[input.assembly].package.inputs[input.packageIndex];
    *description = InputDescription{};
    description->identifier = input.identifier;
    description->type = source.type;
    description->name = source.name.c_str();
    description->description = source.description.c_str();
    std::copy(source.defaultValue, source.defaultValue + 4, description->defaultValue);
    description->minimum = source.minimum;
    description->maximum = source.maximum;
    description->enumCount = static_cast<uint32_t>(source.enumValues.size());
    return kResultOk;
}

Result HandleGetOutputDesc(Handle* handle, uint32_t index, OutputDescription* description)
{
    if (!handle || !description)
        return kResultInvalidArgument;
    if (index >= handle->outputs.size())
        return kResultNoMoreItems;
    const EngineHandleOutput& output = handle->outputs[index];
    *description = {output.identifier, output.usage, output.formatCode, output.mipmaps};
    return kResultOk;
}

// The index is the exposed one from HandleGetInputDesc, and the type must equal the input's own.
// Values persist over starts until they are set again.
Result HandleSetInput(Handle* handle, uint32_t flags, uint32_t index, uint32_t type, const void* value, const void*)
{
    if (!handle || index >= handle->inputs.size())
        return kResultInvalidArgument;
    const EngineHandleInput& input = handle->inputs[index];
    const PackageInput& source = handle->linked.assemblies[input.assembly].package.inputs[input.packageIndex];
    if (type != source.type)
        return kResultInvalidArgument;
    if (flags & kFlagHint)
        return kResultOk; // the kit plans nothing ahead: a hint changes nothing
    if (!value)
        return kResultInvalidArgument;
    if (type == kInputImage)
    {
        // Only the pointer is kept. The record must stay alive while it is set, as each
        // computation that needs the image reads it again after the lock callback.
        handle->images[input.assembly][input.packageIndex] = static_cast<const SubstanceTextureInput*>(value);
        return kResultOk;
    }
    std::array<float, 4>& stored = handle->values[input.assembly][input.packageIndex];
    for (uint32_t c = 0; c < InputComponentCount(type); ++c)
    {
        float component;
        if (IsIntegerInput(type))
        {
            // Components are read with memcpy, so the caller's value needs no alignment. Integers
            // are stored as floats, which hold whole numbers exactly up to 16777216.
            int32_t whole;
            std::memcpy(&whole, static_cast<const uint8_t*>(value) + c * 4, 4);
            component = static_cast<float>(whole);
        }
        else
        {
            std::memcpy(&component, static_cast<const uint8_t*>(value) + c * 4, 4);
            // Infinities and NaN are refused before clamping, so stored numbers set through this
            // call are finite.
            if (!std::isfinite(component))
                return kResultInvalidArgument;
        }
        // With a range of 0 to 1, a component of 1.5 passes the max unchanged and the min brings
        // it to 1; -2 becomes 0.
        if (source.clamp)
            component = std::min(source.maximum, std::max(source.minimum, component));
        stored[c] = component;
    }
    return kResultOk;
}

// Adds to the list for the next start, without computing. Pushes add up over several calls until
// HandleStart or HandleFlush clears them.
Result HandlePushOutputs(Handle* handle, uint32_t flags, const uint32_t* identifiers, uint32_t count, const void*)
{
    if (!handle || (flags & ~kFlagHint) != kFlagOutputs || (count && !identifiers))
        return kResultInvalidArgument;
    // All identifiers are checked before one is added, so an unknown one leaves the list
    // untouched. Compute relies on this: it looks up pushed identifiers without testing for a
    // miss.
    for (uint32_t i = 0; i < count; ++i)
        if (std::none_of(handle->outputs.begin(), handle->outputs.end(),
                         [&](const EngineHandleOutput& output) { return output.identifier == identifiers[i]; }))
            return kResultUnknownIdentifier;
    if (flags & kFlagHint)
        return kResultOk;
    try
    {
        // Repeats are dropped, so an output pushed twice is computed and reported once.
        for (uint32_t i = 0; i < count; ++i)
            if (std::find(handle->pushed.begin(), handle->pushed.end(), identifiers[i]) == handle->pushed.end())
                handle->pushed.push_back(identifiers[i]);
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
    return kResultOk;
}

// Drops the pushes only; finished results and input values stay.
Result HandleFlush(Handle* handle)
{
    if (!handle)
        return kResultInvalidArgument;
    handle->pushed.clear();
    return kResultOk;
}

// May be called from inside the raise-budget callback: Compute reads the budget again after that
// callback returns, so this is how the engine grants more memory.
Result HandleSetHardwareResources(Handle* handle, uint32_t, const SubstanceHardwareResources* resources, const void*,
                                  const void*)
{
    if (!handle || !resources)
        return kResultInvalidArgument;
    handle->memoryBudget = resources->MemoryBudget();
    return kResultOk;
}

uint32_t HandleMemoryBudget(const Handle* handle) { return handle ? handle->memoryBudget : 0; }

namespace
{
// The working state of one assembly for a single computation. Its vectors use the callback
// resource, while the pixels behind the images lie in the handle's arena.
struct AssemblyRun
{
    uint32_t width = 0, height = 0;
    std::pmr::vector<uint8_t> needed;      // per node
    std::pmr::vector<FloatImage> images;   // per node, empty when not needed
    explicit AssemblyRun(std::pmr::memory_resource* memory) : needed(memory), images(memory) {}
};

// Rounds down, then limits to 0 and the maximum before shifting: 8.9 gives 1 << 8 = 256, and -3
// gives 1 << 0 = 1. Sizes are thus powers of two.
uint32_t SizeFromLog2(float value)
{
    const float clamped = std::min<float>(kMaxOutputSizeLog2, std::max(0.0f, std::floor(value)));
    return 1u << static_cast<uint32_t>(clamped);
}

// Marks a node and what it reads, directly or through others. The early return keeps shared
// sources from being walked twice.
void MarkNeeded(const Package& package, uint32_t node, std::pmr::vector<uint8_t>& needed)
{
    if (needed[node])
        return;
    needed[node] = 1;
    for (uint16_t source : package.nodes[node].sources)
        MarkNeeded(package, source, needed);
}

// Level 0 from the float images of the shuffle's sources, then each level from the one above
// (the rounded mean of 2 x 2 texels, a single texel along a side of 1).
void ComposeOutput(const EngineHandleOutput& output, const LinkedAssembly& assembly, const AssemblyRun& run,
                   uint8_t* pixels, uint32_t mipCount)
{
    const FloatImage* channelImages[4];
    for (int c = 0; c < 4; ++c)
    {
        const int index = FindIn(assembly.outputIdentifiers, output.descriptor.channels[c].output);
        // Channels may come from different outputs, so each has its own image. Those images must
        // have been computed, which the marking in Compute ensures for the first output of an
        // identifier.
        channelImages[c] = &run.images[assembly.package.outputs[index].node];
    }
    for (uint32_t y = 0; y < run.height; ++y)
        for (uint32_t x = 0; x < run.width; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const ShuffleDescriptor::Channel& channel = output.descriptor.channels[c];
                float value = channelImages[c]->At(x, y)[channel.channel];
                if (output.descriptor.useScaleBias)
                    value = value * channel.scale + channel.bias;
                pixels[(static_cast<size_t>(y) * run.width + x) * 4 + c] = QuantizeChannel(value);
            }
    uint32_t width = run.width, height = run.height;
    const uint8_t* above = pixels;
    for (uint32_t level = 1; (mipCount == 0 || level < mipCount) && (width > 1 || height > 1); ++level)
    {
        const uint32_t nextWidth = std::max(1u, width / 2), nextHeight = std::max(1u, height / 2);
        // Levels lie back to back, the layout OutputByteSize measures, so the next one starts
        // right after the current level's bytes.
        uint8_t* next = const_cast<uint8_t*>(above) + static_cast<size_t>(width) * height * 4;
        for (uint32_t y = 0; y < nextHeight; ++y)
            for (uint32_t x = 0; x < nextWidth; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    // On a side of 1 both positions clamp to 0 and the same texel counts twice,
                    // which keeps the divisor at 4.
                    const uint32_t x0 = std::min(x * 2, width - 1), x1 = std::min(x * 2 + 1, width - 1);
                    const uint32_t y0 = std::min(y * 2, height - 1), y1 = std::min(y * 2 + 1, height - 1);
                    const uint32_t sum = above[(y0 * width + x0) * 4 + c] + above[(y0 * width + x1) * 4 + c] +
                                         above[(y1 * width + x0) * 4 + c] + above[(y1 * width + x1) * 4 + c];
                    // Adding 2 rounds to nearest: texels 1, 2, 2 and 2 sum to 7, and (7 + 2) / 4 =
                    // 2, where plain division would give 1.
                    next[(static_cast<size_t>(y) * nextWidth + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                }
        above = next, width = nextWidth, height = nextHeight;
    }
}

// Works in order: sizes, needed nodes, budget, then per assembly the nodes and the outputs made
// from them. The budget is settled before large memory is taken. On failure, outputs already
// completed stay in the results.
Result Compute(Handle& handle, std::pmr::memory_resource* memory)
{
    const LinkedData& linked = handle.linked;
    std::pmr::vector<AssemblyRun> runs(memory);
    runs.reserve(linked.assemblies.size());
    for (uint32_t a = 0; a < linked.assemblies.size(); ++a)
    {
        AssemblyRun& run = runs.emplace_back(memory);
        const Package& package = linked.assemblies[a].package;
        run.needed.assign(package.nodes.size(), 0);
        run.width = run.height = 1u << kDefaultOutputSizeLog2;
        // The size input holds base-two logarithms of width and height: values 8 and 9 give 256 x
        // 512. A package without it keeps the default square.
        for (uint32_t i = 0; i < package.inputs.size(); ++i)
            if (package.inputs[i].name == kOutputSizeInput)
                run.width = SizeFromLog2(handle.values[a][i][0]), run.height = SizeFromLog2(handle.values[a][i][1]);
    }
    for (uint32_t identifier : handle.pushed)
    {
        const auto output = std::find_if(handle.outputs.begin(), handle.outputs.end(),
                                         [&](const EngineHandleOutput& o) { return o.identifier == identifier; });
        const LinkedAssembly& assembly = linked.assemblies[output->assembly];
        for (const ShuffleDescriptor::Channel& channel : output->descriptor.channels)
            MarkNeeded(assembly.package,
                       assembly.package.outputs[FindIn(assembly.outputIdentifiers, channel.output)].node,
                       runs[output->assembly].needed);
    }
    // What the computation holds at most: every needed node's image, one scratch image, the outputs.
    uint64_t neededBytes = 0;
    for (const AssemblyRun& run : runs)
    {
        // Four floats per pixel are 16 bytes. At 256 x 256 an image takes 1048576 bytes, so three
        // needed nodes and the scratch image count 4194304. Assemblies are added up although they
        // share one arena, which makes this an upper bound.
        const uint64_t image = static_cast<uint64_t>(run.width) * run.height * 16;
        const uint64_t nodes = std::count(run.needed.begin(), run.needed.end(), 1);
        neededBytes += nodes ? (nodes + 1) * image : 0;
    }
    for (uint32_t identifier : handle.pushed)
    {
        const auto output = std::find_if(handle.outputs.begin(), handle.outputs.end(),
                                         [&](const EngineHandleOutput& o) { return o.identifier == identifier; });
        neededBytes += OutputByteSize(runs[output->assembly].width, runs[output->assembly].height, output->mipmaps ? 0 : 1);
    }
    // The callback takes 32 bits, so a larger need is capped instead of wrapping to a small
    // number.
    const uint32_t askedBytes = static_cast<uint32_t>(std::min<uint64_t>(neededBytes, UINT32_MAX));
    // Each round must raise the budget or set it to zero, which lifts the limit; otherwise the
    // computation gives up. This also ends the loop when no callback is set. A raise that is still
    // too small leads to another request.
    while (handle.memoryBudget != 0 && neededBytes > handle.memoryBudget)
    {
        const uint32_t before = handle.memoryBudget;
        if (handle.context->onRaiseMemoryBudget)
            handle.context->onRaiseMemoryBudget(&handle, before, askedBytes);
        if (handle.memoryBudget != 0 && handle.memoryBudget <= before)
            return kResultOutOfBudget;
    }

    for (uint32_t a = 0; a < linked.assemblies.size(); ++a)
    {
        AssemblyRun& run = runs[a];
        const Package& package = linked.assemblies[a].package;
        if (std::find(run.needed.begin(), run.needed.end(), 1) == run.needed.end())
            continue;
        const size_t floats = static_cast<size_t>(run.width) * run.height * 4;
        // One scratch image and one per needed node, in the handle's arena: every node writes all
        // of its pixels, so nothing is cleared.
        const size_t total = (static_cast<size_t>(std::count(run.needed.begin(), run.needed.end(), 1)) + 1) * floats;
        if (handle.arenaFloats < total)
        {
            // Freed before the larger block is requested, so both are never held together; the old
            // content is not needed. Size and pointer are reset on the way, so a failed allocation
            // leaves a handle that can still be released or started again.
            KitFree(*handle.context, handle.arena);
            handle.arenaFloats = 0;
            handle.arena = static_cast<float*>(KitAllocate(*handle.context, total * sizeof(float), 64));
            if (handle.arena == nullptr)
                return kResultOutOfMemory;
            handle.arenaFloats = total;
        }
        // Scratch comes first, then the needed nodes without gaps. If nodes 0 and 2 of three are
        // needed, they start at 1 and 2 times the image size, and the total is 3 images.
        float* const scratch = handle.arena;
        float* next = handle.arena + floats;
        run.images.assign(package.nodes.size(), FloatImage{});
        // Nodes run in list order, so a node's sources must stand before it in the list for their
        // pixels to be ready.
        for (uint32_t n = 0; n < package.nodes.size(); ++n)
        {
            if (!run.needed[n])
                continue;
            const PackageNode& node = package.nodes[n];
            run.images[n] = FloatImage{next, run.width, run.height};
            next += floats;
            float parameters[64];
            for (size_t p = 0; p < node.parameters.size(); ++p)
            {
                const PackageParameter& parameter = node.parameters[p];
                // A parameter is either a constant of the node or one component of an input's
                // current value.
                parameters[p] = parameter.input == kConstantParameter
                                    ? parameter.constant
                                    : handle.values[a][parameter.input][parameter.component];
            }
            // Slots without a source stay null.
            const FloatImage* sources[4] = {};
            for (size_t s = 0; s < node.sources.size(); ++s)
                sources[s] = &run.images[node.sources[s]];
            ImageSource image;
            uint32_t imageIdentifier = 0;
            if (node.op == kOpImageInput)
            {
                // For an image node the first parameter is an index into the package's inputs, so
                // its constant is read directly.
                const uint32_t inputIndex = static_cast<uint32_t>(node.parameters[0].constant);
                const PackageInput& input = package.inputs[inputIndex];
                imageIdentifier = linked.assemblies[a].inputIdentifiers[inputIndex];
                SubstanceTextureInput request;
                request.requestWidth = run.width, request.requestHeight = run.height;
                request.requestFormat = static_cast<int8_t>(input.imageFormat), request.requestMipCount = 1;
                request.width = static_cast<uint16_t>(run.width), request.height = static_cast<uint16_t>(run.height);
                request.format = input.imageFormat, request.mipCount = 1;
                // The lock comes before the record is read, as the callback may fill it only now.
                // If no record is set, or it has no pixels or a format without a pixel size, the
                // node is evaluated with the empty image.
                if (handle.context->onInputImageLock)
                    handle.context->onInputImageLock(&handle, 0, imageIdentifier, 0, &request);
                // The record the input's value points at, filled by the engine in the callback.
                if (const SubstanceTextureInput* record = handle.images[a][inputIndex];
                    record && record->pixels && ImageFormatPixelBytes(record->format) != 0)
                    image = {record->pixels, record->width, record->height, record->format};
            }
            EvaluateNode(node.op, parameters, sources, image, run.images[n], scratch);
            // Unlocked only after the evaluation, which reads the engine's pixels. The call is
            // made even when no usable record was found, so it pairs with the lock.
            if (node.op == kOpImageInput && handle.context->onInputImageUnlock)
                handle.context->onInputImageUnlock(&handle, 0, imageIdentifier, 0);
        }
        // Outputs are composed before moving to the next assembly, which reuses the arena from its
        // start and overwrites these node images.
        for (uint32_t o = 0; o < handle.outputs.size(); ++o)
        {
            const EngineHandleOutput& output = handle.outputs[o];
            if (output.assembly != a ||
                std::find(handle.pushed.begin(), handle.pushed.end(), output.identifier) == handle.pushed.end())
                continue;
            // Linked data may name one output twice: the first holds, as the needed nodes were
            // marked for it (another's channels may name nodes never computed).
            if (std::find_if(handle.outputs.begin(), handle.outputs.end(), [&](const EngineHandleOutput& other) {
                    return other.identifier == output.identifier;
                }) != handle.outputs.begin() + o)
                continue;
            const uint32_t mipCount = output.mipmaps ? 0 : 1;
            const size_t bytes = OutputByteSize(run.width, run.height, mipCount);
            // The slot first: a failure to make it leaves no pixels behind.
            SubstanceTextureData& data = handle.results[output.identifier];
            auto* pixels = static_cast<uint8_t*>(KitAllocate(*handle.context, bytes, 16));
            if (!pixels)
                return handle.results.erase(output.identifier), kResultOutOfMemory;
            ComposeOutput(output, linked.assemblies[a], run, pixels, mipCount);
            data.pixels = pixels;
            data.width = static_cast<uint16_t>(run.width), data.height = static_cast<uint16_t>(run.height);
            data.pixelFormat = kFormatRGBA8;
            data.mipCount = static_cast<uint8_t>(mipCount);
            // Called last, with the result complete, so the engine can already take it with
            // HandleGetOutputTexture inside the callback. It receives the output's index, not its
            // identifier.
            if (handle.context->onOutputCompleted)
                handle.context->onOutputCompleted(&handle, o);
        }
    }
    return kResultOk;
}
} // namespace

// Runs the whole computation before returning. Results not taken since the previous start are
// freed first. The pushes are cleared on failure too, so a retry must push its outputs again.
Result HandleStart(Handle* handle, uint32_t)
{
    if (!handle)
        return kResultInvalidArgument;
    for (auto& [identifier, data] : handle->results)
        KitFree(*handle->context, data.pixels);
    handle->results.clear();
    // Declared outside the try block so that it outlives the containers of Compute, which still
    // free through it while an exception unwinds.
    CallbackResource memory(*handle->context);
    Result result;
    try
    {
        result = Compute(*handle, &memory);
    }
    catch (const std::bad_alloc&)
    {
        result = kResultOutOfMemory;
    }
    handle->pushed.clear();
    return result;
}

// Hands the pixels over: the entry is erased without freeing them, and the caller must then
// release them in the way that matches the context's allocator. A second call for the same
// identifier finds nothing until another start computes it.
Result HandleGetOutputTexture(Handle* handle, uint32_t flags, uint32_t identifier, uint32_t count,
                              SubstanceTextureData* texture)
{
    if (!handle || !texture || flags != kFlagByIdentifier || count != 1)
        return kResultInvalidArgument;
    const auto found = handle->results.find(identifier);
    if (found == handle->results.end())
        return kResultUnknownIdentifier;
    *texture = found->second;
    handle->results.erase(found);
    return kResultOk;
}
} // namespace ProceduralKit
