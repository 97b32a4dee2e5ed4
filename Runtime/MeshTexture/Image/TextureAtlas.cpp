/*
 * Lays textures out in one atlas and copies their pixels or DXT blocks there.
 * PackTexturesIntoAtlas drops nulls and repeats, PlanTextureAtlas picks the atlas size, places and
 * format without touching pixels, and only then is the atlas texture set up, cleared and filled.
 * The plan ties the two halves together: a DXT format means that no texture was scaled and that
 * splits were put on block borders, so blocks can be moved without decoding; otherwise the copy
 * may scale and convert. The copy needs the same inputs and padding as the plan.
 */
#include "Runtime/MeshTexture/Image/TextureAtlas.h"

#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kMaxShrinkPasses = 100;

int LevelSide(int side, int level)
{
    return std::max(1, side >> level);
}

int MipCountOf(const AtlasPlan& plan)
{
    return plan.hasMipMaps ? CalculateMipMapCount3D(plan.width, plan.height, 1) : 1;
}

// Compression of the inputs: 0 none, 1 all DXT1, 2 DXT1 and DXT5 with a DXT5 among them.
int CompressionOf(const std::vector<AtlasInput>& inputs)
{
    int state = 1;
    bool withMips = false, withoutMips = false;
    for (const AtlasInput& input : inputs)
    {
        // 0 is final, and 2 does not go back: DXT1, DXT5, DXT1 gives 1, 2, 2, while ARGB32
        // followed by DXT5 stays 0.
        if (input.format == kTexFormatDXT5 && state == 1)
            state = 2;
        else if (input.format != kTexFormatDXT1 && input.format != kTexFormatDXT5)
            state = 0;
        (input.mipCount > 1 ? withMips : withoutMips) = true;
    }
    // Mixing textures with and without mip maps also rules compression out: a compressed atlas
    // gets no rebuilt levels later, so the inputs without mip maps would leave theirs empty.
    return withMips && withoutMips ? 0 : state;
}
}

AtlasNode* AtlasNode::Insert(float w, float h, float padding, bool align)
{
    if (first != nullptr)
    {
        if (AtlasNode* leaf = first->Insert(w, h, padding, align))
            return leaf;
        return second->Insert(w, h, padding, align);
    }
    // Padding is taken off once, and the half pixel absorbs rounding: a leaf 64 wide with padding
    // 2 takes a width of 62 (62.5 is not below it) but not 63.
    if (used || rect.width - padding + 0.5f < w || rect.height - padding + 0.5f < h)
        return nullptr;
    const float dw = rect.width - w, dh = rect.height - h;
    // A leaf is taken whole once the leftover is at most twice the padding both ways, or with
    // align under a block both ways; a larger leftover is split off for later textures.
    if ((dw <= 2 * padding && dh <= 2 * padding) || (align && dw < 4 && dh < 4))
    {
        used = true;
        return this;
    }
    first = std::make_unique<AtlasNode>();
    second = std::make_unique<AtlasNode>();
    auto splitAt = [&](float extent) {
        int s = static_cast<int>(extent);
        // Rounds up to a block border: 33 + 2 = 35 becomes 36. The first child stays 35 wide, so
        // the column between belongs to neither.
        if (align)
            s = (s + 3) & ~3;
        return static_cast<float>(s);
    };
    // The cut goes across the side with more left over. A 60 x 60 texture with padding 4 in a 128
    // x 128 leaf cuts at y = 64, then cuts the 128 x 64 part at x = 64, and the 64 x 64 leaf is
    // taken, as the leftover 4 is within 2 * 4.
    if (dw > dh)
    {
        const float s = splitAt(w + padding);
        first->rect = {rect.x, rect.y, w + padding, rect.height};
        second->rect = {rect.x + s, rect.y, rect.width - s, rect.height};
    }
    else
    {
        const float s = splitAt(h + padding);
        first->rect = {rect.x, rect.y, rect.width, h + padding};
        second->rect = {rect.x, rect.y + s, rect.width, rect.height - s};
    }
    return first->Insert(w, h, padding, align);
}

