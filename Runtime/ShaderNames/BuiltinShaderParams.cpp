// The built-in shader parameter names, their maps and the semantic lookup.

#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

namespace
{
// Position is meaning: the enumerators in the header are places in this list, so kShaderVecTime,
// 63, must stay "_Time". Inserting a name shifts each later one and needs the enumerators, the
// alias indices and the count changed with it. A name too many fails to compile, and so does one
// too few, since the null left at the end can't become a string_view in the constant map.
constexpr const char* kBuiltinVectorNames[kBuiltinVectorCount] = {
    "ovrin_LightColor0", "ovrin_LightColor1", "ovrin_LightColor2", "ovrin_LightColor3", "ovrin_LightColor4",
    "ovrin_LightColor5", "ovrin_LightColor6", "ovrin_LightColor7", "ovrin_LightPosition0", "ovrin_LightPosition1",
    "ovrin_LightPosition2", "ovrin_LightPosition3", "ovrin_LightPosition4", "ovrin_LightPosition5",
    "ovrin_LightPosition6", "ovrin_LightPosition7", "ovrin_SpotDirection0", "ovrin_SpotDirection1",
    "ovrin_SpotDirection2", "ovrin_SpotDirection3", "ovrin_SpotDirection4", "ovrin_SpotDirection5",
    "ovrin_SpotDirection6", "ovrin_SpotDirection7", "ovrin_LightAtten0", "ovrin_LightAtten1", "ovrin_LightAtten2",
    "ovrin_LightAtten3", "ovrin_LightAtten4", "ovrin_LightAtten5", "ovrin_LightAtten6", "ovrin_LightAtten7",
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange", "ovrin_Ambient",
    "ovrin_LightmapFade", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
    "_LightShadowData", "ovrin_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar", "ovrin_ShadowSplitSpheres0",
    "ovrin_ShadowSplitSpheres1", "ovrin_ShadowSplitSpheres2", "ovrin_ShadowSplitSpheres3", "ovrin_ShadowSplitSqRadii",
    "ovrin_ShadowFadeCenterAndType", "ovrin_SHAr", "ovrin_SHAg", "ovrin_SHAb", "ovrin_SHBr", "ovrin_SHBg",
    "ovrin_SHBb", "ovrin_SHC", "_Time", "_SinTime", "_CosTime", "_PiTime", "ovrin_DeltaTime", "ovrin_4LightPosX0",
    "ovrin_4LightPosY0", "ovrin_4LightPosZ0", "ovrin_4LightAtten0", "ovrin_LightmapST", "ovrin_FogStart",
    "ovrin_FogEnd", "ovrin_FogDensity", "ovrin_FogColor", "ovrin_ColorSpaceGrey", "ovrin_NPOTScale",
    "ovrin_CameraWorldClipPlanes0", "ovrin_CameraWorldClipPlanes1", "ovrin_CameraWorldClipPlanes2",
    "ovrin_CameraWorldClipPlanes3", "ovrin_CameraWorldClipPlanes4", "ovrin_CameraWorldClipPlanes5",
    "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
    "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize",
    "ovrin_Lightmap_TexelSize", "ovrin_LightmapInd_TexelSize", "ovrin_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
    "ovrin_RandomRotation16_TexelSize", "_glesFFColor", "_glesTextureEnvColor0", "_glesTextureEnvColor1",
    "_glesTextureEnvColor2", "_glesTextureEnvColor3", "_glesTextureEnvColor4", "_glesTextureEnvColor5",
    "_glesTextureEnvColor6", "_glesTextureEnvColor7", "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient",
    "_glesFrontMaterial.diffuse", "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess",
    "_glesAlphaTestReference", "_glesFogColor", "_glesFogParams"};

// Entries 2, 9 and 13 have no enumerator in the header but still hold their places; dropping one
// would move the projector and light matrices off their indices.
constexpr const char* kBuiltinMatrixNames[kBuiltinMatrixCount] = {
    "ovrin_MatrixV",       "glstate_matrix_projection", "ovrin_MatrixVP",      "_WorldToCamera",
    "_CameraToWorld",      "_World2Shadow",             "_World2Shadow1",      "_World2Shadow2",
    "_World2Shadow3",      "ovrin_LightmapMatrix",      "_Projector",          "_ProjectorDistance",
    "_ProjectorClip",      "_GUIClipTextureMatrix",     "_LightMatrix0"};

// The eight texture matrices follow each other from index 6, so texture n is at 6 + n and the
// last, texture 7, at 13.
constexpr const char* kBuiltinStateMatrixNames[kBuiltinStateMatrixCount] = {
    "glstate_matrix_mvp",      "glstate_matrix_modelview0",           "_Object2World",
    "_World2Object",           "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0", "glstate_matrix_texture1",             "glstate_matrix_texture2",
    "glstate_matrix_texture3", "glstate_matrix_texture4",             "glstate_matrix_texture5",
    "glstate_matrix_texture6", "glstate_matrix_texture7",             "_glesNormalMatrix"};

// Both spellings, such as "gray" at 3 and "grey" at 4, are entries of their own, not aliases. The
// _TexelSize vectors follow the same order from vector 85 for the first twelve, but two others
// come next, so texture 11 pairs with vector 96 and texture 12 with 99.
constexpr const char* kBuiltinTextureNames[kBuiltinTextureCount] = {
    "white",    "black",          "red",               "gray",
    "grey",     "grayscaleRamp",  "greyscaleRamp",     "bump",
    "lightmap", "ovrin_Lightmap", "ovrin_LightmapInd", "ovrin_LightmapThird",
    "_DitherMaskLOD", "ovrin_RandomRotation16"};

// Uses the header's constant, so the table and code that compares against that constant agree on
// the spelling.
constexpr const char* kBuiltinInstanceVectorNames[kBuiltinInstanceVectorCount] = {kBuiltinObjectScaleName};

// An extra name for an entry that is already in a table. It works one way: looking it up gives the
// index, but asking for the name of that index gives the table's own spelling.
struct BuiltinAlias
{
    const char* name;
    // A place in the table the alias belongs to, written as a plain number, so nothing ties it to
    // the entry if the table is reordered.
    int index;
};

// Older names of the first four lights and of the shadow matrices.
constexpr BuiltinAlias kBuiltinVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},        {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24},   {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19}};

