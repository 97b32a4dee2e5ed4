// The device's empty global sheet and its built-in texture environments.

#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <atomic>

namespace Fragmora
{
namespace
{
// Answers every lookup with its default: what the device reads before the shader area installs
// its global sheet.
class EmptyPropertySheet final : public DevicePropertySheet
{
public:
    const float* LookupFloat(int32_t id, int& source) const override
    {
        // Callers learn of a miss only through source; the value is a usable zero either way.
        source = Missing(id);
        return kZero;
    }
    const float* LookupVector(int32_t id, int& source) const override
    {
        source = Missing(id);
        return kZero;
    }
    const float* LookupMatrix(int32_t id, int wanted, int& count, int& source) const override
    {
        static const Matrix4x4f kIdentity = Matrix4x4f().SetIdentity();
        source = Missing(id);
        // A request for 4 floats gets count 4 and one for 64 gets 16, so callers must read count
        // floats, not wanted.
        count = wanted < 16 ? wanted : 16;
        return kIdentity.GetPtr();
    }
    const DeviceTexEnv* LookupTexEnv(int32_t id, int, int& source) const override
    {
        // Static, since the pointer outlives the call; its texture ID stays 0, so HasTexture is
        // false.
        static const BuiltinTexEnv kNone;
        source = Missing(id);
        return &kNone;
    }
    void LookupTexGenAndDimension(int32_t, int& dimension, int& texGen) const override
    {
        dimension = -1;
        texGen = -1;
    }
    const uint32_t* LookupBufferForDevice(int32_t id, int& source) const override
    {
        static const uint32_t kNoBuffer = 0;
        source = Missing(id);
        return &kNoBuffer;
    }

private:
    static int Missing(int32_t id) { return id == -1 ? kPropertyInvalidID : kPropertyNotFound; }
    static constexpr float kZero[4] = {};
};

const EmptyPropertySheet kEmptySheet;
std::atomic<const DevicePropertySheet*> s_GlobalSheet{nullptr};
} // namespace

const DevicePropertySheet& GlobalDevicePropertySheet()
{
    // Loaded once, so the null test and the dereference see the same pointer even if another
    // thread removes the sheet in between. Acquire pairs with the release store below: whatever
    // was written to the sheet before it was installed is visible here. Only the pointer is kept,
    // so an installed sheet must outlive its readers.
    const DevicePropertySheet* sheet = s_GlobalSheet.load(std::memory_order_acquire);
    return sheet != nullptr ? *sheet : kEmptySheet;
}

void SetGlobalDevicePropertySheet(const DevicePropertySheet* sheet)
{
    s_GlobalSheet.store(sheet, std::memory_order_release);
}

bool IsTextureDimensionUsable(int dimension)
{
    constexpr int kDimension3D = 3;
    return dimension != kDimension3D || GetGraphicsCaps().has3DTexture;
}

void BuiltinTexEnv::PrepareForDevice(int32_t, const DevicePropertySheet&, TextureBinding& out) const
{
    // Neither the matrix property nor the sheet is consulted: the environment's own matrix is what
    // gets bound.
    out.textureID = textureID;
    out.extra = 0;
    out.mipBias = 0.0f;
    // With the default dimension 5, mode 0 and an identity matrix this gives 0x105.
    out.flags = TextureBindingFlags(dimension, texGen, identityMatrix);
    for (int i = 0; i < 16; ++i)
        out.matrix[i] = matrix[i];
}
} // namespace Fragmora
