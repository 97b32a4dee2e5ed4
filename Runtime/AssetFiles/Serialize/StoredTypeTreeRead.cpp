/*
 * Rewrites bytes laid out by one type tree into the layout of another, walking both trees together
 * with a cursor in each run of bytes. CheckStoredNode must accept the stored tree first, because
 * the walk takes an array's second child without testing that it exists. Convert then recurses
 * through ConvertArray, ConvertLeaf and ConvertChildren, while Skip moves a cursor past values
 * that are not copied. Numbers pass through one widest form, so no routine is needed for each pair
 * of types. Take and Put hold the bounds checks, and the first failure ends the walk.
 */
#include "Runtime/AssetFiles/Serialize/StoredTypeTreeRead.h"

#include "Runtime/ObjectModel/Serialize/TransferFlags.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
enum class NumberKind
{
    Bool,
    Signed,
    Unsigned,
    Float,
};

// One row of the number table. The size has to equal the node's byte size before a conversion
// reads or writes that many bytes.
struct NumberType
{
    // A view, so that a look-up compares lengths before bytes: every leaf is looked up.
    std::string_view name;
    uint32_t size;
    NumberKind kind;
};

// Several names may share one form, such as int and SInt32: a leaf that changes between them is
// converted and keeps its bits. A type name absent from this table can only be copied unchanged,
// never converted.
constexpr NumberType kNumberTypes[] = {
    {"bool", 1, NumberKind::Bool},          {"UInt8", 1, NumberKind::Unsigned},  {"SInt8", 1, NumberKind::Signed},
    {"UInt16", 2, NumberKind::Unsigned},    {"SInt16", 2, NumberKind::Signed},   {"int", 4, NumberKind::Signed},
    {"SInt32", 4, NumberKind::Signed},      {"unsigned int", 4, NumberKind::Unsigned}, {"UInt32", 4, NumberKind::Unsigned},
    {"SInt64", 8, NumberKind::Signed},      {"UInt64", 8, NumberKind::Unsigned}, {"float", 4, NumberKind::Float},
    {"double", 8, NumberKind::Float},
};

// Null means that the type is not a number. The pointer leads into the constant table, so it stays
// valid and nobody frees it.
const NumberType* FindNumberType(const std::string& name)
{
    for (const NumberType& type : kNumberTypes)
        if (name == type.name)
            return &type;
    return nullptr;
}

// A number read from a leaf, in the widest form of its kind.
struct Number
{
    NumberKind kind;
    int64_t integer;  // Bool and Signed
    uint64_t natural; // Unsigned
    double real;      // Float
};

// The caller has to make sure that type.size bytes are readable; ConvertLeaf does so by taking
// them from the cursor first.
Number ReadNumber(const NumberType& type, const uint8_t* bytes)
{
    // The members of the other kinds stay zero, and WriteNumber relies on that when it tests
    // integer and natural together for a bool.
    Number number{type.kind, 0, 0, 0};
    // The argument only picks the type to read. Copying with memcpy is needed because a field may
    // start at an address its type could not be read from directly.
    auto load = [&](auto value) {
        std::memcpy(&value, bytes, sizeof(value));
        return value;
    };
    switch (type.kind)
    {
    // Any non-zero byte counts as true and becomes exactly 1, so a stored 7 turned into an int
    // gives 1.
    case NumberKind::Bool: number.integer = bytes[0] != 0 ? 1 : 0; break;
    case NumberKind::Signed:
        number.integer = type.size == 1 ? load(int8_t()) : type.size == 2 ? load(int16_t()) : type.size == 4 ? load(int32_t()) : load(int64_t());
        break;
    case NumberKind::Unsigned:
        number.natural = type.size == 1 ? load(uint8_t()) : type.size == 2 ? load(uint16_t()) : type.size == 4 ? load(uint32_t()) : load(uint64_t());
        break;
    case NumberKind::Float: number.real = type.size == 4 ? double(load(float())) : load(double()); break;
    }
    return number;
}

