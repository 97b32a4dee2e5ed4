/*
 * Turns fixed-function draw state into GLSL ES source in two steps. Device state is first
 * condensed into a key, then the two generators build their texts from that key, the GLSL version
 * and, for the vertex text, the uniform buffer choice, so equal inputs give equal texts. The
 * vertex text transforms positions and texture coordinates and computes lighting and fog factors;
 * the fragment text runs the texture combiners unit after unit, then applies fog and the alpha
 * test. Both declare the varyings between them separately, from the same key fields, so a change
 * to a varying's name, type or condition has to be made in both generators.
 */
#include "Runtime/GfxDevice/GLES/FixedFunctionShaderGLES.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/ShaderNames/TextureCombinerState.h"

#include <cstddef>
#include <cstring>

namespace
{
const char* const kMVP = "glstate_matrix_mvp";
const char* const kMV = "glstate_matrix_modelview0";
const char* const kITMV = "glstate_matrix_invtrans_modelview0";

// The unit number is appended to this name, so unit 2 reads glstate_matrix_texture2.
const char* const kTex = "glstate_matrix_texture";
// Most generated texts fit without growing the string (a lit vertex text with every unit runs
// to about 6 KB).
const size_t kTextReserve = 4096;

// The keywords that differ between GLSL ES 1.00 and 3.00. Any version from 300 on gets the newer
// spelling, where the fragment output is a variable the text declares itself instead of the
// built-in gl_FragColor.
struct Words
{
    const char* in;
    const char* out;
    const char* fragmentIn;
    const char* fragColor;

