#pragma once
// UTF16String: the text buffer that layout, the text mesh cache and the GUI hand around, as 16-bit
// code units. It either owns its units (allocated under kMemUTF16String, 16-byte aligned) or
// borrows them from a script string, which must then outlive it.

#include "libtavrec/api/RuntimeApi.h"

#include <cstddef>
#include <cstdint>

// Converts byteCount bytes of UTF-8 into at most byteCount code units at output (enough for any
// input: a code point above U+FFFF takes four bytes and gives two units) and stores the number
// written. Each ill-formed sequence (a stray continuation byte, a truncated sequence, an overlong
// form, a surrogate or a value above U+10FFFF) becomes one U+FFFD per maximal ill-formed part, as
// Unicode recommends; the result is false when there was any.
bool Utf8ToUtf16(const char* bytes, size_t byteCount, uint16_t* output, int32_t& unitCount);

class UTF16String
{
public:
    UTF16String() = default;
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String() { FreeOwned(); }

    // Converts a NUL-terminated UTF-8 text into owned units: false and an empty buffer that owns
    // nothing for "" (or null). Malformed input is converted as Utf8ToUtf16 says and still
    // answers true.
    bool FromUTF8(const char* text);

    // Borrows the characters of a script string: nothing is copied and nothing will be freed. A
    // null or empty string leaves the buffer empty. Owned units are released first. Inline: each
    // control a script draws borrows its texts.
    void BorrowScriptString(TavrecString* string)
    {
        FreeOwned();
        if (string == nullptr)
            return;
        const int32_t count = tavrec::api::StringLength(string);
        if (count == 0)
            return;
        data = reinterpret_cast<const uint16_t*>(tavrec::api::StringChars(string));
        length = count;
    }

    // Frees owned units and leaves the buffer empty (borrowed units are left alone).
    void FreeOwned()
    {
        if (owns)
            FreeOwnedUnits();
        data = nullptr;
        length = 0;
        owns = false;
    }

    // Same length and, when other has units, the same units (the text mesh cache's key test).
    bool operator==(const UTF16String& other) const;

    const uint16_t* data = nullptr;
    int32_t length = 0;
    bool owns = false;

private:
    void FreeOwnedUnits();
    // Owned, uninitialised room for count units; the buffer's previous units must be released.
    uint16_t* AllocateOwned(size_t count);
};