// Integers out of the target's range take its nearest end; NaN becomes 0.
template <class T>
T ToInteger(const Number& number)
{
    // The range of the target decides the result: for uint8_t, 300 gives 255, -2.5 gives 0 and 3.9
    // gives 3, since the cast drops the fraction.
    constexpr T lowest = std::numeric_limits<T>::min();
    constexpr T highest = std::numeric_limits<T>::max();
    switch (number.kind)
    {
    case NumberKind::Float:
        if (std::isnan(number.real))
            return 0;
        if (number.real <= double(lowest))
            return lowest;
        // For 64-bit targets double(highest) rounds up to one past the real maximum. Comparing
        // with >= catches that value as well, so the cast below never sees a number the type
        // cannot hold, which would be undefined behaviour.
        if (number.real >= double(highest))
            return highest;
        return T(number.real);
    case NumberKind::Unsigned: return number.natural > uint64_t(highest) ? highest : T(number.natural);
    default:
        // Bool and Signed arrive here. Negative values are settled first, because the unsigned
        // comparison at the end would take -1 for the largest number there is.
        if (number.integer < 0)
        {
            if constexpr (std::is_unsigned_v<T>)
                return 0;
            else
                return number.integer < int64_t(lowest) ? lowest : T(number.integer);
        }
        return uint64_t(number.integer) > uint64_t(highest) ? highest : T(number.integer);
    }
}

// Integers beyond 2^53 may be rounded, since a double holds no more whole digits exactly.
double ToReal(const Number& number)
{
    switch (number.kind)
    {
    case NumberKind::Float: return number.real;
    case NumberKind::Unsigned: return double(number.natural);
    default: return double(number.integer);
    }
}

// An integer of the given width, of one of the four types of its signedness.
template <class T8, class T16, class T32, class T64>
void StoreInteger(uint32_t size, const Number& number, uint8_t* bytes)
{
    // The size of the value passed in decides how many bytes are written, so each branch below
    // must name the type of exactly that width.
    auto store = [&](auto value) { std::memcpy(bytes, &value, sizeof(value)); };
    if (size == 1)
        store(ToInteger<T8>(number));
    else if (size == 2)
        store(ToInteger<T16>(number));
    else if (size == 4)
        store(ToInteger<T32>(number));
    else
        store(ToInteger<T64>(number));
}

void WriteNumber(const NumberType& type, const Number& number, uint8_t* bytes)
{
    switch (type.kind)
    {
    case NumberKind::Bool:
        // A fraction such as 0.5 is true, while NaN is false, in line with its becoming 0 as an
        // integer. For the other kinds one of the two members is always zero, so testing both
        // needs no further switch.
        bytes[0] = number.kind == NumberKind::Float ? uint8_t(number.real != 0 && !std::isnan(number.real))
                                                    : uint8_t(number.integer != 0 || number.natural != 0);
        break;
    case NumberKind::Signed: StoreInteger<int8_t, int16_t, int32_t, int64_t>(type.size, number, bytes); break;
    case NumberKind::Unsigned: StoreInteger<uint8_t, uint16_t, uint32_t, uint64_t>(type.size, number, bytes); break;
    case NumberKind::Float:
        if (type.size == 4)
        {
            // The value goes through double and then loses precision to float: the integer
            // 16777217 is stored as 16777216.
            const float value = float(ToReal(number));
            std::memcpy(bytes, &value, 4);
        }
        else
        {
            const double value = ToReal(number);
            std::memcpy(bytes, &value, 8);
        }
        break;
    }
}

// A childless node of size 0 is not a leaf. The walks treat it as a group without fields, which
// takes no bytes.
bool IsLeaf(const TypeTreeNode& node)
{
    return node.m_IsArray == 0 && node.m_Children.empty() && node.m_ByteSize != 0;
}

