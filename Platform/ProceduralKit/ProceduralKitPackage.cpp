// The package format: reading, writing and the checks both share.
#include "Platform/ProceduralKit/ProceduralKitPackage.h"

#include "Platform/System/CRC32.h"

#include <cmath>
#include <cstring>
#include <set>

namespace ProceduralKit
{
namespace
{
// One row of the operation table below. Parsing, validation and the name lookups all read the same
// rows, so an operation added there becomes known to all of them at once.
struct NodeOpInfo
{
    uint8_t op;
    const char* name;
    // Exact counts, not upper limits: ValidatePackage refuses a node with more or fewer.
    int sources;
    int parameters;
};

// Parameters, in order (README: nodes): solid (r g b a); linear (a.rgba b.rgba dx dy); radial
// (a.rgba b.rgba cx cy radius); noises and cells (scale seed); checker (count a.rgba b.rgba);
// bricks (rows columns mortar brick.rgba mortar.rgba); image (input index); blend (mode opacity);
// levels (inLow inHigh gamma outLow outHigh); blur (radius); warp (intensity); normal
// (intensity); shuffle (four source channels, 4 zero, 5 one).
constexpr NodeOpInfo kNodeOps[] = {
    {kOpSolidColor, "solid", 0, 4},        {kOpLinearGradient, "linear", 0, 10},
    {kOpRadialGradient, "radial", 0, 11},  {kOpValueNoise, "valuenoise", 0, 2},
    {kOpGradientNoise, "gradientnoise", 0, 2}, {kOpCells, "cells", 0, 2},
    {kOpChecker, "checker", 0, 9},         {kOpBricks, "bricks", 0, 11},
    {kOpImageInput, "image", 0, 1},        {kOpBlend, "blend", 2, 2},
    {kOpLevels, "levels", 1, 5},           {kOpBlur, "blur", 1, 1},
    {kOpWarp, "warp", 2, 1},               {kOpNormalFromHeight, "normal", 1, 1},
    {kOpChannelShuffle, "shuffle", 1, 4},
};

// Searches the table because the operation bytes have a gap (9 is followed by 20) and cannot serve
// as indices. The row returned is static, so the pointer stays valid.
const NodeOpInfo* FindNodeOp(uint8_t op)
{
    for (const NodeOpInfo& info : kNodeOps)
        if (info.op == op)
            return &info;
    return nullptr;
}

// Accepts two ranges: every byte up to kInputImage, and the integer vectors of two to four
// components. Anything else fails validation.
bool IsKnownInputType(uint8_t type)
{
    return type <= kInputImage || (type >= kInputInteger2 && type <= kInputInteger4);
}

// A bounds-checked cursor over bytes it does not own, which must outlive it. A read that does not
// fit returns false; Bytes and Value then leave both the output and the position as they were.
class PackageReader
{
public:
    PackageReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Bytes(void* out, size_t count)
    {
        // m_Position never passes m_Size, so this subtraction cannot wrap, while m_Position +
        // count could for a huge count.
        if (count > m_Size - m_Position)
            return false;
        std::memcpy(out, m_Data + m_Position, count);
        m_Position += count;
        return true;
    }
    template <class T>
    bool Value(T& out)
    {
        // Going through a byte array lets a value start at any offset, since the format does not
        // align its fields.
        uint8_t bytes[sizeof(T)];
        if (!Bytes(bytes, sizeof(T)))
            return false;
        std::memcpy(&out, bytes, sizeof(T)); // the host is little-endian, as the format
        return true;
    }
    // A text is a 16-bit length and then that many bytes, with no terminator: "solid" takes 7
    // bytes. The length is tested against what is left before anything is copied.
    bool Text(std::string& out)
    {
        uint16_t length = 0;
        if (!Value(length) || length > m_Size - m_Position)
            return false;
        out.assign(reinterpret_cast<const char*>(m_Data + m_Position), length);
        m_Position += length;
        return true;
    }
    size_t Position() const { return m_Position; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

// The counterpart of PackageReader. The argument's type decides how many bytes Value appends, so
// callers cast wherever the field's width differs from the variable's.
class PackageWriter
{
public:
    template <class T>
    void Value(T value)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
    }
    void Text(const std::string& text)
    {
        Value(static_cast<uint16_t>(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    }
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// Four separate characters without a closing zero, so the array's size is exactly that of the
// field in the header.
constexpr char kPackageMagic[4] = {'O', 'P', 'K', 'G'};
} // namespace

int NodeSourceCount(uint8_t op)
{
    const NodeOpInfo* info = FindNodeOp(op);
    return info ? info->sources : -1;
}

int NodeParameterCount(uint8_t op)
{
    const NodeOpInfo* info = FindNodeOp(op);
    return info ? info->parameters : -1;
}

// An unknown byte gives an empty text instead of null, so the result can go straight into a
// std::string.
const char* NodeOpName(uint8_t op)
{
    const NodeOpInfo* info = FindNodeOp(op);
    return info ? info->name : "";
}

// 0 can mean "none" because no row of the table uses it. The comparison is exact, including case.
uint8_t NodeOpFromName(const std::string& name)
{
    for (const NodeOpInfo& info : kNodeOps)
        if (name == info.name)
            return info.op;
    return 0;
}

// Returns the first problem found. The order matters: node checks index into the inputs and output
// checks compare with the node count, and both rely on the size limit tested first.
std::string ValidatePackage(const Package& package)
{
    // The file stores these counts in 16 bits. The limit also keeps the highest input index at
    // 65534, so kConstantParameter (65535) can never be mistaken for a real input.
    if (package.inputs.size() > 0xFFFF || package.nodes.size() > 0xFFFF || package.outputs.size() > 0xFFFF)
        return "too many items";
    // Inputs and outputs have separate sets: an identifier may appear once among each, and an
    // output may share one with an input.
    std::set<uint32_t> inputIdentifiers, outputIdentifiers;
    std::set<std::string> inputNames;
    for (const PackageInput& input : package.inputs)
    {
        if (input.identifier == 0 || !inputIdentifiers.insert(input.identifier).second)
            return "input identifier 0 or repeated: " + input.name;
        if (input.name.empty() || !inputNames.insert(input.name).second)
            return "input name empty or repeated: " + input.name;
        if (!IsKnownInputType(input.type))
            return "input of an unknown type: " + input.name;
        if (input.type == kInputImage && input.imageFormat != kFormatRGBA8 && input.imageFormat != kFormatRGB8 &&
            input.imageFormat != kFormatA8 && input.imageFormat != kFormatRGBA16 && input.imageFormat != kFormatRGB16)
            return "image input of an unsupported format: " + input.name;
        // All four components are tested, whatever the input's type, so unused ones must be finite
        // too.
        for (float value : input.defaultValue)
            if (!std::isfinite(value))
                return "input default not finite: " + input.name;
        // NaN needs its own test because comparing with it is false, which would let it through
        // the ordering check. Equal bounds pass, and so do infinite ones in the right order.
        if (std::isnan(input.minimum) || std::isnan(input.maximum) || input.minimum > input.maximum)
            return "input bounds not ordered: " + input.name;
    }
    for (size_t index = 0; index < package.nodes.size(); ++index)
    {
        const PackageNode& node = package.nodes[index];
        const std::string where = "node " + std::to_string(index);
        if (NodeSourceCount(node.op) < 0)
            return where + ": unknown operation";
        if (static_cast<int>(node.sources.size()) != NodeSourceCount(node.op) ||
            static_cast<int>(node.parameters.size()) != NodeParameterCount(node.op))
            return where + ": wrong number of sources or parameters";
        // Sources must point backwards, which rules out cycles and lets nodes be evaluated in
        // stored order. Node 3 may read nodes 0 to 2; node 0 can have no source.
        for (uint16_t source : node.sources)
            if (source >= index)
                return where + ": a source that is not an earlier node";
        for (const PackageParameter& parameter : node.parameters)
        {
            if (parameter.input == kConstantParameter)
            {
                if (!std::isfinite(parameter.constant))
                    return where + ": a constant that is not finite";
                continue;
            }
            // Components 0 to 3 match the four values an input holds. The index is tested here,
            // before the next check uses it.
            if (parameter.input >= package.inputs.size() || parameter.component > 3)
                return where + ": a parameter of no input";
            if (package.inputs[parameter.input].type == kInputImage)
                return where + ": a parameter reading an image input";
        }
        if (node.op == kOpImageInput)
        {
            // Element 0 exists because the count check above already demanded exactly one
            // parameter for this operation.
            const PackageParameter& parameter = node.parameters[0];
            const float input = parameter.constant;
            // The image's input index is stored as a float constant, so it must be whole and in
            // range before the cast: with three inputs 2.0 can pass, while 1.5, -1.0 and 3.0 fail.
            // The input it names must also be an image.
            if (parameter.input != kConstantParameter || !(input >= 0.0f) || input >= package.inputs.size() ||
                input != std::floor(input) || package.inputs[static_cast<size_t>(input)].type != kInputImage)
                return where + ": an image node of no image input";
        }
    }
    for (const PackageOutput& output : package.outputs)
    {
        if (output.identifier == 0 || !outputIdentifiers.insert(output.identifier).second)
            return "output identifier 0 or repeated: " + output.name;
        if (output.node >= package.nodes.size())
            return "output of no node: " + output.name;
    }
    return {};
}

// Works from the outside in: header, size, checksum, then the records in the order WritePackage
// emits them, and last ValidatePackage on the result. On every failure `package` is left empty, so
// a half-read one is never seen.
bool ParsePackage(const void* data, size_t size, Package& package, std::string& error)
{
    package = Package{};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kPackageHeaderSize)
        return error = "shorter than a package header", false;
    // The size test above guarantees all 24 bytes, and the fields read here add up to exactly 24,
    // so the results of these reads need no check.
    PackageReader header(bytes, kPackageHeaderSize);
    char magic[4];
    uint16_t version = 0, headerSize = 0, inputCount = 0, nodeCount = 0, outputCount = 0, reserved16 = 0;
    uint32_t totalSize = 0, checksum = 0;
    header.Bytes(magic, 4), header.Value(version), header.Value(headerSize), header.Value(totalSize);
    header.Value(checksum), header.Value(inputCount), header.Value(nodeCount), header.Value(outputCount);
    header.Value(reserved16);
    if (std::memcmp(magic, kPackageMagic, 4) != 0)
        return error = "not a package", false;
    if (version != kPackageVersion || headerSize != kPackageHeaderSize)
        return error = "package version " + std::to_string(version) + " unsupported", false;
    // Tested before the checksum, so a cut-off file is reported by its size and not as a mismatch.
    if (totalSize != size)
        return error = "package size " + std::to_string(totalSize) + " differs from the data's", false;
    // The checksum covers only the body. The counts lie in the header, outside it, so the loops
    // below still test each read.
    if (CRC32Of(bytes + kPackageHeaderSize, size - kPackageHeaderSize) != checksum)
        return error = "package checksum mismatch", false;

    PackageReader reader(bytes + kPackageHeaderSize, size - kPackageHeaderSize);
    bool ok = true;
    package.inputs.resize(inputCount);
    for (PackageInput& input : package.inputs)
    {
        uint8_t flags = 0, unused = 0;
        uint16_t enumCount = 0;
        // The && chain stops at the first failed read, and ok stays false from then on. The order
        // of the terms is the byte layout and must match WritePackage.
        ok = ok && reader.Value(input.identifier) && reader.Value(input.type) && reader.Value(flags) &&
             reader.Value(input.imageFormat) && reader.Value(unused) && reader.Text(input.name) &&
             reader.Text(input.description) && reader.Bytes(input.defaultValue, sizeof input.defaultValue) &&
             reader.Value(input.minimum) && reader.Value(input.maximum) && reader.Value(enumCount);
        if (!ok)
            break;
        // Only the lowest bit has a meaning here; the others are ignored.
        input.clamp = (flags & 1) != 0;
        for (uint16_t i = 0; ok && i < enumCount; ++i)
        {
            PackageEnumItem item;
            ok = reader.Value(item.value) && reader.Text(item.label);
            input.enumValues.push_back(std::move(item));
        }
    }
    // A node needs at least 4 bytes: counts larger than the rest could hold fail before resizing.
    if (ok && nodeCount > (size - kPackageHeaderSize - reader.Position()) / 4)
        ok = false;
    if (ok)
        package.nodes.resize(nodeCount);
    for (size_t n = 0; ok && n < package.nodes.size(); ++n)
    {
        PackageNode& node = package.nodes[n];
        uint8_t sourceCount = 0;
        uint16_t parameterCount = 0;
        // These caps only bound the work on a bad record; ValidatePackage later demands the exact
        // counts. A blend node takes 4 + 2 * 2 + 2 * 8 = 24 bytes.
        ok = reader.Value(node.op) && reader.Value(sourceCount) && reader.Value(parameterCount) &&
             sourceCount <= 4 && parameterCount <= 64;
        for (uint8_t i = 0; ok && i < sourceCount; ++i)
            ok = reader.Value(node.sources.emplace_back());
        for (uint16_t i = 0; ok && i < parameterCount; ++i)
        {
            PackageParameter& parameter = node.parameters.emplace_back();
            uint8_t unused = 0;
            ok = reader.Value(parameter.input) && reader.Value(parameter.component) && reader.Value(unused) &&
                 reader.Value(parameter.constant);
        }
    }
    // The smallest output is 10 bytes: identifier 4, node 2, usage 1, unused 1 and an empty text's
    // length 2. With 25 bytes left, a count of 3 fails here before any allocation.
    if (ok && outputCount > (size - kPackageHeaderSize - reader.Position()) / 10)
        ok = false;
    if (ok)
        package.outputs.resize(outputCount);
    for (size_t o = 0; ok && o < package.outputs.size(); ++o)
    {
        PackageOutput& output = package.outputs[o];
        uint8_t unused = 0;
        ok = reader.Value(output.identifier) && reader.Value(output.node) && reader.Value(output.usage) &&
             reader.Value(unused) && reader.Text(output.name);
    }
    if (!ok)
        return package = Package{}, error = "package truncated or malformed", false;
    // The records must use up the body exactly, so a count that is too low is caught by the bytes
    // it leaves over.
    if (reader.Position() != size - kPackageHeaderSize)
        return package = Package{}, error = "package has bytes after its outputs", false;
    // A valid package gives an empty text, which also clears whatever `error` held before the
    // call.
    error = ValidatePackage(package);
    if (!error.empty())
        return package = Package{}, false;
    return true;
}

// Builds the body first because the header needs its length and checksum. Nothing is validated
// here; callers with a package of their own making can run ValidatePackage before. Any change of
// field order or width must be made in ParsePackage as well.
std::vector<uint8_t> WritePackage(const Package& package)
{
    PackageWriter body;
    for (const PackageInput& input : package.inputs)
    {
        body.Value(input.identifier), body.Value(input.type), body.Value(static_cast<uint8_t>(input.clamp ? 1 : 0));
        body.Value(input.imageFormat), body.Value(uint8_t{0});
        body.Text(input.name), body.Text(input.description);
        for (float value : input.defaultValue)
            body.Value(value);
        body.Value(input.minimum), body.Value(input.maximum);
        // The count goes before the items, as the reader needs it to know when to stop.
        body.Value(static_cast<uint16_t>(input.enumValues.size()));
        for (const PackageEnumItem& item : input.enumValues)
            body.Value(item.value), body.Text(item.label);
    }
    for (const PackageNode& node : package.nodes)
    {
        body.Value(node.op), body.Value(static_cast<uint8_t>(node.sources.size()));
        body.Value(static_cast<uint16_t>(node.parameters.size()));
        for (uint16_t source : node.sources)
            body.Value(source);
        for (const PackageParameter& parameter : node.parameters)
            body.Value(parameter.input), body.Value(parameter.component), body.Value(uint8_t{0}),
                body.Value(parameter.constant);
    }
    for (const PackageOutput& output : package.outputs)
        body.Value(output.identifier), body.Value(output.node), body.Value(output.usage), body.Value(uint8_t{0}),
            body.Text(output.name);

    PackageWriter whole;
    const std::vector<uint8_t>& bodyBytes = body.Bytes();
    for (char c : kPackageMagic)
        whole.Value(c);
    whole.Value(static_cast<uint16_t>(kPackageVersion)), whole.Value(static_cast<uint16_t>(kPackageHeaderSize));
    // The stored size includes the header: an empty package is 24 bytes long and says 24.
    whole.Value(static_cast<uint32_t>(kPackageHeaderSize + bodyBytes.size()));
    whole.Value(CRC32Of(bodyBytes.data(), bodyBytes.size()));
    whole.Value(static_cast<uint16_t>(package.inputs.size())), whole.Value(static_cast<uint16_t>(package.nodes.size()));
    whole.Value(static_cast<uint16_t>(package.outputs.size())), whole.Value(uint16_t{0});
    std::vector<uint8_t>& bytes = whole.Bytes();
    bytes.insert(bytes.end(), bodyBytes.begin(), bodyBytes.end());
    return bytes;
}
} // namespace ProceduralKit
