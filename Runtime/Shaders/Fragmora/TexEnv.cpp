// Texture environments and the user lists of textures.

#include "Runtime/Shaders/Fragmora/TexEnv.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/Fragmora/ParserProperty.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"

#include <cmath>
#include <cstring>

namespace Fragmora
{
namespace
{
constexpr float kScaleOffsetEpsilon = 0.000001f;
// Matrix elements (column-major) that scale and offset write.
constexpr int kScaleU = 0, kScaleV = 5, kOffsetU = 12, kOffsetV = 13;

// While this is null, FillTextureBinding binds id 0 for an environment without a texture.
DefaultTextureIDHook s_DefaultTextureID = nullptr;

void SetIdentity(float matrix[16])
{
    // In a 4x4 matrix the diagonal elements are 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

} // namespace

BuiltinTexEnv* DeviceBuiltinTexEnv(int32_t id)
{
    const int index = id & ~kBuiltinPropertyFlagMask;
    GfxDevice* device = CurrentGfxDevice();
    // The id -1 stands for no name but has every bit set, so it would pass the flag test and needs
    // its own check.
    if (id == -1 || (id & kBuiltinPropertyFlagMask) == 0 || index >= kBuiltinTextureCount || device == nullptr)
        return nullptr;
    return &device->GetBuiltinParamValues().textures[index];
}

const char* TextureDimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= kTexDimAny ? kNames[dimension] : "unknown";
}

void SetDefaultTextureIDHook(DefaultTextureIDHook hook)
{
    s_DefaultTextureID = hook;
}

// The user remembers its texture and its slot, which lets Remove work without a search. It must
// not be in another list at this point, because both fields are overwritten; SetTexture detaches
// first for that reason.
void TexEnvUserList::Add(TexEnv& user, TexEnvTexture& texture)
{
    user.m_Texture = &texture;
    user.m_UserIndex = static_cast<int>(m_Users.size());
    m_Users.push_back(&user);
}

void TexEnvUserList::Remove(TexEnv& user)
{
    const int index = user.m_UserIndex;
    // A user that is not in this list is left alone: its slot must be in range and hold that very
    // user.
    if (index < 0 || index >= Count() || m_Users[index] != &user)
        return;
    // The last user fills the gap: with users A, B, C, removing A leaves C, B, and C's slot
    // becomes 0. If the user is itself the last, these lines write its own slot back, so its index
    // may be reset to -1 only after them.
    m_Users[index] = m_Users.back();
    m_Users[index]->m_UserIndex = index;
    m_Users.pop_back();
    user.m_Texture = nullptr;
    user.m_UserIndex = -1;
}

void TexEnvUserList::DetachAll()
{
    // Taking users from the back means no other user has to move. Each call shortens the list by
    // one, which ends the loop.
    while (!m_Users.empty())
        Remove(*m_Users.back());
}

void TexEnvUserList::SetUVScale(float x, float y)
{
    // Going through the environment's own setter also refreshes its "_ST" companion and tells the
    // owner of its sheet about the change.
    for (TexEnv* user : m_Users)
        user->SetUVScale(x, y);
}

void TexEnvUserList::SetMipBias(float bias)
{
    for (TexEnv* user : m_Users)
        user->SetMipBias(bias);
}

TexEnv::TexEnv()
{
    // m_Matrix has no default initializer. The constructors for a dimension and for a parsed
    // property delegate here to get it filled.
    SetIdentity(m_Matrix);
}

TexEnv::TexEnv(int dimension) : TexEnv()
{
    m_Dimension = dimension;
    m_DeclaredDimension = dimension;
}

TexEnv::TexEnv(const ParserProperty& property) : TexEnv()
{
    m_Dimension = property.textureDimension;
    m_DeclaredDimension = property.textureDimension;
    // An empty default name is interned too and then names nothing.
    m_DefaultTextureName = PropertyID(property.defaultTexture.c_str());
    if (!property.textureMatrix.empty())
    {
        m_MatrixProperty = PropertyID(property.textureMatrix.c_str());
        // The matrix will be looked up by name in a sheet at bind time, so its value cannot be
        // assumed to be the identity.
        m_IsIdentity = false;
    }
    m_TexGen = property.texGen;
}

TexEnv::TexEnv(const TexEnv& other)
    : m_Dimension(other.m_Dimension), m_DeclaredDimension(other.m_DeclaredDimension),
      m_AssignedTextureID(other.m_AssignedTextureID), m_EffectiveTextureID(other.m_EffectiveTextureID),
      m_UVScaleX(other.m_UVScaleX), m_UVScaleY(other.m_UVScaleY), m_MipBias(other.m_MipBias),
      m_MatrixProperty(other.m_MatrixProperty), m_IsIdentity(other.m_IsIdentity), m_HasTexture(other.m_HasTexture),
      m_TexGen(other.m_TexGen),
      m_DefaultTextureName(other.m_DefaultTextureName)
{
    std::memcpy(m_Matrix, other.m_Matrix, sizeof(m_Matrix));
    std::memcpy(m_ScaleOffset, other.m_ScaleOffset, sizeof(m_ScaleOffset));
    // The texture pointer and the user index are not copied above. Add sets both, giving the copy
    // its own slot in the texture's list instead of sharing the source's.
    if (other.m_Texture != nullptr)
        other.m_Texture->GetTexEnvUsers().Add(*this, *other.m_Texture);
}

TexEnv::~TexEnv()
{
    // The texture's list holds a plain pointer to this object, which would dangle if it stayed
    // registered.
    DetachFromTexture();
}

void TexEnv::DetachFromTexture()
{
    if (m_Texture != nullptr)
        m_Texture->GetTexEnvUsers().Remove(*this);
}

void TexEnv::MarkOwnerChanged()
{
    if (m_OwnerSheet != nullptr && m_OwnerSheet->GetOwner() != nullptr)
        m_OwnerSheet->GetOwner()->SetPropertiesChanged();
}

// Keeps two ids: the assigned one exactly as passed, and the effective one that gets bound, which
// may come from the default texture. An effective id still 0 at the end is resolved by
// FillTextureBinding.
void TexEnv::SetTexture(TextureID id, int dimension, TexEnvTexture* texture, float* scaleOffset)
{
    m_ScaleOffsetCompanion = scaleOffset;
    m_AssignedTextureID = id;
    m_HasTexture = id != 0 || texture != nullptr;
    m_EffectiveTextureID = id;
    if (id == 0 && m_DefaultTextureName != -1)
    {
        // A default name with built-in flag bits is read from the device's table; any other name
        // is looked up in the global sheet. The id found is copied now, at assignment.
        if ((m_DefaultTextureName & kBuiltinPropertyFlagMask) != 0)
        {
            const BuiltinTexEnv* builtin = DeviceBuiltinTexEnv(m_DefaultTextureName);
            m_EffectiveTextureID = builtin != nullptr ? builtin->textureID : 0;
        }
        else if (const PropertySheet* global = PropertySheet::GetGlobal())
        {
            const TexEnv* fallback = global->GetTexEnv(m_DefaultTextureName);
            m_EffectiveTextureID = fallback != nullptr ? fallback->m_EffectiveTextureID : 0;
        }
    }
    m_Dimension = dimension;
    // Neutral values come before the early return, so an assignment by id alone does not keep the
    // scale and bias of an earlier texture.
    m_UVScaleX = m_UVScaleY = 1.0f;
    m_MipBias = 0.0f;
    if (texture == nullptr)
        return;
    m_UVScaleX = texture->GetUVScaleX();
    m_UVScaleY = texture->GetUVScaleY();
    m_MipBias = texture->GetMipBias();
    // A texture already shown is not added again, as that would leave two list entries for one
    // remembered slot. The old registration has to be removed before Add overwrites the pointer
    // and index it relies on.
    if (texture != m_Texture)
    {
        DetachFromTexture();
        texture->GetTexEnvUsers().Add(*this, *texture);
    }
    // A mismatch is only logged; the assignment above stands. A property declared as "any" accepts
    // every dimension.
    if (m_DeclaredDimension != kTexDimAny && texture->GetDimension() != m_DeclaredDimension)
        ErrorStringFormat("Error assigning %s texture to %s texture property: Dimensions must match",
                          TextureDimensionName(texture->GetDimension()), TextureDimensionName(m_DeclaredDimension));
}

// Binds a bare id with no texture object behind it. Detaching stops the former texture from
// pushing its UV scale and mip bias over the values set here, and dropping the companion stops
// SetUVScale from writing to the "_ST" vector. The assigned id and the dimension stay as they
// were.
void TexEnv::SetRawTexture(TextureID id, float uvScaleX, float uvScaleY)
{
    m_EffectiveTextureID = id;
    m_HasTexture = id != 0;
    m_MipBias = 0.0f;
    DetachFromTexture();
    m_UVScaleX = uvScaleX;
    m_UVScaleY = uvScaleY;
    m_ScaleOffsetCompanion = nullptr;
}

void TexEnv::AssignTextureWithTexelSize(TexEnvTexture* texture, float* texelSize, int builtinVector)
{
    if (texture == nullptr)
    {
        // Clearing keeps the current dimension, and neither texelSize nor the built-in vector is
        // written.
        SetTexture(0, m_Dimension, nullptr, nullptr);
        return;
    }
    SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
    const float values[4] = {texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                             static_cast<float>(texture->GetDataWidth()), static_cast<float>(texture->GetDataHeight())};
    if (texelSize != nullptr)
        std::memcpy(texelSize, values, sizeof(values));
    GfxDevice* device = CurrentGfxDevice();
    if (builtinVector >= 0 && builtinVector < kBuiltinVectorCount && device != nullptr)
        std::memcpy(&device->GetBuiltinParamValues().vectors[builtinVector], values, sizeof(values));
}

void TexEnv::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
    if (m_ScaleOffsetCompanion != nullptr)
    {
        // m_ScaleOffset keeps the values without UV scale, so repeated calls do not accumulate.
        // With scale (2, 3), offset (0.5, 0) and a UV scale of (0.5, 1), the companion becomes (1,
        // 3, 0.5, 0).
        m_ScaleOffsetCompanion[0] = x * m_ScaleOffset[0];
        m_ScaleOffsetCompanion[1] = y * m_ScaleOffset[1];
        m_ScaleOffsetCompanion[2] = m_ScaleOffset[2];
        m_ScaleOffsetCompanion[3] = m_ScaleOffset[3];
    }
    MarkOwnerChanged();
}