// The first child describes the count and the second the element. The node must be an array with
// both children, or this steps past the end of the list.
const TypeTreeNode& ArrayElement(const TypeTreeNode& array)
{
    return *std::next(array.m_Children.begin());
}

// A fixed-size run of bytes with no alignment inside or after it.
bool IsPlain(const TypeTreeNode& node)
{
    // The byte size is the sum of the fields and counts no padding, so a node with an alignment
    // mark may take more bytes than it says. Variable-sized nodes carry -1 and fail the size test.
    // For the rest, n values take exactly n times the size and can be moved as one block.
    return node.m_IsArray == 0 && node.m_ByteSize > 0 && (node.m_MetaFlags & (kMetaAlignAfter | kMetaAnyChildAligned)) == 0;
}

// Whether the stored node can give the current node its value: arrays of compatible elements,
// leaves of one type or both numbers, other nodes of one type name and version.
bool IsCompatible(const TypeTreeNode& current, const TypeTreeNode& stored)
{
    if ((current.m_IsArray != 0) != (stored.m_IsArray != 0))
        return false;
    // Only the elements decide, so an array of int can feed an array of float, and nested arrays
    // are compared down to their innermost element.
    if (current.m_IsArray != 0)
        return IsCompatible(ArrayElement(current), ArrayElement(stored));
    if (IsLeaf(current) != IsLeaf(stored))
        return false;
    if (IsLeaf(current))
        return (current.m_Type == stored.m_Type && current.m_ByteSize == stored.m_ByteSize) ||
               (FindNumberType(current.m_Type) != nullptr && FindNumberType(stored.m_Type) != nullptr);
    // The fields of a group are not compared here. ConvertChildren matches them one by one, so a
    // group that gained or lost fields stays compatible as long as its type name and version
    // agree.
    return current.m_Type == stored.m_Type && current.m_Version == stored.m_Version;
}

// The position never exceeds the size: Take checks before it advances and AlignCursor stops at the
// end. The subtraction size - position depends on this, as it would wrap around otherwise.
struct StreamCursor
{
    const uint8_t* data;
    size_t size;
    size_t position;
    // Stream position of data[0]: alignment counts from the stream's start.
    size_t base;
};

// The walk's work lists. Every object read through a stored tree is converted, so each thread keeps
// their room from one walk to the next (walks never nest).
struct ConverterLists
{
    std::vector<std::pair<const TypeTreeNode*, size_t>> minimumSizes;
    std::vector<size_t> childStarts;
};
thread_local ConverterLists t_ConverterLists;

class LayoutConverter
{
public:
    // Both lists belong to the thread and are emptied here, so a second converter built on the
    // same thread during a walk would wipe the first one's state. The least sizes are keyed by
    // node address, and a later tree may occupy the addresses of an earlier one, so they must not
    // outlive their walk.
    LayoutConverter(std::vector<uint8_t>& out, size_t outLimit, std::string& error)
        : m_Out(out), m_Limit(outLimit), m_Error(error), m_MinimumSizes(t_ConverterLists.minimumSizes),
          m_ChildStarts(t_ConverterLists.childStarts)
    {
        // A failed walk leaves its runs behind.
        m_MinimumSizes.clear();
        m_ChildStarts.clear();
    }

    // Emits the current node from the stored one (null: the file lacks it) read from source, while
    // the current bytes (null: none, zeros are emitted) move past the node's current value.
    bool Convert(const TypeTreeNode& current, const TypeTreeNode* stored, StreamCursor* source, StreamCursor* currentBytes, int depth);
    bool Skip(const TypeTreeNode& node, StreamCursor& cursor, int depth);

private:
    bool ConvertArray(const TypeTreeNode& current, const TypeTreeNode& stored, StreamCursor& source, int depth);
    bool ConvertLeaf(const TypeTreeNode& current, const TypeTreeNode& stored, StreamCursor& source);
    bool ConvertChildren(const TypeTreeNode& current, const TypeTreeNode& stored, StreamCursor& source, StreamCursor* currentBytes,
                         int depth);
    bool EmitEmpty(const TypeTreeNode& current, int depth);
    bool ReadCount(const TypeTreeNode& array, StreamCursor& cursor, int32_t& count);
    bool Take(StreamCursor& cursor, size_t size, const uint8_t*& bytes);
    // Null bytes: zeros.
    bool Put(const void* bytes, size_t size);
    void AlignOut();
    size_t MinimumSize(const TypeTreeNode& node);
    // Keeps the first reason only, and returns false so that callers can fail in one statement.
    bool Fail(const std::string& why)
    {
        if (m_Error.empty())
            m_Error = why;
        return false;
    }

