#pragma once
// PNG and JPEG bytes decoded into images, rows bottom to top as textures keep them: PNG as
// ARGB32, JPEG as RGB24. The image is replaced only when the decoding succeeds.

#include "Runtime/Image/ImageReference.h"

#include <cstddef>
#include <cstdint>

// The largest side a decoded image may have (the texture limit).
constexpr int kMaxDecodedImageSide = 10000;

// Whether the bytes start with the PNG or the JPEG signature.
bool IsPNGData(const uint8_t* bytes, size_t length);
bool IsJPEGData(const uint8_t* bytes, size_t length);

// False, with the reason logged and `image` untouched, for bytes that are not a whole PNG (data
// ending early is an error), for a side above kMaxDecodedImageSide and for any library error.
// A gamma chunk is corrected for a screen gamma of 2.0.
bool DecodePNGImage(const uint8_t* bytes, size_t length, ImageBuffer& image);
// False, with the reason logged and `image` untouched, for bytes that are not a JPEG, images of
// other than one or three components (CMYK), a side above kMaxDecodedImageSide and library
// errors. Data ending early warns and decodes to the end marker it gets instead.
bool DecodeJPEGImage(const uint8_t* bytes, size_t length, ImageBuffer& image);
