#pragma once
// Cubemap: six square power-of-two faces kept as the six images of a Texture2D and uploaded as
// one device cube texture, with the 2D textures the faces were made from.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <vector>

class Cubemap : public Texture2D
{
    OVRIN_DECLARE_OBJECT_CLASS(Cubemap, Texture2D, 89)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Cubemap(MemoryLabel label, ObjectCreationMode mode);

    int GetDimension() const override { return 4; }
    // The whole cube to the device, then wrap clamp; unreadable cube maps drop their data.
    void UploadTexture(bool forceReallocation) override;
    // Square power-of-two faces only; always six images, whatever count is passed.
    bool InitTexture(int width, int height, int format, int flags, int imageCount,
                     intptr_t nativeTexture) override;
    void RebuildMipMap() override;

    const std::vector<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

protected:
    const char* FindStoredInconsistency(uint64_t byteCount) const override;

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

void RegisterClassCallbacks_Cubemap();

// A hidden cube map made at run time (hide flags 13), woken with the awake mode.
Cubemap* NewCubemapObject(int awakeMode);