    std::vector<uint8_t>& m_Out;
    size_t m_Limit;
    std::string& m_Error;
    // Per array element: each array read asks for the least size of its element. A tree has few
    // arrays, so a list searched in order serves, and costs one allocation where a hash table
    // took one per element.
    std::vector<std::pair<const TypeTreeNode*, size_t>>& m_MinimumSizes;
    // Where each stored child of the nodes being converted lies, a run per open node: one buffer
    // for the whole walk instead of one for every node.
    std::vector<size_t>& m_ChildStarts;
};

void AlignCursor(StreamCursor& cursor)
{
    // Counts from the start of the stream, not of the object. With an alignment of 4, a base of 2
    // and a position of 3 stand at 5, so 3 bytes of padding lead to position 6. The outer
    // remainder turns a full step of 4 into 0 when the position is aligned already.
    const size_t padding = (kTransferAlignment - (cursor.base + cursor.position) % kTransferAlignment) % kTransferAlignment;
    // The padding after an object's last field may lie past its bytes.
    cursor.position = std::min(cursor.position + padding, cursor.size);
}

bool LayoutConverter::Take(StreamCursor& cursor, size_t size, const uint8_t*& bytes)
{
    if (size > cursor.size - cursor.position)
        return Fail("the stored data is shorter than its type tree says");
    // The pointer leads into the caller's buffer without a copy, so it is valid only as long as
    // that buffer is.
    bytes = cursor.data + cursor.position;
    cursor.position += size;
    return true;
}

bool LayoutConverter::Put(const void* bytes, size_t size)
{
    // Tested before anything is appended, so a refused write leaves the output as it was. This
    // bounds the memory that a small input can claim through arrays whose elements grew.
    if (size > m_Limit - m_Out.size())
        return Fail("the converted data would be out of proportion to the stored data");
    if (bytes == nullptr)
    {
        m_Out.resize(m_Out.size() + size, 0);
        return true;
    }
    const auto* begin = static_cast<const uint8_t*>(bytes);
    m_Out.insert(m_Out.end(), begin, begin + size);
    return true;
}

void LayoutConverter::AlignOut()
{
    // The output counts from its own first byte, as the current layout is written from position 0;
    // the stored start plays no part here. With an alignment of 4, 5 bytes grow to 8 and 8 stay 8.
    m_Out.resize((m_Out.size() + kTransferAlignment - 1) / kTransferAlignment * kTransferAlignment, 0);
}

// The fewest bytes a value of the node takes: an array its count, a leaf its size.
size_t LeastValueSize(const TypeTreeNode& node)
{
    // The elements are left out because an array may be empty. A group of an int, an array and a
    // float therefore needs at least 4 + 4 + 4 = 12 bytes. Padding is ignored too, which keeps the
    // result a lower bound.
    if (node.m_IsArray != 0)
        return 4;
    if (IsLeaf(node))
        return size_t(node.m_ByteSize);
    size_t size = 0;
    for (const TypeTreeNode& child : node.m_Children)
        size += LeastValueSize(child);
    return size;
}

size_t LayoutConverter::MinimumSize(const TypeTreeNode& node)
{
    // Only array elements are remembered: the walk below one stops at nested arrays, so every
    // node is summed for one element at most.
    for (const auto& [element, size] : m_MinimumSizes)
        if (element == &node)
            return size;
    const size_t size = LeastValueSize(node);
    m_MinimumSizes.emplace_back(&node, size);
    return size;
}

