#pragma once
// The render state a parsed pass carries, its value forms, vertex channel bindings and texture
// stages. Every block of a shader text works on a copy of the enclosing block's state.

#include "Runtime/Shaders/Fragmora/ParserServices.h"
#include "Runtime/Shaders/Fragmora/ShaderTags.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Fragmora
{
class ParserProgram;

// A literal, or a material property (property not -1) that supplies the value when the pass is
// applied. Enumerations are stored as the float of their code.
// Plain data (no member defaults), so the parser's value stack can hold it.
struct FloatOrProperty
{
    float value;
    int32_t property;

    static FloatOrProperty Literal(float value) { return {value, -1}; }
    static FloatOrProperty Property(int32_t id) { return {0.0f, id}; }
    bool operator==(const FloatOrProperty&) const = default;
};

// Four components r, g, b, a, each a literal or a float property, and a whole-colour property
// that wins over them.
struct ColorOrProperty
{
    FloatOrProperty r, g, b, a;
    int32_t property;

    static ColorOrProperty Literal(float r, float g, float b, float a)
    {
        return {FloatOrProperty::Literal(r), FloatOrProperty::Literal(g), FloatOrProperty::Literal(b),
                FloatOrProperty::Literal(a), -1};
    }
    bool operator==(const ColorOrProperty&) const = default;
};

enum CompareFunction
{
    kFuncDisabled = 0,
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways
};
enum BlendFactor
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha
};
enum BlendOperation
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax // 5 to 20: the sixteen logical operations
};
enum StencilOperation
{
    kStencilKeep = 0,
    kStencilZero,
    kStencilReplace,
    kStencilIncrSat,
    kStencilDecrSat,
    kStencilInvert,
    kStencilIncrWrap,
    kStencilDecrWrap
};
enum CullMode
{
    kCullOff = 0,
    kCullFront,
    kCullBack
};
enum FogMode
{
    kFogGlobal = -1,
    kFogOff = 0,
    kFogLinear,
    kFogExp,
    kFogExp2
};
enum ColorMaterialMode
{
    kColorMaterialNone = 0,
    kColorMaterialEmission,
    kColorMaterialAmbientAndDiffuse
};
inline constexpr int kColorMaskAll = 15; // red 8, green 4, blue 2, alpha 1

// Stencil operations for a passing test, a failing stencil test and a failing depth test, then
// the compare function.
struct StencilFace
{
    FloatOrProperty pass = FloatOrProperty::Literal(kStencilKeep);
    FloatOrProperty fail = FloatOrProperty::Literal(kStencilKeep);
    FloatOrProperty zFail = FloatOrProperty::Literal(kStencilKeep);
    FloatOrProperty comp = FloatOrProperty::Literal(kFuncAlways);
    bool operator==(const StencilFace&) const = default;
};

// Input targets: 0 none, 1 vertex, 2 colour, 3 normal, 4 texcoord, 5 to 12 texcoord0 to 7,
// 13 to 28 attr0 to attr15.
inline constexpr int kInputTargetCount = 29;
inline constexpr int kInputTargetFirstAttribute = 13;

// Which mesh channel (0 vertex, 1 normal, 2 colour, 3 and 4 the uvs, 5 tangent) feeds which
// shader input target.
struct ParserChannelBindings
{
    int32_t targets[kInputTargetCount];
    uint32_t targetMask;
    uint32_t sourceMask;

    ParserChannelBindings() { Clear(); }
    // Every target -1, both masks 0.
    void Clear();
    // With the check on and a forbidden pair, records the error and changes nothing.
    void Bind(int source, int target, bool check, ShaderErrors& errors);
    // Copies every bound target of other (entry not -1) into this record.
    void Merge(const ParserChannelBindings& other);
    bool operator==(const ParserChannelBindings&) const = default;
};

// True when the pair is allowed; otherwise records "Invalid channel binding (%d to %d)" at line 0.
bool CheckChannelBinding(int source, int target, ShaderErrors& errors);

