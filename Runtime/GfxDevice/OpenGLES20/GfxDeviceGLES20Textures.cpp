// The OpenGL ES 2.0 device's texture units: binding, sampling parameters, texture matrices and
// coordinate generation for the generated programs, deletion.

#include "Runtime/GfxDevice/GLES/GLESSamplingParams.h"
#include "Runtime/GfxDevice/GLES/GLTextureName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2TextureUpload.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/ObjectModel/Memory/AllocationTracker.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>

namespace
{
// The unit records the generated programs read.
constexpr int kRecordedUnits = 8;

}

// m_ActiveUnit mirrors GL's active texture unit, so a repeated unit costs no GL call. This holds
// only while every change of the active unit goes through here; a direct glActiveTexture elsewhere
// would leave the mirror stale and later binds would land in the wrong unit.
void GfxDeviceGLES20::ActivateUnit(int unit)
{
    if (unit == m_ActiveUnit)
        return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    m_ActiveUnit = unit;
}

// Copies the unit record's two flags into one bit each of the device-wide masks, setting or
// clearing it: unit 2 owns bit 4 and the other units' bits stay. The unit indexes the records, so
// callers check it against kRecordedUnits first.
void GfxDeviceGLES20::UpdateTexGenMasks(int unit)
{
    const TextureUnitStateGLES& state = m_State.fixedFunction.units[unit];
    const uint32_t bit = 1u << unit;
    m_PositionMask = state.needsPosition ? m_PositionMask | bit : m_PositionMask & ~bit;
    m_NormalMask = state.needsNormal ? m_NormalMask | bit : m_NormalMask & ~bit;
}

void GfxDeviceGLES20::SetTexture(int, int unit, int, TextureID texture, int dimension, float)
{
    if (unit < 0 || unit >= GetGraphicsCaps().maxFixedFunctionTextureUnits)
        return;
    const GLuint name = GLTextureName(texture);
    // Comes before the redundancy check, so the unit is active even when the bind is skipped.
    // SetTextureParams depends on that: sampling parameters go to a target of the active unit, not
    // to a texture name.
    ActivateUnit(unit);
    FixedFunctionDeviceState& state = m_State.fixedFunction;
    // Units beyond the recorded ones are bound every time.
    const bool recorded = unit < kRecordedUnits;
    // A record at or past unitCount does not count as bound yet, so its first texture is bound
    // even if the name happens to match.
    if (recorded && unit < state.unitCount && state.units[unit].texture == static_cast<int32_t>(name))
        return;
    if (dimension == 4)
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    else if (dimension == 2)
        glBindTexture(GL_TEXTURE_2D, name);
    if (!recorded)
        return;
    // Counts up to the highest unit used: with a count of 1, binding unit 3 makes it 4, and units
    // 1 and 2 keep their records as they are.
    if (unit >= state.unitCount)
        state.unitCount = unit + 1;
    TextureUnitStateGLES& record = state.units[unit];
    record.texture = static_cast<int32_t>(name);
    record.dimension = dimension;
    // -1 marks a record without a generation mode. A mode set earlier by SetTextureTransform is
    // kept, so the two calls may come in either order.
    if (record.texGen == -1)
        record.SetTexGen(0);
    UpdateTexGenMasks(unit);
}

void GfxDeviceGLES20::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisotropy,
                                       bool hasMips, int)
{
    // An id without a GL name gets one here. The map must be updated before the SetTexture below,
    // which looks the name up again from the id.
    if (GLTextureName(texture) == 0)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        TextureIdMap::Update(texture, static_cast<intptr_t>(name));
    }
    // Unit 0 serves as the work unit, so whatever it held before is replaced and has to be set
    // again before a draw that needs it.
    SetTexture(2, 0, 0, texture, dimension, INFINITY);
    const GLenum target = dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    ApplyGLESSamplingParams(target, filter, wrap, anisotropy, hasMips);
    // This device is the one that makes the GL calls: its unit 0 is left empty.
    SetTexture(2, 0, 0, 0, 2, INFINITY);
}