void TexEnv::SetMipBias(float bias)
{
    m_MipBias = bias;
    MarkOwnerChanged();
}

void TexEnv::SetMatrix(const float matrix[16])
{
    std::memcpy(m_Matrix, matrix, sizeof(m_Matrix));
    // A named matrix takes precedence in ComputeTextureMatrix, so the name must go for the matrix
    // given here to have effect.
    m_MatrixProperty = -1;
    m_IsIdentity = false;
}

// The argument first selects the pair: 0 writes the scale to matrix elements 0 and 5, 2 writes the
// offset to 12 and 13. Both values must be near the identity to snap; SetScale(1, 2) stores the
// two as given and clears the flag.
void TexEnv::SetScaleOrOffsetPair(int first, float identityValue, float x, float y)
{
    // Values this near the identity snap to it and leave the identity flag as it was.
    if (std::fabs(x - identityValue) < kScaleOffsetEpsilon && std::fabs(y - identityValue) < kScaleOffsetEpsilon)
        x = y = identityValue;
    else
        m_IsIdentity = false;
    m_ScaleOffset[first] = m_Matrix[first == 0 ? kScaleU : kOffsetU] = x;
    m_ScaleOffset[first + 1] = m_Matrix[first == 0 ? kScaleV : kOffsetV] = y;
}