struct ParserPassState
{
    std::string name; // upper-cased
    FloatOrProperty zTest = FloatOrProperty::Literal(kFuncLEqual);
    FloatOrProperty zWrite = FloatOrProperty::Literal(1);
    FloatOrProperty alphaTestFunc = FloatOrProperty::Literal(kFuncDisabled);
    FloatOrProperty alphaTestRef = FloatOrProperty::Literal(0);
    FloatOrProperty shininess = FloatOrProperty::Literal(0);
    FloatOrProperty cull = FloatOrProperty::Literal(kCullBack);
    FloatOrProperty offsetFactor = FloatOrProperty::Literal(0);
    FloatOrProperty offsetUnits = FloatOrProperty::Literal(0);
    bool lighting = false;
    FloatOrProperty alphaToMask = FloatOrProperty::Literal(0);
    FloatOrProperty srcBlend = FloatOrProperty::Literal(kBlendOne);
    FloatOrProperty dstBlend = FloatOrProperty::Literal(kBlendZero);
    FloatOrProperty srcBlendAlpha = FloatOrProperty::Literal(kBlendOne);
    FloatOrProperty dstBlendAlpha = FloatOrProperty::Literal(kBlendZero);
    FloatOrProperty blendOp = FloatOrProperty::Literal(kBlendOpAdd);
    FloatOrProperty blendOpAlpha = FloatOrProperty::Literal(kBlendOpAdd);
    FloatOrProperty colorMask = FloatOrProperty::Literal(kColorMaskAll);
    ColorOrProperty color = ColorOrProperty::Literal(0, 0, 0, 1);
    ColorOrProperty diffuse = ColorOrProperty::Literal(0, 0, 0, 1);
    ColorOrProperty ambient = ColorOrProperty::Literal(0, 0, 0, 1);
    ColorOrProperty specular = ColorOrProperty::Literal(0, 0, 0, 1);
    ColorOrProperty emission = ColorOrProperty::Literal(0, 0, 0, 1);
    bool separateSpecular = false;
    StencilFace stencilGeneral;
    StencilFace stencilFront;
    StencilFace stencilBack;
    FloatOrProperty stencilReadMask = FloatOrProperty::Literal(255);
    FloatOrProperty stencilWriteMask = FloatOrProperty::Literal(255);
    FloatOrProperty stencilRef = FloatOrProperty::Literal(0);
    // The fog values come from global properties until a shader writes its own (MakeRootPassState).
    FloatOrProperty fogStart = FloatOrProperty::Literal(0);
    FloatOrProperty fogEnd = FloatOrProperty::Literal(0);
    FloatOrProperty fogDensity = FloatOrProperty::Literal(0);
    ColorOrProperty fogColor = ColorOrProperty::Literal(0, 0, 0, 0);
    int32_t fogMode = kFogGlobal;
    int32_t gpuProgramID = -1;
    int32_t colorMaterial = kColorMaterialNone;
    ParserChannelBindings channels;
    ShaderTagMap tags;
    int32_t lod = 0;
};

// The state at the bottom of a parse: the defaults, with the fog bound to "ovrin_FogStart",
// "ovrin_FogEnd", "ovrin_FogDensity" and "ovrin_FogColor".
ParserPassState MakeRootPassState();

struct ParserTextureStage
{
    int32_t textureProperty = -1;
    int32_t matrixProperty = -1;
    uint32_t colorCombiner = kDefaultColorCombiner;
    uint32_t alphaCombiner = kDefaultAlphaCombiner;
    ColorOrProperty constantColor = ColorOrProperty::Literal(0, 0, 0, 0);
    bool hasConstantColor = false;
};

enum ParserPassKind : int32_t
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2
};

class ParserBasePass
{
public:
    explicit ParserBasePass(ParserPassKind kind_) : kind(kind_) {}
    virtual ~ParserBasePass() = default;
    ParserBasePass(const ParserBasePass&) = delete;
    ParserBasePass& operator=(const ParserBasePass&) = delete;

    ParserPassKind kind;
};

// Program types by slot: 1 "vp", 2 "fp", 3 "gp", 4 "hp", 5 "dp"; slot 0 stays empty.
inline constexpr int kProgramSlotCount = 6;

class ParserPass : public ParserBasePass
{
public:
    explicit ParserPass(const ParserPassState& state);
    ~ParserPass() override;

    ParserPassState state;
    std::vector<ParserTextureStage> textureStages;
    std::unique_ptr<ParserProgram> programs[kProgramSlotCount];
};
}