    explicit Words(int version)
        : in(version >= 300 ? "in " : "attribute "), out(version >= 300 ? "out " : "varying "),
          fragmentIn(version >= 300 ? "in " : "varying "), fragColor(version >= 300 ? "_glesFragColor" : "gl_FragColor")
    {
    }
};

// Decides whether main computes eyePosition, and with it whether the modelview matrix is declared.
// Sphere map and cube reflection units need it, and so do spot and point lights; directional
// lights work from the light's direction alone. Any new generated line that names eyePosition
// needs its condition added here.
bool NeedsEye(const FixedFunctionStateGLES& key)
{
    bool lit = (key.flags & FixedFunctionStateGLES::kLighting) && key.lightCount > 0 &&
               !(key.flags & FixedFunctionStateGLES::kAllLightsDirectional);
    for (int unit = 0; unit < key.unitCount; ++unit)
        if (key.texGen[unit] == 1 || key.texGen[unit] == 4)
            return true;
    return lit;
}

// Sphere mapping is the one mode whose generated code turns a normal into eye space through this
// matrix. Lighting uses _glesNormalMatrix for that instead.
bool NeedsInverseTranspose(const FixedFunctionStateGLES& key)
{
    for (int unit = 0; unit < key.unitCount; ++unit)
        if (key.texGen[unit] == 1)
            return true;
    return false;
}

// Caps the count at the eight entries of the key's per-unit arrays.
int UnitCount(const FixedFunctionStateGLES& key)
{
    return key.unitCount < 8 ? key.unitCount : 8;
}

// Emits the light uniforms and the functions main calls for each light. The diffuse argument is
// the GLSL expression pasted in as the surface colour, either the material's uniform or
// vertexColor. The latter is a local of main, which is why every compute function takes it as a
// parameter.
void EmitLightingFunctions(std::string& s, const FixedFunctionStateGLES& key, const char* diffuse)
{
    s += "struct LightSourceParameters {\n    vec4 diffuse;\n    vec4 position;\n    vec3 spotDirection;\n"
         "    vec4 atten;\n};\n";
    s += "uniform vec4 glstate_lightmodel_ambient;\n";
    // Four sets of uniforms, matching the limit of four lights that the vertex generator puts into
    // main.
    for (int light = 0; light < 4; ++light)
        for (const char* name : {"ovrin_LightColor", "ovrin_LightPosition", "ovrin_SpotDirection", "ovrin_LightAtten"})
            AppendParts(s, "uniform vec4 ", name, light, ";\n");
    s += "uniform mat3 _glesNormalMatrix;\n";
    // Difference of two homogeneous points without dividing by w. With both w equal to 1 it is to
    // minus from: (1,0,0,1) and (3,0,0,1) give (2,0,0). A target with w 0 gives its own xyz scaled
    // by from.w.
    s += "\nvec3 direction(vec4 from, vec4 to)\n{\n    return (to.xyz * from.w - from.xyz * to.w);\n}\n";
    s += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n{\n"
         "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
    AppendParts(s, "    vec3 color = NdotL * ", diffuse, ".rgb * light.diffuse.rgb;\n");
    // The half vector takes the viewer to lie along +z in eye space for every vertex, so the
    // highlight needs no eye position. Surfaces turned away from the light skip it.
    if (key.flags & FixedFunctionStateGLES::kSpecular)
        s += "    if (NdotL > 0.0)\n    {\n        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
             "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
             "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
             "light.diffuse.rgb;\n    }\n";
    s += "    return color;\n}\n";
    s += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n{\n"
         "    vec3 dirToLight = light.position.xyz;\n"
         "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
    // Shared body text of the point and spot functions, so both must name their parameters light
    // and eyePosition. The squared distance is taken before dirToLight is normalised in place; the
    // order matters. With atten.z 0.25 and a distance of 2, att is 1 / (1 + 0.25 * 4) = 0.5.
    const char* attenuation = "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                              "    float distSqr = dot(dirToLight, dirToLight);\n"
                              "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                              "    dirToLight *= inversesqrt(distSqr);\n";
    s += "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n{\n";
    s += attenuation;
    s += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
    s += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n{\n";
    s += attenuation;
    // Here atten.x is the cosine at which the cone's light reaches zero and atten.y the slope from
    // there. With x 0.5 and y 4, a rho of 0.625 gives 0.5, and 0.75 or more gives full light.
    s += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
         "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
         "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
         "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
}

// Writes one combiner input as a parenthesised source followed by a swizzle. Modifier 0 reads
// colour, 1 alpha, 2 one minus colour and 3 one minus alpha. Unit 1, source 2, modifier 3 in mode
// 1 becomes (vec4(1.0) - _glesTextureEnvColor1).aaa. The parentheses make the swizzle cover the
// whole complement.
void AppendOperand(std::string& text, int unit, int source, int modifier, int channelMode)
{
    static const char* const kSources[4] = {"prev", "texture", "_glesTextureEnvColor", "v_color"};
    text += "(";
    if (modifier == 2 || modifier == 3)
        text += "vec4(1.0) - ";
    // prev and texture are locals that the fragment text declares afresh in each unit's block, so
    // they carry no unit number; the environment colour is a uniform per unit and does.
    text += kSources[source & 3];
    if ((source & 3) == 2)
        AppendParts(text, unit);
    text += ")";
    if (modifier > 3)
        return;
    bool alpha = modifier == 1 || modifier == 3;
    if (channelMode == 0)
        text += alpha ? ".aaaa" : ".rgba";
    else if (channelMode == 1)
        text += alpha ? ".aaa" : ".rgb";
    else
        text += ".a";
}

// One operand of a combiner expression: a source with its modifier, read in a channel mode.
struct GLSLCombinerOperand
{
    int unit;
    int source;
    int modifier;
    int channelMode;

    // The same input read in another channel mode: lerp needs its weight as a single float, and
    // the dot products need three-component vectors whatever the mode of the line.
    GLSLCombinerOperand In(int mode) const { return {unit, source, modifier, mode}; }
};

void AppendPart(std::string& out, const GLSLCombinerOperand& operand)
{
    AppendOperand(out, operand.unit, operand.source, operand.modifier, operand.channelMode);
}

// Writes the varying of one unit. The cases are tried in order and the first match returns: cube,
// sphere map, object linear, plain transform, pass-through. The variable written must be the one
// declared for the unit, which is v_texGenObjCoord for object linear and v_texCoord otherwise.
void EmitVertexUnitCoordinates(std::string& s, const FixedFunctionStateGLES& key, int i)
{
    if (key.IsCube(i))
    {
        // A cube unit without a transform has no texture matrix declared: its coordinates pass as they are.
        if (key.Transforms(i))
            AppendParts(s, "    v_texCoord", i, " = vec3(", kTex, i, " * _glesMultiTexCoord", i, ");\n");
        else
            AppendParts(s, "    v_texCoord", i, " = _glesMultiTexCoord", i, ".xyz;\n");
        // Uses the coordinate written just above as the normal and replaces it with the reflection
        // vector, so it has to come after that write. The braces keep n local, letting several
        // units declare it in the same main.
        if (key.texGen[i] == 4)
            AppendParts(s, "{\n    vec3 n = v_texCoord", i, ".xyz;\n    v_texCoord", i,
                             " = reflect(eyePosition.xyz * eyePosition.w, n);\n}\n");
        return;
    }
    if (key.texGen[i] == 1)
    {
        // The normal arrives in the unit's texture coordinate. A reflection of (0,0,1) becomes
        // (0,0,2) after the addition, m is 1 / (2 * 2) = 0.25, and the result is the map's centre
        // (0.5, 0.5). The zero z and w mean the texture matrix scales and rotates this coordinate
        // but does not translate it.
        AppendParts(s, "{\n    vec3 n = vec3(", kITMV, " * _glesMultiTexCoord", i,
                         ");\n"
                         "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n"
                         "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
                         "    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n"
                         "    v_texCoord",
                         i, " = vec2(", kTex, i, " * vec4(texCoord, 0,0));\n}\n");
        return;
    }
    if (key.texGen[i] == 2)
    {
        // All four components are passed on because the fragment text divides by w per pixel.
        AppendParts(s, "    v_texGenObjCoord", i, " = (", kTex, i, " * _glesMultiTexCoord", i, ").xyzw;\n");
        return;
    }
    if (key.Transforms(i))
    {
        // The temporary carries the unit number since these lines have no braces of their own and
        // several units may emit them into main. Projection here is divided per vertex.
        AppendParts(s, "    vec4 tmpTexCoord", i, " = (", kTex, i, " * _glesMultiTexCoord", i, ").xyzw;\n");
        if (key.Projects(i))
            AppendParts(s, "    v_texCoord", i, " = tmpTexCoord", i, ".xy / tmpTexCoord", i, ".w;\n");
        else
            AppendParts(s, "    v_texCoord", i, " = tmpTexCoord", i, ".xy;\n");
        return;
    }
    AppendParts(s, "    v_texCoord", i, " = _glesMultiTexCoord", i, ".xy;\n");
}
}

FixedFunctionStateGLES::FixedFunctionStateGLES()
{
    // Every byte is set, so fields a later build leaves alone hold the same value in every key.
    // The bit masks are cleared below because the build only ors bits into them.
    std::memset(this, 0xFF, sizeof(*this));
    std::memset(texGen, 0, sizeof(texGen));
    texTransformBits = 0;
    cubeMask = 0;
}

// The fields lie back to back up to alphaFunc: one compare of those bytes, the padding after left out.
static_assert(offsetof(FixedFunctionStateGLES, alphaFunc) + 1 ==
              sizeof(FixedFunctionStateGLES::colorCombiners) + sizeof(FixedFunctionStateGLES::alphaCombiners) +
                  sizeof(FixedFunctionStateGLES::texGen) + 2 * sizeof(uint32_t) + sizeof(uint16_t) + 5);
bool FixedFunctionStateGLES::operator==(const FixedFunctionStateGLES& other) const
{
    return std::memcmp(this, &other, offsetof(FixedFunctionStateGLES, alphaFunc) + 1) == 0;
}

void TextureUnitStateGLES::Reset()
{
    // Copied whole: a loop choosing each element cost a traced compare per element in the fuzz build.
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static constexpr float kNoColor[4] = {-1, -1, -1, -1};
    std::memcpy(matrix, kIdentity, sizeof(matrix));
    std::memcpy(color, kNoColor, sizeof(color));
    mipBias = 1000000.0f;
    texture = -1;
    colorCombiner = alphaCombiner = 0xFFFFFFFFu;
    dimension = 0;
    texGen = -1;
    // Has to agree with the matrix set above: the key build looks at this flag, not at the matrix,
    // to decide whether the unit transforms its coordinates.
    identityMatrix = true;
    projected = needsPosition = needsNormal = false;
}

// Keeps the two need flags in step with the mode; writing texGen directly would leave them stale.
// Modes 0 and -1 clear both.
void TextureUnitStateGLES::SetTexGen(int mode)
{
    texGen = mode;
    needsPosition = mode == 2 || mode == 3;
    needsNormal = mode == 1 || mode == 4 || mode == 5;
}

void BuildFixedFunctionStateGLES(const FixedFunctionDeviceState& state, int fogMode, bool hasAlphaTestQCOM,
                                 FixedFunctionStateGLES& key)
{
    // Starting from the default gives unused light and unit slots fixed contents, so leftovers of
    // an earlier draw in the caller's key cannot make equal states compare as different.
    key = FixedFunctionStateGLES();
    // Assigned rather than or-ed, since the default key has every flag bit set. The light count
    // below is zeroed for the same reason.
    key.flags = state.lighting ? FixedFunctionStateGLES::kLighting : 0;
    key.lightCount = 0;
    if (state.lighting)
    {
        int lights = state.lightCount < 0 ? 0 : state.lightCount > 8 ? 8 : state.lightCount;
        key.lightCount = static_cast<uint8_t>(lights);
        bool allDirectional = true;
        for (int light = 0; light < lights; ++light)
        {
            uint32_t shift = 4u * static_cast<uint32_t>(light);
            // Clears the light's four bits, then writes its type. From the all-ones default, types
            // 1, 0 and 2 for three lights leave 0xFFFFF201.
            key.lightTypes = (key.lightTypes & ~(15u << shift)) | (static_cast<uint32_t>(state.lightTypes[light]) & 15u) << shift;
            allDirectional = allDirectional && state.lightTypes[light] == 1;
        }
        // Also set when there are no lights, so NeedsEye checks the light count as well.
        if (allDirectional)
            key.flags |= FixedFunctionStateGLES::kAllLightsDirectional;
        if (state.specular)
            key.flags |= FixedFunctionStateGLES::kSpecular;
        // Specular and colour material are looked at only with lighting on, so unlit draws that
        // differ in them get the same key. An unknown mode is logged and sets neither flag, which
        // leaves the material's own colours in use.
        if (state.colorMaterial == 1)
            key.flags |= FixedFunctionStateGLES::kColorMaterialEmission;
        else if (state.colorMaterial == 2)
            key.flags |= FixedFunctionStateGLES::kColorMaterialAmbientDiffuse;
        else if (state.colorMaterial != 0)
            ErrorString("Unsupported color material mode");
    }
    if (!state.meshHasColors)
        key.flags |= FixedFunctionStateGLES::kNoVertexColor;
    int units = state.unitCount < 0 ? 0 : state.unitCount > 8 ? 8 : state.unitCount;
    key.unitCount = static_cast<uint8_t>(units);
    for (int i = 0; i < units; ++i)
    {
        const TextureUnitStateGLES& unit = state.units[i];
        if (unit.dimension == 4)
            key.cubeMask |= static_cast<uint8_t>(1u << i);
        key.colorCombiners[i] = unit.colorCombiner;
        key.alphaCombiners[i] = unit.alphaCombiner;
        key.texGen[i] = unit.texGen;
        // A generated coordinate sets the bit even with an identity matrix, because the sphere map
        // and object linear code multiplies by the texture matrix and needs it declared. Unit 2
        // sets bit 4 here and bit 5 when projected.
        if (!unit.identityMatrix || unit.texGen > 0)
            key.texTransformBits |= 1u << (2 * i);
        if (unit.projected)
            key.texTransformBits |= 2u << (2 * i);
    }
    key.fogMode = static_cast<int8_t>(fogMode == -1 ? 0 : fogMode);
    // Unknown, disabled and always-pass comparisons all become 0, so they lead to the same
    // fragment text, without a test.
    bool noTest = hasAlphaTestQCOM || state.alphaFunc == -1 || state.alphaFunc == 0 || state.alphaFunc == 8;
    key.alphaFunc = static_cast<int8_t>(noTest ? 0 : state.alphaFunc);
    if (state.topology == 5)
        key.flags |= FixedFunctionStateGLES::kPoints;
}

void EmitTextureCombinerGLSL(std::string& out, int unit, uint32_t combiner, int channelMode)
{
    // Decoded as a device that knows multiply-add-signed, so that its refusal is reported.
    TextureCombinerState state = DecodeTextureCombinerState(combiner, true);
    if (state.operation == kCombinerMultiplyAddSigned)
    {
        ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
        state.operation = kCombinerLerp;
    }
    const int operation = state.operation;
    bool dot3 = operation == 6 || operation == 7;
    // Dot products write all four channels at once, so they are emitted in mode 0 for the colour
    // line and skipped for the alpha line. An alpha line of another operation that follows a dot
    // product overwrites its alpha.
    if (dot3 && channelMode == 2)
        return;
    int mode = dot3 ? 0 : channelMode;
    static const char* const kTypes[3] = {"vec4", "vec3", "float"};
    const char* type = kTypes[mode];
    out += "        color";
    out += mode == 1 ? ".rgb" : mode == 2 ? ".a" : "";
    out += " = ";
    const GLSLCombinerOperand a{unit, state.sources[0], state.operands[0], mode};
    const GLSLCombinerOperand b{unit, state.sources[1], state.operands[1], mode};
    const GLSLCombinerOperand c{unit, state.sources[2], state.operands[2], mode};
    switch (operation)
    {
    case 0: AppendParts(out, a); break;
    case 1: AppendParts(out, a, " * ", b); break;
    case 2: AppendParts(out, "(", a, " + ", b, ")"); break;
    case 3: AppendParts(out, "(", a, " + ", b, " - ", type, "(0.5)", ")"); break;
    case 4: AppendParts(out, "(", a, " - ", b, ")"); break;
    // The arguments are swapped relative to the operand order: a weight of 1 selects the first
    // operand and 0 the second.
    case 5: AppendParts(out, "mix(", b, ", ", a, ", ", c.In(2), ")"); break;
    case 6:
        // The 0.5 offsets unpack vectors stored as colours, and the 4 makes up for both being
        // halved: (0.5, 0.5, 1.0) with itself gives 4 * 0.25 = 1. Operation 6 takes alpha from the
        // first operand, while 7 puts the dot product there too.
        AppendParts(out, "vec4(vec3(4.0 * dot(", a.In(1), " - vec3(0.5), ", b.In(1), " - vec3(0.5))), ", a.In(2), ")");
        break;
    case 7: AppendParts(out, "vec4(4.0 * dot(", a.In(1), " - vec3(0.5), ", b.In(1), " - vec3(0.5)))"); break;
    case 8: AppendParts(out, "(", a, " * ", c, " + ", b, ")"); break;
    case 9: AppendParts(out, "(", a, " * ", c, " - ", b, ")"); break;
    default:
        ErrorStringFormat("Error: Unsupported combiner operation %d\n", operation);
        // A constant of the right type keeps the assignment valid GLSL after the error is logged.
        AppendParts(out, type, "(1.0)");
        break;
    }
    if (state.scale != 1)
        AppendParts(out, " * float(", state.scale, ".0)");
    out += ";\n";
}

// Builds the text in the order GLSL needs: version line, declarations, lighting functions, then
// main. Inside main, vertexColor and eyePosition come before the texture and lighting code that
// reads them.
std::string GenerateFixedFunctionVertexShaderGLES(const FixedFunctionStateGLES& key, int version, bool uniformBuffers)
{
    const Words w(version);
    const FixedFunctionBlockNames blocks;
    // Members of a uniform block go without the keyword, so it is dropped when the matrices sit in
    // blocks.
    const char* u = uniformBuffers ? " " : "uniform ";
    const bool lighting = key.flags & FixedFunctionStateGLES::kLighting;
    const bool lights = lighting && key.lightCount > 0;
    const bool eye = NeedsEye(key);
    const int units = UnitCount(key);
    const char* emission = key.flags & FixedFunctionStateGLES::kColorMaterialEmission ? "vertexColor"
                                                                                      : "_glesFrontMaterial.emission";
    const bool materialDiffuse = key.flags & FixedFunctionStateGLES::kColorMaterialAmbientDiffuse;
    const char* ambient = materialDiffuse ? "vertexColor" : "_glesFrontMaterial.ambient";
    const char* diffuse = materialDiffuse ? "vertexColor" : "_glesFrontMaterial.diffuse";

    std::string s;
    s.reserve(kTextReserve);
    // The version directive has to come before everything but comments and white space. Without
    // one the text is read as GLSL ES 1.00, which is what version 200 relies on.
    if (version >= 300)
        AppendParts(s, "#version ", version, " es\n");
    if (uniformBuffers)
        AppendParts(s, "uniform ", blocks.transform, " {\n");
    AppendParts(s, "    ", u, "highp mat4 ", kMVP, ";\n");
    if (eye)
        AppendParts(s, "    ", u, "highp mat4 ", kMV, ";\n");
    if (NeedsInverseTranspose(key))
        AppendParts(s, "    ", u, "highp mat4 ", kITMV, ";\n");
    if (uniformBuffers)
        s += "};\n";
    AppendParts(s, w.in, "highp vec4 _glesVertex;\n");
    AppendParts(s, w.in, "mediump vec3 _glesNormal;\n");
    if (key.flags & FixedFunctionStateGLES::kNoVertexColor)
        s += "uniform lowp vec4 _glesFFColor;\n";
    else
        AppendParts(s, w.in, "lowp vec4 _glesColor;\n");
    AppendParts(s, w.out, "lowp vec4 v_color;\n");
    if (key.fogMode >= 1)
        AppendParts(s, "uniform highp vec4 _glesFogParams;\nuniform lowp vec4 _glesFogColor;\n", w.out,
                         "lowp vec4 _glesFogColorPreMul;\n", w.out, "lowp vec4 _glesFogVar;\n");
    bool anyTransform = false;
    for (int i = 0; i < units; ++i)
    {
        AppendParts(s, w.in, key.Transforms(i) ? "highp" : "mediump", " vec4 _glesMultiTexCoord", i, ";\n");
        // The same tests in the same order choose the varyings in the fragment text. A type
        // mismatch between the two would fail at link time.
        if (key.IsCube(i))
            AppendParts(s, w.out, "highp vec3 v_texCoord", i, ";\n");
        else if (key.texGen[i] == 2)
            AppendParts(s, w.out, "highp vec4 v_texGenObjCoord", i, ";\n");
        else
            AppendParts(s, w.out, "mediump vec2 v_texCoord", i, ";\n");
        anyTransform = anyTransform || key.Transforms(i);
    }
    // GLSL does not allow an empty uniform block, so the block is opened only when at least one
    // unit puts a matrix in it.
    if (anyTransform)
    {
        if (uniformBuffers)
            AppendParts(s, "uniform ", blocks.uvTransform, " {\n");
        for (int i = 0; i < units; ++i)
            if (key.Transforms(i))
                AppendParts(s, u, "highp mat4 ", kTex, i, ";\n");
        if (uniformBuffers)
            s += "};\n";
    }
    if (lighting)
    {
        s += "struct LightModelParameters {\n    vec4 ambient;\n};\n"
             "struct MaterialParameters {\n    vec4 emission;\n    vec4 ambient;\n    vec4 diffuse;\n"
             "    vec4 specular;\n    float shininess;\n};\n"
             "uniform LightModelParameters _glesLightModel;\nuniform MaterialParameters _glesFrontMaterial;\n";
        // Comes after the material declarations because the functions name _glesFrontMaterial, and
        // GLSL needs a name declared before its use.
        if (lights)
            EmitLightingFunctions(s, key, diffuse);
    }
    AppendParts(s, "\nvoid main()\n{\n    gl_Position = ", kMVP, " * _glesVertex;\n");
    if (key.flags & FixedFunctionStateGLES::kPoints)
        s += "    gl_PointSize = 1.0;\n";
    s += key.flags & FixedFunctionStateGLES::kNoVertexColor ? "    vec4 vertexColor = _glesFFColor;\n"
                                                           : "    vec4 vertexColor = _glesColor;\n";
    if (eye)
        AppendParts(s, "    highp vec4 eyePosition  = ", kMV, " * _glesVertex;\n");
    for (int i = 0; i < units; ++i)
        EmitVertexUnitCoordinates(s, key, i);
    // Each mode computes the share of the surface colour that remains, and the fog colour weighted
    // by the rest. In mode 3, a product of x and depth of 1 squares to 1 and leaves 2^-1 = 0.5.
    // Setting the factor's alpha to 1 makes the fog's alpha contribution 0, so fog leaves the
    // fragment's alpha unchanged.
    switch (key.fogMode)
    {
    case 3:
        s += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n    _patchFog = _patchFog * _patchFog;\n"
             "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n"
             "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
        break;
    case 2:
        s += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n"
             "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n"
             "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
        break;
    case 1:
        s += "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
             "_glesFogVar.a = 1.0;\n"
             "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
        break;
    default:
        break;
    }
    if (lighting)
    {
        AppendParts(s, "    vec3 color        = ", emission, ".rgb + ", ambient, ".rgb * _glesLightModel.ambient.rgb;\n");
        if (lights)
        {
            s += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            // The key can count eight lights, but uniforms exist for four; those after the fourth
            // add nothing to the colour.
            int count = key.lightCount < 4 ? key.lightCount : 4;
            for (int light = 0; light < count; ++light)
            {
                AppendParts(s, "    LightSourceParameters light", light, ";\n");
                AppendParts(s, "    light", light, ".diffuse = ovrin_LightColor", light, ";\n");
                AppendParts(s, "    light", light, ".position = ovrin_LightPosition", light, ";\n");
                AppendParts(s, "    light", light, ".spotDirection = ovrin_SpotDirection", light, ".xyz;\n");
                AppendParts(s, "    light", light, ".atten = ovrin_LightAtten", light, ";\n");
                int type = key.LightType(light);
                if (type == 0)
                    AppendParts(s, "    color += computeSpotLight(light", light, ", eyePosition, eyeNormal, vertexColor);\n");
                else if (type == 1)
                    AppendParts(s, "    color += computeDirLight(light", light, ", eyeNormal, vertexColor);\n");
                else
                    AppendParts(s, "    color += computePointLight(light", light, ", eyePosition, eyeNormal, vertexColor);\n");
            }
        }
        // Alpha comes straight from the diffuse source; lights change only the colour.
        AppendParts(s, "    float alpha = ", diffuse, ".a;\n    v_color = vec4(color, alpha);\n");
    }
    else
        s += "    v_color = vertexColor;\n";
    s += "}\n";
    return s;
}

// The running result lives in color. Each unit combines it with its texture, then fog is blended
// in and the alpha test may drop the fragment.
std::string GenerateFixedFunctionFragmentShaderGLES(const FixedFunctionStateGLES& key, int version)
{
    const Words w(version);
    const int units = UnitCount(key);
    std::string s;
    s.reserve(kTextReserve);
    if (version >= 300)
        AppendParts(s, "#version ", version, " es\n");
    AppendParts(s, w.fragmentIn, "lowp vec4 v_color;\n");
    if (key.alphaFunc != 0 && key.alphaFunc != 8)
        s += "uniform lowp float _glesAlphaTestReference;\n";
    if (key.fogMode >= 1)
        AppendParts(s, w.fragmentIn, "lowp vec4 _glesFogColorPreMul;\n", w.fragmentIn, "lowp vec4 _glesFogVar;\n");
    for (int i = 0; i < units; ++i)
    {
        if (key.IsCube(i))
            AppendParts(s, w.fragmentIn, "highp vec3 v_texCoord", i, ";\nuniform samplerCube u_sampler", i, ";\n");
        else
        {
            if (key.texGen[i] == 2)
                AppendParts(s, w.fragmentIn, "highp vec4 v_texGenObjCoord", i, ";\n");
            else
                AppendParts(s, w.fragmentIn, "mediump vec2 v_texCoord", i, ";\n");
            AppendParts(s, "uniform sampler2D u_sampler", i, ";\n");
        }
        AppendParts(s, "uniform lowp vec4 _glesTextureEnvColor", i, ";\n");
    }
    if (version >= 300)
        s += "out lowp vec4 _glesFragColor;\n";
    s += "\nvoid main()\n{\n    lowp vec4 color = v_color;\n";
    // Object linear units get a local under the usual v_texCoord name, so the sampling line below
    // is the same for every unit.
    for (int i = 0; i < units; ++i)
        if (!key.IsCube(i) && key.texGen[i] == 2)
            AppendParts(s, "\thighp vec2 v_texCoord", i, " = v_texGenObjCoord", i, ".xy / v_texGenObjCoord", i, ".w;\n");
    for (int i = 0; i < units; ++i)
    {
        const char* sampler = version >= 300 ? "texture" : key.IsCube(i) ? "textureCube" : "texture2D";
        AppendParts(s, "    {\n        /* Combiner ", i, " */\n");
        // For version 300 the variable has the name of the function that initialises it. This
        // works because a GLSL variable's scope begins after its initialiser.
        AppendParts(s, "        lowp vec4 texture = ", sampler, "(u_sampler", i, ", v_texCoord", i, ");\n");
        // A snapshot of the result so far, with the vertex colour standing in for unit 0. The
        // alpha line reads it after the colour line has already changed color, so both see the
        // same input.
        AppendParts(s, "        lowp vec4 prev = ", i == 0 ? "v_color" : "color", ";\n");
        // Identical combiners need a single four-channel line; otherwise rgb and alpha are written
        // separately.
        if (key.colorCombiners[i] == key.alphaCombiners[i])
            EmitTextureCombinerGLSL(s, i, key.colorCombiners[i], 0);
        else
        {
            EmitTextureCombinerGLSL(s, i, key.colorCombiners[i], 1);
            EmitTextureCombinerGLSL(s, i, key.alphaCombiners[i], 2);
        }
        s += "    }\n";
    }
    if (key.fogMode <= 0)
        AppendParts(s, "    ", w.fragColor, " = color;\n");
    else
        AppendParts(s, "    ", w.fragColor, " = color * _glesFogVar + _glesFogColorPreMul;\n");
    // Indexed by alphaFunc and holding the opposite of each comparison, since the text discards
    // when the test fails: 2, less, discards on >=, and 5, greater, on <=. The first two entries
    // are not read, because 0 emits nothing and 1 discards without comparing.
    static const char* const kDiscardWhen[8] = {nullptr, nullptr, ">=", "!=", ">", "<=", "==", "<"};
    if (key.alphaFunc == 1)
        s += "        discard;\n";
    else if (key.alphaFunc >= 2 && key.alphaFunc <= 7)
        AppendParts(s, "    if (color.a ", kDiscardWhen[key.alphaFunc], "_glesAlphaTestReference)\n        discard;\n");
    s += "}\n";
    return s;
}