void TexEnv::SetScale(float x, float y)
{
    SetScaleOrOffsetPair(0, 1.0f, x, y);
}

void TexEnv::SetOffset(float x, float y)
{
    SetScaleOrOffsetPair(2, 0.0f, x, y);
}

void TexEnv::SetScaleOffsetElement(int index, float value)
{
    // Elements are 0 and 1 for scale, 2 and 3 for offset; any other index is ignored. Unlike
    // SetScale and SetOffset, no value snaps here, and the identity flag is cleared even for an
    // identity value.
    if (index < 0 || index > 3)
        return;
    m_ScaleOffset[index] = value;
    m_IsIdentity = false;
    SetMatrixScaleOffset();
}

void TexEnv::SetMatrixScaleOffset()
{
    m_Matrix[kScaleU] = m_ScaleOffset[0];
    m_Matrix[kScaleV] = m_ScaleOffset[1];
    m_Matrix[kOffsetU] = m_ScaleOffset[2];
    m_Matrix[kOffsetV] = m_ScaleOffset[3];
}

void TexEnv::PrepareForDevice(int32_t stageProperty, int32_t matrixProperty, const DevicePropertySheet& sheet,
                              TextureBinding& out) const
{
    // Clearing first gives a defined value to whatever the two steps below do not fill in.
    std::memset(&out, 0, sizeof(out));
    FillTextureBinding(stageProperty, out);
    bool identity = false;
    ComputeTextureMatrix(matrixProperty, sheet, out.matrix, identity);
    // Added after FillTextureBinding, which assigns the flags as a whole and would wipe the bit.
    if (identity)
        out.flags |= 0x100u;
}

