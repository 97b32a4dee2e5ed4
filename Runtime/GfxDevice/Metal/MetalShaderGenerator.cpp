#include "Runtime/GfxDevice/Metal/MetalShaderGenerator.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Metal/MetalStateObjects.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/ShaderNames/TextureCombinerState.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <vector>

namespace
{
using Key = MetalFixedFunctionKey;

const int kNormalChannel = 1;

std::string Num(int value)
{
    return std::to_string(value);
}

bool Has(const Key& key, uint16_t flag)
{
    return (key.flags & flag) != 0;
}

// Lighting without colour material reads no vertex colour at all.
bool LitWithoutColorMaterial(const Key& key)
{
    return (key.flags & (Key::kLighting | Key::kColorMaterialAmbientDiffuse | Key::kColorMaterialEmission)) ==
           Key::kLighting;
}

bool Transforms(const Key& key, int unit)
{
    return (key.textureMatrixBits >> (2 * unit)) & 1;
}

bool Projects(const Key& key, int unit)
{
    return (key.textureMatrixBits >> (2 * unit + 1)) & 1;
}

// The members of the vertex program's constants, in order; every one a built-in value.
struct UniformMember
{
    const char* type;
    std::string name;
    std::string builtin;
};

const std::vector<UniformMember>& VertexUniforms()
{
    static const std::vector<UniformMember> members = [] {
        std::vector<UniformMember> list = {
            {"float4x4", "mvp", "glstate_matrix_mvp"},
            {"float4x4", "mv", "glstate_matrix_modelview0"},
            {"float4x4", "mv_invt", "glstate_matrix_invtrans_modelview0"},
            {"float4x4", "normalMatrix", "_glesNormalMatrix"},
        };
        for (int unit = 0; unit < 8; ++unit)
            list.push_back({"float4x4", "matrix_texture" + Num(unit), "glstate_matrix_texture" + Num(unit)});
        const UniformMember vectors[] = {
            {"float4", "fogColor", "_glesFogColor"},
            {"float4", "fogParams", "_glesFogParams"},
            {"float4", "lightmodel_ambient", "glstate_lightmodel_ambient"},
            {"float4", "ff_color", "_glesFFColor"},
            {"float4", "mat_ambient", "_glesFrontMaterial.ambient"},
            {"float4", "mat_diffuse", "_glesFrontMaterial.diffuse"},
            {"float4", "mat_specular", "_glesFrontMaterial.specular"},
            {"float4", "mat_shininess", "_glesFrontMaterial.shininess"},
            {"float4", "mat_emission", "_glesFrontMaterial.emission"},
        };
        list.insert(list.end(), std::begin(vectors), std::end(vectors));
        const char* const lightParts[4][2] = {
            {"Diffuse", "ovrin_LightColor"},
            {"Position", "ovrin_LightPosition"},
            {"SpotDirection", "ovrin_SpotDirection"},
            {"Atten", "ovrin_LightAtten"},
        };
        for (const auto& part : lightParts)
            for (int light = 0; light < 8; ++light)
                list.push_back({"float4", "light" + Num(light) + part[0], part[1] + Num(light)});
        return list;
    }();
    return members;
}

const std::vector<UniformMember>& FragmentUniforms()
{
    static const std::vector<UniformMember> members = [] {
        std::vector<UniformMember> list;
        for (int unit = 0; unit < 4; ++unit)
            list.push_back({"float4", "textureEnvColor" + Num(unit), "_glesTextureEnvColor" + Num(unit)});
        list.push_back({"float4", "alphaTestReference", "_glesAlphaTestReference"});
        return list;
    }();
    return members;
}

std::string UniformStructText(const char* name, const std::vector<UniformMember>& members)
{
    std::string out = "struct " + std::string(name) + "\n{\n";
    for (const UniformMember& member : members)
        out.append("\t").append(member.type).append("\t").append(member.name).append(";\n");
    out += "};\n";
    return out;
}

// The constants' structs are the same in every program: their texts are made once.
const std::string& VertexUniformStruct()
{
    static const std::string text = UniformStructText("ffpMtlVProgUniform", VertexUniforms());
    return text;
}

const std::string& FragmentUniformStruct()
{
    static const std::string text = UniformStructText("ffpMtlFShaderUniform", FragmentUniforms());
    return text;
}

// The interpolated texture coordinates, the same in the vertex output and the fragment input.
// A cube unit's coordinate is three components whatever its texgen mode, as both programs
// compute and sample it (a four-component one for object-linear texgen broke the vertex program).
void WriteTexCoordVaryings(std::string& out, const Key& key)
{
    for (int unit = 0; unit < 8; ++unit)
    {
        if (!MetalShaderGenerator::UnitSamplesTexture(key, unit))
            continue;
        const char* type = key.IsCube(unit) ? "\tfloat3 texcoord" : key.texGenModes[unit] == 2 ? "\tfloat4 texcoord" : "\tfloat2 texcoord";
        AppendParts(out, type, unit, ";\n");
    }
    if (key.fogMode > 0)
        out += "    float4 fogColorPreMul;\n    float4 fogVar;\n";
}

const char* const kPointLightHead = "    float3 dirToLight = direction(eyePosition, light.position);\n"
                                    "    float distSqr = dot(dirToLight, dirToLight);\n"
                                    "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                    "    dirToLight *= rsqrt(distSqr);\n";

void WriteLightFunctions(std::string& out, const Key& key)
{
    out += "float3 direction(float4 from, float4 to);\n"
           "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n";
    out += "float3 direction(float4 from, float4 to)\n{\n\treturn (to.xyz * from.w - from.xyz * to.w);\n}\n\n";
    out += "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
           "\tfloat NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
           "\tfloat3 color = NdotL * mat.diffuse.rgb * light.diffuse.rgb;\n";
    if (Has(key, Key::kSpecular))
        out += "\tif (NdotL > 0.0)\n"
               "\t{\n"
               "\t\tfloat3 h = normalize(dirToLight + float3(0.0, 0.0, 1.0));\n"
               "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
               "\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n"
               "    }\n";
    out += "\treturn color;\n}\n\n";
    out += "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
           "    float3 dirToLight = light.position.xyz;\n"
           "    return clamp(computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n"
           "}\n\n";
    out += "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n";
    out += kPointLightHead;
    out += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n"
           "}\n\n";
    out += "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n";
    out += kPointLightHead;
    out += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
           "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
           "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
           "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n"
           "}\n";
}

void WriteTexCoordComputation(std::string& out, const Key& key, int unit)
{
    const int j = unit;
    if (key.IsCube(unit))
    {
        AppendParts(out, "\tmtl_o.texcoord", j, " = (mtl_u.matrix_texture", j, " * float4(mtl_i.texcoord", j, ", 0)).xyz;\n");
        if (key.texGenModes[unit] == 4)
            AppendParts(out, "\tmtl_o.texcoord", j, " = reflect(eyePosition.xyz * eyePosition.w, mtl_o.texcoord", j, ");\n");
    }
    else if (key.texGenModes[unit] == 1)
        AppendParts(out,
                    "{\n"
                    "    float3 n = float3(mtl_u.mv_invt * float4(mtl_i.texcoord",
                    j,
                    ", 0));\n"
                    "    float3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + float3(0,0,1);\n"
                    "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
                    "    float2 texCoord = refl.xy * m + float2(0.5, 0.5);\n"
                    "    mtl_o.texcoord",
                    j, " = (mtl_u.matrix_texture", j,
                    " * float4(texCoord, 0, 0)).xy;\n"
                    "}\n");
    else if (key.texGenModes[unit] == 2)
        AppendParts(out, "    mtl_o.texcoord", j, " = mtl_u.matrix_texture", j, " * float4(mtl_i.texcoord", j, ", 1);\n");
    else if (Transforms(key, unit))
    {
        AppendParts(out, "    float4 tmpTexCoord", j, " = mtl_u.matrix_texture", j, " * float4(mtl_i.texcoord", j, ", 1);\n");
        if (Projects(key, unit))
            AppendParts(out, "    mtl_o.texcoord", j, " = tmpTexCoord", j, ".xy / tmpTexCoord", j, ".w;\n");
        else
            AppendParts(out, "    mtl_o.texcoord", j, " = tmpTexCoord", j, ".xy;\n");
    }
    else
        AppendParts(out, "\tmtl_o.texcoord", j, " = mtl_i.texcoord", j, ".xy;\n");
}

void WriteLighting(std::string& out, const Key& key)
{
    const bool ambientDiffuse = Has(key, Key::kColorMaterialAmbientDiffuse);
    const char* emission = Has(key, Key::kColorMaterialEmission) ? "vertexColor" : "mtl_u.mat_emission";
    const char* ambient = ambientDiffuse ? "vertexColor" : "mtl_u.mat_ambient";
    const char* diffuse = ambientDiffuse ? "vertexColor" : "mtl_u.mat_diffuse";
    AppendParts(out, "\tfloat3 color = ", emission, ".rgb + ", ambient, ".rgb * mtl_u.lightmodel_ambient.rgb;\n");
    if (key.lightCount != 0 && Has(key, Key::kNormals))
    {
        AppendParts(out, "\tMaterialParameters mat;\n\tmat.diffuse = ", diffuse,
                    ";\n"
                    "\tmat.specular = mtl_u.mat_specular;\n"
                    "\tmat.shininess = mtl_u.mat_shininess.x;\n"
                    "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n");
        for (int light = 0; light < key.lightCount; ++light)
        {
            AppendParts(out, "\tLightSourceParameters light", light, ";\n");
            AppendParts(out, "\tlight", light, ".diffuse = mtl_u.light", light, "Diffuse;\n");
            AppendParts(out, "\tlight", light, ".position = mtl_u.light", light, "Position;\n");
            AppendParts(out, "\tlight", light, ".spotDirection = mtl_u.light", light, "SpotDirection.xyz;\n");
            AppendParts(out, "\tlight", light, ".atten = mtl_u.light", light, "Atten;\n");
            switch (key.LightType(light))
            {
            case 0: AppendParts(out, "\tcolor += computeSpotLight(light", light, ", eyePosition, eyeNormal, mat);\n"); break;
            case 1: AppendParts(out, "\tcolor += computeDirLight(light", light, ", eyeNormal, mat);\n"); break;
            default: AppendParts(out, "\tcolor += computePointLight(light", light, ", eyePosition, eyeNormal, mat);\n"); break;
            }
        }
    }
    AppendParts(out, "    float alpha = ", diffuse, ".a;\n");
    out += "    mtl_o.v_color = float4(color, alpha);\n";
}

void WriteFog(std::string& out, int fogMode)
{
    switch (fogMode)
    {
    case 3:
        out += "\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n"
               "\t_patchFog = _patchFog * _patchFog;\n"
               "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
        break;
    case 2:
        out += "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n"
               "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
        break;
    case 1:
        out += "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, 1.0));\n";
        break;
    default: return;
    }
    out += "\tmtl_o.fogVar.a = 1.0;\n"
           "\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n";
}

// The alpha test's comparison inverted: the fragment is discarded when it holds.
const char* InvertedComparison(int function)
{
    static const char* const kInverted[8] = {nullptr, nullptr, " >= ", " != ", " > ", " <= ", " == ", " < "};
    return function >= 0 && function < 8 ? kInverted[function] : nullptr;
}

// One argument of a combiner expression, written by WriteCombinerSource.
struct MetalCombinerArgument
{
    int unit;
    int part;
    int operand;
    int source;
};

void AppendPart(std::string& out, const MetalCombinerArgument& argument)
{
    MetalShaderGenerator::WriteCombinerSource(out, argument.unit, argument.part, argument.operand, argument.source);
}

// One constant buffer at index 0 with the members at consecutive offsets; kept for the process.
const GpuProgramParameters* NewUniformParameters(const char* blockName, int bytes, const std::vector<UniformMember>& members)
{
    GpuProgramParameters* made = new GpuProgramParameters();
    GpuProgramParameters& parameters = *made;
    const int block = parameters.AddConstantBuffer(blockName, bytes, 0);
    int offset = 0;
    for (const UniformMember& member : members)
    {
        const bool matrix = std::strcmp(member.type, "float4x4") == 0;
        if (matrix)
            parameters.AddMatrixParam(offset, 0, member.builtin.c_str(), 4, 4, block, nullptr);
        else
            parameters.AddVectorParam(offset, 0, 4, member.builtin.c_str(), block, nullptr);
        offset += matrix ? 64 : 16;
    }
    parameters.ResolveNameIndices();
    return made;
}

struct ProgramCaches
{
    // Both programs of a key are made and trimmed together: one look-up per draw finds both.
    MetalBytesMap<Key, MetalFixedFunctionPrograms> programs;
    std::list<Key> made; // the keys in the order their programs were made, the oldest first
};

ProgramCaches& Caches()
{
    // Never destroyed: a device released after static destruction still clears it, and programs
    // kept until exit stay reachable instead of being dropped with the maps.
    static ProgramCaches& caches = *new ProgramCaches();
    return caches;
}
}