bool LayoutConverter::ReadCount(const TypeTreeNode& array, StreamCursor& cursor, int32_t& count)
{
    const uint8_t* bytes = nullptr;
    if (!Take(cursor, 4, bytes))
        return false;
    std::memcpy(&count, bytes, 4);
    // At least one byte is charged for each element, so a type without bytes cannot let a few
    // bytes of input claim billions of loop turns. With 400 bytes left and a least size of 4, a
    // count of 100 passes and 101 is refused.
    const uint64_t least = std::max<size_t>(MinimumSize(ArrayElement(array)), 1);
    if (count < 0 || uint64_t(count) * least > cursor.size - cursor.position)
        return Fail("the stored array '" + (array.m_Father != nullptr ? array.m_Father->m_Name : array.m_Name) + "' claims " +
                    std::to_string(count) +
                    " elements, more than its bytes can hold");
    return true;
}

bool LayoutConverter::Skip(const TypeTreeNode& node, StreamCursor& cursor, int depth)
{
    // CheckStoredNode has already bounded the stored tree, but Skip also walks the current tree,
    // which gets no such check.
    if (depth > kMaxStoredTypeTreeDepth)
        return Fail("the type tree is nested too deeply");
    const uint8_t* bytes = nullptr;
    if (node.m_IsArray != 0)
    {
        int32_t count = 0;
        if (!ReadCount(node, cursor, count))
            return false;
        const TypeTreeNode& element = ArrayElement(node);
        // Elements without padding need no visit: three of 8 bytes are passed in a single step of
        // 24. Other elements may differ in length, so each has to be walked.
        if (IsPlain(element))
        {
            if (!Take(cursor, size_t(count) * size_t(element.m_ByteSize), bytes))
                return false;
        }
        else
            for (int32_t i = 0; i < count; ++i)
                if (!Skip(element, cursor, depth + 1))
                    return false;
    }
    else if (IsLeaf(node))
    {
        if (!Take(cursor, size_t(node.m_ByteSize), bytes))
            return false;
    }
    else
        for (const TypeTreeNode& child : node.m_Children)
            if (!Skip(child, cursor, depth + 1))
                return false;
    // Applies to arrays, leaves and groups alike, after their last byte. Without it the next
    // sibling would be read from inside the padding.
    if ((node.m_MetaFlags & kMetaAlignAfter) != 0)
        AlignCursor(cursor);
    return true;
}

bool LayoutConverter::EmitEmpty(const TypeTreeNode& current, int depth)
{
    if (depth > kMaxStoredTypeTreeDepth)
        return Fail("the type tree is nested too deeply");
    if (current.m_IsArray != 0)
    {
        // An empty array still writes its count, since whoever reads the result expects one there.
        const int32_t none = 0;
        if (!Put(&none, 4))
            return false;
    }
    else if (IsLeaf(current))
    {
        if (!Put(nullptr, size_t(std::max(current.m_ByteSize, 0))))
            return false;
    }
    else
        for (const TypeTreeNode& child : current.m_Children)
            if (!EmitEmpty(child, depth + 1))
                return false;
    if ((current.m_MetaFlags & kMetaAlignAfter) != 0)
        AlignOut();
    return true;
}

