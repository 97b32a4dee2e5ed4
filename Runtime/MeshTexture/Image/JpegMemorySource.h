#pragma once
// A libjpeg source manager over bytes already in memory. The whole buffer is handed over at once;
// when the decoder asks for more, it gets an end-of-image marker and a premature-end warning, so
// a cut stream ends as a short image instead of failing.

#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

// Installs the source on the decompressor (reusing the record this function gave it before). The
// bytes are not copied and must outlive the decoding.
void SetJpegMemorySource(j_decompress_ptr decompressor, const unsigned char* data, size_t length);
