/*
 * Builds managed strings from mixed values in three ways: joining parts, filling numbered items in
 * a format, and appending to a growing buffer. The ConcatPart overloads turn each value into a
 * string or null, and Concat then copies them into one result sized beforehand. FormatItems scans
 * its format once and writes into a StringBuilder, asking ItemText for the text of each non-null
 * argument. Every StringBuilder append ends in the overload taking units and a count, which
 * reserves room, copies and drops the cached string.
 */
#include "Managed/ClassLibrary/Text.h"

#include "libtavrec/vm/corlib/CoreLibrary.h"
#include "libtavrec/vm/corlib/NumberText.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tavrec::vm::corlib
{
TavrecString* ConcatPart(TavrecString* text)
{
    return text;
}
TavrecString* ConcatPart(std::nullptr_t)
{
    return nullptr;
}
// A null object stays null here, which Concat later counts as zero units.
TavrecString* ConcatObjectPart(TavrecObjectHeader* object)
{
    return object != nullptr ? static_cast<ManagedObject*>(object)->ToString() : nullptr;
}
TavrecString* ConcatBooleanPart(bool value)
{
    return value ? u"True"_managed : u"False"_managed;
}
TavrecString* ConcatPart(char16_t value)
{
    return String::NewFromUtf16(&value, 1);
}
TavrecString* ConcatPart(int32_t value)
{
    return FormatInt32(value);
}
// Widened to 64 bits so that values above 2147483647 stay positive: 4294967295 keeps its digits
// instead of becoming -1.
TavrecString* ConcatPart(uint32_t value)
{
    return FormatInt64(value);
}
TavrecString* ConcatPart(int64_t value)
{
    return FormatInt64(value);
}
TavrecString* ConcatPart(float value)
{
    return FormatSingle(value);
}
TavrecString* ConcatPart(double value)
{
    return FormatDouble(value);
}

TavrecString* Concat(std::initializer_list<TavrecString*> parts)
{
    // Summed in 64 bits, so the total cannot wrap before it is compared with the largest int32_t
    // length.
    int64_t total = 0;
    for (TavrecString* part : parts)
        total += part != nullptr ? part->length : 0;
    if (total > std::numeric_limits<int32_t>::max())
        Exception::ThrowOutOfMemory();
    TavrecString* result = String::NewSize(static_cast<int32_t>(total));
    char16_t* out = result->chars;
    // Skips the same nulls as the measuring pass, so the copies fill the result exactly.
    for (TavrecString* part : parts)
        if (part != nullptr)
        {
            std::memcpy(out, part->chars, sizeof(char16_t) * static_cast<size_t>(part->length));
            out += part->length;
        }
    return result;
}

namespace
{
[[noreturn]] void ThrowBadFormat()
{
    Exception::Throw(Exception::CreateFormat("Input string was not in a correct format."));
}

// The text of one item: the numbers the class library formats take the item's format.
TavrecString* ItemText(TavrecObjectHeader* argument, TavrecString* itemFormat)
{
    if (itemFormat != nullptr)
    {
        // The pointer is read only in a branch whose class matches the type it is cast to.
        const void* value = Object::UnboxedData(argument);
        if (argument->klass == ClassOf<float>())
            return FormatSingle(*static_cast<const float*>(value), itemFormat);
        if (argument->klass == ClassOf<double>())
            return FormatDouble(*static_cast<const double*>(value), itemFormat);
        if (argument->klass == ClassOf<int32_t>())
            return FormatInt32(*static_cast<const int32_t*>(value), itemFormat);
    }
    return static_cast<ManagedObject*>(argument)->ToString();
}
}

// One pass from left to right: "a{{{0}" with a boxed 5 appends 'a', then one brace for the pair,
// then "5".
TavrecString* FormatItems(TavrecString* format, ArrayOf<ObjectRef>* arguments)
{
    if (format == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("format"));
    auto text = New<StringBuilder>(format->length + 16);
    const char16_t* units = format->chars;
    const int32_t length = format->length;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = units[i];
        if (unit == u'}')
        {
            if (i + 1 >= length || units[i + 1] != u'}')
                ThrowBadFormat();
            text->Append(u'}');
            ++i;
            continue;
        }
        if (unit != u'{')
        {
            text->Append(unit);
            continue;
        }
        if (i + 1 < length && units[i + 1] == u'{')
        {
            text->Append(u'{');
            ++i;
            continue;
        }
        int64_t index = 0;
        int32_t digits = 0;
        // The bound on index stops long digit runs before they overflow. "{12345678}" stops at
        // 1234567, and the leftover '8' then fails as a bad format.
        for (++i; i < length && units[i] >= u'0' && units[i] <= u'9' && index <= 1000000; ++i, ++digits)
            index = index * 10 + (units[i] - u'0');
        if (digits == 0 || i >= length)
            ThrowBadFormat();
        TavrecString* itemFormat = nullptr;
        if (units[i] == u':')
        {
            // The format runs to the first '}', so it cannot contain one. In "{0:N1}" start is 3
            // and i stops at 5, giving the two units "N1".
            const int32_t start = i + 1;
            while (i < length && units[i] != u'}')
                ++i;
            itemFormat = String::NewFromUtf16(units + start, i - start);
        }
        if (i >= length || units[i] != u'}')
            ThrowBadFormat();
        // Digits alone cannot give a negative index, so only the upper end needs a test.
        if (arguments == nullptr || index >= arguments->Length())
            Exception::Throw(Exception::CreateFormat("Index (zero based) must be greater than or equal to "
                                                     "zero and less than the size of the argument list."));
        if (TavrecObjectHeader* argument = arguments->Data()[index].Get())
            text->Append(ItemText(argument, itemFormat));
    }
    return text->ToString();
}