// Two aliases share index 5, the unnumbered "_World2Shadow". "ovrin_World2Shadow2" finds 7, and
// BuiltinMatrixParamName(7) answers "_World2Shadow2".
constexpr BuiltinAlias kBuiltinMatrixAliases[] = {{"ovrin_World2Shadow", 5},
                                              {"ovrin_World2Shadow0", 5},
                                              {"ovrin_World2Shadow1", 6},
                                              {"ovrin_World2Shadow2", 7},
                                              {"ovrin_World2Shadow3", 8}};

// Count is deduced from the array, so the bound follows the table. The -1 of a failed lookup may
// be passed straight in and gives null.
template <int Count> const char* NameAt(const char* const (&names)[Count], int index)
{
    return index >= 0 && index < Count ? names[index] : nullptr;
}

// A name map: (name, index) pairs sorted by name at compile time, searched by halving. Every
// parameter name a program declares and every new property name is looked up here (a scan of the
// 134 vector names cost more than the rest of adding the parameter); being constant, the maps need
// no making, no freeing and no lock, whichever thread asks first.
using BuiltinNamePair = std::pair<std::string_view, int>;

// Without aliases Count is deduced and the rest defaults. With aliases the caller must spell out
// both counts, because the alias list arrives as a pointer that carries no length.
template <size_t Count, size_t AliasCount = 0>
constexpr std::array<BuiltinNamePair, Count + AliasCount> SortedBuiltinNames(const char* const (&names)[Count],
                                                                            const BuiltinAlias* aliases = nullptr)
{
    std::array<BuiltinNamePair, Count + AliasCount> pairs{};
    // The index is stored beside the name before sorting, which is what keeps the table position
    // once the order is lost.
    for (size_t i = 0; i < Count; ++i)
        pairs[i] = {names[i], static_cast<int>(i)};
    // With no aliases the count is 0, so the null default pointer is never read.
    for (size_t i = 0; i < AliasCount; ++i)
        pairs[Count + i] = {aliases[i].name, aliases[i].index};
    // Pairs compare by name first and by index only for equal names, which agrees with the
    // name-only order the search uses.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// Expects sorted pairs: equal names are then neighbours, and one pass over adjacent entries is
// enough.
template <size_t Size> constexpr bool NamesAreDistinct(const std::array<BuiltinNamePair, Size>& pairs)
{
    for (size_t i = 1; i < Size; ++i)
        if (pairs[i - 1].first == pairs[i].first)
            return false;
    return true;
}

constexpr auto kStateMatrixMap = SortedBuiltinNames(kBuiltinStateMatrixNames);
constexpr auto kInstanceVectorMap = SortedBuiltinNames(kBuiltinInstanceVectorNames);
// 118 table names and 16 aliases make the 134 pairs. The views point at string literals, which
// live as long as the program.
constexpr auto kVectorMap =
    SortedBuiltinNames<kBuiltinVectorCount, std::size(kBuiltinVectorAliases)>(kBuiltinVectorNames, kBuiltinVectorAliases);
constexpr auto kMatrixMap =
    SortedBuiltinNames<kBuiltinMatrixCount, std::size(kBuiltinMatrixAliases)>(kBuiltinMatrixNames, kBuiltinMatrixAliases);
constexpr auto kTextureMap = SortedBuiltinNames(kBuiltinTextureNames);
// A name present twice would always resolve to its lowest index and hide the other entry, so a
// clash between a table name and an alias stops the build. The instance map has a single name and
// can't clash.
static_assert(NamesAreDistinct(kStateMatrixMap) && NamesAreDistinct(kVectorMap) && NamesAreDistinct(kMatrixMap) &&
              NamesAreDistinct(kTextureMap));

// The path behind the five Find methods; the caller's index is written only on a hit.
template <size_t Size> bool FindBuiltinName(const std::array<BuiltinNamePair, Size>& map, std::string_view name, int& index)
{
    // Finds the first name not below the key, which need not be the key: "_Tim" lands on "_Time".
    // Hence the equality test next, after the end test, since the end can't be dereferenced.
    const auto found = std::lower_bound(map.begin(), map.end(), name,
                                        [](const BuiltinNamePair& pair, std::string_view key) { return pair.first < key; });
    if (found == map.end() || found->first != name)
        return false;
    index = found->second;
    return true;
}
}

