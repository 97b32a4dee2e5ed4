#pragma once
// A material's saved property values (serialized as "m_SavedProperties") and their passage to and
// from the runtime property sheet it draws with, colours converted for linear rendering.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Serialize/TransferTraits.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Texture;
namespace Fragmora
{
class PropertySheet;
}

// sRGB to linear for one channel, and back.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

// The project's colour space: 1 linear, 0 gamma. Asked each time; the player settings install it.
using ColorSpaceQuery = int (*)();
void SetColorSpaceQuery(ColorSpaceQuery query);
int QueryPlayerColorSpace();

struct OvrinTexEnv
{
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    PPtr<Texture> m_Texture;

    static const char* GetTypeString() { return "OvrinTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class OvrinPropertySheet
{
public:
    using TexEnvMap = std::map<int32_t, OvrinTexEnv>;
    using FloatMap = std::map<int32_t, float>;
    using ColorMap = std::map<int32_t, ColorRGBAf>;

    // The saved values onto a sheet holding the shader's defaults: only properties the sheet has.
    void AssignToPropertySheet(Fragmora::PropertySheet& sheet) const;
    // Every property of the sheet this form lacks (not the textures' _ST and _TexelSize vectors);
    // true when one was added.
    bool AddMissingFromSheet(const Fragmora::PropertySheet& sheet);
    // The other form's entries whose ids this form lacks.
    void AddMissingFrom(const OvrinPropertySheet& other);
    // The other form's entries for the properties both sheets hold, over this form's own.
    void TakeSharedFrom(const OvrinPropertySheet& other, const Fragmora::PropertySheet& ours,
                        const Fragmora::PropertySheet& theirs);
    OvrinTexEnv& GetOrAddTexEnv(int32_t id) { return m_TexEnvs[id]; }
    ColorRGBAf& GetOrAddColor(int32_t id) { return m_Colors.try_emplace(id, 0.0f, 0.0f, 0.0f, 0.0f).first->second; }

    // The entries of a map by property name, bytes compared unsigned, a prefix first.
    std::vector<std::pair<int32_t, OvrinTexEnv>> SortedTexEnvs() const;
    std::vector<std::pair<int32_t, float>> SortedFloats() const;
    std::vector<std::pair<int32_t, ColorRGBAf>> SortedColors() const;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

    static const char* GetTypeString() { return "OvrinPropertySheet"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
