#pragma once
// A 2D texture in the stored form the engine reads (class 28): the name, the sizes, format and
// flags, the sampler settings and the bytes of every image. Written on its own, without the
// texture class, so that what the engine reads is checked against a second writer.

#include "Runtime/ObjectModel/Serialize/AlignedString.h"

#include <cstdint>
#include <string>
#include <vector>

struct Texture2DBuilder
{
    static constexpr int16_t kClassID = 28;

    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 5; // ARGB32
    bool mipMap = false;
    bool readable = true;
    int32_t imageCount = 1;
    int32_t filterMode = 1;
    int32_t aniso = 1;
    float mipBias = 0.0f;
    int32_t wrapMode = 0;
    int32_t lightmapFormat = 0;
    int32_t colorSpace = 0;
    // imageCount images of equal size, each its whole mip chain when mipMap, rows bottom to top.
    std::vector<uint8_t> images;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferAlignedString(transfer, name, "m_Name");
        int32_t imageSize = imageCount > 0 ? static_cast<int32_t>(images.size() / size_t(imageCount)) : 0;
        int32_t dimension = 2;
        bool readAllowed = true;
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(imageSize, "m_CompleteImageSize");
        transfer.Transfer(format, "m_TextureFormat");
        transfer.Transfer(mipMap, "m_MipMap");
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Transfer(readAllowed, "m_ReadAllowed");
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount");
        transfer.Transfer(dimension, "m_TextureDimension");
        transfer.Transfer(filterMode, "m_FilterMode");
        transfer.Transfer(aniso, "m_Aniso");
        transfer.Transfer(mipBias, "m_MipBias");
        transfer.Transfer(wrapMode, "m_WrapMode");
        transfer.Transfer(lightmapFormat, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        transfer.WriteTypelessDataSize(static_cast<uint32_t>(images.size()));
        transfer.WriteTypelessDataBytes(images.data(), static_cast<uint32_t>(images.size()));
    }
};