bool LayoutConverter::ConvertLeaf(const TypeTreeNode& current, const TypeTreeNode& stored, StreamCursor& source)
{
    const uint8_t* bytes = nullptr;
    if (!Take(source, size_t(stored.m_ByteSize), bytes))
        return false;
    // Equal types are copied byte for byte. That serves types outside the number table and keeps
    // the exact bits, such as those of a NaN.
    if (current.m_Type == stored.m_Type && current.m_ByteSize == stored.m_ByteSize)
        return Put(bytes, size_t(stored.m_ByteSize));
    const NumberType* from = FindNumberType(stored.m_Type);
    const NumberType* to = FindNumberType(current.m_Type);
    // The table's widths must match the nodes' own sizes, since the table decides how many bytes
    // are read and written while the node decides how many were taken.
    if (from == nullptr || to == nullptr || from->size != uint32_t(stored.m_ByteSize) || to->size != uint32_t(current.m_ByteSize))
        return Fail("the field '" + current.m_Name + "' cannot be converted from " + stored.m_Type + " to " + current.m_Type);
    // Eight bytes hold the widest number in the table. A stored SInt16 of -5 becomes the four
    // bytes of -5.0f when the current field is a float.
    uint8_t converted[8] = {};
    WriteNumber(*to, ReadNumber(*from, bytes), converted);
    return Put(converted, to->size);
}

bool LayoutConverter::ConvertArray(const TypeTreeNode& current, const TypeTreeNode& stored, StreamCursor& source, int depth)
{
    int32_t count = 0;
    // The count is the same in both layouts, since elements are converted one for one and none is
    // dropped or added.
    if (!ReadCount(stored, source, count) || !Put(&count, 4))
        return false;
    const TypeTreeNode& currentElement = ArrayElement(current);
    const TypeTreeNode& storedElement = ArrayElement(stored);
    if (IsPlain(currentElement) && IsTypeTreeEqual(currentElement, storedElement))
    {
        const uint8_t* bytes = nullptr;
        const size_t size = size_t(count) * size_t(currentElement.m_ByteSize);
        return Take(source, size, bytes) && Put(bytes, size);
    }
    // Elements get no current bytes: the stored array replaces the current one as a whole, and its
    // elements are not paired with existing ones by index. A field that only the current element
    // has is therefore emitted as zero or empty.
    for (int32_t i = 0; i < count; ++i)
        if (!Convert(currentElement, &storedElement, &source, nullptr, depth + 1))
            return false;
    return true;
}

bool LayoutConverter::ConvertChildren(const TypeTreeNode& current, const TypeTreeNode& stored, StreamCursor& source,
                                      StreamCursor* currentBytes, int depth)
{
    // Where each stored child lies: the current order may differ from the stored one. A failure
    // ends the whole walk, so only a finished node gives its run back.
    const size_t firstStart = m_ChildStarts.size();
    // This first pass only measures, and leaves the cursor behind the last stored child. Take
    // stored fields a, b, c of 4 bytes and current fields c, a, d: the starts are 0, 4, 8 and the
    // end is 12. The second pass then reads c at 8 and a at 0, and takes d from the current bytes.
    for (const TypeTreeNode& child : stored.m_Children)
    {
        m_ChildStarts.push_back(source.position);
        if (!Skip(child, source, depth + 1))
            return false;
    }
    const size_t end = source.position;
    for (const TypeTreeNode& child : current.m_Children)
    {
        const TypeTreeNode* match = nullptr;
        size_t index = 0;
        for (const TypeTreeNode& candidate : stored.m_Children)
        {
            // The first stored field of that name decides. If its type does not fit, the search
            // still stops and the field is treated as one the file lacks.
            if (candidate.m_Name == child.m_Name)
            {
                match = IsCompatible(child, candidate) ? &candidate : nullptr;
                break;
            }
            ++index;
        }
        // Nested calls append their own runs behind this one and cut them off again, so the
        // entries from firstStart on are still this node's. They are reached by index because the
        // buffer may move when it grows.
        if (match != nullptr)
            source.position = m_ChildStarts[firstStart + index];
        if (!Convert(child, match, match != nullptr ? &source : nullptr, currentBytes, depth + 1))
            return false;
    }
    // The fields may have been read out of order, so the cursor has to return to the end of the
    // stored group before the parent goes on.
    source.position = end;
    m_ChildStarts.resize(firstStart);
    return true;
}

