#pragma once
// Built-in shader parameter names and their indices into the device's built-in value record.
// Stand-in of the shader system's name tables: the indices and names the device layer uses.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>

inline constexpr int kBuiltinVectorCount = 118;
inline constexpr int kBuiltinMatrixCount = 15;
inline constexpr int kBuiltinStateMatrixCount = 15;
inline constexpr int kBuiltinTextureCount = 14;

enum BuiltinVectorIndex
{
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecProjectionParams = 36,
    kShaderVecFFColor = 101,
    kShaderVecTextureEnvColor0 = 102,
    kShaderVecFFMatEmission = 110,
    kShaderVecFFMatAmbient = 111,
    kShaderVecFFMatDiffuse = 112,
    kShaderVecFFMatSpecular = 113,
    kShaderVecFFMatShininess = 114,
    kShaderVecFFAlphaTestRef = 115,
    kShaderVecFFFogColor = 116,
    kShaderVecFFFogParams = 117,
};

enum BuiltinMatrixIndex
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
};

enum BuiltinStateMatrixIndex
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV = 1,
    kShaderInstanceMatM = 2,
    kShaderInstanceMatInvM = 3,
    kShaderInstanceMatTransMV = 4,
    kShaderInstanceMatInvTransMV = 5,
    kShaderInstanceMatTexture0 = 6,
    kShaderInstanceMatNormalMatrix = 14,
};

inline const char* BuiltinStateMatrixName(int index)
{
    static const char* const kNames[kBuiltinStateMatrixCount] = {
        "glstate_matrix_mvp",       "glstate_matrix_modelview0", "_Object2World",
        "_World2Object",            "glstate_matrix_transpose_modelview0",
        "glstate_matrix_invtrans_modelview0",
        "glstate_matrix_texture0",  "glstate_matrix_texture1",   "glstate_matrix_texture2",
        "glstate_matrix_texture3",  "glstate_matrix_texture4",   "glstate_matrix_texture5",
        "glstate_matrix_texture6",  "glstate_matrix_texture7",   "_glesNormalMatrix"};
    return index >= 0 && index < kBuiltinStateMatrixCount ? kNames[index] : nullptr;
}

// The index of a name in a table of Count names (null entries have none; a name that repeated
// keeps its first index), or -1. By hash: every parameter name a program declares is looked up
// in the tables, and comparing it with each of their names in turn cost more than the rest of
// adding the parameter.
template <const char* (*NameOf)(int), int Count> int FindBuiltinName(std::string_view name)
{
    static const std::unordered_map<std::string_view, int> kIndices = [] {
        std::unordered_map<std::string_view, int> indices;
        for (int i = 0; i < Count; ++i)
            if (const char* builtin = NameOf(i))
                indices.emplace(builtin, i);
        return indices;
    }();
    const auto found = kIndices.find(name);
    return found != kIndices.end() ? found->second : -1;
}

// The state-matrix index of a name, or -1.
inline int FindBuiltinStateMatrix(std::string_view name)
{
    return FindBuiltinName<BuiltinStateMatrixName, kBuiltinStateMatrixCount>(name);
}

// The one per-draw vector: the object scale.
inline constexpr const char* kBuiltinObjectScaleName = "ovrin_Scale";

inline bool IsBuiltinPerDrawVector(const char* name)
{
    return std::strcmp(name, kBuiltinObjectScaleName) == 0;
}

inline const char* BuiltinTextureName(int index)
{
    static const char* const kNames[kBuiltinTextureCount] = {
        "white",   "black",          "red",               "gray",
        "grey",    "grayscaleRamp",  "greyscaleRamp",     "bump",
        "lightmap", "ovrin_Lightmap", "ovrin_LightmapInd", "ovrin_LightmapThird",
        "_DitherMaskLOD", "ovrin_RandomRotation16"};
    return index >= 0 && index < kBuiltinTextureCount ? kNames[index] : nullptr;
}

// The names of the built-in vectors the device fills (null for indices without one). Lights use
// eight slots per kind; the fixed-function values are the generated programs' own uniforms.
inline const char* BuiltinShaderVectorName(int index)
{
    static const std::string* const kNames = [] {
        static std::string names[kBuiltinVectorCount];
        for (int light = 0; light < 8; ++light)
        {
            std::string n = std::to_string(light);
            names[kShaderVecLightColor0 + light] = "ovrin_LightColor" + n;
            names[kShaderVecLightPosition0 + light] = "ovrin_LightPosition" + n;
            names[kShaderVecSpotDirection0 + light] = "ovrin_SpotDirection" + n;
            names[kShaderVecLightAtten0 + light] = "ovrin_LightAtten" + n;
            names[kShaderVecTextureEnvColor0 + light] = "_glesTextureEnvColor" + n;
        }
        names[kShaderVecLightModelAmbient] = "glstate_lightmodel_ambient";
        names[kShaderVecFFColor] = "_glesFFColor";
        names[kShaderVecFFMatEmission] = "_glesFrontMaterial.emission";
        names[kShaderVecFFMatAmbient] = "_glesFrontMaterial.ambient";
        names[kShaderVecFFMatDiffuse] = "_glesFrontMaterial.diffuse";
        names[kShaderVecFFMatSpecular] = "_glesFrontMaterial.specular";
        names[kShaderVecFFMatShininess] = "_glesFrontMaterial.shininess";
        names[kShaderVecFFAlphaTestRef] = "_glesAlphaTestReference";
        names[kShaderVecFFFogColor] = "_glesFogColor";
        names[kShaderVecFFFogParams] = "_glesFogParams";
        return names;
    }();
    if (index < 0 || index >= kBuiltinVectorCount || kNames[index].empty())
        return nullptr;
    return kNames[index].c_str();
}

// The built-in vector index of a name, or -1 (every property name is looked up here first).
inline int FindBuiltinShaderVector(std::string_view name)
{
    return FindBuiltinName<BuiltinShaderVectorName, kBuiltinVectorCount>(name);
}

// Property IDs of built-in vectors carry bit 30 over their index, so a device finds the value
// without a name lookup.
inline constexpr int32_t kBuiltinVectorPropertyFlag = 0x40000000;

// The built-in vector index of a property ID, or -1.
inline int BuiltinVectorOfProperty(int32_t id)
{
    return id >= kBuiltinVectorPropertyFlag && id < kBuiltinVectorPropertyFlag + kBuiltinVectorCount
               ? id - kBuiltinVectorPropertyFlag
               : -1;
}

// The mesh channel of a vertex semantic name (case-insensitive): 0 vertex, 1 normal, 2 colour,
// 3 and 4 the texture coordinates, 5 tangent; -1 for any other name.
inline int FindBuiltinNameIndex(const char* semantic)
{
    static const char* const kChannels[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
    for (int channel = 0; channel < 6; ++channel)
        if (strcasecmp(semantic, kChannels[channel]) == 0)
            return channel;
    return -1;
}
