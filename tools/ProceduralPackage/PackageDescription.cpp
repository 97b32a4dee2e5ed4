// The text description of a procedural package.
#include "tools/ProceduralPackage/PackageDescription.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace ProceduralPackage
{
namespace
{
using namespace ProceduralKit;

// Words of a line; a double-quoted word may hold spaces.
bool SplitWords(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    size_t i = 0;
    while (i < line.size())
    {
        // A '#' inside quotes never gets here: the quoted branch below takes it as part of the
        // word.
        if (line[i] == '#')
            break;
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')
        {
            ++i;
            continue;
        }
        if (line[i] == '"')
        {
            // The quotes are dropped, and a quote cannot be escaped. An empty pair gives an empty
            // word, and text right after the closing quote starts a word of its own: "a"b reads as
            // a and b.
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t end = i;
        // A bare word ends at '#' even without a space, so 0.5#half reads as 0.5. A quote inside
        // it is an ordinary character: 3:"Dark red" splits at the space, while "3:Dark red" stays
        // one word.
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#')
            ++end;
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

// The whole word has to be a finite number: 1.5x fails, as strtod stops at the x. On failure value
// keeps what it held.
bool ParseNumber(const std::string& word, float& value)
{
    // strtod converts nothing from an empty word yet leaves end at the terminator, which the test
    // below would accept as 0.
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(word.c_str(), &end);
    if (*end != '\0' || errno != 0 || !std::isfinite(parsed))
        return false;
    value = static_cast<float>(parsed);
    return true;
}

// Reads base 10, so 010 is ten. strtoll clamps a number past 64 bits and reports it through errno,
// hence the reset before the call. Unlike ParseNumber, this can change value and still return
// false.
bool ParseWhole(const std::string& word, int64_t low, int64_t high, int64_t& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(word.c_str(), &end, 10);
    return *end == '\0' && errno == 0 && value >= low && value <= high;
}

struct TypeName
{
    const char* name;
    uint8_t type;
};
// int1 and enum share one type code, so Input goes by the name when it decides whether an enum
// list may follow.
constexpr TypeName kTypeNames[] = {{"float1", kInputFloat1}, {"float2", kInputFloat2}, {"float3", kInputFloat3},
                                   {"float4", kInputFloat4}, {"int1", kInputInteger1}, {"int2", kInputInteger2},
                                   {"int3", kInputInteger3}, {"int4", kInputInteger4}, {"image", kInputImage},
                                   {"enum", kInputInteger1}};

// The position is the usage code Output stores, so the order matters: height is 2.
constexpr const char* kUsageNames[] = {"diffuse", "normal", "height", "specular",
                                       "emissive", "opacity", "roughness", "ambientocclusion"};

// Builds the package a line at a time. A handler returns an empty string on success or the reason
// for refusing the line, and appends its item last, so a refused line adds nothing. Names are
// looked up among the items read so far: an item has to be described before another uses it.
class DescriptionParser
{
public:
    explicit DescriptionParser(Package& package) : m_Package(package) {}

    std::string Line(const std::vector<std::string>& words)
    {
        if (words[0] == "input")
            return Input(words);
        if (words[0] == "node")
            return Node(words);
        if (words[0] == "output")
            return Output(words);
        return "unknown item \"" + words[0] + "\"";
    }

private:
    std::string Input(const std::vector<std::string>& words)
    {
        if (words.size() < 3)
            return "an input needs a name and a type";
        PackageInput input;
        input.name = words[1];
        // Counts the inputs before this one: the first gets 101, the third 103. An explicit id
        // does not shift the numbers after it.
        input.identifier = static_cast<uint32_t>(101 + m_Package.inputs.size());
        const TypeName* type = nullptr;
        for (const TypeName& candidate : kTypeNames)
            if (words[2] == candidate.name)
                type = &candidate;
        if (!type)
            return "unknown input type \"" + words[2] + "\"";
        input.type = type->type;
        const bool integer = IsIntegerInput(input.type);
        input.minimum = integer ? -2147483648.0f : 0.0f;
        // 2147483520 is the largest float below 2^31; 2147483647 would round up to 2^31, outside a
        // 32-bit integer.
        input.maximum = integer ? 2147483520.0f : 1.0f;
        size_t i = 3;
        // Ends at the component count or the first word that is no number. For float3 1 0.5 clamp,
        // two defaults are set and clamp is read as an option; a fourth number would reach the
        // options and be refused.
        for (uint32_t c = 0; c < InputComponentCount(input.type) && i < words.size(); ++c, ++i)
            if (!ParseNumber(words[i], input.defaultValue[c]))
                break;
        for (; i < words.size(); ++i)
        {
            const std::string& word = words[i];
            // Settled before a branch moves i, so the error at the end still names the option when
            // its value was the bad part.
            const bool hasValue = i + 1 < words.size();
            int64_t whole = 0;
            if (word == "clamp")
                input.clamp = true;
            else if (word == "min" && hasValue && ParseNumber(words[i + 1], input.minimum))
                ++i;
            else if (word == "max" && hasValue && ParseNumber(words[i + 1], input.maximum))
                ++i;
            else if (word == "format" && hasValue && ParseWhole(words[++i], 0, 255, whole))
                input.imageFormat = static_cast<uint8_t>(whole);
            else if (word == "id" && hasValue && ParseWhole(words[++i], 1, UINT32_MAX, whole))
                input.identifier = static_cast<uint32_t>(whole);
            else if (word == "description" && hasValue)
                input.description = words[++i];
            else if (word == "enum" && std::string(type->name) == "enum")
            {
                for (++i; i < words.size() && words[i].find(':') != std::string::npos; ++i)
                {
                    // The first colon divides value from label: 2:a:b is value 2 with the label
                    // a:b.
                    const size_t colon = words[i].find(':');
                    PackageEnumItem item;
                    if (!ParseWhole(words[i].substr(0, colon), INT32_MIN, INT32_MAX, whole))
                        return "enumeration value \"" + words[i] + "\" is not a whole number";
                    item.value = static_cast<int32_t>(whole);
                    item.label = words[i].substr(colon + 1);
                    input.enumValues.push_back(item);
                }
                // i stands one past the last item and the outer loop steps on again; without this
                // the option after the list would be skipped.
                --i;
            }
            else
                return "input \"" + input.name + "\": cannot read \"" + word + "\"";
        }
        if (integer)
            for (float& value : input.defaultValue)
                if (value != std::floor(value))
                    return "input \"" + input.name + "\": an integer default that is not whole";
        // Taken before the push, so the size is the index this input is about to get.
        m_Inputs[input.name] = m_Package.inputs.size();
        m_Package.inputs.push_back(std::move(input));
        return {};
    }

    std::string Node(const std::vector<std::string>& words)
    {
        if (words.size() < 3)
            return "a node needs a name and an operation";
        if (m_Nodes.count(words[1]))
            return "node \"" + words[1] + "\" named twice";
        PackageNode node;
        node.op = NodeOpFromName(words[2]);
        if (node.op == 0)
            return "unknown operation \"" + words[2] + "\"";
        size_t i = 3;
        for (; i < words.size() && words[i] != ":"; ++i)
        {
            // Sources resolve to nodes already read, so a source's index is below the node's own
            // and the graph cannot loop.
            const auto source = m_Nodes.find(words[i]);
            if (source == m_Nodes.end())
                return "node \"" + words[1] + "\": no earlier node \"" + words[i] + "\"";
            node.sources.push_back(static_cast<uint16_t>(source->second));
        }
        // Steps over the colon; without one, i goes past the size and the loop ends at once.
        for (++i; i < words.size(); ++i)
        {
            PackageParameter parameter;
            if (ParseNumber(words[i], parameter.constant))
            {
                node.parameters.push_back(parameter);
                continue;
            }
            const size_t dot = words[i].rfind('.');
            // The suffix is a dot and one digit at the very end: tint.2 is component 2 of tint,
            // whereas tint.4 is looked up as a whole name.
            const bool hasComponent = dot != std::string::npos && dot + 2 == words[i].size() &&
                                      words[i][dot + 1] >= '0' && words[i][dot + 1] <= '3';
            const auto input = m_Inputs.find(hasComponent ? words[i].substr(0, dot) : words[i]);
            if (input == m_Inputs.end())
                return "node \"" + words[1] + "\": \"" + words[i] + "\" is no number and no input";
            // An image node carries its input's index as the constant itself; other operations
            // refer to the input and one of its components.
            if (node.op == kOpImageInput)
                parameter.constant = static_cast<float>(input->second);
            else
                parameter.input = static_cast<uint16_t>(input->second),
                parameter.component = hasComponent ? static_cast<uint8_t>(words[i][dot + 1] - '0') : 0;
            node.parameters.push_back(parameter);
        }
        if (static_cast<int>(node.sources.size()) != NodeSourceCount(node.op) ||
            static_cast<int>(node.parameters.size()) != NodeParameterCount(node.op))
            return "node \"" + words[1] + "\": " + words[2] + " takes " + std::to_string(NodeSourceCount(node.op)) +
                   " sources and " + std::to_string(NodeParameterCount(node.op)) + " parameters";
        m_Nodes[words[1]] = m_Package.nodes.size();
        m_Package.nodes.push_back(std::move(node));
        return {};
    }

    std::string Output(const std::vector<std::string>& words)
    {
        if (words.size() < 3)
            return "an output needs a name and a node";
        PackageOutput output;
        output.name = words[1];
        output.identifier = static_cast<uint32_t>(1 + m_Package.outputs.size());
        const auto node = m_Nodes.find(words[2]);
        if (node == m_Nodes.end())
            return "output \"" + words[1] + "\": no node \"" + words[2] + "\"";
        output.node = static_cast<uint16_t>(node->second);
        for (size_t i = 3; i < words.size(); ++i)
        {
            int64_t whole = 0;
            if (words[i] == "id" && i + 1 < words.size() && ParseWhole(words[i + 1], 1, UINT32_MAX, whole))
                output.identifier = static_cast<uint32_t>(whole), ++i;
            else if (words[i] == "usage" && i + 1 < words.size())
            {
                ++i;
                uint8_t usage = 0;
                while (usage < std::size(kUsageNames) && words[i] != kUsageNames[usage])
                    ++usage;
                // The search ran off the table's end, so no name matched.
                if (usage == std::size(kUsageNames))
                    return "output \"" + words[1] + "\": unknown usage \"" + words[i] + "\"";
                output.usage = usage;
            }
            else
                return "output \"" + words[1] + "\": cannot read \"" + words[i] + "\"";
        }
        m_Package.outputs.push_back(std::move(output));
        return {};
    }

    Package& m_Package;
    // Indices into the package's vectors by name; they stay valid while the vectors grow, as
    // pointers would not.
    std::map<std::string, size_t> m_Inputs, m_Nodes;
};
} // namespace

// Stops at the first bad line; package then holds the items of the lines before it.
bool ParseDescription(const std::string& text, Package& package, std::string& error)
{
    package = Package{};
    DescriptionParser parser(package);
    size_t lineNumber = 0, start = 0;
    std::vector<std::string> words;
    // With <=, text without a final newline still gives its last line: end is the size, start
    // becomes size + 1 and the loop ends. Empty text goes round once as a blank line.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++lineNumber;
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!SplitWords(line, words))
            return error = "line " + std::to_string(lineNumber) + ": a quote that is not closed", false;
        if (words.empty())
            continue;
        const std::string problem = parser.Line(words);
        if (!problem.empty())
            return error = "line " + std::to_string(lineNumber) + ": " + problem, false;
    }
    // Checks the package as a whole, so no line number is put before the reason; an empty result
    // clears error.
    error = ValidatePackage(package);
    return error.empty();
}

std::vector<uint8_t> PackageFromDescription(const std::string& text)
{
    Package package;
    std::string error;
    if (!ParseDescription(text, package, error))
        throw std::invalid_argument(error);
    return WritePackage(package);
}
} // namespace ProceduralPackage

std::vector<uint8_t> ProceduralPackage::LinkedDataOf(const std::vector<uint8_t>& package)
{
    using namespace ProceduralKit;
    LinkerContext* context = nullptr;
    LinkerHandle* linker = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    std::vector<uint8_t> linked;
    // Each step needs the one before, and the first failure ends the chain with linked still
    // empty. The bytes are copied out before the releases below.
    if (LinkerContextInit(&context, kLinkerApiVersion, kLinkerTarget) == kResultOk &&
        LinkerHandleInit(&linker, context) == kResultOk &&
        LinkerHandlePushAssemblyMemory(linker, package.data(), package.size()) == kResultOk &&
        LinkerHandleLink(linker, &data, &size) == kResultOk)
        linked.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    // The linker was made from the context, so it is released first.
    if (linker)
        LinkerHandleRelease(linker);
    if (context)
        LinkerContextRelease(context);
    return linked;
}
