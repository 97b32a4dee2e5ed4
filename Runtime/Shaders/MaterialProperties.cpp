// Saved material properties: applying them to a runtime sheet, filling them from one, and their
// serialized form with entries ordered by property name.

#include "Runtime/Shaders/MaterialProperties.h"

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TexEnv.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace
{
// Moves saved material values between three forms: maps keyed by property id, the runtime sheet
// used for drawing, and a stored form keyed by name. For a build, AddMissingFromSheet first fills
// gaps in the maps from the shader's default sheet, then AssignToPropertySheet writes the maps
// over a new sheet, converting colors when the installed query reports linear space. The maps keep
// colors unconverted, so builds can be repeated without the values drifting.
ColorSpaceQuery g_ColorSpaceQuery = nullptr;
constexpr int kLinearColorSpace = 1;

// A property id as it is stored: a record holding its name's text.
struct SerializedPropertyName
{
    std::string name;

    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferAlignedString(transfer, name, "name");
    }
};

// Byte order of the names, unsigned, a prefix first: what strcmp gives.
struct NameOrder
{
    // By byte order _Color comes before _Color2, and _Z before _a, since upper case letters have
    // the lower codes.
    bool operator()(const SerializedPropertyName& a, const SerializedPropertyName& b) const
    {
        return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
    }
};

const char* PropertyName(int32_t id)
{
    return Fragmora::FastPropertyName{id}.GetName();
}

template <class Value> std::vector<std::pair<int32_t, Value>> SortedByName(const std::map<int32_t, Value>& map)
{
    std::vector<std::pair<int32_t, Value>> sorted(map.begin(), map.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return std::strcmp(PropertyName(a.first), PropertyName(b.first)) < 0;
    });
    return sorted;
}

// One saved map as the file holds it: keyed by names in name order; reading keeps the first of
// two entries of one name.
template <class TransferFunction, class Value>
void TransferSavedMap(TransferFunction& transfer, std::map<int32_t, Value>& map, const char* name)
{
    // The stored keys are names, so the data does not depend on id numbers: writing turns ids into
    // names, and reading asks PropertyID for the id of a name.
    std::map<SerializedPropertyName, Value, NameOrder> byName;
    if constexpr (!TransferFunction::IsReading())
        for (const auto& [id, value] : map)
            byName.emplace(SerializedPropertyName{PropertyName(id)}, value);
    transfer.Transfer(byName, name);
    if constexpr (TransferFunction::IsReading())
    {
        // Entries held before the read are dropped, so a property absent from the data does not
        // survive from an earlier state.
        map.clear();
        for (const auto& [key, value] : byName)
            map.emplace(Fragmora::PropertyID(key.name.c_str()), value);
    }
}
} // namespace

// The input is not clamped: 0.5 gives about 0.214, and 2 gives about 5.28 by the plain power.
float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    // The exponent is close to 1/2.4, so this undoes GammaToLinearSpace nearly but not exactly:
    // 0.214 gives about 0.5.
    if (value <= 1.0f)
        return 1.055f * std::pow(value, 0.41666f) - 0.055f;
    return std::pow(value, 0.41666f);
}

void SetColorSpaceQuery(ColorSpaceQuery query)
{
    g_ColorSpaceQuery = query;
}

// Without a query the answer is 0, which is not the linear value, so colors are left unconverted.
int QueryPlayerColorSpace()
{
    return g_ColorSpaceQuery != nullptr ? g_ColorSpaceQuery() : 0;
}

template <class TransferFunction> void OvrinTexEnv::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Texture);
    transfer.Transfer(m_Scale, "m_Scale", 0x200000);
    transfer.Transfer(m_Offset, "m_Offset", 0x200000);
}

template <class TransferFunction> void OvrinPropertySheet::Transfer(TransferFunction& transfer)
{
    TransferSavedMap(transfer, m_TexEnvs, "m_TexEnvs");
    TransferSavedMap(transfer, m_Floats, "m_Floats");
    TransferSavedMap(transfer, m_Colors, "m_Colors");
}

// The material's transfers run it from their own file.
template void OvrinPropertySheet::Transfer(BinaryReadTransfer&);
template void OvrinPropertySheet::Transfer(BinaryWriteTransfer&);
template void OvrinPropertySheet::Transfer(PPtrRemapTransfer&);
template void OvrinPropertySheet::Transfer(TypeTreeBuilder&);

