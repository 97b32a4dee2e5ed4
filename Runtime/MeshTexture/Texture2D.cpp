#include "Runtime/MeshTexture/Texture2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Texture2D)

namespace
{
const int kMaxTextureSide = 10000;
// The textures subsystem owns the table of formats; until then any positive value up to the last
// format the engine names is one.
const int kLastTextureFormat = 47;
}

bool Texture2D::InitTexture(int width, int height, int format, int, int, intptr_t)
{
    if (width < 0 || height < 0 || width > kMaxTextureSide || height > kMaxTextureSide)
    {
        ErrorString("Texture has out of range width / height");
        return false;
    }
    if (format < 1 || format > kLastTextureFormat)
    {
        ErrorString("TextureFormat is invalid!");
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Format = format;
    return true;
}

Texture2D* NewTexture2DObject(int awakeMode, MemoryLabel label)
{
    return CreateObjectFromCode<Texture2D>(label, awakeMode);
}

void RegisterClassCallbacks_Texture2D()
{
    RegisterClassCallbacks(Texture2D::kClassID, &Texture2D::RegisterClass, nullptr, nullptr, nullptr);
}
