#pragma once
// Packing textures into one atlas: the atlas size (powers of two up to a maximum), places found
// by a binary partition of the atlas, textures scaled down when they do not fit, DXT blocks kept
// when every input is DXT, and the copy of every mip level. The plan and the copy work on the
// textures' level data; PackTexturesIntoAtlas hands 2D textures over and fills the atlas texture.

#include <cstdint>
#include <memory>
#include <vector>

// One texture to pack: its data size, format, mip count and whole chain of levels (null when
// the texture has no CPU copy).
struct AtlasInput
{
    int width = 0;
    int height = 0;
    int format = 0;
    int mipCount = 1;
    const uint8_t* data = nullptr;
    const char* name = "";
};

struct AtlasRect
{
    float x = 0, y = 0, width = 0, height = 0;
};

// A node of the partition: a leaf until it is split, used once a texture takes it.
struct AtlasNode
{
    std::unique_ptr<AtlasNode> first, second;
    AtlasRect rect;
    bool used = false;

    // The leaf that takes a w x h texture with `padding` pixels around it, or null; align keeps
    // splits on multiples of 4 (whole DXT blocks).
    AtlasNode* Insert(float w, float h, float padding, bool align);
};

struct AtlasPlacement
{
    int width = 0, height = 0;         // the packing size, after any scaling
    float x = 0, y = 0;                // the leaf's corner
    float nodeWidth = 0, nodeHeight = 0;
};

struct AtlasPlan
{
    int width = 0, height = 0, format = 0;
    bool hasMipMaps = false;
    std::vector<int> order;                 // inputs, largest first
    std::vector<AtlasPlacement> placements; // per input
    std::vector<AtlasRect> rects;           // per input, in 0..1 atlas space
};

// Which 16-bit layouts the device takes, for atlases of only 16-bit inputs.
struct AtlasFormatSupport
{
    bool argb4444 = false;
    bool rgba4444 = false;
};

// Sizes, format and places; false after 100 shrinking passes that still do not fit.
bool PlanTextureAtlas(const std::vector<AtlasInput>& inputs, int maximum, int padding, AtlasFormatSupport support,
                      AtlasPlan& plan);
// Bytes of the atlas's whole chain.
size_t AtlasDataSize(const AtlasPlan& plan);
// Copies every input's levels into the zeroed atlas data of AtlasDataSize bytes; an input without
// data is logged and left out.
void CopyTexturesIntoAtlas(const AtlasPlan& plan, const std::vector<AtlasInput>& inputs, int padding, uint8_t* atlas);

class Texture2D;

// Packs the textures (null entries allowed; a texture listed twice is packed once) into the atlas
// and writes each one's rectangle in 0..1 atlas space, (0, 0, 0, 0) for a null. The maximum is
// capped by the device's. False, with the rectangles untouched, when the textures do not fit
// after 100 shrinking passes. With apply the atlas's mip maps are rebuilt (uncompressed atlases)
// and it is uploaded, dropping its CPU copy with makeNoLongerReadable.
bool PackTexturesIntoAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, AtlasRect* rects,
                           int padding, bool apply, bool makeNoLongerReadable);