bool LayoutConverter::Convert(const TypeTreeNode& current, const TypeTreeNode* stored, StreamCursor* source, StreamCursor* currentBytes,
                              int depth)
{
    if (depth > kMaxStoredTypeTreeDepth)
        return Fail("the type tree is nested too deeply");
    // Both pointers go together: a caller that passes a stored node must also pass the source it
    // is read from.
    if (stored == nullptr)
    {
        // The file lacks the field: its current value, or an empty one inside a new element.
        if (currentBytes != nullptr)
            return Convert(current, &current, currentBytes, nullptr, depth);
        return EmitEmpty(current, depth);
    }
    bool converted = false;
    // The stored value wins, but the current bytes must still move past the same field, or the
    // next field missing from the file would be copied from the wrong place. Skip also consumes
    // the padding that follows.
    if (current.m_IsArray != 0)
        converted = ConvertArray(current, *stored, *source, depth) && (currentBytes == nullptr || Skip(current, *currentBytes, depth));
    else if (IsLeaf(current))
        converted = ConvertLeaf(current, *stored, *source) && (currentBytes == nullptr || Skip(current, *currentBytes, depth));
    else
    {
        converted = ConvertChildren(current, *stored, *source, currentBytes, depth);
        // The children have already moved this cursor past their own values, so only the padding
        // after the group itself remains.
        if (converted && currentBytes != nullptr && (current.m_MetaFlags & kMetaAlignAfter) != 0)
            AlignCursor(*currentBytes);
    }
    if (!converted)
        return false;
    // Each side follows the marks of its own tree. If only the current layout aligns after a bool,
    // the source moves by 1 byte while the output is filled up to the next boundary.
    if ((stored->m_MetaFlags & kMetaAlignAfter) != 0)
        AlignCursor(*source);
    if ((current.m_MetaFlags & kMetaAlignAfter) != 0)
        AlignOut();
    return true;
}

bool CheckStoredNode(const TypeTreeNode& node, int depth, std::string& error)
{
    if (depth > kMaxStoredTypeTreeDepth)
    {
        error = "the type tree is nested deeper than " + std::to_string(kMaxStoredTypeTreeDepth) + " levels";
        return false;
    }
    // Named only for the error: a valid tree is checked for every object read through it.
    auto where = [&node] { return "the type tree's node '" + node.m_Name + "' (" + node.m_Type + ")"; };
    if (node.m_IsArray != 0)
    {
        // With no children the name falls back to the node itself, just to have something to refer
        // to; the test of the child count then refuses the node.
        const TypeTreeNode& size = node.m_Children.empty() ? node : node.m_Children.front();
        if (node.m_Children.size() != 2 || size.m_IsArray != 0 || !size.m_Children.empty() || size.m_Type != "int" ||
            size.m_ByteSize != 4 || node.m_ByteSize != -1)
        {
            error = where() + " is not an array of a size and one element";
            return false;
        }
        return CheckStoredNode(ArrayElement(node), depth + 1, error);
    }
    if (node.m_Children.empty())
    {
        const NumberType* number = FindNumberType(node.m_Type);
        const int32_t size = node.m_ByteSize;
        // Size 0 is accepted for a type that is not a number, such as a class without fields. A
        // childless node of -1 is refused, because nothing would tell how many bytes to take.
        if ((size != 0 && size != 1 && size != 2 && size != 4 && size != 8) || (number != nullptr && uint32_t(size) != number->size))
        {
            error = where() + " has a size of " + std::to_string(size) + " bytes";
            return false;
        }
        return true;
    }
    int64_t sum = 0;
    for (const TypeTreeNode& child : node.m_Children)
    {
        if (!CheckStoredNode(child, depth + 1, error))
            return false;
        // Once one child is variable the sum stays -1, whatever follows: 4, -1, 4 gives 4, -1, -1,
        // and the group has to state -1 itself. The sum is 64 bits wide so that large sizes cannot
        // wrap into a matching one.
        sum = sum < 0 || child.m_ByteSize < 0 ? -1 : sum + child.m_ByteSize;
    }
    if (sum != node.m_ByteSize)
    {
        error = where() + " has a size of " + std::to_string(node.m_ByteSize) + " bytes where its fields add up to " + std::to_string(sum);
        return false;
    }
    return true;
}
}

