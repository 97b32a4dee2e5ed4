#include "Runtime/Shaders/PropertyOverrideBlock.h"

#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/MaterialProperties.h"

#include <cstring>

namespace
{
const char kShapeMismatch[] = "The material property is different from already stored property.";

uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

float ToLinearIfNeeded(float value)
{
    return QueryPlayerColorSpace() == 1 ? GammaToLinearSpace(value) : value;
}
}

PropertyOverrideBlock::PropertyOverrideBlock() : m_Records(kMemShader), m_Values(kMemShader)
{
}

void PropertyOverrideBlock::Append(int32_t id, const uint32_t* words, int rows, int columns, int arraySize,
                                   int textureDimension)
{
    const uint32_t count = uint32_t(rows) * uint32_t(columns) * uint32_t(arraySize);
    const uint32_t offset = m_Values.Size();
    // The value buffer grows to exactly what it holds; the records double.
    if (!m_Values.Reserve(offset + count) || !m_Values.Resize(offset + count))
        return;
    std::memcpy(m_Values.begin() + offset, words, sizeof(uint32_t) * count);
    PropertyOverrideRecord record{};
    record.nameID = id;
    record.rows = uint8_t(rows);
    record.columns = uint8_t(columns);
    record.textureDimension = uint8_t(textureDimension);
    record.arraySize = arraySize;
    record.valueOffset = int32_t(offset);
    if (!m_Records.PushBack(record))
        m_Values.Resize(offset);
}

void PropertyOverrideBlock::AddProperty(int32_t id, const float* words, int rows, int columns, int arraySize)
{
    if (rows <= 0 || columns <= 0 || arraySize <= 0 || rows > 255 || columns > 255)
        return;
    static_assert(sizeof(float) == sizeof(uint32_t), "values are 32-bit words");
    Append(id, reinterpret_cast<const uint32_t*>(words), rows, columns, arraySize, 0);
}

void PropertyOverrideBlock::AddColor(int32_t id, const ColorRGBAf& color)
{
    const float value[4] = {ToLinearIfNeeded(color.r), ToLinearIfNeeded(color.g), ToLinearIfNeeded(color.b),
                            color.a};
    AddVector(id, value);
}

void PropertyOverrideBlock::AddTexture(int32_t id, int dimension, int32_t textureID)
{
    const uint32_t word = uint32_t(textureID);
    Append(id, &word, 1, 1, 1, dimension);
}

PropertyOverrideRecord* PropertyOverrideBlock::FindRecord(int32_t id)
{
    for (PropertyOverrideRecord& record : m_Records)
        if (record.nameID == id)
            return &record;
    return nullptr;
}

void PropertyOverrideBlock::SetTexture(int32_t id, int dimension, int32_t textureID)
{
    PropertyOverrideRecord* record = FindRecord(id);
    if (record == nullptr)
        return AddTexture(id, dimension, textureID);
    if (record->rows != 1 || record->columns != 1 || record->arraySize != 1)
        return ErrorString(kShapeMismatch);
    record->textureDimension = uint8_t(dimension);
    m_Values[uint32_t(record->valueOffset)] = uint32_t(textureID);
}

void PropertyOverrideBlock::SetVector(int32_t id, const float value[4])
{
    PropertyOverrideRecord* record = FindRecord(id);
    if (record == nullptr)
        return AddVector(id, value);
    if (record->rows != 1 || record->columns != 4 || record->arraySize != 1)
        return ErrorString(kShapeMismatch);
    std::memcpy(m_Values.begin() + record->valueOffset, value, sizeof(float) * 4);
}

void PropertyOverrideBlock::SetVectorComponent(int32_t id, float value, int columns, int component)
{
    if (columns < 1 || columns > 4 || component < 0 || component >= columns)
        return;
    PropertyOverrideRecord* record = FindRecord(id);
    if (record == nullptr)
    {
        float words[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        words[component] = value;
        return AddProperty(id, words, 1, columns, 1);
    }
    if (record->rows != 1 || record->columns != columns || record->arraySize != 1)
        return ErrorString(kShapeMismatch);
    m_Values[uint32_t(record->valueOffset + component)] = FloatWord(value);
}

void PropertyOverrideBlock::SetColorComponent(int32_t id, float value, int columns, int component)
{
    SetVectorComponent(id, ToLinearIfNeeded(value), columns, component);
}

const float* PropertyOverrideBlock::Find(int32_t id, int rows, int columns) const
{
    for (const PropertyOverrideRecord& record : m_Records)
        if (record.nameID == id && record.rows == rows && record.columns == columns)
            return reinterpret_cast<const float*>(m_Values.begin() + record.valueOffset);
    return nullptr;
}

bool PropertyOverrideBlock::GetColor(int32_t id, ColorRGBAf& out) const
{
    const float* value = FindVector(id);
    if (value == nullptr)
        return false;
    out = ColorRGBAf(value[0], value[1], value[2], value[3]);
    if (QueryPlayerColorSpace() == 1)
        out = ColorRGBAf(LinearToGammaSpace(out.r), LinearToGammaSpace(out.g), LinearToGammaSpace(out.b), out.a);
    return true;
}

void PropertyOverrideBlock::AssignFromData(const PropertyOverrideRecord* records, uint32_t recordCount,
                                           const uint32_t* values, uint32_t valueCount)
{
    // Borrowed storage is never written: the block views the command's data for its duration.
    m_Records.Borrow(const_cast<PropertyOverrideRecord*>(records), recordCount, recordCount);
    m_Values.Borrow(const_cast<uint32_t*>(values), valueCount, valueCount);
}

void PropertyOverrideBlock::Clear()
{
    m_Records.Clear();
    m_Values.Clear();
}

MaterialPropertyRecords PropertyOverrideBlock::GetDeviceRecords() const
{
    MaterialPropertyRecords device;
    device.records = m_Records.begin();
    device.recordCount = m_Records.Size();
    device.values = m_Values.begin();
    device.valueCount = m_Values.Size();
    return device;
}
