/*
 * Implements the String internal calls and lists each one under its managed signature in the table
 * at the bottom. Splitting does the real work: a first pass counts the pieces so that the result
 * array can be allocated once at its exact length, and a second pass cuts the pieces and stores
 * them. Both passes ask the same SeparatorSet and must agree on what makes a piece, or slots would
 * be left empty. The other calls hand over to vm::String, except the constructors, which raise an
 * error.
 */
#include "libtavrec/icalls/StringCalls.h"

#include "libtavrec/icalls/ImplementedCalls.h"

#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"

#include <algorithm>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;

// The value of StringSplitOptions.RemoveEmptyEntries, tested as a bit of options.
constexpr int32_t kRemoveEmptyEntries = 1;

// Borrows the separator array's storage without copying it, so the array must outlive the set. A
// null or empty array gives a set that matches nothing.
class SeparatorSet
{
public:
    // The 2 is the element size in bytes, that of a char16_t.
    explicit SeparatorSet(TavrecArray* separators)
        : m_Units(separators != nullptr ? static_cast<const char16_t*>(Array::GetElementAddress(separators, 2, 0)) : nullptr),
          m_Count(separators != nullptr ? separators->maxLength : 0)
    {
    }
    bool Contains(char16_t unit) const
    {
        for (int32_t i = 0; i < m_Count; ++i)
            if (m_Units[i] == unit)
                return true;
        return false;
    }

private:
    const char16_t* m_Units;
    int32_t m_Count;
};

TavrecArray* NewStringArray(int32_t length)
{
    // The string-array class, found once.
    static TavrecClass* const stringArrayClass = Array::GetArrayClass(g_CoreClasses.stringClass, 1, false);
    return Array::AllocateOfArrayClass(stringArrayClass, length);
}

void Store(TavrecArray* array, int32_t slot, TavrecString* element)
{
    *static_cast<TavrecString**>(Array::GetElementAddress(array, sizeof(TavrecString*), size_t(slot))) = element;
}

TavrecString* Piece(TavrecString* text, int32_t start, int32_t end)
{
    return String::NewFromUtf16(text->chars + start, end - start);
}

TavrecArray* SingleElement(TavrecString* element)
{
    TavrecArray* result = NewStringArray(1);
    Store(result, 0, element);
    return result;
}
}

void StringCalls::RedirectToCreateString()
{
    TAVREC_RAISE_UNSUPPORTED_ICALL("String::RedirectToCreateString",
                                   "All String constructors should be redirected to String.CreateString.");
}

TavrecString* StringCalls::InternalAllocateStr(int32_t length)
{
    return String::NewSize(length);
}

TavrecArray* StringCalls::InternalSplit(TavrecString* text, TavrecArray* separators, int32_t count, int32_t options)
{
    const SeparatorSet set(separators);
    const bool removeEmpty = (options & kRemoveEmptyEntries) != 0;
    const int32_t length = text->length;
    const char16_t* units = text->chars;

    // Counting pass: how many slots the result needs, at most count.
    int32_t pieces = 1;
    if (count >= 2)
    {
        if (!removeEmpty)
        {
            // Each separator opens one more piece, even right after another: with ',' as the
            // separator, "a,,b" counts 3.
            for (int32_t i = 0; i < length && pieces < count; ++i)
                if (set.Contains(units[i]))
                    ++pieces;
        }
        else
        {
            if (length == 0)
                return NewStringArray(0);
            // Counts runs of non-separator units: ",a,,b," holds the runs a and b and counts 2.
            // The first run only sets runSeen, because pieces already starts at 1.
            bool insideRun = false, runSeen = false;
            for (int32_t i = 0; i < length && pieces < count; ++i)
            {
                if (set.Contains(units[i]))
                {
                    insideRun = false;
                }
                else if (!insideRun)
                {
                    insideRun = true;
                    if (runSeen)
                        ++pieces;
                    runSeen = true;
                }
            }
            // The text holds nothing but separators, so no piece is left.
            if (!runSeen)
                return NewStringArray(0);
        }
    }

    if (pieces == 1)
    {
        // The text itself is stored here, not a copy. A count of 1 keeps it whole, separators
        // included, even when empty pieces are dropped.
        if (!removeEmpty || count == 1)
            return SingleElement(text);
        // Trims the separators around the single run: ",,a,," gives start 2 and end 3.
        int32_t start = 0, end = length;
        while (start < end && set.Contains(units[start]))
            ++start;
        while (end > start && set.Contains(units[end - 1]))
            --end;
        return SingleElement(Piece(text, start, end));
    }

    TavrecArray* result = NewStringArray(pieces);
    int32_t pieceStart = 0, slot = 0;
    for (int32_t k = 0; k < length; ++k)
    {
        if (!set.Contains(units[k]))
            continue;
        // When empty pieces are dropped, one with k equal to pieceStart takes no slot, just as the
        // counting pass gave it none.
        if (k > pieceStart || !removeEmpty)
        {
            Store(result, slot, Piece(text, pieceStart, k));
            if (slot == pieces - 2)
            {
                // The rest becomes the last slot.
                int32_t restStart = k + 1, restEnd = length;
                if (removeEmpty)
                {
                    while (restStart < length && set.Contains(units[restStart]))
                        ++restStart;
                    // With pieces below count every run was counted, so the rest is one run and
                    // its trailing separators go. At the cap the rest keeps them: ",a,,b," gives
                    // "a" and "b" for a count of 10, but "a" and "b," for a count of 2.
                    if (pieces < count)
                        while (restEnd > restStart + 1 && set.Contains(units[restEnd - 1]))
                            --restEnd;
                }
                Store(result, pieces - 1, Piece(text, restStart, std::max(restStart, restEnd)));
                return result;
            }
            ++slot;
        }
        pieceStart = k + 1;
    }
    return result;
}

TavrecString* StringCalls::InternalIntern(TavrecString* text)
{
    return String::Intern(text);
}

TavrecString* StringCalls::InternalIsInterned(TavrecString* text)
{
    return String::IsInterned(text);
}

// This file's class-library calls.
static const ImplementedCalls s_StringCalls{
    {"System.String::.ctor(System.Char*)", Call(&StringCalls::RedirectToCreateString)},
    {"System.String::.ctor(System.Char*,System.Int32,System.Int32)", Call(&StringCalls::RedirectToCreateString)},
    {"System.String::.ctor(System.Char,System.Int32)", Call(&StringCalls::RedirectToCreateString)},
    {"System.String::.ctor(System.Char[])", Call(&StringCalls::RedirectToCreateString)},
    {"System.String::.ctor(System.Char[],System.Int32,System.Int32)", Call(&StringCalls::RedirectToCreateString)},
    {"System.String::.ctor(System.SByte*)", Call(&StringCalls::RedirectToCreateString)},
    {"System.String::.ctor(System.SByte*,System.Int32,System.Int32)", Call(&StringCalls::RedirectToCreateString)},
    {"System.String::.ctor(System.SByte*,System.Int32,System.Int32,System.Text.Encoding)", Call(&StringCalls::RedirectToCreateString)},
    {"System.String::InternalAllocateStr(System.Int32)", Call(&StringCalls::InternalAllocateStr)},
    {"System.String::InternalSplit(System.Char[],System.Int32,System.Int32)", Call(&StringCalls::InternalSplit)},
    {"System.String::InternalIntern(System.String)", Call(&StringCalls::InternalIntern)},
    {"System.String::InternalIsInterned(System.String)", Call(&StringCalls::InternalIsInterned)},
};
}
