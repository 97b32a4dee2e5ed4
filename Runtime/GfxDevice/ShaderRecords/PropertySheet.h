#pragma once
// The device's view of the shader system's property sheets and texture environments: the
// lookups it resolves shader properties through, each reporting which source answered. The
// shader area implements them; the device owns only these interfaces and the records passes and
// programs embed.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/ShaderNames/FastPropertyName.h"

#include <cstdint>

namespace Fragmora
{
// Where a looked-up value came from.
enum PropertySource
{
    kPropertyFromSheet = 0,
    kPropertyFromGlobalSheet = 1,
    kPropertyBuiltin = 2,
    kPropertyInvalidID = 3,
    kPropertyNotFound = 4,
};

class DevicePropertySheet;

// A texture environment as the device binds it.
class DeviceTexEnv
{
public:
    virtual ~DeviceTexEnv() = default;
    virtual int32_t GetTextureID() const = 0; // the id that is bound, 0 when none yet
    virtual bool HasTexture() const = 0;      // false when only a default would be bound
    virtual int GetDimension() const = 0;
    virtual int GetTexGen() const = 0; // texture-coordinate generation mode, 0 none
    virtual int32_t GetMatrixProperty() const = 0; // the property its matrix is read from, -1 none
    // Fills the 80-byte device binding; matrixProperty (or -1) overrides the environment's own
    // matrix and is read from sheet, as is the environment's matrix property.
    virtual void PrepareForDevice(int32_t matrixProperty, const DevicePropertySheet& sheet,
                                  TextureBinding& out) const = 0;
};

// A property sheet as the device reads it: the sheet, then the global sheet, then the device's
// built-in slots. Lookups never fail: a default comes back with source 3 or 4.
class DevicePropertySheet
{
public:
    virtual ~DevicePropertySheet() = default;
    virtual const float* LookupFloat(int32_t id, int& source) const = 0;
    virtual const float* LookupVector(int32_t id, int& source) const = 0;
    // At most wanted floats; count says how many the pointer holds.
    virtual const float* LookupMatrix(int32_t id, int wanted, int& count, int& source) const = 0;
    virtual const DeviceTexEnv* LookupTexEnv(int32_t id, int dimension, int& source) const = 0;
    // The dimension and generation mode of the environment the id names, -1 and -1 when none.
    virtual void LookupTexGenAndDimension(int32_t id, int& dimension, int& texGen) const = 0;
    virtual const uint32_t* LookupBufferForDevice(int32_t id, int& source) const = 0;
};

// The sheet of values set for all shaders, installed by the shader area; until then (and after
// it is removed with null) an empty sheet that answers every lookup with its default.
const DevicePropertySheet& GlobalDevicePropertySheet();
void SetGlobalDevicePropertySheet(const DevicePropertySheet* sheet);

// The device's environment of a built-in texture name.
class BuiltinTexEnv final : public DeviceTexEnv
{
public:
    int32_t textureID = 0;
    int32_t dimension = 5;
    int32_t texGen = 0;
    Matrix4x4f matrix = Matrix4x4f().SetIdentity();
    bool identityMatrix = true;

    int32_t GetTextureID() const override { return textureID; }
    bool HasTexture() const override { return textureID != 0; }
    int GetDimension() const override { return dimension; }
    int GetTexGen() const override { return texGen; }
    int32_t GetMatrixProperty() const override { return -1; }
    void PrepareForDevice(int32_t matrixProperty, const DevicePropertySheet& sheet, TextureBinding& out) const override;
};

// Packs the binding's flags word: bits 0-3 the dimension, 4-7 the generation mode, bit 8 an
// identity matrix.
inline uint32_t TextureBindingFlags(int dimension, int texGen, bool identity)
{
    return (static_cast<uint32_t>(dimension) & 0xFu) | ((static_cast<uint32_t>(texGen) & 0xFu) << 4) |
           (identity ? 0x100u : 0u);
}

// A value that is either literal (id -1) or read from a property when resolved.
struct FloatPropertyRef
{
    float value;
    int32_t id;
};

struct ColorPropertyRef
{
    FloatPropertyRef components[4];
    int32_t id;
};

// One fixed-function texture stage of a pass: the texture property it samples, the colour and
// alpha combiner words of the fixed-function generator, its constant colour and its texture matrix.
struct TexEnvDescription
{
    int32_t textureProperty;
    int32_t textureDimension;
    uint32_t colorCombiner;
    uint32_t alphaCombiner;
    ColorPropertyRef constantColor;
    // The stage's Matrix [name]: the property whose matrix its coordinates go through at bind time,
    // in place of its environment's own; -1 without one.
    int32_t matrixProperty = -1;
};

// Whether a texture of this dimension can be bound: a 3D one only where the device has 3D textures.
bool IsTextureDimensionUsable(int dimension);

// The stage's texture environment for the device: this sheet's, then the global sheet's.
inline const DeviceTexEnv* GetTexEnvForDevice(const TexEnvDescription& stage, const DevicePropertySheet& sheet)
{
    int source = 0;
    return sheet.LookupTexEnv(stage.textureProperty, stage.textureDimension, source);
}

// A pass's bound texture property resolved against a sheet, then the global sheet: its texture
// ID and texture-coordinate generation mode, both -1 when the property is not found.
struct PropertyBinding
{
    static void LookupInSheet(const TexEnvDescription& stage, int32_t& textureID, int32_t& texGen,
                              const DevicePropertySheet& sheet)
    {
        int source = 0;
        const DeviceTexEnv* environment = sheet.LookupTexEnv(stage.textureProperty, stage.textureDimension, source);
        const bool found = source == kPropertyFromSheet || source == kPropertyFromGlobalSheet;
        textureID = found ? environment->GetTextureID() : -1;
        texGen = found ? environment->GetTexGen() : -1;
    }
};

struct SubProgram;
}