bool PlanTextureAtlas(const std::vector<AtlasInput>& inputs, int maximum, int padding, AtlasFormatSupport support,
                      AtlasPlan& plan)
{
    plan = AtlasPlan();
    maximum = std::max(maximum, 8);
    padding = std::max(padding, 0);
    int compression = CompressionOf(inputs);
    bool all4444 = !inputs.empty();
    plan.placements.resize(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const AtlasInput& input = inputs[i];
        plan.hasMipMaps |= input.mipCount > 1;
        all4444 &= input.format == kTexFormatARGB4444 || input.format == kTexFormatRGBA4444;
        int sides[2] = {std::max(input.width, 1), std::max(input.height, 1)};
        // Each side is halved on its own, so the proportions can change: with a maximum of 2048,
        // 5000 x 1000 becomes 1250 x 1000. The compressed copy moves blocks without scaling, so
        // compression is given up.
        for (int& side : sides)
            if (side > maximum && side >= 5)
            {
                int halved;
                do
                {
                    halved = side;
                    side /= 2;
                } while (side > maximum && halved >= 10);
                compression = 0;
            }
        plan.placements[i].width = sides[0];
        plan.placements[i].height = sides[1];
        plan.order.push_back(static_cast<int>(i));
    }
    auto area = [&](int i) { return int64_t(plan.placements[i].width) * plan.placements[i].height; };
    // Large textures go first, while the free space is still in large pieces; the order is not
    // sorted again after shrinking.
    std::sort(plan.order.begin(), plan.order.end(), [&](int a, int b) { return area(a) > area(b); });
    int64_t total = 0;
    for (int i : plan.order)
        total += area(i);
    // A first guess from the area without padding: three 256 x 256 textures hold 196608 pixels, so
    // the width starts from 443 and becomes 512, and the height starts from 196608 / 512 = 384 and
    // becomes 512.
    plan.width = std::min(maximum, NextPowerOfTwoSide(static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(total))))));
    plan.height = std::min(maximum, NextPowerOfTwoSide(total / plan.width));
    for (int shrinkPasses = 0;;)
    {
        // Each attempt starts from an empty tree, since the nodes of a failed one are already
        // split and used; the places it wrote are overwritten.
        AtlasNode root;
        root.rect = {0, 0, static_cast<float>(plan.width), static_cast<float>(plan.height)};
        bool allFit = true;
        for (int i : plan.order)
        {
            AtlasPlacement& placement = plan.placements[i];
            const AtlasNode* leaf = root.Insert(static_cast<float>(placement.width), static_cast<float>(placement.height),
                                                static_cast<float>(padding), compression != 0);
            if (leaf == nullptr)
            {
                allFit = false;
                break;
            }
            placement.x = leaf->rect.x;
            placement.y = leaf->rect.y;
            placement.nodeWidth = leaf->rect.width;
            placement.nodeHeight = leaf->rect.height;
        }
        if (allFit)
            break;
        // The atlas grows before the packing loop shrinks textures, the shorter side doubling and
        // the height on a tie: 512 x 512, 512 x 1024, 1024 x 1024.
        if (plan.width == maximum && plan.height == maximum)
        {
            if (++shrinkPasses > kMaxShrinkPasses)
                return false;
            compression = 0;
            // 100 x 40 becomes 75 x 30. With a side under 5 a texture keeps its size, so no side
            // can reach 0, but enough such textures may never fit: hence the limit on passes.
            for (AtlasPlacement& placement : plan.placements)
                if (placement.width >= 5 && placement.height >= 5)
                {
                    placement.width = placement.width * 3 / 4;
                    placement.height = placement.height * 3 / 4;
                }
        }
        else if (plan.width == maximum)
            plan.height = std::min(maximum, plan.height * 2);
        else if (plan.height == maximum || plan.width < plan.height)
            plan.width = std::min(maximum, plan.width * 2);
        else
            plan.height = std::min(maximum, plan.height * 2);
    }
    const float width = static_cast<float>(plan.width), height = static_cast<float>(plan.height);
    // Rectangles cover the texture without its padding: x = 64 and width 60 in an atlas 128 wide
    // give 0.5 and 124 / 128 - 0.5 = 0.46875.
    for (const AtlasPlacement& p : plan.placements)
        plan.rects.push_back({p.x / width, p.y / height, (p.x + p.width) / width - p.x / width,
                              (p.y + p.height) / height - p.y / height});
    if (compression == 1)
        plan.format = kTexFormatDXT1;
    else if (compression == 2)
        plan.format = kTexFormatDXT5;
    else if (all4444 && support.argb4444)
        plan.format = kTexFormatARGB4444;
    else if (all4444 && support.rgba4444)
        plan.format = kTexFormatRGBA4444;
    else
        plan.format = kTexFormatARGB32;
    return true;
}

