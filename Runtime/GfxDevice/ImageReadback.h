#pragma once
// Pieces every device's ReadbackImage shares: the check that the rectangle lands inside the image
// (a read past its rows would write foreign memory) and the blit of RGBA32 rows into it.

#include <cstdint>

class ImageReference;

// Whether a width x height rectangle at (destX, destY) lies inside the image, which must hold
// pixels, and its RGBA32 rows fit 2 GiB; logs the reason and answers false otherwise.
bool ReadbackFitsImage(const ImageReference& image, int width, int height, int destX, int destY);
// Converts tight RGBA32 rows of width x height into the image at the destination position.
void BlitRGBA32IntoImage(const ImageReference& image, uint8_t* rgba, int width, int height, int destX, int destY);
