#pragma once
// The built-in shader parameters: their names in the index order in which the graphics device
// keeps their values, the five name maps through which a property or program parameter name is
// recognised as one of them, and the vertex-input semantic lookup.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kBuiltinVectorCount = 118;
inline constexpr int kBuiltinMatrixCount = 15;
inline constexpr int kBuiltinStateMatrixCount = 15;
inline constexpr int kBuiltinTextureCount = 14;
inline constexpr int kBuiltinInstanceVectorCount = 1;

enum BuiltinVectorIndex
{
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0 = 33,
    kShaderVecPixelLightColor0 = 34, // "_LightColor0": the forward passes' one per-pixel light
    kShaderVecWorldSpaceCameraPos = 35,
    kShaderVecProjectionParams = 36,
    kShaderVecScreenParams = 37,
    kShaderVecZBufferParams = 38,
    kShaderVecLightPositionRange = 39,
    kShaderVecAmbient = 40,
    kShaderVecLightmapFade = 41,
    kShaderVecShadowOffsets0 = 42, // then 1 to 3
    kShaderVecLightShadowData = 46,
    kShaderVecLightShadowBias = 47,
    kShaderVecLightSplitsNear = 48,
    kShaderVecLightSplitsFar = 49,
    kShaderVecShadowSplitSpheres0 = 50, // then 1 to 3
    kShaderVecShadowSplitSqRadii = 54,
    kShaderVecShadowFadeCenterAndType = 55,
    kShaderVecSHAr = 56, // then SHAg, SHAb, SHBr, SHBg, SHBb, SHC
    kShaderVecSHC = 62,
    kShaderVecTime = 63,
    kShaderVecSinTime = 64,
    kShaderVecCosTime = 65,
    kShaderVecPiTime = 66,
    kShaderVecDeltaTime = 67,
    kShaderVec4LightPosX0 = 68, // then 4LightPosY0, 4LightPosZ0, 4LightAtten0
    kShaderVec4LightAtten0 = 71,
    kShaderVecFogStart = 73,
    kShaderVecFogEnd = 74,
    kShaderVecFogDensity = 75,
    kShaderVecFogColor = 76,
    kShaderVecColorSpaceGrey = 77,
    kShaderVecCameraWorldClipPlanes0 = 79,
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
    kShaderMatWorldToCamera = 3,
    kShaderMatCameraToWorld = 4,
    kShaderMatWorldToShadow = 5, // then 1 to 3
    kShaderMatProjector = 10,
    kShaderMatProjectorDistance = 11,
    kShaderMatProjectorClip = 12,
    kShaderMatLightMatrix0 = 14,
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

// The name of a built-in by its index, or null outside the table.
const char* BuiltinShaderVectorName(int index);
const char* BuiltinMatrixParamName(int index);
const char* BuiltinTextureName(int index);
const char* BuiltinStateMatrixName(int index);
const char* BuiltinInstanceVectorName(int index);

// The five name maps. Lookups are exact and case-sensitive; an alias answers the index of the
// entry it stands for. The maps are constants, so any thread may ask at any time.
class BuiltinShaderParams
{
public:
    // True and the index when the name is in the map; the index is written only then.
    static bool FindVectorParam(std::string_view name, int& index);
    static bool FindMatrixParam(std::string_view name, int& index);
    static bool FindTextureParam(std::string_view name, int& index);
    static bool FindStateMatrixParam(std::string_view name, int& index);
    static bool FindInstanceVectorParam(std::string_view name, int& index);
};

// The built-in vector / state-matrix index of a name, or -1.
int FindBuiltinShaderVector(std::string_view name);
int FindBuiltinStateMatrix(std::string_view name);

// The one per-draw vector: the object scale.
inline constexpr const char* kBuiltinObjectScaleName = "ovrin_Scale";

// Property IDs of built-ins carry their table in the top two bits over their index, so a device
// finds the value without a name lookup: 01 vectors, 10 matrices, 11 textures (-1 is no ID).
inline constexpr int32_t kBuiltinVectorPropertyFlag = 0x40000000;
inline constexpr int32_t kBuiltinMatrixPropertyFlag = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t kBuiltinTexturePropertyFlag = static_cast<int32_t>(0xC0000000u);
inline constexpr int32_t kBuiltinPropertyFlagMask = static_cast<int32_t>(0xC0000000u);

// The built-in vector / matrix / texture index of a property ID, or -1.
int BuiltinVectorOfProperty(int32_t id);
int BuiltinMatrixOfProperty(int32_t id);
int BuiltinTextureOfProperty(int32_t id);

// The mesh channel of a vertex semantic name, compared after folding ASCII a-z to upper case:
// 0 "VERTEX", 1 "NORMAL", 2 "COLOR", 3 "TEXCOORD", 4 "TEXCOORD1", 5 "TANGENT"; -1 for any other.
int FindBuiltinNameIndex(const char* semantic);

// A copy with ASCII a-z upper-cased and every other byte as it was (whatever the C locale says).
std::string CopyAndFoldString(const std::string& text);