// Walks the sheet's ids and not the saved ones, so a saved value the shader does not declare is
// passed over and stays in its map.
void OvrinPropertySheet::AssignToPropertySheet(Fragmora::PropertySheet& sheet) const
{
    for (const auto& [id, value] : sheet.GetFloats())
    {
        const auto saved = m_Floats.find(id);
        if (saved != m_Floats.end())
            sheet.SetFloat(id, saved->second);
    }
    const bool linear = QueryPlayerColorSpace() == kLinearColorSpace;
    // The ids are collected first so that the writes below do not change the map while it is
    // walked.
    std::vector<int32_t> vectorIDs;
    for (const auto& [id, value] : sheet.GetVectors())
        vectorIDs.push_back(id);
    for (int32_t id : vectorIDs)
    {
        const auto saved = m_Colors.find(id);
        if (saved == m_Colors.end())
            continue;
        ColorRGBAf color = saved->second;
        if (linear && sheet.IsColorProperty(id))
            color = ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                               color.a);
        sheet.SetVectorComponents(id, color.r, color.g, color.b, color.a);
    }
    std::vector<int32_t> textureIDs;
    for (const auto& [id, entry] : sheet.GetTexEnvs())
        textureIDs.push_back(id);
    for (int32_t id : textureIDs)
    {
        const auto saved = m_TexEnvs.find(id);
        if (saved == m_TexEnvs.end())
            continue;
        const OvrinTexEnv& env = saved->second;
        // Textures show in environments through the view each keeps.
        Fragmora::TexEnvTexture* texture = Fragmora::TexEnvTextureOrNull(env.m_Texture.Resolve());
        // An entry whose texture is missing is written too, with a null view, so its scale and
        // offset still reach the sheet.
        sheet.SetTextureWithScaleOffset(id, texture, env.m_Scale.x, env.m_Scale.y, env.m_Offset.x, env.m_Offset.y);
    }
}

bool OvrinPropertySheet::AddMissingFromSheet(const Fragmora::PropertySheet& sheet)
{
    bool added = false;
    // An existing entry is left alone and emplace reports false, so added turns true once at least
    // one default was new.
    for (const auto& [id, value] : sheet.GetFloats())
        added |= m_Floats.emplace(id, value).second;
    // A texture's scale-offset and texel-size vectors can sit among the sheet's vectors. They are
    // recognized by the address of their floats and skipped, or they would be saved as colors
    // beside the texture's own entry.
    std::set<const float*> companions;
    for (const auto& [id, entry] : sheet.GetTexEnvs())
    {
        companions.insert(entry.scaleOffset);
        companions.insert(entry.texelSize);
    }
    for (const auto& [id, vector] : sheet.GetVectors())
    {
        if (companions.count(vector.values) != 0)
            continue;
        added |= m_Colors.emplace(id, ColorRGBAf(vector.values[0], vector.values[1], vector.values[2], vector.values[3]))
                     .second;
    }
    for (const auto& [id, entry] : sheet.GetTexEnvs())
    {
        // Takes over the scale and offset but not the texture; without a scaleOffset the new entry
        // keeps the defaults of its type.
        OvrinTexEnv env;
        if (entry.scaleOffset != nullptr) // (scale x, scale y, offset x, offset y)
        {
            env.m_Scale = Vector2f(entry.scaleOffset[0], entry.scaleOffset[1]);
            env.m_Offset = Vector2f(entry.scaleOffset[2], entry.scaleOffset[3]);
        }
        added |= m_TexEnvs.emplace(id, env).second;
    }
    return added;
}

// Map insert skips keys already present: with id 7 at 0.8 here, and 7 at 0.5 and 9 at 1 in the
// other, the result is 7 at 0.8 and 9 at 1.
void OvrinPropertySheet::AddMissingFrom(const OvrinPropertySheet& other)
{
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}

void OvrinPropertySheet::TakeSharedFrom(const OvrinPropertySheet& other, const Fragmora::PropertySheet& ours,
                                        const Fragmora::PropertySheet& theirs)
{
    // Here the other's value wins, unlike in AddMissingFrom. If both sheets have id 7 and just
    // theirs has id 9, then 7 is replaced, or added when absent, and 9 is ignored.
    auto take = [&](auto& mine, const auto& given) {
        for (const auto& [id, value] : given)
            if (ours.HasProperty(id) && theirs.HasProperty(id))
                mine.insert_or_assign(id, value);
    };
    take(m_Floats, other.m_Floats);
    take(m_Colors, other.m_Colors);
    take(m_TexEnvs, other.m_TexEnvs);
}

// Returns copies in name order, as the map itself is ordered by id; later changes to the map do
// not show in them.
std::vector<std::pair<int32_t, OvrinTexEnv>> OvrinPropertySheet::SortedTexEnvs() const
{
    return SortedByName(m_TexEnvs);
}

std::vector<std::pair<int32_t, float>> OvrinPropertySheet::SortedFloats() const
{
    return SortedByName(m_Floats);
}

std::vector<std::pair<int32_t, ColorRGBAf>> OvrinPropertySheet::SortedColors() const
{
    return SortedByName(m_Colors);
}