namespace
{
// Copied whole: every state invalidation resets all eight units, and filling the fields in loops
// made a traced compare per element in the fuzzers.
constexpr MetalTextureUnitState kResetUnit = {
    .matrix = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
    .envColor = {-1.0f, -1.0f, -1.0f, -1.0f},
    .colorCombiner = -1,
    .alphaCombiner = -1,
    .dimension = 0,
    .texGen = 255,
    .identity = 1,
    .projected = 0,
    .needsPosition = 0,
    .needsNormal = 0};
constexpr MetalTextureUnitState kResetUnits[8] = {kResetUnit, kResetUnit, kResetUnit, kResetUnit,
                                                  kResetUnit, kResetUnit, kResetUnit, kResetUnit};
}

void MetalTextureUnitState::Reset()
{
    *this = kResetUnit;
}

void MetalTextureUnitState::ResetAll(MetalTextureUnitState (&units)[8])
{
    // One copy for the eight: a state invalidation per draw copied them one call at a time.
    std::memcpy(units, kResetUnits, sizeof(kResetUnits));
}

void MetalBuildFixedFunctionKey(const MetalFixedFunctionState& state, int fogMode, int alphaTest,
                                const VertexChannelAssigns& channels, MetalFixedFunctionKey& key)
{
    std::memset(&key, 0, sizeof(key));
    key.flags = state.lighting ? Key::kLighting : 0;
    if (state.lighting)
    {
        key.lightCount = static_cast<uint8_t>(std::clamp(state.lightCount, 0, 8));
        bool allDirectional = true;
        for (int light = 0; light < key.lightCount; ++light)
        {
            key.lightTypes |= (static_cast<uint32_t>(state.lightTypes[light]) & 15u) << (4 * light);
            allDirectional = allDirectional && state.lightTypes[light] == 1;
        }
        if (allDirectional)
            key.flags |= Key::kAllLightsDirectional;
        if (state.specular)
            key.flags |= Key::kSpecular;
        switch (state.colorMaterial)
        {
        case 0: break;
        case 1: key.flags |= Key::kColorMaterialEmission; break;
        case 2: key.flags |= Key::kColorMaterialAmbientDiffuse; break;
        default: ErrorString("Unsupported color material mode"); break;
        }
    }
    key.unitCount = static_cast<uint8_t>(std::clamp(state.unitCount, 0, 8));
    for (int unit = 0; unit < key.unitCount; ++unit)
    {
        const MetalTextureUnitState& record = state.units[unit];
        if (record.dimension == 4)
            key.cubeMask |= static_cast<uint8_t>(1u << unit);
        key.colorCombiners[unit] = record.colorCombiner;
        key.alphaCombiners[unit] = record.alphaCombiner;
        key.texGenModes[unit] = record.texGen;
        const uint32_t transformed = record.identity == 0 || record.texGen != 0 ? 1u : 0u;
        const uint32_t projected = record.projected != 0 ? 2u : 0u;
        key.textureMatrixBits |= (transformed | projected) << (2 * unit);
    }
    key.fogMode = static_cast<int8_t>(fogMode == -1 ? 0 : fogMode);
    key.alphaTest = static_cast<uint8_t>(alphaTest == 0 || alphaTest == -1 || alphaTest == 8 ? 0 : alphaTest);
    if (!state.vertexColor)
        key.flags |= Key::kNoVertexColor;
    for (int target = 1; target <= 12; ++target)
        if ((channels.targetMask & (1u << target)) != 0 && channels.channelForTarget[target] == kNormalChannel)
            key.flags |= Key::kNormals;
}

