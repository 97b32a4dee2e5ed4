// The format catalogue: which codes are formats, which are compressed, and the block edge and
// minimum side of each, against the table written out by row.

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

namespace
{
TEST(TextureFormatCatalogue, EveryCodeAnswersItsRow)
{
    struct Row
    {
        int first, last;
        bool compressed;
        int blockEdge, minSize, bytesPerPixel;
    };
    const Row rows[] = {{1, 1, false, 1, 1, 1},   {2, 2, false, 1, 1, 2},   {3, 3, false, 1, 1, 3},
                        {4, 5, false, 1, 1, 4},   {6, 6, false, 1, 1, 16},  {7, 7, false, 1, 1, 2},
                        {8, 8, false, 1, 1, 3},   {9, 9, false, 1, 1, 2},   {10, 12, true, 4, 4, 0},
                        {13, 13, false, 1, 1, 2}, {14, 14, false, 1, 1, 4}, {17, 17, false, 1, 1, 8},
                        {30, 31, true, 1, 16, 0}, {32, 33, true, 1, 8, 0},  {34, 36, true, 4, 4, 0},
                        {38, 40, true, 1, 1, 0},  {41, 47, true, 4, 4, 0},  {48, 59, true, 1, 1, 0}};
    bool listed[kTexFormatCount + 2] = {};
    for (const Row& row : rows)
        for (int format = row.first; format <= row.last; ++format)
        {
            listed[format] = true;
            EXPECT_TRUE(IsValidTextureFormat(format)) << format;
            EXPECT_EQ(IsCompressedTextureFormat(format), row.compressed) << format;
            EXPECT_EQ(GetTextureFormatBlockEdge(format), row.blockEdge) << format;
            EXPECT_EQ(GetTextureFormatMinSize(format), row.minSize) << format;
            EXPECT_EQ(GetBytesFromTextureFormat(format), row.bytesPerPixel) << format;
        }
    for (int format = -1; format <= kTexFormatCount + 1; ++format)
        if (format < 0 || !listed[format])
        {
            EXPECT_FALSE(IsValidTextureFormat(format)) << format;
            EXPECT_FALSE(IsCompressedTextureFormat(format)) << format;
        }
}
}
