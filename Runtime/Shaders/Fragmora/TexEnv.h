#pragma once
// Texture environments: the run-time state of one texture property (the texture it binds, its
// dimensions, matrix, scale and offset, UV scale, mip bias and texture-coordinate generation), and
// the list through which a texture reaches every environment that shows it.

#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"

#include <cstdint>
#include <vector>

namespace Fragmora
{
class PropertySheet;
class TexEnv;
class TexEnvUserList;
struct ParserProperty;

// Texture dimensions.
enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "unknown" outside them.
const char* TextureDimensionName(int dimension);

// What an environment reads of the texture it shows. The texture area's textures implement it.
class TexEnvTexture
{
public:
    virtual TextureID GetTextureID() const = 0;
    virtual int GetDimension() const = 0;
    virtual float GetUVScaleX() const = 0;
    virtual float GetUVScaleY() const = 0;
    virtual float GetMipBias() const = 0;
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual float GetTexelSizeX() const = 0;
    virtual float GetTexelSizeY() const = 0;
    virtual TexEnvUserList& GetTexEnvUsers() = 0;

protected:
    ~TexEnvTexture() = default;
};

// A texture's environments, in registration order until one leaves (the last moves into its
// place). A texture pushes its UV scale and mip bias through it and detaches every user before it
// is destroyed.
class TexEnvUserList
{
public:
    void Add(TexEnv& user, TexEnvTexture& texture);
    void Remove(TexEnv& user);
    void DetachAll();
    void SetUVScale(float x, float y);
    void SetMipBias(float bias);
    int Count() const { return static_cast<int>(m_Users.size()); }

private:
    std::vector<TexEnv*> m_Users;
};

// The current device's environment of a built-in texture id (any table bits), or null for other
// ids, indices past the table or without a device.
BuiltinTexEnv* DeviceBuiltinTexEnv(int32_t id);

// The texture system's default texture of a dimension, installed by the texture area; 0 until then.
using DefaultTextureIDHook = TextureID (*)(int dimension);
void SetDefaultTextureIDHook(DefaultTextureIDHook hook);

class TexEnv final : public DeviceTexEnv
{
public:
    TexEnv();
    // The default environment of a dimension: dimension and declared dimension both that one.
    explicit TexEnv(int dimension);
    // From a parsed texture property: its dimension, default texture, matrix name and generation.
    explicit TexEnv(const ParserProperty& property);
    // The copy shows the same texture, registered as another user. Its owner sheet and "_ST"
    // companion are its new sheet's to set: the source's would outlive neither.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv() override;

    void DetachFromTexture();
    void SetTexture(TextureID id, int dimension, TexEnvTexture* texture, float* scaleOffset);
    void SetRawTexture(TextureID id, float uvScaleX, float uvScaleY);
    // With a texture, (texel width, texel height, width, height) go to texelSize when given and to
    // the device's built-in vector builtinVector when it is not -1.
    void AssignTextureWithTexelSize(TexEnvTexture* texture, float* texelSize, int builtinVector);
    void SetUVScale(float x, float y);
    void SetMipBias(float bias);
    void SetTexGen(int mode) { m_TexGen = mode; }
    void SetMatrix(const float matrix[16]);
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    void SetScaleOffsetElement(int index, float value);

    void PrepareForDevice(int32_t stageProperty, int32_t matrixProperty, const DevicePropertySheet& sheet,
                          TextureBinding& out) const;
    void FillTextureBinding(int32_t stageProperty, TextureBinding& out) const;
    void ComputeTextureMatrix(int32_t matrixProperty, const DevicePropertySheet& sheet, float out[16],
                              bool& identity) const;

    // DeviceTexEnv
    TextureID GetTextureID() const override { return m_EffectiveTextureID; }
    bool HasTexture() const override { return m_HasTexture; }
    int GetDimension() const override { return m_Dimension; }
    int GetTexGen() const override { return m_TexGen; }
    int32_t GetMatrixProperty() const override { return m_MatrixProperty; }
    void PrepareForDevice(int32_t matrixProperty, const DevicePropertySheet& sheet, TextureBinding& out) const override
    {
        PrepareForDevice(0, matrixProperty, sheet, out);
    }

    int GetDeclaredDimension() const { return m_DeclaredDimension; }
    TextureID GetAssignedTextureID() const { return m_AssignedTextureID; }
    TexEnvTexture* GetTexture() const { return m_Texture; }
    int32_t GetDefaultTextureName() const { return m_DefaultTextureName; }
    const float* GetMatrix() const { return m_Matrix; }
    bool IsIdentity() const { return m_IsIdentity; }
    bool HasScaleOffsetCompanion() const { return m_ScaleOffsetCompanion != nullptr; }
    float GetMipBias() const { return m_MipBias; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetScaleOffsetElement(int index) const { return m_ScaleOffset[index]; }
    void SetOwnerSheet(PropertySheet* owner) { m_OwnerSheet = owner; }
    void SetScaleOffsetCompanion(float* scaleOffset) { m_ScaleOffsetCompanion = scaleOffset; }

private:
    friend class TexEnvUserList;
    void MarkOwnerChanged();
    void SetMatrixScaleOffset();
    void SetScaleOrOffsetPair(int first, float identityValue, float x, float y);

    int32_t m_Dimension = kTexDimNone;
    int32_t m_DeclaredDimension = kTexDimAny;
    TextureID m_AssignedTextureID = 0;
    // Resolved lazily from the default texture on first bind, hence mutable.
    mutable TextureID m_EffectiveTextureID = 0;
    TexEnvTexture* m_Texture = nullptr;
    int m_UserIndex = -1;
    PropertySheet* m_OwnerSheet = nullptr;
    float* m_ScaleOffsetCompanion = nullptr; // the "_ST" vector
    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_MipBias = 0.0f;
    float m_Matrix[16];
    int32_t m_MatrixProperty = -1;
    float m_ScaleOffset[4] = {1.0f, 1.0f, 0.0f, 0.0f}; // scale x, y, offset x, y
    bool m_IsIdentity = true;
    bool m_HasTexture = false; // an id or a texture object was assigned
    int32_t m_TexGen = 0;
    int32_t m_DefaultTextureName = -1;
};
}
