#pragma once
// PropertyOverrideBlock: property values one renderer lays over its materials without changing
// them (colours, floats, vectors, matrices, textures). Flat, two arrays and no maps, so that the
// device and the render thread's command stream take it as two copies. Lookups scan: blocks hold a
// handful of entries. The same ID may occur twice; finds see the first, the draw writes the last.

#include "Runtime/GfxDevice/ShaderRecords/MaterialPropertyRecords.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdint>

using PropertyOverrideRecord = ShaderPropertyRecord;

class PropertyOverrideBlock
{
public:
    PropertyOverrideBlock();

    void AddProperty(int32_t id, const float* words, int rows, int columns, int arraySize);
    void AddFloat(int32_t id, float value) { AddProperty(id, &value, 1, 1, 1); }
    void AddVector(int32_t id, const float value[4]) { AddProperty(id, value, 1, 4, 1); }
    void AddMatrix(int32_t id, const float value[16]) { AddProperty(id, value, 4, 4, 1); }
    // r, g and b go to linear in a linear project; alpha never.
    void AddColor(int32_t id, const ColorRGBAf& color);
    void AddTexture(int32_t id, int dimension, int32_t textureID);

    // Replace the first record of the ID, or add one; a record of another shape logs the error and
    // stays as it was.
    void SetTexture(int32_t id, int dimension, int32_t textureID);
    void SetVector(int32_t id, const float value[4]);
    void SetVectorComponent(int32_t id, float value, int columns, int component);
    void SetFloat(int32_t id, float value) { SetVectorComponent(id, value, 1, 0); }
    void SetColorComponent(int32_t id, float value, int columns, int component);

    // The first record's value of shape (1, 1), or (1, 4); null without one.
    const float* FindFloat(int32_t id) const { return Find(id, 1, 1); }
    const float* FindVector(int32_t id) const { return Find(id, 1, 4); }
    // False without a vector of the ID; r, g and b back to gamma in a linear project.
    bool GetColor(int32_t id, ColorRGBAf& out) const;

    // Views command-stream data in place: nothing is copied, grown or freed.
    void AssignFromData(const PropertyOverrideRecord* records, uint32_t recordCount, const uint32_t* values,
                        uint32_t valueCount);
    void Clear();

    bool IsEmpty() const { return m_Records.Empty(); }
    const DynamicArray<PropertyOverrideRecord>& GetRecords() const { return m_Records; }
    const DynamicArray<uint32_t>& GetValues() const { return m_Values; }
    // What the device takes (GfxDevice::SetMaterialProperties).
    MaterialPropertyRecords GetDeviceRecords() const;

private:
    PropertyOverrideRecord* FindRecord(int32_t id);
    const float* Find(int32_t id, int rows, int columns) const;
    void Append(int32_t id, const uint32_t* words, int rows, int columns, int arraySize, int textureDimension);

    DynamicArray<PropertyOverrideRecord> m_Records;
    DynamicArray<uint32_t> m_Values;
};