size_t AtlasDataSize(const AtlasPlan& plan)
{
    return CalculateMipChainSize(plan.width, plan.height, plan.format, MipCountOf(plan));
}

namespace
{
void CopyCompressedTexture(const AtlasPlan& plan, const AtlasInput& input, const AtlasPlacement& placement, uint8_t* atlas)
{
    const size_t blockBytes = plan.format == kTexFormatDXT1 ? 8 : 16;
    const int levels = std::min(MipCountOf(plan), std::max(input.mipCount, 1));
    int x = static_cast<int>(placement.x), y = static_cast<int>(placement.y);
    int nodeWidth = static_cast<int>(placement.nodeWidth), nodeHeight = static_cast<int>(placement.nodeHeight);
    int width = input.width, height = input.height, atlasWidth = plan.width, atlasHeight = plan.height;
    const uint8_t* source = input.data;
    uint8_t* level = atlas;
    for (int k = 0; k < levels; ++k)
    {
        // Only what lies inside the atlas level is written.
        if (x + width > ((atlasWidth + 3) & ~3) || y + height > ((atlasHeight + 3) & ~3))
            break;
        // Counted in blocks: x = 64, y = 8 in a 256-wide DXT1 level is block 2 * 64 + 16 = 144, at
        // byte 1152.
        uint8_t* destination = level + (static_cast<size_t>(y / 4) * ((static_cast<size_t>(atlasWidth) + 3) / 4) + x / 4) * blockBytes;
        // The formats differ only for a DXT1 input in a DXT5 atlas, whose blocks need an alpha
        // half added.
        if (input.format == plan.format)
            CopyCompressedBlocksPadded(input.format, source, width, height, destination, atlasWidth, atlasHeight, false);
        else
            ExpandOpaqueColorBlocks(source, width, height, destination, atlasWidth);
        // The next level is possible only if the halved corner is on a block border and the halved
        // node still holds a block: x = 8 goes on to 4, while x = 4 would land on 2 and stops. The
        // levels not reached stay as they were cleared.
        if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || nodeWidth < 8 || nodeHeight < 8)
            break;
        // Both pointers move by the size of the level just copied, so this comes before the sizes
        // are halved.
        source += CalculateImageSize(width, height, input.format);
        level += CalculateImageSize(atlasWidth, atlasHeight, plan.format);
        x /= 2, y /= 2, nodeWidth /= 2, nodeHeight /= 2;
        width = std::max(4, width / 2), height = std::max(4, height / 2);
        atlasWidth = std::max(4, atlasWidth / 2), atlasHeight = std::max(4, atlasHeight / 2);
    }
}

void CopyUncompressedTexture(const AtlasPlan& plan, const AtlasInput& input, const AtlasPlacement& placement, int padding,
                             uint8_t* atlas)
{
    const int levels = std::min(MipCountOf(plan), std::max(input.mipCount, 1));
    int x = static_cast<int>(placement.x), y = static_cast<int>(placement.y);
    int copyWidth = std::min(std::max(1, static_cast<int>(placement.nodeWidth) - padding), placement.width);
    int copyHeight = std::min(std::max(1, static_cast<int>(placement.nodeHeight) - padding), placement.height);
    int width = input.width, height = input.height;
    const uint8_t* source = input.data;
    ImageBuffer decoded;
    uint8_t* level = atlas;
    for (int k = 0; k < levels; ++k)
    {
        const int atlasWidth = LevelSide(plan.width, k), atlasHeight = LevelSide(plan.height, k);
        ImageReference sourceImage;
        if (IsImageReferenceFormat(input.format))
            sourceImage.Init(width, height, static_cast<int>(GetRowBytesFromWidthAndFormat(width, input.format)), input.format,
                             const_cast<uint8_t*>(source));
        else
        {
            decoded.Init(width, height, kTexFormatRGBA32);
            if (!decoded.IsEmpty() && DecodeCompressedTextureToRGBA32(input.format, width, height, source, width, height,
                                                                      decoded.GetImageData()))
                sourceImage = decoded;
        }
        ImageReference destination =
            ImageReference(atlasWidth, atlasHeight, static_cast<int>(GetRowBytesFromWidthAndFormat(atlasWidth, plan.format)),
                           plan.format, level)
                .ClipImage(x, y, copyWidth, copyHeight);
        // A texture scaled by the plan, or cut at the atlas edge, differs in size from its place
        // and is resampled: 200 x 200 placed at 150 x 150 goes bilinear.
        const bool sameSize = width == destination.GetWidth() && height == destination.GetHeight();
        destination.BlitImage(sourceImage, sameSize ? kImageBlitModeNone : kImageBlitModeBilinear);
        source += CalculateImageSize(width, height, input.format);
        level += CalculateImageSize(atlasWidth, atlasHeight, plan.format);
        x /= 2, y /= 2;
        copyWidth = std::max(1, copyWidth / 2), copyHeight = std::max(1, copyHeight / 2);
        width = std::max(1, width / 2), height = std::max(1, height / 2);
    }
}
}

