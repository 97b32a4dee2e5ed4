/*
 * Converts an image to a plain RGB or RGBA copy, has EncodePNG turn it into a byte vector and, for
 * files, writes that vector in one go. WriteImageToPNGFile encodes fully before it touches the
 * path, so an image that cannot be encoded leaves an existing file alone.
 */
#include "Runtime/MeshTexture/Image/ImageEncoding.h"

#include "Platform/Graphics/PNGFile.h"
#include "Platform/System/ReplaceFile.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

bool EncodeImageAsPNG(const ImageReference& image, std::vector<uint8_t>& png)
{
    png.clear();
    if (image.IsEmpty())
        return false;
    // BGR24 goes through RGB24 too: written in its stored order, red and blue would swap.
    const int format = image.GetFormat();
    // These formats hold no alpha, so three channels are enough; a format not listed here takes
    // the four-channel way.
    const bool rgb = format == kTexFormatRGB24 || format == kTexFormatBGR24 || format == kTexFormatRGB565;
    ImageBuffer converted(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
    if (converted.IsEmpty())
        return false;
    converted.BlitImage(image, kImageBlitModeNone);
    std::string error;
    // Rows are kept bottom first: a negative stride writes the top one first.
    if (!EncodePNG(converted.GetWidth(), converted.GetHeight(), rgb ? 3 : 4, converted.GetImageData(),
                   -converted.GetRowBytes(), png, error))
    {
        ErrorStringFormat("Image cannot be encoded as PNG: %s", error.c_str());
        return false;
    }
    // A success without bytes counts as a failure, so WriteImageToPNGFile does not write an empty
    // file.
    return !png.empty();
}

bool WriteImageToPNGFile(const ImageReference& image, const std::string& path)
{
    std::vector<uint8_t> png;
    if (!EncodeImageAsPNG(image, png))
        return false;
    std::string reason;
    if (!ReplaceFileContents(path, png.data(), png.size(), &reason))
    {
        ErrorStringFormat("Cannot write %s: %s", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}