namespace MetalShaderGenerator
{
bool UnitSamplesTexture(const Key& key, int unit)
{
    if (unit < 0 || unit >= key.unitCount || unit >= 8)
        return false;
    for (int32_t word : {key.colorCombiners[unit], key.alphaCombiners[unit]})
    {
        const TextureCombinerState state = DecodeTextureCombinerState(static_cast<uint32_t>(word), true);
        if (state.operation < 10 && (state.sources[0] == 1 || state.sources[1] == 1 || state.sources[2] == 1))
            return true;
    }
    return false;
}

void WriteCombinerSource(std::string& out, int unit, int part, int operand, int source)
{
    out += "(";
    if (operand == 2 || operand == 3)
        out += "float4(1.0) - ";
    switch (source)
    {
    case 0: out += "prev"; break;
    case 1: out += "texture"; break;
    case 2: AppendParts(out, "mtl_u.textureEnvColor", unit); break;
    case 3: out += "mtl_i.v_color"; break;
    default:
        LogPrintf("Error: Unsupported combiner source %d\n", source);
        out += "float4(1.0)";
        break;
    }
    out += ")";
    static const char* const kColor[3] = {".rgba", ".rgb", ".a"};
    static const char* const kAlpha[3] = {".aaaa", ".aaa", ".a"};
    if (operand == 1 || operand == 3)
        out += kAlpha[part];
    else if (operand == 0 || operand == 2)
        out += kColor[part];
}

void WriteCombiner(std::string& out, int unit, uint32_t combiner, int part)
{
    static const char* const kTypes[3] = {"float4", "float3", "float"};
    static const char* const kTargets[3] = {"", ".rgb", ".a"};
    const char* type = kTypes[part];
    // Decoded keeping multiply-add-signed, which is refused below as every code above 9 is.
    const TextureCombinerState state = DecodeTextureCombinerState(combiner, true);
    AppendParts(out, "        color", kTargets[part], " = ");
    const auto argument = [&](int k, int asPart) {
        return MetalCombinerArgument{unit, asPart, state.operands[k], state.sources[k]};
    };
    if (state.operation >= 10)
    {
        ErrorStringFormat("Error: Unknown combiner operation %d\n", state.operation);
        AppendParts(out, type, "(1.0)");
    }
    else
    {
        const MetalCombinerArgument a = argument(0, part), b = argument(1, part), c = argument(2, part);
        switch (state.operation)
        {
        case 0: AppendParts(out, a); break;
        case 1: AppendParts(out, a, " * ", b); break;
        case 2: AppendParts(out, "(", a, " + ", b, ")"); break;
        case 3: AppendParts(out, "(", a, " + ", b, " - ", type, "(0.5))"); break;
        case 4: AppendParts(out, "(", a, " - ", b, ")"); break;
        case 5: AppendParts(out, "mix(", b, ", ", a, ", ", argument(2, 2), ")"); break;
        case 6:
            if (part == 0)
                AppendParts(out, type, "(float3(4.0 * dot(", argument(0, 1), " - float3(0.5), ", argument(1, 1),
                            " - float3(0.5))), ", argument(0, 2), ")");
            else
                AppendParts(out, type, "(4.0* dot(", argument(0, 1), " - float3(0.5), ", argument(1, 1), " - float3(0.5)))");
            break;
        case 7:
            AppendParts(out, type, "(4.0 * dot(", argument(0, 1), " - float3(0.5), ", argument(1, 1), " - float3(0.5)))");
            break;
        case 8: AppendParts(out, "(", a, " * ", c, " + ", b, ")"); break;
        case 9: AppendParts(out, "(", a, " * ", c, " - ", b, ")"); break;
        }
    }
    if (state.scale != 1)
        AppendParts(out, " * float(", state.scale, ".0)");
    out += ";\n";
}

void WriteVertexProgram(std::string& out, const Key& key)
{
    const bool lighting = Has(key, Key::kLighting);
    const bool colorInput = !LitWithoutColorMaterial(key) && !Has(key, Key::kNoVertexColor);
    int attribute = 1;
    out += "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n";
    if (colorInput)
        AppendParts(out, "\tfloat4 color [[attribute(", attribute++, ")]];\n");
    if (Has(key, Key::kNormals))
        AppendParts(out, "\tfloat3 normal [[attribute(", attribute++, ")]];\n");
    for (int unit = 0; unit < 8; ++unit)
        if (UnitSamplesTexture(key, unit))
            AppendParts(out, "\tfloat3 texcoord", unit, " [[attribute(", attribute++, ")]];\n");
    out += "};\n";

    out += "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n";
    WriteTexCoordVaryings(out, key);
    out += "\tfloat\tpoint_sz [[point_size]];\n};\n\n";

    out += "struct LightSourceParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tposition;\n\tfloat4\tatten;\n"
           "\tfloat3\tspotDirection;\n};\n";
    out += "struct MaterialParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tspecular;\n\tfloat\tshininess;\n};\n\n";
    if (lighting)
        WriteLightFunctions(out, key);
    out += VertexUniformStruct();

    out += "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& "
           "mtl_u [[buffer(0)]])\n{\n\tffpMtlVProgOutput mtl_o;\n\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n"
           "\tmtl_o.point_sz = 1.0f;\n";
    bool eyePosition = lighting && key.lightCount > 0 && !Has(key, Key::kAllLightsDirectional);
    for (int unit = 0; unit < 8; ++unit)
        eyePosition = eyePosition || key.texGenModes[unit] == 1 || key.texGenModes[unit] == 4;
    if (eyePosition)
        out += "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n";
    for (int unit = 0; unit < 8; ++unit)
        if (UnitSamplesTexture(key, unit))
            WriteTexCoordComputation(out, key, unit);
    if (!LitWithoutColorMaterial(key))
        out += Has(key, Key::kNoVertexColor) ? "\tfloat4 vertexColor = mtl_u.ff_color;\n" : "\tfloat4 vertexColor = mtl_i.color;\n";
    if (lighting)
        WriteLighting(out, key);
    else
        out += "    mtl_o.v_color = vertexColor;\n";
    WriteFog(out, key.fogMode);
    out += "\treturn mtl_o;\n};\n";
}

void WriteFragmentShader(std::string& out, const Key& key)
{
    out += "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n";
    WriteTexCoordVaryings(out, key);
    out += "};\n";
    out += "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n";
    out += FragmentUniformStruct();
    out += "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n";
    for (int unit = 0; unit < key.unitCount; ++unit)
    {
        const int j = unit;
        AppendParts(out, "\t", key.IsCube(unit) ? "texturecube<float>" : "texture2d<float>", " tex", j, " [[texture(", j,
                    ")]], sampler smp", j, " [[sampler(", j, ")]],\n");
    }
    out += "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n\tffpMtlFShaderOutput mtl_o;\n"
           "    float4 color = mtl_i.v_color;\n";
    for (int unit = 0; unit < key.unitCount; ++unit)
    {
        const int j = unit;
        AppendParts(out, "    {\n        /* Combiner ", j, " */\n");
        if (UnitSamplesTexture(key, unit))
        {
            const bool cube = key.IsCube(unit);
            const bool projected = !cube && key.texGenModes[unit] == 2;
            if (projected)
                AppendParts(out, "\tfloat2 texCoord", j, " = mtl_i.texcoord", j, ".xy / mtl_i.texcoord", j, ".w;\n");
            AppendParts(out, "\t\tfloat4 texture = tex", j, ".sample(smp", j, ", ", projected ? "texCoord" : "mtl_i.texcoord", j,
                        ".", cube ? "xyz" : "xy", ");\n");
        }
        AppendParts(out, "\t\tfloat4 prev = ", unit == 0 ? "mtl_i.v_color" : "color", ";\n\t\t(void)prev;\n");
        const uint32_t colorCombiner = static_cast<uint32_t>(key.colorCombiners[unit]);
        const uint32_t alphaCombiner = static_cast<uint32_t>(key.alphaCombiners[unit]);
        if (colorCombiner == alphaCombiner)
            WriteCombiner(out, unit, colorCombiner, 0);
        else
        {
            WriteCombiner(out, unit, colorCombiner, 1);
            WriteCombiner(out, unit, alphaCombiner, 2);
        }
        out += "    }\n";
    }
    if (key.fogMode > 0)
        out += "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n";
    // Functions outside the comparisons (never reach the key from a valid state) test nothing.
    if (key.alphaTest == 1)
        out += "        discard_fragment();\n";
    else if (const char* inverted = InvertedComparison(key.alphaTest))
        AppendParts(out, "    if(color.a", inverted, "mtl_u.alphaTestReference.a)\n        discard_fragment();\n");
    out += "\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n";
}

// The preamble, in a string that holds most programs without growing (a lit program with
// every unit runs to about 11 KB).
static std::string StartSource()
{
    std::string out;
    out.reserve(8192);
    out += "#include <metal_stdlib>\nusing namespace metal;\n";
    return out;
}

std::string Source(const Key& key)
{
    std::string out = StartSource();
    out += "\n\n/* Vertex Program */\n\n";
    WriteVertexProgram(out, key);
    out += "\n\n/* Fragment Shader */\n\n";
    WriteFragmentShader(out, key);
    return out;
}

std::string VertexSource(const Key& key)
{
    std::string out = StartSource();
    WriteVertexProgram(out, key);
    return out;
}

std::string FragmentSource(const Key& key)
{
    std::string out = StartSource();
    WriteFragmentShader(out, key);
    return out;
}

const GpuProgramParameters& VertexParameters()
{
    static const GpuProgramParameters* parameters =
        NewUniformParameters("ffpMtlVProgUniform", kVertexUniformBytes, VertexUniforms());
    return *parameters;
}

const GpuProgramParameters& FragmentParameters()
{
    static const GpuProgramParameters* parameters =
        NewUniformParameters("ffpMtlFShaderUniform", kFragmentUniformBytes, FragmentUniforms());
    return *parameters;
}
}

