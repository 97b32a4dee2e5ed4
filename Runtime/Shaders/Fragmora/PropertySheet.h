#pragma once
// Property sheets: the current values of shader properties keyed by interned name (floats,
// vectors, float arrays, textures, colour marks, buffer handles), and the device lookups that
// resolve a name against the sheet, then the global sheet, then the device's built-in slots.

#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TexEnv.h"
#include "Runtime/Shaders/Fragmora/ThreadSharedObject.h"

#include <cstddef>
#include <map>
#include <set>
#include <vector>

class Material;

namespace Fragmora
{
class PropertySheet final : public ThreadSharedObject, public DevicePropertySheet
{
public:
    struct Vector
    {
        float values[4];
    };
    // Where a float array lives in the sheet's float storage.
    struct FloatArrayPlace
    {
        size_t offset;
        int count;
    };
    // A texture property: its environment (owned by the sheet) and its "_ST" and "_TexelSize"
    // companion vectors, pointing into the vector map or the device's built-in slots.
    struct TexEnvEntry
    {
        TexEnv* environment = nullptr;
        float* scaleOffset = nullptr;
        float* texelSize = nullptr;
        // The device whose built-in slots the companions marked below point into (0: none).
        uint64_t builtinDeviceSerial = 0;
        bool builtinScaleOffset = false;
        bool builtinTexelSize = false;
    };

    PropertySheet();
    // Copies every value; each texture gets a new environment registered with the same texture.
    // The owner is not copied.
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;
    ~PropertySheet() override;

    size_t GetMemorySize() const;
    Material* GetOwner() const { return m_Owner; }
    void SetOwner(Material* owner) { m_Owner = owner; }

    void SetFloat(int32_t id, float value);
    void SetVector(int32_t id, const float value[4]);
    void SetVectorComponents(int32_t id, float x, float y, float z, float w);
    // A new entry starts as (0, 0, 0, 0); an index outside 0 to 3 changes nothing.
    void SetVectorElement(int32_t id, int index, float value);
    void SetFloatArray(int32_t id, int count, const float* values);
    void SetTexture(int32_t id, TexEnvTexture* texture);
    void SetTextureFromId(int32_t id, TextureID textureID, int width, int height, float texelSizeX,
                          float texelSizeY, float uvScaleX, float uvScaleY);
    void SetTextureWithScaleOffset(int32_t id, TexEnvTexture* texture, float scaleX, float scaleY,
                                   float offsetX, float offsetY);
    void SetTextureScale(int32_t id, float x, float y);
    void SetTextureOffset(int32_t id, float x, float y);
    // 0 and 1 the scale, 2 and 3 the offset.
    void SetTextureScaleOffsetElement(int32_t id, int index, float value);
    void MarkColorProperty(int32_t id) { m_ColorProperties.insert(id); }

    // This sheet alone: the value, or a shared default (zero), or null.
    float GetFloatOrDefault(int32_t id) const;
    const float* GetVectorOrDefault(int32_t id) const;
    const float* FindFloatArray(int32_t id, int& count) const;
    TexEnv* GetTexEnv(int32_t id) const;
    const TexEnvEntry* FindTexEnvEntry(int32_t id) const;
    TexEnvEntry& GetOrCreateTexEnvEntry(int32_t id);
    // A new environment made from a parsed texture declaration, stored under the id in place of
    // any earlier one.
    void SetTexEnvFromDeclaration(int32_t id, const ParserProperty& declaration);
    const uint32_t* LookupBuffer(int32_t id) const;
    bool IsColorProperty(int32_t id) const { return m_ColorProperties.count(id) != 0; }
    bool HasProperty(int32_t id) const;

    // DevicePropertySheet: with fallback, reporting the source (PropertySource).
    const float* LookupFloat(int32_t id, int& source) const override;
    const float* LookupVector(int32_t id, int& source) const override;
    const float* LookupMatrix(int32_t id, int wanted, int& count, int& source) const override;
    const DeviceTexEnv* LookupTexEnv(int32_t id, int dimension, int& source) const override;
    void LookupTexGenAndDimension(int32_t id, int& dimension, int& texGen) const override;
    const uint32_t* LookupBufferForDevice(int32_t id, int& source) const override;

    const std::map<int32_t, float>& GetFloats() const { return m_Floats; }
    const std::map<int32_t, Vector>& GetVectors() const { return m_Vectors; }
    const std::map<int32_t, TexEnvEntry>& GetTexEnvs() const { return m_TexEnvs; }
    size_t GetFloatStorageSize() const { return m_FloatStorage.size(); }

    // The sheet of values set for all shaders; null before InitializeGlobals and after cleanup.
    static PropertySheet* GetGlobal();
    // Every live sheet forgets the companions in the built-in slots of the device with the serial
    // (going away), so that they are found again on the current device at next use.
    static void ForgetBuiltinCompanionsOfDevice(uint64_t serial);

private:
    // The entry in this sheet, else in the global sheet (source 0 or 1), else null (source 4).
    template <class T>
    const T* FindHereOrInGlobal(std::map<int32_t, T> PropertySheet::*map, int32_t id, int& source) const;
    void AddCompanions(int32_t id, TexEnvEntry& entry);
    void ForgetBuiltinCompanions(uint64_t serial);
    void AssignTexture(int32_t id, TexEnvEntry& entry, TexEnvTexture* texture);
    void RefreshScaleOffset(const TexEnvEntry& entry);
    // The built-in vector slot k of the current device, or null without a device or past the slots.
    static float* BuiltinVector(int32_t id);

    std::map<int32_t, float> m_Floats;
    std::map<int32_t, Vector> m_Vectors;
    std::map<int32_t, FloatArrayPlace> m_FloatArrays;
    std::vector<float> m_FloatStorage;
    std::map<int32_t, TexEnvEntry> m_TexEnvs;
    std::set<int32_t> m_ColorProperties;
    std::map<int32_t, uint32_t> m_Buffers;
    Material* m_Owner = nullptr;
};

// The default environment of each texture dimension 0 to 5; null before InitializeGlobals.
const TexEnv* GetDefaultTexEnv(int dimension);

// The largest shader LOD any shader may use (the largest int until set).
int GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int lod);

// Once per process: the global maximum LOD, the global sheet (also the device's global sheet) and
// the six default environments. Later calls do nothing.
void InitializeGlobals();
// At shutdown: releases the global sheet, destroys the default environments and frees the
// parser's tables; InitializeGlobals may then run again.
void CleanupGlobals();
}