// Stores the transform without raising unitCount. Set ahead of the unit's first texture, it is
// kept and reaches the masks, but the two IsRequired queries answer false until SetTexture counts
// the unit.
void GfxDeviceGLES20::SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16])
{
    if (unit < 0 || unit >= kRecordedUnits)
        return;
    TextureUnitStateGLES& record = m_State.fixedFunction.units[unit];
    record.SetTexGen(texGen);
    // The 16 floats are read even when identity is true, so the pointer must be valid in both
    // cases; the loop then overwrites the copy with an exact identity, whose ones sit at 0, 5, 10
    // and 15.
    std::copy(matrix, matrix + 16, record.matrix);
    if (identity)
        for (int i = 0; i < 16; ++i)
            record.matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    record.identityMatrix = identity;
    // A 2D matrix whose last row is not (0, 0, 0, 1) projects.
    record.projected = dimension == 2 && !identity &&
                       !(matrix[3] == 0.0f && matrix[7] == 0.0f && matrix[11] == 0.0f && matrix[15] == 1.0f);
    UpdateTexGenMasks(unit);
}

void GfxDeviceGLES20::DeleteTexture(TextureID texture)
{
    const GLuint name = GLTextureName(texture);
    if (name == 0)
        return;
    AllocationTracker::Unregister(reinterpret_cast<const void*>(static_cast<intptr_t>(texture)));
    glDeleteTextures(1, &name);
    // GL may hand the deleted name out again. A record still holding it would make SetTexture take
    // the new texture for the bound one and skip the bind, so every record is searched, not just
    // the counted ones.
    for (TextureUnitStateGLES& unit : m_State.fixedFunction.units)
        if (unit.texture == static_cast<int32_t>(name))
            unit.Reset();
    TextureIdMap::Remove(texture);
}

// The result is the value stored in the id map, a GL name widened to pointer size, and not an
// address to read through.
void* GfxDeviceGLES20::GetNativeTexturePointer(TextureID texture)
{
    return reinterpret_cast<void*>(TextureIdMap::Query(texture));
}

// While a program is active the answer is false whatever the unit's record says; the generation
// flags matter only to the fixed-function path.
bool GfxDeviceGLES20::IsPositionRequiredForTexGenUnit(int unit) const
{
    const FixedFunctionDeviceState& state = m_State.fixedFunction;
    return unit >= 0 && unit < state.unitCount && m_ActiveProgram == nullptr && state.units[unit].needsPosition;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGenUnit(int unit) const
{
    const FixedFunctionDeviceState& state = m_State.fixedFunction;
    return unit >= 0 && unit < state.unitCount && m_ActiveProgram == nullptr && state.units[unit].needsNormal;
}

void GfxDeviceGLES20::FinishOnceBeforeTextureUpdate(TextureID texture)
{
    // A texture without a GL name has never been given to a draw, so there is nothing to wait for,
    // and the single wait is not used up on it.
    if (!GetGraphicsCaps().glesAdrenoES2DriverWorkaround || m_WaitedForTextureUpdate || GLTextureName(texture) == 0)
        return;
    glFinish();
    m_WaitedForTextureUpdate = true;
}

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width,
                                      int height, int format, int mipCount, uint32_t, int skipMipLevels, int,
                                      int colorSpace)
{
    FinishOnceBeforeTextureUpdate(texture);
    // A negative size becomes 0 before the cast; -1 as size_t would otherwise be the largest
    // possible length.
    GLES2UploadTexture2D(*this, texture, dimension, data, static_cast<size_t>(std::max(dataSize, 0)), width, height,
                         format, mipCount, skipMipLevels, colorSpace);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                             int y, int width, int height, int format, int colorSpace)
{
    FinishOnceBeforeTextureUpdate(texture);
    GLES2UploadTextureSubData2D(*this, texture, data, static_cast<size_t>(std::max(dataSize, 0)), mipLevel, x, y,
                                width, height, format, colorSpace);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, int format, int mipCount, uint32_t, int colorSpace)
{
    FinishOnceBeforeTextureUpdate(texture);
    GLES2UploadTextureCube(*this, texture, data, static_cast<size_t>(std::max(dataSize, 0)),
                           static_cast<size_t>(std::max(faceDataSize, 0)), size, format, mipCount, colorSpace);
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

int GfxDeviceGLES20::GetDefaultHDRRenderTextureFormat()
{
    constexpr int kHalfFloatRGBA = 2;
    // Falls back to the ordinary default format when the driver cannot render to half floats, so
    // callers get a usable format without checking the caps.
    return GetGraphicsCaps().supportsRenderTextureFormat[kHalfFloatRGBA] ? kHalfFloatRGBA
                                                                         : GetDefaultRenderTextureFormat();
}