void CopyTexturesIntoAtlas(const AtlasPlan& plan, const std::vector<AtlasInput>& inputs, int padding, uint8_t* atlas)
{
    const bool compressed = plan.format == kTexFormatDXT1 || plan.format == kTexFormatDXT5;
    for (int i : plan.order)
    {
        const AtlasInput& input = inputs[static_cast<size_t>(i)];
        if (input.data == nullptr)
        {
            ErrorStringFormat("Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in the "
                              "texture importer advanced settings\n",
                              input.name);
            continue;
        }
        if (compressed)
            CopyCompressedTexture(plan, input, plan.placements[static_cast<size_t>(i)], atlas);
        else
            CopyUncompressedTexture(plan, input, plan.placements[static_cast<size_t>(i)], std::max(padding, 0), atlas);
    }
}

bool PackTexturesIntoAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, AtlasRect* rects,
                           int padding, bool apply, bool makeNoLongerReadable)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int maximum = std::min(maximumSize, caps.maxTextureSize);
    std::vector<Texture2D*> distinct;
    std::vector<int> distinctOf(static_cast<size_t>(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
        {
            rects[i] = AtlasRect();
            continue;
        }
        const auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // The index is taken before push_back, which may invalidate found: A, null, B, A gives
        // distinct A, B and indices 0, -1, 1, 0.
        distinctOf[size_t(i)] = static_cast<int>(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    if (!distinct.empty())
    {
        std::vector<AtlasInput> inputs;
        for (Texture2D* texture : distinct)
        {
            AtlasInput input;
            input.width = texture->GetDataWidth();
            input.height = texture->GetDataHeight();
            input.format = texture->GetTextureFormat();
            input.mipCount = texture->CountDataMipmaps();
            input.data = texture->GetRawImageData();
            input.name = texture->GetName();
            inputs.push_back(input);
        }
        AtlasFormatSupport support;
        support.argb4444 = caps.supportsTextureFormat[kTexFormatARGB4444];
        support.rgba4444 = caps.supportsTextureFormat[kTexFormatRGBA4444];
        AtlasPlan plan;
        if (!PlanTextureAtlas(inputs, maximum, padding, support, plan))
            return false;
        if (!atlas.InitTexture(plan.width, plan.height, plan.format, plan.hasMipMaps ? kTextureInitMipMaps : 0, 1, 0))
            return false;
        // Padding, free space and skipped mip levels are not written by the copy, so they need
        // their zeros here.
        std::memset(atlas.GetRawImageData(), 0, atlas.GetCompleteImageSize());
        CopyTexturesIntoAtlas(plan, inputs, padding, atlas.GetRawImageData());
        for (int i = 0; i < count; ++i)
            if (distinctOf[size_t(i)] >= 0)
                rects[i] = plan.rects[size_t(distinctOf[size_t(i)])];
    }
    if (apply)
    {
        // Rebuilding comes before Apply, which may drop the CPU copy it works from. A compressed
        // atlas keeps the levels that were copied block by block.
        if (!IsCompressedTextureFormat(atlas.GetTextureFormat()))
            atlas.RebuildMipMap();
        // Uploads the atlas as its load step would, after the readable flag changed.
        if (atlas.GetRawImageData() != nullptr)
            atlas.Apply(false, makeNoLongerReadable);
    }
    return true;
}
