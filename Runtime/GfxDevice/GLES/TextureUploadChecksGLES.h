#pragma once
// The checks both OpenGL ES devices make before an upload reads a byte of its data: a size no
// texture has, one the device cannot take, or data shorter than its levels is refused with an
// error instead of being read past its end or handed to GL.

#include <cstddef>
#include <cstdint>

// The largest top-level size of which some level fits `limit` when up to `halvings` levels may
// be left out above it (0: the top level itself must fit).
int LargestTopLevelFitting(int limit, int halvings);

// Whether an upload whose largest level is width x height, no side above `limit`, may read the
// `needed` bytes it names from data of dataSize bytes; false with the error logged otherwise.
bool CheckTextureUploadSize(int width, int height, int limit, size_t needed, size_t dataSize,
                            const uint8_t* data);