MetalFixedFunctionPrograms MetalGetFixedFunctionPrograms(const MetalFixedFunctionKey& key)
{
    ProgramCaches& caches = Caches();
    auto found = caches.programs.find(key);
    if (found != caches.programs.end())
        return found->second;
    // Both from one compilation.
    metal::Id library = MetalCompileLibrary(MetalShaderGenerator::Source(key).c_str());
    MetalFixedFunctionPrograms made;
    if (library != nullptr)
    {
        made.vertex = CreateGpuProgramMetalFromLibrary(1, library, MetalShaderGenerator::kVertexEntry);
        made.fragment = CreateGpuProgramMetalFromLibrary(2, library, MetalShaderGenerator::kFragmentEntry);
    }
    metal::Release(library);
    caches.programs.emplace(key, made);
    caches.made.push_back(key);
    return made;
}

size_t MetalFixedFunctionVertexCount()
{
    return Caches().programs.size();
}

size_t MetalFixedFunctionFragmentCount()
{
    return Caches().programs.size();
}

void MetalClearFixedFunctionPrograms()
{
    MetalTrimFixedFunctionPrograms(0);
}

void MetalTrimFixedFunctionPrograms(size_t keptKeys)
{
    ProgramCaches& caches = Caches();
    // Kept for the run: a long run trims a key on most frames.
    static std::vector<GpuProgram*>& programs = *new std::vector<GpuProgram*>();
    programs.clear();
    while (caches.made.size() > keptKeys)
    {
        if (auto entry = caches.programs.find(caches.made.front()); entry != caches.programs.end())
        {
            programs.push_back(entry->second.vertex);
            programs.push_back(entry->second.fragment);
            caches.programs.erase(entry);
        }
        caches.made.pop_front();
    }
    if (programs.empty())
        return;
    // A live device unbinds the programs and forgets their pipelines first: they are found by
    // the programs' addresses, which later programs may take.
    if (GfxDeviceMetal* device = CurrentMetalDevice())
        device->ReleaseProgramObjects(programs);
    else
        for (GpuProgram* program : programs)
            delete program;
}
