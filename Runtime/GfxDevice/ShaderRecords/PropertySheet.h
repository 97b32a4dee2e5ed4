#pragma once
// Stand-in of the shader system's property sheets as the device layer reads them: interned
// property names, float, vector, float-array, texture and shared values, each looked up in the
// sheet, then the global sheet, and reporting where the value came from.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/ShaderNames/FastPropertyName.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// A texture environment: the texture a property names and how it is sampled.
struct TexEnv
{
    int32_t textureID = 0;
    int32_t dimension = 5;
    int32_t matrixPropertyID = -1;
    bool identityMatrix = true;
    Matrix4x4f matrix = Matrix4x4f().SetIdentity();
    int32_t texGen = 0; // texture-coordinate generation mode, 0 none

    // Fills the 80-byte device binding.
    void PrepareForDevice(int /*matrixProperty*/, TextureBinding& out) const
    {
        out.textureID = textureID;
        out.extra = 0;
        out.mipBias = 0.0f;
        out.flags = static_cast<uint32_t>(dimension & 0xF) | (identityMatrix ? 0x100u : 0u);
        for (int i = 0; i < 16; ++i)
            out.matrix[i] = matrix[i];
    }
};

class PropertySheet
{
public:
    void SetFloat(int32_t id, float value) { m_Floats[id] = value; }
    void SetVector(int32_t id, const float value[4]) { m_Vectors[id].assign(value, value + 4); }
    void SetFloatArray(int32_t id, const float* values, int count) { m_Arrays[id].assign(values, values + count); }
    void SetTexture(int32_t id, int dimension, const TexEnv& environment) { m_Textures[{id, dimension}] = environment; }
    void SetShared(int32_t id, uint32_t value) { m_Shared[id] = value; }

    const float* LookupFloat(int32_t id, int& source) const
    {
        static const float kDefault = 0.0f;
        const float* found = Find(&PropertySheet::m_Floats, id, source);
        return found != nullptr ? found : &kDefault;
    }
    const float* LookupVector(int32_t id, int& source) const
    {
        static const float kDefault[4] = {};
        const std::vector<float>* found = Find(&PropertySheet::m_Vectors, id, source);
        return found != nullptr ? found->data() : kDefault;
    }
    // At most wanted floats; count says how many the pointer holds.
    const float* LookupMatrix(int32_t id, int wanted, int& count, int& source) const
    {
        static const Matrix4x4f kDefault = Matrix4x4f().SetIdentity();
        const std::vector<float>* found = Find(&PropertySheet::m_Arrays, id, source);
        if (found == nullptr)
        {
            count = wanted < 16 ? wanted : 16;
            return kDefault.GetPtr();
        }
        count = static_cast<int>(found->size()) < wanted ? static_cast<int>(found->size()) : wanted;
        return found->data();
    }
    const TexEnv* LookupTexEnv(int32_t id, int dimension, int& source) const
    {
        static const TexEnv kDefault;
        auto own = m_Textures.find({id, dimension});
        if (own != m_Textures.end())
        {
            source = this == &Global() ? kPropertyFromGlobalSheet : kPropertyFromSheet;
            return &own->second;
        }
        if (this != &Global())
            return Global().LookupTexEnv(id, dimension, source);
        source = id < 0 ? kPropertyInvalidID : kPropertyNotFound;
        return &kDefault;
    }
    const uint32_t* LookupSharedEntryForDevice(int32_t id, int& source) const
    {
        static const uint32_t kDefault = 0;
        const uint32_t* found = Find(&PropertySheet::m_Shared, id, source);
        return found != nullptr ? found : &kDefault;
    }

    // The process-wide sheet of global shader properties.
    static PropertySheet& Global()
    {
        static PropertySheet sheet;
        return sheet;
    }

private:
    // The value in this sheet, else in the global sheet, else null.
    template <class T>
    const T* Find(std::map<int32_t, T> PropertySheet::*member, int32_t id, int& source) const
    {
        const PropertySheet& global = Global();
        for (const PropertySheet* sheet : {this, &global})
        {
            auto found = (sheet->*member).find(id);
            if (found != (sheet->*member).end())
            {
                source = sheet == &global ? kPropertyFromGlobalSheet : kPropertyFromSheet;
                return &found->second;
            }
        }
        source = id < 0 ? kPropertyInvalidID : kPropertyNotFound;
        return nullptr;
    }

    std::map<int32_t, float> m_Floats;
    std::map<int32_t, std::vector<float>> m_Vectors;
    std::map<int32_t, std::vector<float>> m_Arrays;
    std::map<std::pair<int32_t, int>, TexEnv> m_Textures;
    std::map<int32_t, uint32_t> m_Shared;
};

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
// alpha combiner words of the fixed-function generator, and its constant colour.
struct TexEnvDescription
{
    int32_t textureProperty;
    int32_t textureDimension;
    uint32_t colorCombiner;
    uint32_t alphaCombiner;
    ColorPropertyRef constantColor;
    uint32_t reserved;
};

// The stage's texture environment for the device: this sheet's, then the global sheet's.
inline const TexEnv* GetTexEnvForDevice(const TexEnvDescription& stage, const PropertySheet& sheet)
{
    int source = 0;
    return sheet.LookupTexEnv(stage.textureProperty, stage.textureDimension, source);
}

// A pass's bound texture property resolved against a sheet, then the global sheet: its texture
// ID and texture-coordinate generation mode, both -1 when the property is not found.
struct PropertyBinding
{
    static void LookupInSheet(const TexEnvDescription& stage, int32_t& textureID, int32_t& texGen,
                              const PropertySheet& sheet)
    {
        int source = 0;
        const TexEnv* environment = sheet.LookupTexEnv(stage.textureProperty, stage.textureDimension, source);
        const bool found = source == kPropertyFromSheet || source == kPropertyFromGlobalSheet;
        textureID = found ? environment->textureID : -1;
        texGen = found ? environment->texGen : -1;
    }
};

struct SubProgram;
}