bool IsUsableStoredTypeTree(const TypeTreeNode& tree, std::string& error)
{
    return CheckStoredNode(tree, 0, error);
}

bool ConvertToCurrentLayout(const TypeTreeNode& storedTree, const uint8_t* stored, size_t storedSize, size_t storedStart,
                            const TypeTreeNode& currentTree, const std::vector<uint8_t>& currentBytes,
                            std::vector<uint8_t>& converted, std::string& error)
{
    // Cleared here as well, since an unusable tree returns before the second function gets to do
    // it.
    error.clear();
    converted.clear();
    return IsUsableStoredTypeTree(storedTree, error) &&
           ConvertUsableToCurrentLayout(storedTree, stored, storedSize, storedStart, currentTree, currentBytes, converted, error);
}

bool ConvertUsableToCurrentLayout(const TypeTreeNode& storedTree, const uint8_t* stored, size_t storedSize, size_t storedStart,
                                  const TypeTreeNode& currentTree, const std::vector<uint8_t>& currentBytes,
                                  std::vector<uint8_t>& converted, std::string& error)
{
    // The output must not be the same vector as currentBytes, which this would empty before it is
    // read.
    error.clear();
    converted.clear();
    // New fields may make an element longer than it was, within reason.
    const size_t limit = storedSize * 64 + currentBytes.size() + 4096;
    // Most conversions come out near the size of either layout's bytes.
    converted.reserve(std::min(limit, storedSize + currentBytes.size()));
    // For 100 stored and 200 current bytes the limit is 6400 + 200 + 4096 = 10696 bytes.
    LayoutConverter converter(converted, limit, error);
    StreamCursor source{stored, storedSize, 0, storedStart};
    StreamCursor current{currentBytes.data(), currentBytes.size(), 0, 0};
    // If the roots differ in type or version there is no match, and the whole object is rebuilt
    // from its current bytes. That counts as success.
    const TypeTreeNode* match = IsCompatible(currentTree, storedTree) ? &storedTree : nullptr;
    if (!converter.Convert(currentTree, match, match != nullptr ? &source : nullptr, &current, 0))
    {
        // A failed walk has usually written some fields already; the caller gets none of them.
        converted.clear();
        return false;
    }
    return true;
}

bool FindStoredField(const TypeTreeNode& storedTree, const uint8_t* stored, size_t storedSize, size_t storedStart,
                     std::string_view name, const TypeTreeNode*& field, size_t& offset)
{
    std::string error;
    return IsUsableStoredTypeTree(storedTree, error) &&
           FindUsableStoredField(storedTree, stored, storedSize, storedStart, name, field, offset);
}

bool FindUsableStoredField(const TypeTreeNode& storedTree, const uint8_t* stored, size_t storedSize, size_t storedStart,
                           std::string_view name, const TypeTreeNode*& field, size_t& offset)
{
    std::string error;
    std::vector<uint8_t> unused;
    // The limit of 0 is enough because only Skip is used, which never writes to the output.
    LayoutConverter walker(unused, 0, error);
    StreamCursor cursor{stored, storedSize, 0, storedStart};
    for (const TypeTreeNode& child : storedTree.m_Children)
    {
        if (child.m_Name == name)
        {
            field = &child;
            // Counts from the first stored byte, not from the stream's start, and already includes
            // the padding after the fields before it. The field pointer leads into storedTree and
            // lives no longer than that tree.
            offset = cursor.position;
            // A leaf's size is known, so its bytes are checked here. For an array or a group, true
            // only says that the walk reached its start.
            return IsLeaf(child) ? size_t(child.m_ByteSize) <= storedSize - offset : true;
        }
        if (!walker.Skip(child, cursor, 1))
            return false;
    }
    return false;
}