void TexEnv::FillTextureBinding(int32_t stageProperty, TextureBinding& out) const
{
    int dimension = m_Dimension;
    if (m_EffectiveTextureID == 0)
    {
        // The result is stored in the mutable member, so later binds reuse it without calling the
        // hook. If it is 0, the next bind asks again.
        m_EffectiveTextureID = s_DefaultTextureID != nullptr ? s_DefaultTextureID(m_DeclaredDimension) : 0;
        if (dimension == kTexDimNone || dimension == kTexDimAny)
            dimension = kTexDim2D;
    }
    out.textureID = m_EffectiveTextureID;
    out.extra = stageProperty;
    out.mipBias = m_MipBias;
    out.flags = TextureBindingFlags(dimension, m_TexGen, false);
}

void TexEnv::ComputeTextureMatrix(int32_t matrixProperty, const DevicePropertySheet& sheet, float out[16],
                                  bool& identity) const
{
    // The caller's matrix property wins over the environment's own, and m_Matrix serves when both
    // are -1.
    const int32_t fromProperty = matrixProperty != -1 ? matrixProperty : m_MatrixProperty;
    if (fromProperty != -1)
    {
        int count = 0, source = 0;
        const float* values = sheet.LookupMatrix(fromProperty, 16, count, source);
        // The sheet may hold fewer than 16 floats. The identity underneath supplies the rest: a
        // 4-float value replaces just the first column.
        SetIdentity(out);
        std::memcpy(out, values, sizeof(float) * static_cast<size_t>(count));
        // The values are not compared with the identity, so a named matrix is reported as
        // non-identity whatever it holds.
        identity = false;
    }
    else
    {
        std::memcpy(out, m_Matrix, sizeof(m_Matrix));
        identity = m_IsIdentity;
    }
    if (m_UVScaleX != 1.0f || m_UVScaleY != 1.0f)
    {
        // Column-major: row r of column c is element 4c + r.
        for (int column = 0; column < 4; ++column)
        {
            // Scaling rows 0 and 1 scales the offset in the last column too: an offset of 0.5 in
            // element 12 with a UV scale of 0.5 becomes 0.25.
            out[4 * column] *= m_UVScaleX;
            out[4 * column + 1] *= m_UVScaleY;
        }
        identity = false;
    }
}
} // namespace Fragmora