// A capacity of 0 selects 16 units. The length of _str is the capacity, while _length counts the
// units in use.
void StringBuilder::CtorBody(int32_t capacity)
{
    if (capacity < 0)
        Exception::Throw(Exception::CreateArgument("capacity", "Capacity must be positive."));
    _maxCapacity = std::numeric_limits<int32_t>::max();
    _str = String::NewSize(capacity > 0 ? capacity : 16);
}

void StringBuilder::Reserve(int32_t count)
{
    // Sets up a builder that has no buffer yet, since the lines below read _str and _maxCapacity.
    if (_str == nullptr)
        CtorBody(0);
    int64_t needed = int64_t{_length} + count;
    if (needed > _maxCapacity)
        Exception::Throw(Exception::CreateArgument(nullptr, "Capacity exceeds maximum capacity."));
    if (needed <= _str->length)
        return;
    // At least doubles, so repeated small appends rarely copy: with 10 of 16 units used, adding 10
    // needs 20 and gets 32, while adding 50 gets exactly 60. The clamp below cannot go under
    // needed, which was already checked against the maximum.
    int64_t capacity = std::max<int64_t>(needed, int64_t{_str->length} * 2);
    StringRef grown = String::NewSize(static_cast<int32_t>(std::min<int64_t>(capacity, _maxCapacity)));
    std::memcpy(grown->chars, _str->chars, sizeof(char16_t) * static_cast<size_t>(_length));
    _str = grown;
}

StringBuilder* StringBuilder::Append(const char16_t* units, int32_t count)
{
    // Must come before _str is read, because growing replaces the buffer.
    Reserve(count);
    std::memcpy(_str->chars + _length, units, sizeof(char16_t) * static_cast<size_t>(count));
    _length += count;
    _cached_str = nullptr;
    return this;
}

Ref<StringBuilder> StringBuilder::Append(StringRef text)
{
    return text != nullptr ? Append(text->chars, text->length) : this;
}

StringBuilder* StringBuilder::Append(char16_t unit)
{
    return Append(&unit, 1);
}

StringBuilder* StringBuilder::Append(int32_t value)
{
    return Append(int64_t{value});
}

StringBuilder* StringBuilder::Append(int64_t value)
{
    char16_t text[kNumberTextCapacity];
    return Append(text, FormatInteger(value, text));
}

StringBuilder* StringBuilder::Append(float value)
{
    char16_t text[kNumberTextCapacity];
    return Append(text, FormatFloatingPoint(value, 7, text));
}

StringBuilder* StringBuilder::Append(double value)
{
    char16_t text[kNumberTextCapacity];
    return Append(text, FormatFloatingPoint(value, 15, text));
}

// Builds the string once and returns the same object until the next append clears it. The string
// is a copy, so later writes to the buffer leave it unchanged.
TavrecString* StringBuilder::ToStringBody()
{
    if (_cached_str == nullptr)
        _cached_str = _length > 0 ? String::NewFromUtf16(_str->chars, _length) : String::NewSize(0);
    return _cached_str;
}
}