const char* BuiltinShaderVectorName(int index)
{
    return NameAt(kBuiltinVectorNames, index);
}

const char* BuiltinMatrixParamName(int index)
{
    return NameAt(kBuiltinMatrixNames, index);
}

const char* BuiltinTextureName(int index)
{
    return NameAt(kBuiltinTextureNames, index);
}

const char* BuiltinStateMatrixName(int index)
{
    return NameAt(kBuiltinStateMatrixNames, index);
}

const char* BuiltinInstanceVectorName(int index)
{
    return NameAt(kBuiltinInstanceVectorNames, index);
}

bool BuiltinShaderParams::FindVectorParam(std::string_view name, int& index)
{
    return FindBuiltinName(kVectorMap, name, index);
}

bool BuiltinShaderParams::FindMatrixParam(std::string_view name, int& index)
{
    return FindBuiltinName(kMatrixMap, name, index);
}

bool BuiltinShaderParams::FindTextureParam(std::string_view name, int& index)
{
    return FindBuiltinName(kTextureMap, name, index);
}

bool BuiltinShaderParams::FindStateMatrixParam(std::string_view name, int& index)
{
    return FindBuiltinName(kStateMatrixMap, name, index);
}

bool BuiltinShaderParams::FindInstanceVectorParam(std::string_view name, int& index)
{
    return FindBuiltinName(kInstanceVectorMap, name, index);
}

// Aliases count as well: "glstate_light1_position" answers 9, the index of "ovrin_LightPosition1".
int FindBuiltinShaderVector(std::string_view name)
{
    // The lookup leaves the index alone on a miss, so this starting value is the answer for an
    // unknown name.
    int index = -1;
    BuiltinShaderParams::FindVectorParam(name, index);
    return index;
}

int FindBuiltinStateMatrix(std::string_view name)
{
    int index = -1;
    BuiltinShaderParams::FindStateMatrixParam(name, index);
    return index;
}

namespace
{
// Splits a property ID into table and index for the three functions below. 0x4000003F carries the
// vector flag and index 63, "_Time"; asked for as a matrix or a texture it gives -1. An ID with
// both top bits clear belongs to none of the tables.
int BuiltinIndexOfProperty(int32_t id, int32_t flag, int count)
{
    // -1 has all bits set and so would pass for a texture ID by its top bits; it is turned away
    // first.
    if (id == -1 || (id & kBuiltinPropertyFlagMask) != flag)
        return -1;
    // Clearing the top two bits also clears the sign, so the index can't be negative and only the
    // upper bound needs a test.
    const int index = id & ~kBuiltinPropertyFlagMask;
    return index < count ? index : -1;
}
}

int BuiltinVectorOfProperty(int32_t id)
{
    return BuiltinIndexOfProperty(id, kBuiltinVectorPropertyFlag, kBuiltinVectorCount);
}

int BuiltinMatrixOfProperty(int32_t id)
{
    return BuiltinIndexOfProperty(id, kBuiltinMatrixPropertyFlag, kBuiltinMatrixCount);
}

// 0xC0000007 gives 7, "bump"; 0xC000000E gives -1, as 14 is one past the last texture.
int BuiltinTextureOfProperty(int32_t id)
{
    return BuiltinIndexOfProperty(id, kBuiltinTexturePropertyFlag, kBuiltinTextureCount);
}

std::string CopyAndFoldString(const std::string& text)
{
    std::string folded = text;
    // Bytes from 0x80 up fall outside a to z whether char is signed or not, so UTF-8 sequences
    // come through intact.
    for (char& c : folded)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

// The name must not be null, since a std::string is built from it.
int FindBuiltinNameIndex(const char* semantic)
{
    static const char* const kChannels[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
    const std::string folded = CopyAndFoldString(semantic);
    // Whole names are compared, so "texcoord1" folds and gives 4, not 3, while "TEXCOORD0" matches
    // nothing and gives -1. The bound is the length of kChannels, whose order is the channel
    // numbering, and must change with it.
    for (int channel = 0; channel < 6; ++channel)
        if (folded == kChannels[channel])
            return channel;
    return -1;
}
