#pragma once
// The Fragmora scanner: one text in memory to tokens, in nine lexical modes that decide which
// keywords count. Process-wide and not re-entrant; the parse driver runs it.

#include <cstddef>
#include <cstdint>

namespace Fragmora
{
// The value of the last token: an enumeration code, a Number's float or a text in the parse's
// string pool.
union TokenValue
{
    int32_t integer;
    float number;
    char* text;
};

enum ScannerMode
{
    kScanNormal = 0,
    kScanTexture,
    kScanFog,
    kScanColorMaterial,
    kScanStencil,
    kScanTexGen,
    kScanBind,
    kScanCompare,
    kScanColorMask
};

namespace Scanner
{
// Scans a private copy of the bytes (they need not end with NUL); line 1, normal mode.
void BeginFromMemory(const char* text, size_t length);
// The next token code, its value in Value(). 0 at the end of the input and after an error that
// stops scanning; a byte of 128 or above comes back negative, as the parser's end of input.
int NextToken();
// Frees the buffer and every scanner record.
void ReleaseBuffer();

const TokenValue& Value();
int CurrentLine();
ScannerMode CurrentMode();

// The allocator of the scanner's buffer records (malloc unless replaced): tests replace it to
// reach the scanner's failure path. Null restores malloc.
using AllocationFunction = void* (*)(size_t size);
void SetAllocationFunction(AllocationFunction allocate);
}

// The grammar's name of a token code ("SHADER", "Identifier", "'{'"); "end of input" for 0 and
// below.
const char* TokenName(int code);

// The number a Number token's text stands for: digits before and after the point, accumulated in
// double precision, then rounded to single precision.
float ScanNumberValue(const char* text, size_t length);
}
