/*
 * Stores test values in maps, one per kind of value, and answers the device's lookups from them. A
 * lookup returns a pointer into the maps or to a static default, and its source argument tells a
 * stored value from a default that looks the same. Lookups go through Global(), so the first one
 * also installs the global sheet in the device. Texture environments are keyed by name and
 * dimension together, which is why they have a search of their own.
 */
#pragma once
// A plain property sheet for the device's tests, below the shader area: values per interned
// name, looked up in the sheet, then in the test global sheet, reporting where they came from.

#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"

#include <map>
#include <utility>
#include <vector>

// A texture environment of the device's tests: the texture, its dimension and matrix.
struct TestTexEnv final : Fragmora::DeviceTexEnv
{
    // Zero means no texture: HasTexture tests just this field.
    int32_t textureID = 0;
    int32_t dimension = 5;
    int32_t matrixPropertyID = -1;
    bool identityMatrix = true;
    Matrix4x4f matrix = Matrix4x4f().SetIdentity();
    int32_t texGen = 0;

    int32_t GetTextureID() const override { return textureID; }
    bool HasTexture() const override { return textureID != 0; }
    int GetDimension() const override { return dimension; }
    int GetTexGen() const override { return texGen; }
    int32_t GetMatrixProperty() const override { return matrixPropertyID; }
    // Fills the binding from the fields alone; the property ID and the sheet passed in play no
    // part.
    void PrepareForDevice(int32_t, const Fragmora::DevicePropertySheet&, TextureBinding& out) const override
    {
        out.textureID = textureID;
        out.extra = 0;
        out.mipBias = 0.0f;
        // The low four bits carry the dimension and 0x100 marks an identity matrix: dimension 5
        // gives 0x105 with the flag set and 0x005 without. The matrix is copied below in both
        // cases.
        out.flags = static_cast<uint32_t>(dimension & 0xF) | (identityMatrix ? 0x100u : 0u);
        for (int i = 0; i < 16; ++i)
            out.matrix[i] = matrix[i];
    }
};

class TestPropertySheet final : public Fragmora::DevicePropertySheet
{
public:
    void SetFloat(int32_t id, float value) { m_Floats[id] = value; }
    // Reads exactly four floats from value and copies them, so the caller's array may go
    // afterwards.
    void SetVector(int32_t id, const float value[4]) { m_Vectors[id].assign(value, value + 4); }
    void SetFloatArray(int32_t id, const float* values, int count) { m_Arrays[id].assign(values, values + count); }
    // The key uses the dimension argument, not the one inside the environment;
    // LookupTexGenAndDimension reports the latter.
    void SetTexture(int32_t id, int dimension, const TestTexEnv& environment) { m_Textures[{id, dimension}] = environment; }
    void SetShared(int32_t id, uint32_t value) { m_Shared[id] = value; }

    const float* LookupFloat(int32_t id, int& source) const override
    {
        // Static, since the caller receives its address and reads it after the return.
        static const float kDefault = 0.0f;
        const float* found = Find(&TestPropertySheet::m_Floats, id, source);
        return found != nullptr ? found : &kDefault;
    }
    const float* LookupVector(int32_t id, int& source) const override
    {
        static const float kDefault[4] = {};
        const std::vector<float>* found = Find(&TestPropertySheet::m_Vectors, id, source);
        return found != nullptr ? found->data() : kDefault;
    }
    // Matrices share m_Arrays with float arrays, so SetFloatArray is what supplies them. The count
    // returned is in floats and does not exceed what the result points to.
    const float* LookupMatrix(int32_t id, int wanted, int& count, int& source) const override
    {
        static const Matrix4x4f kDefault = Matrix4x4f().SetIdentity();
        const std::vector<float>* found = Find(&TestPropertySheet::m_Arrays, id, source);
        if (found == nullptr)
        {
            // The default holds one matrix: 32 wanted floats give a count of 16, 4 wanted give 4.
            count = wanted < 16 ? wanted : 16;
            return kDefault.GetPtr();
        }
        // With 16 floats stored, 64 wanted give 16 and 4 wanted give 4.
        count = static_cast<int>(found->size()) < wanted ? static_cast<int>(found->size()) : wanted;
        return found->data();
    }
    const Fragmora::DeviceTexEnv* LookupTexEnv(int32_t id, int dimension, int& source) const override
    {
        static const TestTexEnv kDefault;
        auto own = m_Textures.find({id, dimension});
        if (own != m_Textures.end())
        {
            source = this == &Global() ? Fragmora::kPropertyFromGlobalSheet : Fragmora::kPropertyFromSheet;
            return &own->second;
        }
        // Goes one level deep at most: in the nested call this is the global sheet, which falls
        // through to the default. The nested call also sets source.
        if (this != &Global())
            return Global().LookupTexEnv(id, dimension, source);
        source = id < 0 ? Fragmora::kPropertyInvalidID : Fragmora::kPropertyNotFound;
        return &kDefault;
    }
    void LookupTexGenAndDimension(int32_t id, int& dimension, int& texGen) const override
    {
        const TestPropertySheet& global = Global();
        // Own entries come before global ones. Within a sheet the map is ordered by ID, then
        // dimension, so of the keys (7, 2) and (7, 5) the entry under (7, 2) answers for ID 7.
        for (const TestPropertySheet* sheet : {this, &global})
            for (const auto& [key, environment] : sheet->m_Textures)
                if (key.first == id)
                {
                    dimension = environment.dimension;
                    texGen = environment.texGen;
                    return;
                }
        // Both set to -1 tell the caller that neither sheet has a texture under this ID.
        dimension = -1;
        texGen = -1;
    }
    const uint32_t* LookupBufferForDevice(int32_t id, int& source) const override
    {
        static const uint32_t kDefault = 0;
        const uint32_t* found = Find(&TestPropertySheet::m_Shared, id, source);
        return found != nullptr ? found : &kDefault;
    }

    // The tests' sheet of global values, installed as the device's global sheet when first asked.
    static TestPropertySheet& Global()
    {
        // The initialiser runs once, so the device is given the sheet a single time. The sheet is
        // static because the device is handed its address.
        static TestPropertySheet& sheet = []() -> TestPropertySheet& {
            static TestPropertySheet global;
            Fragmora::SetGlobalDevicePropertySheet(&global);
            return global;
        }();
        return sheet;
    }

private:
    // One search for the maps keyed by ID alone, chosen by the member pointer. The result points
    // into the map: adding other IDs leaves it valid, but setting a vector or array again may move
    // its floats.
    template <class T>
    const T* Find(std::map<int32_t, T> TestPropertySheet::*member, int32_t id, int& source) const
    {
        const TestPropertySheet& global = Global();
        for (const TestPropertySheet* sheet : {this, &global})
        {
            auto found = (sheet->*member).find(id);
            if (found != (sheet->*member).end())
            {
                // When this is the global sheet, both rounds look at the same maps and a hit is
                // reported as global.
                source = sheet == &global ? Fragmora::kPropertyFromGlobalSheet : Fragmora::kPropertyFromSheet;
                return &found->second;
            }
        }
        // A negative ID is still searched for first; it is reported as invalid just when nothing
        // is stored under it.
        source = id < 0 ? Fragmora::kPropertyInvalidID : Fragmora::kPropertyNotFound;
        return nullptr;
    }

    std::map<int32_t, float> m_Floats;
    std::map<int32_t, std::vector<float>> m_Vectors;
    std::map<int32_t, std::vector<float>> m_Arrays;
    std::map<std::pair<int32_t, int>, TestTexEnv> m_Textures;
    std::map<int32_t, uint32_t> m_Shared;
};
