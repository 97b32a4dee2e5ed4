// The linker and the linked data's format.
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralKitLinkedData.h"
#include "Platform/System/CRC32.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

namespace ProceduralKit
{
// Gathers packages in a LinkerHandle and serialises them into one block of linked data, which
// ParseLinkedData reads back. Pushing a package settles its identifiers; shuffles, constants and
// selections name those identifiers, so they must follow the push. LinkerHandleLink then writes
// everything with WriteLinkedData, whose field order ParseLinkedData mirrors, so the two must
// change together. Handles borrow their context and read its callback on each push, so the context
// must outlive those pushes.
struct LinkerContext
{
    UIDCollisionCallback onCollision = nullptr;
};

struct LinkerHandle
{
    // Borrowed: releasing the handle leaves the context alone.
    LinkerContext* context = nullptr;
    LinkedData linked;
    // Backs the pointer that LinkerHandleLink hands out, so it must live as long as the handle.
    std::vector<uint8_t> result;
    // Inputs, outputs and shuffled outputs all draw their new identifiers from this one counter.
    uint32_t nextIdentifier = 1; // above every identifier in use
};

namespace
{
constexpr char kLinkedMagic[4] = {'O', 'P', 'L', 'K'};

// Writes the value's bytes in the machine's order, so T must be trivially copyable. Fields are
// appended one by one to keep struct padding out of the data.
template <class T>
void AppendValue(std::vector<uint8_t>& bytes, T value)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

struct LinkedReader
{
    const uint8_t* data;
    size_t size;
    size_t position = 0;
    template <class T>
    bool Value(T& out)
    {
        // Compares with what is left, since position never passes size and the subtraction cannot
        // wrap. With size 10 and position 8, a uint32_t needs 4 but finds 2: the read fails and
        // position stays.
        if (sizeof(T) > size - position)
            return false;
        std::memcpy(&out, data + position, sizeof(T));
        position += sizeof(T);
        return true;
    }
};

// Package outputs and shuffled outputs share one set of identifiers, so both are searched.
bool OutputTaken(const LinkedData& linked, uint32_t identifier)
{
    for (const LinkedAssembly& assembly : linked.assemblies)
        if (std::find(assembly.outputIdentifiers.begin(), assembly.outputIdentifiers.end(), identifier) !=
            assembly.outputIdentifiers.end())
            return true;
    for (const LinkedShuffle& shuffle : linked.shuffles)
        if (shuffle.identifier == identifier)
            return true;
    return false;
}

// Inputs are a separate set: an input may carry the same number as an output.
bool InputTaken(const LinkedData& linked, uint32_t identifier)
{
    for (const LinkedAssembly& assembly : linked.assemblies)
        if (std::find(assembly.inputIdentifiers.begin(), assembly.inputIdentifiers.end(), identifier) !=
            assembly.inputIdentifiers.end())
            return true;
    return false;
}

// The assembly whose (unshuffled) output has the identifier, or -1.
int AssemblyOfOutput(const LinkedData& linked, uint32_t identifier)
{
    // Shuffles are left out, so a shuffled output cannot serve as the source of another shuffle.
    for (size_t a = 0; a < linked.assemblies.size(); ++a)
    {
        const std::vector<uint32_t>& ids = linked.assemblies[a].outputIdentifiers;
        if (std::find(ids.begin(), ids.end(), identifier) != ids.end())
            return static_cast<int>(a);
    }
    return -1;
}

// A linked-data call runs on the linker's containers: an allocation failure is a result.
template <class F>
Result Guarded(F&& body)
{
    // Only bad_alloc becomes a result; any other exception passes through to the caller.
    try
    {
        return body();
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
}
} // namespace

std::vector<uint8_t> WriteLinkedData(const LinkedData& linked)
{
    // The body is built first because the header carries its size and checksum.
    std::vector<uint8_t> body;
    for (const LinkedAssembly& assembly : linked.assemblies)
    {
        // Only the package bytes get a length. The identifier counts are not stored: the reader
        // takes them from the package once it has parsed it.
        AppendValue(body, static_cast<uint32_t>(assembly.bytes.size()));
        body.insert(body.end(), assembly.bytes.begin(), assembly.bytes.end());
        for (uint32_t id : assembly.inputIdentifiers)
            AppendValue(body, id);
        for (uint32_t id : assembly.outputIdentifiers)
            AppendValue(body, id);
    }
    for (const LinkedShuffle& shuffle : linked.shuffles)
    {
        AppendValue(body, shuffle.identifier), AppendValue(body, shuffle.formatCode);
        // The zero uint16_t fills the fixed part of the record to 8 bytes: 4 + 1 + 1 + 2. The
        // reader consumes it too.
        AppendValue(body, static_cast<uint8_t>(shuffle.mipmaps ? 1 : 0)), AppendValue(body, uint16_t{0});
        for (const ShuffleDescriptor::Channel& channel : shuffle.descriptor.channels)
            AppendValue(body, channel.output), AppendValue(body, channel.channel), AppendValue(body, channel.scale),
                AppendValue(body, channel.bias);
        AppendValue(body, shuffle.descriptor.useScaleBias);
    }
    for (const LinkedConstant& constant : linked.constants)
    {
        AppendValue(body, constant.input);
        for (int32_t value : constant.values)
            AppendValue(body, value);
    }
    for (uint32_t id : linked.selected)
        AppendValue(body, id);

    std::vector<uint8_t> bytes;
    bytes.reserve(kLinkedHeaderSize + body.size());
    for (char c : kLinkedMagic)
        AppendValue(bytes, c);
    // The header adds up to kLinkedHeaderSize: 4 magic, 2 version, 2 header size, 4 total, 4
    // checksum and four 2-byte counts make 24.
    AppendValue(bytes, uint16_t{1}), AppendValue(bytes, static_cast<uint16_t>(kLinkedHeaderSize));
    AppendValue(bytes, static_cast<uint32_t>(kLinkedHeaderSize + body.size()));
    // Covers the body only, not the header.
    AppendValue(bytes, CRC32Of(body.data(), body.size()));
    AppendValue(bytes, static_cast<uint16_t>(linked.assemblies.size()));
    AppendValue(bytes, static_cast<uint16_t>(linked.shuffles.size()));
    AppendValue(bytes, static_cast<uint16_t>(linked.constants.size()));
    AppendValue(bytes, static_cast<uint16_t>(linked.selected.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

bool ParseLinkedData(const void* data, size_t size, LinkedData& linked, std::string& error)
{
    // Clears earlier contents. A failure later on leaves linked partly filled, so it is meaningful
    // only when the result is true.
    linked = LinkedData{};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The comma expression stores the reason and returns false.
    if (!bytes)
        return error = "no linked data", false;
    if (size != 0 && size < kLinkedHeaderSize)
        return error = "shorter than a linked-data header", false;
    // With size 0 a header's worth of bytes is the caller's promise, and the header gives the rest.
    LinkedReader header{bytes, kLinkedHeaderSize};
    char magic[4];
    std::memcpy(magic, bytes, 4);
    header.position = 4;
    uint16_t version = 0, headerSize = 0, assemblies = 0, shuffles = 0, constants = 0, selected = 0;
    uint32_t total = 0, checksum = 0;
    header.Value(version), header.Value(headerSize), header.Value(total), header.Value(checksum);
    header.Value(assemblies), header.Value(shuffles), header.Value(constants), header.Value(selected);
    if (std::memcmp(magic, kLinkedMagic, 4) != 0 || version != 1 || headerSize != kLinkedHeaderSize)
        return error = "not linked data of this kit", false;
    // Must come before the checksum: a total below the header size would wrap the subtraction
    // there into a huge length.
    if (total < kLinkedHeaderSize || (size != 0 && total != size))
        return error = "linked data size differs from its header", false;
    if (CRC32Of(bytes + kLinkedHeaderSize, total - kLinkedHeaderSize) != checksum)
        return error = "linked data checksum mismatch", false;

    LinkedReader reader{bytes + kLinkedHeaderSize, total - kLinkedHeaderSize};
    for (uint16_t a = 0; a < assemblies; ++a)
    {
        LinkedAssembly& assembly = linked.assemblies.emplace_back();
        uint32_t length = 0;
        // The length is compared with the bytes left before anything is copied, so a wrong length
        // fails instead of reading past the body.
        if (!reader.Value(length) || length > reader.size - reader.position)
            return error = "linked data truncated", false;
        assembly.bytes.assign(reader.data + reader.position, reader.data + reader.position + length);
        reader.position += length;
        // On failure, error holds whatever reason ParsePackage gave.
        if (!ParsePackage(assembly.bytes.data(), assembly.bytes.size(), assembly.package, error))
            return false;
        // The parsed package tells how many identifiers follow, so it has to be parsed before they
        // can be read.
        assembly.inputIdentifiers.resize(assembly.package.inputs.size());
        assembly.outputIdentifiers.resize(assembly.package.outputs.size());
        for (uint32_t& id : assembly.inputIdentifiers)
            if (!reader.Value(id))
                return error = "linked data truncated", false;
        for (uint32_t& id : assembly.outputIdentifiers)
            if (!reader.Value(id))
                return error = "linked data truncated", false;
    }
    for (uint16_t s = 0; s < shuffles; ++s)
    {
        LinkedShuffle& shuffle = linked.shuffles.emplace_back();
        uint8_t mipmaps = 0;
        uint16_t unused = 0;
        // The && chain stops at the first failed read, and the reads must keep the order
        // WriteLinkedData uses.
        bool ok = reader.Value(shuffle.identifier) && reader.Value(shuffle.formatCode) && reader.Value(mipmaps) &&
                  reader.Value(unused);
        for (ShuffleDescriptor::Channel& channel : shuffle.descriptor.channels)
            ok = ok && reader.Value(channel.output) && reader.Value(channel.channel) && reader.Value(channel.scale) &&
                 reader.Value(channel.bias);
        if (!ok || !reader.Value(shuffle.descriptor.useScaleBias))
            return error = "linked data truncated", false;
        shuffle.mipmaps = mipmaps != 0;
        // Every channel reads an output of one and the same assembly.
        const int assembly = AssemblyOfOutput(linked, shuffle.descriptor.channels[0].output);
        // The test for a negative index is needed because unknown outputs all give -1 and would
        // otherwise compare as equal. The assemblies are already complete here, which the lookup
        // relies on.
        for (const ShuffleDescriptor::Channel& channel : shuffle.descriptor.channels)
            if (assembly < 0 || AssemblyOfOutput(linked, channel.output) != assembly || channel.channel > 3)
                return error = "a shuffled output reads no output of one assembly", false;
    }
    for (uint16_t c = 0; c < constants; ++c)
    {
        LinkedConstant& constant = linked.constants.emplace_back();
        bool ok = reader.Value(constant.input);
        for (int32_t& value : constant.values)
            ok = ok && reader.Value(value);
        if (!ok)
            return error = "linked data truncated", false;
    }
    for (uint16_t s = 0; s < selected; ++s)
        if (!reader.Value(linked.selected.emplace_back()))
            return error = "linked data truncated", false;
    // The header's counts lie outside the checksum; a count that is too low shows up here as
    // leftover body bytes.
    if (reader.position != reader.size)
        return error = "linked data has bytes after its selection", false;
    return true;
}

Result LinkerContextInit(LinkerContext** context, uint32_t apiVersion, uint32_t target)
{
    // Version and target must match exactly; there is no range of accepted versions.
    if (!context || apiVersion != kLinkerApiVersion || target != kLinkerTarget)
        return kResultInvalidArgument;
    *context = new (std::nothrow) LinkerContext;
    return *context ? kResultOk : kResultOutOfMemory;
}

Result LinkerContextSetCallback(LinkerContext* context, CallbackKind kind, UIDCollisionCallback callback)
{
    if (!context || kind != kCallbackUIDCollision)
        return kResultInvalidArgument;
    // A null callback turns reporting off, since a push tests the pointer before calling. Handles
    // already created see the change, because they read it from the context.
    context->onCollision = callback;
    return kResultOk;
}

Result LinkerContextRelease(LinkerContext* context)
{
    if (!context)
        return kResultInvalidArgument;
    // Handles are not tracked here and keep their pointer, so none of them may push a package
    // after this.
    delete context;
    return kResultOk;
}

Result LinkerHandleInit(LinkerHandle** handle, LinkerContext* context)
{
    if (!handle || !context)
        return kResultInvalidArgument;
    *handle = new (std::nothrow) LinkerHandle;
    if (!*handle)
        return kResultOutOfMemory;
    (*handle)->context = context;
    return kResultOk;
}

Result LinkerHandleRelease(LinkerHandle* handle)
{
    if (!handle)
        return kResultInvalidArgument;
    // Also frees the linked bytes, so a pointer obtained from LinkerHandleLink ends here.
    delete handle;
    return kResultOk;
}

Result LinkerHandlePushAssemblyMemory(LinkerHandle* handle, const void* data, size_t size)
{
    if (!handle || !data)
        return kResultInvalidArgument;
    return Guarded([&] {
        // Built as a local and stored only when complete, so a bad package leaves the handle's
        // assemblies as they were.
        LinkedAssembly assembly;
        std::string error;
        // The linked data stores a package's length in 32 bits, hence the size limit.
        if (size > UINT32_MAX || !ParsePackage(data, size, assembly.package, error))
            return kResultBadData;
        assembly.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        // Identifiers stay as the package gives them unless an earlier assembly took them.
        std::vector<std::pair<uint32_t, uint32_t>> inputCollisions, outputCollisions;
        // The counter is raised past all of the package's own identifiers before any replacement
        // is handed out; otherwise a replacement could equal one that appears later in the same
        // package.
        for (const PackageInput& input : assembly.package.inputs)
            handle->nextIdentifier = std::max(handle->nextIdentifier, input.identifier + 1);
        for (const PackageOutput& output : assembly.package.outputs)
            handle->nextIdentifier = std::max(handle->nextIdentifier, output.identifier + 1);
        for (const PackageOutput& output : assembly.package.outputs)
        {
            uint32_t id = output.identifier;
            // Suppose outputs 1 and 2 are taken and the package brings 2 and 5. The counter is
            // already at 6, so 2 becomes 6, the pair (2, 6) is noted for the callback, and 5
            // stays.
            if (OutputTaken(handle->linked, id))
            {
                outputCollisions.emplace_back(id, handle->nextIdentifier);
                id = handle->nextIdentifier++;
            }
            assembly.outputIdentifiers.push_back(id);
        }
        // Inputs are checked against earlier inputs only, but replacements come from the shared
        // counter, so a new input number does not repeat a new output number.
        for (const PackageInput& input : assembly.package.inputs)
        {
            uint32_t id = input.identifier;
            if (InputTaken(handle->linked, id))
            {
                inputCollisions.emplace_back(id, handle->nextIdentifier);
                id = handle->nextIdentifier++;
            }
            assembly.inputIdentifiers.push_back(id);
        }
        // Stored before the callback runs, so the replacement identifiers it reports already exist
        // in the handle. The collision lists are separate and survive the move.
        handle->linked.assemblies.push_back(std::move(assembly));
        if (UIDCollisionCallback report = handle->context->onCollision)
        {
            // The first argument tells the kinds apart: 0 for an output, 1 for an input. Outputs
            // are reported first.
            for (const auto& [previous, replacement] : outputCollisions)
                report(0, previous, replacement);
            for (const auto& [previous, replacement] : inputCollisions)
                report(1, previous, replacement);
        }
        return kResultOk;
    });
}

Result LinkerHandleShuffleOutput(LinkerHandle* handle, uint32_t formatCode, uint32_t mipmaps, uint32_t mode,
                                 const ShuffleDescriptor& descriptor, uint32_t* outputIdentifier)
{
    if (!handle || !outputIdentifier || mode != 2)
        return kResultInvalidArgument;
    // Checked before the cast to uint8_t below, so a larger code cannot be cut down to an accepted
    // one.
    if (formatCode != kFormatRGBA8 && formatCode != kFormatDXT1 && formatCode != kFormatPVRTC &&
        formatCode != kFormatETC && formatCode != kFormatDXT5)
        return kResultUnsupportedFormat;
    const int assembly = AssemblyOfOutput(handle->linked, descriptor.channels[0].output);
    for (const ShuffleDescriptor::Channel& channel : descriptor.channels)
    {
        // An unknown output is tested first, so it gives kResultUnknownIdentifier even for channel
        // 0, where assembly is -1. A known output of another assembly, or a channel above 3, is an
        // invalid argument.
        if (AssemblyOfOutput(handle->linked, channel.output) < 0)
            return kResultUnknownIdentifier;
        if (AssemblyOfOutput(handle->linked, channel.output) != assembly || channel.channel > 3)
            return kResultInvalidArgument;
    }
    return Guarded([&] {
        LinkedShuffle shuffle;
        // Taken from the shared counter, so later pushes see it as in use through OutputTaken.
        shuffle.identifier = handle->nextIdentifier++;
        shuffle.formatCode = static_cast<uint8_t>(formatCode);
        shuffle.mipmaps = mipmaps != 0;
        shuffle.descriptor = descriptor;
        // Stored before the caller's identifier is written: if the allocation fails,
        // outputIdentifier is left untouched.
        handle->linked.shuffles.push_back(shuffle);
        *outputIdentifier = shuffle.identifier;
        return kResultOk;
    });
}

Result LinkerHandleSetConstantInput(LinkerHandle* handle, uint32_t inputIdentifier, const int32_t values[4])
{
    if (!handle || !values)
        return kResultInvalidArgument;
    // Expects the identifier as it stands after collisions, not the one in the package: an input
    // renumbered from 2 to 6 is set through 6.
    if (!InputTaken(handle->linked, inputIdentifier))
        return kResultUnknownIdentifier;
    return Guarded([&] {
        LinkedConstant constant;
        constant.input = inputIdentifier;
        std::copy(values, values + 4, constant.values);
        // Appended without a search: setting the same input twice keeps both entries, in call
        // order.
        handle->linked.constants.push_back(constant);
        return kResultOk;
    });
}

Result LinkerHandleSelectOutputs(LinkerHandle* handle, uint32_t mode, uint32_t outputIdentifier)
{
    if (!handle || (mode != 1 && mode != 2))
        return kResultInvalidArgument;
    // Mode 2 empties the selection and ignores the identifier; mode 1 adds one output.
    if (mode == 2)
        return handle->linked.selected.clear(), kResultOk;
    // Shuffled outputs can be selected as well as package outputs.
    if (!OutputTaken(handle->linked, outputIdentifier))
        return kResultUnknownIdentifier;
    return Guarded([&] {
        std::vector<uint32_t>& selected = handle->linked.selected;
        // Selecting an output again succeeds without a second entry, and the order of first
        // selection is kept.
        if (std::find(selected.begin(), selected.end(), outputIdentifier) == selected.end())
            selected.push_back(outputIdentifier);
        return kResultOk;
    });
}

Result LinkerHandleLink(LinkerHandle* handle, const void** data, size_t* size)
{
    if (!handle || !data || !size)
        return kResultInvalidArgument;
    // Shuffles, constants and selections all need a pushed package, so without one there is
    // nothing to link.
    if (handle->linked.assemblies.empty())
        return kResultBadData;
    return Guarded([&] {
        // Replaces the previous result, so the pointer from an earlier link must not be used after
        // this. The collected data stays, so more can be added and linked again.
        handle->result = WriteLinkedData(handle->linked);
        *data = handle->result.data();
        *size = handle->result.size();
        return kResultOk;
    });
}
} // namespace ProceduralKit
