/*
 * Checks how fixed-function state becomes Metal shader text and how the compiled programs are
 * cached. A state is filled by hand or by the device from a combiner set,
 * MetalBuildFixedFunctionKey packs it into a key, and MetalShaderGenerator turns the key into text
 * that is compared with golden files, searched for fragments or run through the syntax check. The
 * tests that compile go through a cache reached by free functions, so their fixture empties it in
 * TearDown, before the device goes away. Several tests pick rows of the shared key table by index,
 * so the order of its rows matters.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Metal/MetalShaderGenerator.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "tests/Support/TestPropertySheet.h"
#include "tests/MetalDevice/MetalShaderTextCheck.h"
#include "tests/Support/MetalTestPlatform.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace ovrintest
{
namespace
{
// Combiner words: argument A in bits 16-23, B in bits 0-7 (source in the low 2 bits, operand
// from bit 2), the operation in bits 8-15, the scale in bits 24-31.
uint32_t Combiner(int operation, int sourceA, int operandA, int sourceB = 0, int operandB = 0, int scale = 1)
{
    // Fields are joined with OR and no masking, so an argument too wide for its field spills into
    // the next one. Operation 1 on texture colour and primary colour at scale 1 gives 0x01000000 |
    // 0x00010000 | 0x100 | 3 = 0x01010103.
    return static_cast<uint32_t>(sourceB | operandB << 2 | operation << 8 | sourceA << 16 | operandA << 18 | scale << 24);
}
// Three arguments: C's source in bits 8-9, its one-minus flag in bit 11, the function in bits 13-14.
uint32_t Combiner3(int function, int sourceA, int operandA, int sourceB, int operandB, int sourceC, bool oneMinusC)
{
    // Operation 0 leaves bits 8-15 clear, so the three-argument fields can be merged there, and
    // bit 15 marks the word as this form. Function 0 with A texture, B previous and C one minus
    // primary gives 0x8000 | 0x300 | 0x800 under A and the scale, which is 0x01018B00.
    return Combiner(0, sourceA, operandA, sourceB, operandB) | 0x8000u | static_cast<uint32_t>(sourceC) << 8 |
           (oneMinusC ? 0x800u : 0u) | static_cast<uint32_t>(function) << 13;
}
// Sources as the expression test shows them in the text: the running colour prev, the sampled
// texture, the unit's textureEnvColor uniform, and the interpolated v_color.
const int kPrevious = 0, kTexture = 1, kConstant = 2, kPrimary = 3;
// Operands choose the swizzle and the inversion: kAlpha reads .aaa in an rgb part, and the
// one-minus forms subtract the source from float4(1.0) before the swizzle.
const int kColor = 0, kAlpha = 1, kOneMinusColor = 2, kOneMinusAlpha = 3;

// The common starting point of the hand-made states: units in their Reset form and vertex colour
// present. A row or test then changes just what it is about.
MetalFixedFunctionState Unlit()
{
    MetalFixedFunctionState state;
    for (MetalTextureUnitState& unit : state.units)
        unit.Reset();
    state.vertexColor = true;
    return state;
}

// Units can be set in any order because the count grows to the highest one used. Setting units 0
// and 2 gives a count of 3, with unit 1 counted while still holding its Reset values. The index
// isn't checked, so it has to lie within state.units.
void SetUnit(MetalFixedFunctionState& state, int unit, uint32_t color, uint32_t alpha, int texGen = 0, int dimension = 2)
{
    state.unitCount = std::max(state.unitCount, unit + 1);
    state.units[unit].colorCombiner = static_cast<int32_t>(color);
    state.units[unit].alphaCombiner = static_cast<int32_t>(alpha);
    state.units[unit].texGen = static_cast<uint8_t>(texGen);
    state.units[unit].dimension = static_cast<uint8_t>(dimension);
}

// The normals argument decides one extra binding, which the key builder reports as the kNormals
// flag. The other three bindings are the same for both forms.
VertexChannelAssigns Channels(bool normals)
{
    VertexChannelAssigns channels;
    channels.Bind(0, 1);
    channels.Bind(2, 2);
    if (normals)
        channels.Bind(1, 3);
    channels.Bind(3, 5);
    return channels;
}

// One row of the golden table. The name is also the golden file's base name, so renaming a row
// means renaming its file. Fog, alpha test and normals stand outside setUp because the key builder
// takes them as separate arguments and not from the state.
struct KeyCase
{
    const char* name;
    std::function<void(MetalFixedFunctionState&)> setUp;
    int fogMode = 0;
    int alphaTest = 0;
    bool normals = false;
};

// Starts from a fresh Unlit state on every call, so one row can't leak settings into the next, and
// the same row yields the same key wherever it is used.
MetalFixedFunctionKey KeyOf(const KeyCase& row)
{
    MetalFixedFunctionState state = Unlit();
    row.setUp(state);
    MetalFixedFunctionKey key;
    MetalBuildFixedFunctionKey(state, row.fogMode, row.alphaTest, Channels(row.normals), key);
    return key;
}

// The table of keys whose texts are kept as golden files (read against the generator's rules).
const std::vector<KeyCase>& KeyTable()
{
    // Built once and returned by reference. Tests take rows 0, 1 and 8 by position, so new rows
    // belong at the end.
    static const std::vector<KeyCase> rows = {
        {"unlit_modulate",
         [](MetalFixedFunctionState& s) {
             // The same word for colour and alpha lets the generator write one assignment to the
             // whole colour; differing words give separate rgb and a lines.
             SetUnit(s, 0, Combiner(1, kTexture, kColor, kPrimary, kColor), Combiner(1, kTexture, kColor, kPrimary, kColor));
         }},
        {"lit_without_color_material_or_normals",
         [](MetalFixedFunctionState& s) {
             s.lighting = true;
             s.lightCount = 1;
             // Neither a colour material nor normals are set here, while vertexColor stays true
             // from Unlit. The lighting test relies on this to show that the colour input is left
             // out of the text.
             s.lightTypes[0] = 2;
         }},
        {"lit_spot_point_directional_specular_linear_fog",
         [](MetalFixedFunctionState& s) {
             s.lighting = true;
             s.specular = true;
             s.colorMaterial = 2;
             s.lightCount = 3;
             s.lightTypes[0] = 0;
             s.lightTypes[1] = 2;
             s.lightTypes[2] = 1;
             SetUnit(s, 0, Combiner(1, kPrevious, kColor, kTexture, kColor, 2), Combiner(1, kPrevious, kColor, kTexture, kColor, 2));
         },
         1, 0, true},
        {"lit_emission_material_directional_constant_color",
         [](MetalFixedFunctionState& s) {
             s.lighting = true;
             s.colorMaterial = 1;
             s.lightCount = 2;
             s.lightTypes[0] = s.lightTypes[1] = 1;
             s.vertexColor = false;
         },
         0, 0, true},
        {"separate_combiners_lerp_alpha_test_less_exp_fog",
         [](MetalFixedFunctionState& s) {
             SetUnit(s, 0, Combiner(2, kTexture, kColor, kPrimary, kColor), Combiner(0, kTexture, kAlpha));
             // Function 0 is a lerp written as mix(B, A, C.a): here the constant is blended toward
             // the texture by the previous alpha. The alpha word is unrelated, so this unit needs
             // two lines.
             SetUnit(s, 1, Combiner3(0, kTexture, kColor, kConstant, kColor, kPrevious, false),
                     Combiner(4, kPrevious, kAlpha, kTexture, kOneMinusAlpha));
         },
         2, 2},
        {"cube_reflection_exp2_fog",
         [](MetalFixedFunctionState& s) {
             SetUnit(s, 0, Combiner(0, kTexture, kColor), Combiner(0, kTexture, kColor), 4, 4);
         },
         3, 0, true},
        {"texgen_and_matrices_over_five_units",
         [](MetalFixedFunctionState& s) {
             SetUnit(s, 0, Combiner(6, kTexture, kColor, kPrimary, kColor), Combiner(6, kTexture, kColor, kPrimary, kColor), 1);
             SetUnit(s, 1, Combiner(7, kTexture, kColor, kPrevious, kColor), Combiner(3, kTexture, kAlpha, kPrevious, kAlpha), 2);
             SetUnit(s, 2, Combiner3(1, kPrevious, kColor, kConstant, kOneMinusColor, kTexture, true),
                     Combiner3(3, kPrevious, kAlpha, kConstant, kAlpha, kTexture, false));
             // A cleared identity flag marks a unit with a texture matrix to apply, and projected
             // adds the divide variant. Unit 3 below clears identity alone, so both forms appear
             // in one text.
             s.units[2].identity = 0;
             s.units[2].projected = 1;
             SetUnit(s, 3, Combiner(5, kTexture, kOneMinusColor, kPrevious, kColor),
                     Combiner(6, kTexture, kColor, kPrevious, kColor));
             s.units[3].identity = 0;
             SetUnit(s, 4, Combiner(1, kPrevious, kColor, kTexture, kColor), Combiner(0, kPrevious, kAlpha));
         }},
        {"alpha_test_never_without_units", [](MetalFixedFunctionState&) {}, 0, 1},
        {"unknown_operation_and_a_unit_without_texture",
         [](MetalFixedFunctionState& s) {
             // Function 2 has no expression in the generator: it is reported as operation 10 and
             // written as a constant one. Its error message appears whenever this row's text is
             // generated.
             SetUnit(s, 0, Combiner3(2, kTexture, kColor, kPrimary, kColor, kPrevious, false),
                     Combiner3(2, kTexture, kColor, kPrimary, kColor, kPrevious, false));
             // Both arguments avoid the texture, which makes this the case of a counted unit that
             // has a texture declaration but no sample call and no coordinate.
             SetUnit(s, 1, Combiner(1, kPrevious, kColor, kConstant, kColor), Combiner(1, kPrevious, kColor, kConstant, kColor));
         },
         0, 7},
    };
    return rows;
}

std::string GoldenPath(const std::string& name)
{
    // The files live in the source tree, so writing them changes the checkout itself and a
    // difference shows up there.
    return SourceDir() + "/tests/MetalDevice/MetalFixedFunctionTexts/" + name + ".metal";
}

// Binary mode keeps line endings as stored, since the comparison is byte for byte. A file that
// can't be opened reads as no text at all, so a missing golden file shows up as a mismatch and not
// as a separate error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Generated texts equal their golden files (OVRIN_WRITE_GOLDEN=1 writes them instead) and all
// pass the syntax check together.
TEST(MetalFixedFunctionText, TableOfKeysMatchesGoldenTextsAndPassesTheSyntaxCheck)
{
    LogCapture log;
    // Presence alone counts: setting the variable to 0 still turns writing on.
    const bool write = std::getenv("OVRIN_WRITE_GOLDEN") != nullptr;
    std::vector<std::string> texts;
    for (const KeyCase& row : KeyTable())
    {
        const std::string text = MetalShaderGenerator::Source(KeyOf(row));
        texts.push_back(text);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read back below. With a named stream still open, the comparison could
        // see a file that is not yet complete. In write mode the check therefore compares the text
        // with what was just stored.
        if (write)
            std::ofstream(GoldenPath(row.name), std::ios::binary) << text;
        EXPECT_EQ(text, ReadFile(GoldenPath(row.name))) << row.name;
    }
    EXPECT_EQ(MetalTextsSyntaxErrors(texts), "");
}

TEST(MetalFixedFunctionText, UnlitModulateReadsColorAndOneTexture)
{
    const MetalFixedFunctionKey key = KeyOf(KeyTable()[0]);
    const std::string vertex = MetalShaderGenerator::VertexSource(key);
    // The fields are matched as one run up to the closing brace, which also proves that no normal
    // or second coordinate sits between or after them.
    EXPECT_TRUE(Contains(vertex, "\tfloat4\tpos [[attribute(0)]];\n\tfloat4 color [[attribute(1)]];\n"
                                 "\tfloat3 texcoord0 [[attribute(2)]];\n};\n"));
    EXPECT_TRUE(Contains(vertex, "\tfloat4 vertexColor = mtl_i.color;\n"));
    EXPECT_TRUE(Contains(vertex, "\tmtl_o.texcoord0 = mtl_i.texcoord0.xy;\n"));
    const std::string fragment = MetalShaderGenerator::FragmentSource(key);
    EXPECT_TRUE(Contains(fragment, "\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"));
    EXPECT_TRUE(Contains(fragment, "\t\tfloat4 texture = tex0.sample(smp0, mtl_i.texcoord0.xy);\n"));
    // Because colour and alpha share one word, the product is assigned to the whole colour with
    // .rgba on both sides, and at scale 1 no factor is appended.
    EXPECT_TRUE(Contains(fragment, "        color = (texture).rgba * (mtl_i.v_color).rgba;\n"));
    EXPECT_FALSE(Contains(fragment, "discard_fragment"));
    const std::string preamble = "#include <metal_stdlib>\nusing namespace metal;\nstruct ffpMtlVProgInput";
    // Comparing just the first preamble.size() characters is a starts-with test; Contains would
    // also accept the preamble further down.
    EXPECT_EQ(vertex.compare(0, preamble.size(), preamble), 0);
}

TEST(MetalFixedFunctionText, LightingWithoutColorMaterialOrNormalsUsesTheMaterialOnly)
{
    const std::string vertex = MetalShaderGenerator::VertexSource(KeyOf(KeyTable()[1]));
    EXPECT_FALSE(Contains(vertex, "color [[attribute"));
    EXPECT_FALSE(Contains(vertex, "normal [[attribute"));
    // No mention of vertexColor may remain anywhere in the text, although the state behind the key
    // has its vertexColor flag set: without a colour material nothing would read it.
    EXPECT_FALSE(Contains(vertex, "vertexColor"));
    EXPECT_FALSE(Contains(vertex, "MaterialParameters mat;"));
    // With no colour material the starting colour comes from uniforms alone, emission plus ambient
    // times the global ambient, and alpha is taken from the diffuse material.
    EXPECT_TRUE(Contains(vertex, "\tfloat3 color = mtl_u.mat_emission.rgb + mtl_u.mat_ambient.rgb * mtl_u.lightmodel_ambient.rgb;\n"
                                 "    float alpha = mtl_u.mat_diffuse.a;\n"));
}

TEST(MetalFixedFunctionText, AlphaTestsDiscardOnTheInvertedComparison)
{
    // The generated test throws a fragment away when the comparison does not hold, so each row
    // expects the opposite operator. Function 4 keeps alpha less than or equal to the reference,
    // hence the discard on "color.a > ". Functions 0, 8 and -1 need no test, and 1 rejects every
    // fragment.
    const struct
    {
        int function;
        const char* test; // null: none
    } rows[] = {{0, nullptr},   {8, nullptr},   {-1, nullptr},  {1, "        discard_fragment();\n"},
                {2, "if(color.a >= "}, {3, "if(color.a != "}, {4, "if(color.a > "},  {5, "if(color.a <= "},
                {6, "if(color.a == "}, {7, "if(color.a < "}};
    for (const auto& row : rows)
    {
        MetalFixedFunctionKey key;
        MetalBuildFixedFunctionKey(Unlit(), 0, row.function, Channels(false), key);
        const std::string fragment = MetalShaderGenerator::FragmentSource(key);
        if (row.test == nullptr)
        {
            EXPECT_FALSE(Contains(fragment, "discard_fragment")) << row.function;
        }
        else
        {
            EXPECT_TRUE(Contains(fragment, row.test)) << row.function;
        }
        // The search above would also match a discard nested under a condition, so function 1 is
        // checked a second time for having no comparison at all.
        if (row.function == 1)
        {
            EXPECT_FALSE(Contains(fragment, "if(color.a"));
        }
    }
}

TEST(MetalFixedFunctionText, CombinerExpressionsByOperationAndPart)
{
    // Each row calls the writer for a single word. Part 0 writes the whole colour, 1 just rgb and
    // 2 just alpha. The 4.0 in the dot product rows belongs to operations 6 and 7 themselves, as
    // those words have scale 1, whereas the row with scale 4 gets its factor appended. Operand 5
    // is outside the four known ones and leaves the source without a swizzle.
    const struct
    {
        uint32_t combiner;
        int part;
        const char* line;
    } rows[] = {
        {Combiner(0, kTexture, kAlpha), 1, "        color.rgb = (texture).aaa;\n"},
        {Combiner(0, kTexture, kOneMinusAlpha), 2, "        color.a = (float4(1.0) - texture).a;\n"},
        {Combiner(1, kTexture, kColor, kPrimary, kColor, 4), 0,
         "        color = (texture).rgba * (mtl_i.v_color).rgba * float(4.0);\n"},
        {Combiner(3, kPrevious, kColor, kConstant, kColor), 1,
         "        color.rgb = ((prev).rgb + (mtl_u.textureEnvColor2).rgb - float3(0.5));\n"},
        {Combiner3(0, kTexture, kColor, kPrevious, kColor, kPrimary, true), 0,
         "        color = mix((prev).rgba, (texture).rgba, (float4(1.0) - mtl_i.v_color).a);\n"},
        {Combiner(6, kTexture, kColor, kPrimary, kColor), 2,
         "        color.a = float(4.0* dot((texture).rgb - float3(0.5), (mtl_i.v_color).rgb - float3(0.5)));\n"},
        {Combiner(7, kTexture, kColor, kPrimary, kColor), 0,
         "        color = float4(4.0 * dot((texture).rgb - float3(0.5), (mtl_i.v_color).rgb - float3(0.5)));\n"},
        {Combiner3(3, kTexture, kColor, kPrevious, kColor, kConstant, false), 0,
         "        color = ((texture).rgba * (mtl_u.textureEnvColor2).aaaa - (prev).rgba);\n"},
        {Combiner(0, kTexture, 5), 0, "        color = (texture);\n"},
    };
    for (const auto& row : rows)
    {
        std::string line;
        // Unit 2 is passed so that the number shows in the output: a constant source must read
        // textureEnvColor2 and not another unit's colour.
        MetalShaderGenerator::WriteCombiner(line, 2, row.combiner, row.part);
        EXPECT_EQ(line, row.line) << std::hex << row.combiner;
    }
}

TEST(MetalFixedFunctionText, UnknownOperationIsLoggedOnceAndWritesOne)
{
    LogCapture log;
    // Row 8 uses the unknown word for both colour and alpha of unit 0, which are written together
    // as one line; the count of one below depends on that.
    const std::string text = MetalShaderGenerator::Source(KeyOf(KeyTable()[8]));
    EXPECT_TRUE(Contains(text, "        color = float4(1.0);\n"));
    EXPECT_EQ(log.CountMessagesContaining("Error: Unknown combiner operation 10"), 1u);
    // A unit reading only the constant declares its texture but samples nothing.
    EXPECT_TRUE(Contains(text, " tex1 [[texture(1)]]"));
    EXPECT_FALSE(Contains(text, "tex1.sample"));
    EXPECT_FALSE(Contains(text, "texcoord1"));
}

TEST(MetalFixedFunctionKeyBuilding, StateBecomesTheKey)
{
    LogCapture log;
    MetalFixedFunctionState state = Unlit();
    state.lighting = true;
    state.lightCount = 2;
    state.lightTypes[0] = 1;
    state.lightTypes[1] = 2;
    state.specular = true;
    // Mode 3 is outside the supported 0 to 2. The builder logs it and sets no colour material
    // flag, which is why none appears in the expected flags.
    state.colorMaterial = 3;
    // Dimension 4 marks a cube texture, so unit 0 sets bit 0 of cubeMask. The small combiner words
    // are arbitrary, as no text is generated from this state.
    SetUnit(state, 0, 7, 8, 0, 4);
    SetUnit(state, 1, 9, 9, 3, 2);
    state.units[1].projected = 1;
    state.vertexColor = false;
    MetalFixedFunctionKey key;
    // Out-of-range inputs collapse to none: fog mode -1 and alpha test 8 both come out as 0 below.
    // Equivalent states thus share a key and with it a compiled program.
    MetalBuildFixedFunctionKey(state, -1, 8, Channels(true), key);
    EXPECT_EQ(log.CountMessagesContaining("Unsupported color material mode"), 1u);
    EXPECT_EQ(key.flags, MetalFixedFunctionKey::kLighting | MetalFixedFunctionKey::kSpecular |
                             MetalFixedFunctionKey::kNoVertexColor | MetalFixedFunctionKey::kNormals);
    EXPECT_EQ(key.lightCount, 2);
    // Light types are packed four bits apiece from the lowest: type 1 for light 0 and type 2 for
    // light 1 give 1 | 2 << 4 = 0x21.
    EXPECT_EQ(key.lightTypes, 0x21u);
    EXPECT_EQ(key.unitCount, 2);
    EXPECT_EQ(key.cubeMask, 1);
    // Two bits are kept per unit, so unit 1 owns bits 2 and 3 and the expected value is 12.
    EXPECT_EQ(key.textureMatrixBits, 0x3u << 2); // unit 0 identity without texgen; unit 1 texgen, projected
    EXPECT_EQ(key.fogMode, 0);
    EXPECT_EQ(key.alphaTest, 0);
    // Lighting off: no lights, no light flags; no lights at all counts as all directional.
    state.lighting = false;
    // The key is reused on purpose: values from the first build, such as the light count and
    // cleared fog mode, must be replaced and not merged. Specular and the colour material are
    // still set in the state, yet leave no flags once lighting is off.
    MetalBuildFixedFunctionKey(state, 2, 5, Channels(false), key);
    EXPECT_EQ(key.lightCount, 0);
    EXPECT_EQ(key.flags, MetalFixedFunctionKey::kNoVertexColor);
    EXPECT_EQ(key.fogMode, 2);
    EXPECT_EQ(key.alphaTest, 5);
    state.lighting = true;
    state.lightCount = 0;
    state.colorMaterial = 0;
    MetalBuildFixedFunctionKey(state, 0, 0, Channels(false), key);
    EXPECT_NE(key.flags & MetalFixedFunctionKey::kAllLightsDirectional, 0);
}

TEST(MetalFixedFunctionText, ParameterTablesLayTheBuiltinsOut)
{
    const GpuProgramParameters& vertex = MetalShaderGenerator::VertexParameters();
    ASSERT_EQ(vertex.GetConstantBuffers().size(), 1u);
    // The offsets add up to this size. Matrices take 64 bytes each, so the last texture matrix at
    // 704 ends at 768, where the vectors begin; 41 vectors of 16 bytes then end at 768 + 656 =
    // 1424.
    EXPECT_EQ(vertex.GetConstantBuffers()[0].size, 1424);
    const BuiltinMatrixParams& matrices = vertex.GetBuiltinParams();
    EXPECT_EQ(matrices.stateMatrices[kShaderInstanceMatMVP].index, 0);
    EXPECT_EQ(matrices.stateMatrices[kShaderInstanceMatNormalMatrix].index, 192);
    EXPECT_EQ(matrices.stateMatrices[kShaderInstanceMatTexture0 + 7].index, 704);
    const DynamicArray<ValueParameter>& vectors = vertex.GetConstantBuffers()[0].valueParams;
    ASSERT_EQ(vectors.size(), 41u);
    // The starting value -1 is no valid offset, so a name absent from the table fails the checks
    // below instead of passing by chance.
    int fogColor = -1, lastAtten = -1;
    for (const ValueParameter& entry : vectors)
    {
        if (entry.nameID == Fragmora::PropertyID("_glesFogColor"))
            fogColor = entry.index;
        if (entry.nameID == Fragmora::PropertyID("ovrin_LightAtten7"))
            lastAtten = entry.index;
    }
    EXPECT_EQ(fogColor, 768);
    EXPECT_EQ(lastAtten, 1408);
    const GpuProgramParameters& fragment = MetalShaderGenerator::FragmentParameters();
    // Five vectors of 16 bytes fill the fragment buffer exactly: 5 * 16 = 80.
    EXPECT_EQ(fragment.GetConstantBuffers()[0].size, 80);
    EXPECT_EQ(fragment.GetConstantBuffers()[0].valueParams.size(), 5u);
}

// Runs the cache against the fixture's fake Metal device, which counts the objects made through
// it.
class MetalFixedFunctionCacheTest : public MetalDeviceFixture
{
protected:
    void TearDown() override
    {
        // The cache outlives a single test, while its programs were made on this fixture's device.
        // They have to be deleted while that device still exists, so the clear comes before the
        // base TearDown.
        MetalClearFixedFunctionPrograms();
        MetalDeviceFixture::TearDown();
    }
};

TEST_F(MetalFixedFunctionCacheTest, OneCompilationPerKeyAndKeysDifferingInAnyFieldApart)
{
    // Starts from an empty cache, because the program counts at the end are absolute.
    MetalClearFixedFunctionPrograms();
    const MetalFixedFunctionKey key = KeyOf(KeyTable()[0]);
    fake.TakeLog();
    const MetalFixedFunctionPrograms first = MetalGetFixedFunctionPrograms(key);
    ASSERT_NE(first.vertex, nullptr);
    ASSERT_NE(first.fragment, nullptr);
    EXPECT_EQ(first.vertex->GetProgramType(), 1);
    EXPECT_EQ(first.fragment->GetProgramType(), 2);
    // One library serves both programs, as the vertex and fragment functions are compiled from a
    // single text. The second lookup below must leave this count alone.
    EXPECT_EQ(fake.MadeCount("library"), 1);
    const MetalFixedFunctionPrograms again = MetalGetFixedFunctionPrograms(key);
    EXPECT_EQ(again.vertex, first.vertex);
    EXPECT_EQ(again.fragment, first.fragment);
    EXPECT_EQ(fake.MadeCount("library"), 1);
    MetalFixedFunctionKey other = key;
    // The alpha test appears in the fragment code, yet the vertex count rises to 2 as well:
    // programs are stored per whole key, and two keys do not share a vertex program.
    other.alphaTest = 3;
    const MetalFixedFunctionPrograms tested = MetalGetFixedFunctionPrograms(other);
    EXPECT_NE(tested.fragment, first.fragment);
    EXPECT_EQ(MetalFixedFunctionFragmentCount(), 2u);
    EXPECT_EQ(MetalFixedFunctionVertexCount(), 2u);
}

// A trim deletes the programs of the keys made first and keeps the newest, which are found again
// without a compilation; a key trimmed away is generated anew.
TEST_F(MetalFixedFunctionCacheTest, ATrimKeepsTheNewestKeysPrograms)
{
    MetalClearFixedFunctionPrograms();
    std::vector<MetalFixedFunctionKey> keys;
    // Four keys that differ only in the alpha test, made in order from oldest to newest, so
    // keys[0] is the first to go in a trim.
    for (int test = 1; test <= 4; ++test)
    {
        MetalFixedFunctionKey key = KeyOf(KeyTable()[0]);
        key.alphaTest = static_cast<uint8_t>(test);
        keys.push_back(key);
        ASSERT_NE(MetalGetFixedFunctionPrograms(key).fragment, nullptr);
    }
    const MetalFixedFunctionPrograms newest = MetalGetFixedFunctionPrograms(keys[3]);
    EXPECT_EQ(fake.MadeCount("library"), 4);

    // The argument is the number of keys to keep, not the number to delete: with four held,
    // nothing goes.
    MetalTrimFixedFunctionPrograms(4);
    EXPECT_EQ(MetalFixedFunctionVertexCount(), 4u);
    MetalTrimFixedFunctionPrograms(2);
    EXPECT_EQ(MetalFixedFunctionVertexCount(), 2u);
    EXPECT_EQ(MetalFixedFunctionFragmentCount(), 2u);
    // Equal pointers prove that the trim left the entry itself in place and did not delete and
    // rebuild it.
    const MetalFixedFunctionPrograms found = MetalGetFixedFunctionPrograms(keys[3]);
    EXPECT_EQ(found.vertex, newest.vertex);
    EXPECT_EQ(found.fragment, newest.fragment);
    MetalGetFixedFunctionPrograms(keys[2]);
    EXPECT_EQ(fake.MadeCount("library"), 4);
    // keys[0] was trimmed away, so this lookup compiles a fifth library and brings the count from
    // 2 to 3. The lookup does not trim on its own.
    MetalGetFixedFunctionPrograms(keys[0]);
    EXPECT_EQ(fake.MadeCount("library"), 5);
    EXPECT_EQ(MetalFixedFunctionVertexCount(), 3u);
    EXPECT_EQ(fake.Misuses(), "");
}

TEST_F(MetalFixedFunctionCacheTest, AFailedCompilationIsCachedAsNull)
{
    MetalClearFixedFunctionPrograms();
    LogCapture log;
    // Must be armed before the first lookup, which is the one that compiles.
    fake.FailNext("newLibraryWithSource:options:error:");
    const MetalFixedFunctionKey key = KeyOf(KeyTable()[1]);
    EXPECT_EQ(MetalGetFixedFunctionPrograms(key).vertex, nullptr);
    // Had this lookup compiled again, a library would have been made, as the failure was meant for
    // one call. Null here and a library count of 0 show that the failure itself is cached, so a
    // broken key doesn't cost a compilation at every draw.
    EXPECT_EQ(MetalGetFixedFunctionPrograms(key).fragment, nullptr);
    EXPECT_EQ(fake.MadeCount("library"), 0);
    // The failed key still occupies an entry, so it counts here like a compiled one.
    EXPECT_EQ(MetalFixedFunctionVertexCount(), 1u);
}
}
}

namespace ovrintest
{
namespace
{
Fragmora::ColorPropertyRef LiteralColor(float r, float g, float b, float a)
{
    // An id of -1 means no property, so the literal value is used. Callers can replace the outer
    // id to take the whole colour from a vector, or a single component's id to take that one from
    // a float.
    return {{{r, -1}, {g, -1}, {b, -1}, {a, -1}}, -1};
}

// A stage sampling a texture property of the sheet at a dimension.
Fragmora::TexEnvDescription Stage(const char* texture, int dimension, uint32_t color, uint32_t alpha,
                                  const Fragmora::ColorPropertyRef& constant)
{
    return {Fragmora::PropertyID(texture), dimension, color, alpha, constant, 0};
}

// One combiner set and what the units should hold after it is applied. The two expectation lists
// run parallel to the stages and need one entry for each of them.
struct CombinerSetCase
{
    const char* name;
    std::vector<Fragmora::TexEnvDescription> stages;
    // What the units take from the sheet: the texgen mode (255 for a stage whose texture the sheet
    // lacks: it keeps the binding's 0, and the default environment's dimension 5) and the
    // constant colour.
    std::vector<int> texGens;
    std::vector<std::array<float, 4>> colors;
};

using MetalTextureCombinerTest = MetalFixedFunctionCacheTest;

// Combiner sets through the device's sheet form: each unit takes its stage's two combiner words,
// its constant colour, its texture's dimension and the texgen mode the sheet gave the texture
// when the set was made; the program generated from the units equals its golden text.
TEST_F(MetalTextureCombinerTest, SetsFromTheSheetGiveTheUnitsTheirWordsAndTheGoldenText)
{
    LogCapture log;
    TestPropertySheet sheet;
    // Registers a texture under its property name with the dimension and texgen mode that its
    // units should later pick up. _CombinerAbsent is left out on purpose for the last row.
    const auto texture = [&](const char* name, int dimension, int texGen) {
        TestTexEnv environment;
        environment.textureID = Fragmora::PropertyID(name) + 1000;
        environment.dimension = dimension;
        environment.texGen = texGen;
        sheet.SetTexture(Fragmora::PropertyID(name), dimension, environment);
    };
    texture("_CombinerBase", 2, 0);
    texture("_CombinerSphere", 2, 1);
    texture("_CombinerCube", 4, 4);
    const float tint[4] = {0.125f, 0.25f, 0.375f, 0.5f};
    sheet.SetVector(Fragmora::PropertyID("_CombinerTint"), tint);
    sheet.SetFloat(Fragmora::PropertyID("_CombinerAlpha"), 0.75f);
    // The zeros are placeholders: once the id is set, the colour comes from the tint vector, so
    // zeros in a unit would mean that the lookup failed.
    Fragmora::ColorPropertyRef tintColor = LiteralColor(0, 0, 0, 0);
    tintColor.id = Fragmora::PropertyID("_CombinerTint");
    Fragmora::ColorPropertyRef mixedColor = LiteralColor(1.0f, 0.5f, 0.0f, 0.0f);
    // Just alpha is bound to a property here. The unit must end up with 1, 0.5 and 0 from the
    // literals and 0.75 from the sheet.
    mixedColor.components[3].id = Fragmora::PropertyID("_CombinerAlpha");

    const std::vector<CombinerSetCase> rows = {
        {"combiners_texture_times_constant_then_sphere_map_added",
         {Stage("_CombinerBase", 2, Combiner(1, kTexture, kColor, kConstant, kColor), Combiner(0, kTexture, kAlpha),
                LiteralColor(0.25f, 0.5f, 0.75f, 1.0f)),
          Stage("_CombinerSphere", 2, Combiner(2, kPrevious, kColor, kTexture, kColor),
                Combiner(1, kPrevious, kAlpha, kConstant, kAlpha), tintColor)},
         {0, 1},
         {{0.25f, 0.5f, 0.75f, 1.0f}, {0.125f, 0.25f, 0.375f, 0.5f}}},
        {"combiners_cube_reflection_lerp_by_primary",
         {Stage("_CombinerCube", 4, Combiner3(0, kTexture, kColor, kPrevious, kColor, kPrimary, false),
                Combiner(0, kPrevious, kAlpha), mixedColor)},
         {4},
         {{1.0f, 0.5f, 0.0f, 0.75f}}},
        {"combiners_texture_missing_from_the_sheet",
         {Stage("_CombinerAbsent", 2, Combiner(0, kConstant, kColor), Combiner(0, kConstant, kAlpha), tintColor)},
         {255},
         {{0.125f, 0.25f, 0.375f, 0.5f}}},
    };
    const bool write = std::getenv("OVRIN_WRITE_GOLDEN") != nullptr;
    std::vector<std::string> texts;
    for (const CombinerSetCase& row : rows)
    {
        const int count = static_cast<int>(row.stages.size());
        TextureCombinersHandle* combiners = Device().CreateTextureCombiners(count, row.stages.data(), &sheet, false, false);
        ASSERT_NE(combiners, nullptr) << row.name;
        // The sheet is passed again because constant colours and textures are read from it when
        // the set is applied, while the texgen modes were recorded at creation.
        Device().SetTextureCombiners(combiners, &sheet);
        const MetalFixedFunctionState& state = Device().GetFixedFunctionState();
        // The sets have 2, 1 and 1 stages, so this also shows that a shorter set lowers the unit
        // count left by the one before.
        EXPECT_EQ(state.unitCount, count) << row.name;
        for (int unit = 0; unit < count; ++unit)
        {
            const MetalTextureUnitState& record = state.units[unit];
            EXPECT_EQ(static_cast<uint32_t>(record.colorCombiner), row.stages[unit].colorCombiner) << row.name << unit;
            EXPECT_EQ(static_cast<uint32_t>(record.alphaCombiner), row.stages[unit].alphaCombiner) << row.name << unit;
            EXPECT_EQ(record.dimension, row.texGens[unit] == 255 ? 5 : row.stages[unit].textureDimension) << row.name << unit;
            EXPECT_EQ(record.texGen, row.texGens[unit] == 255 ? 0 : row.texGens[unit]) << row.name << unit;
            // Exact comparison works because the colours used are sums of powers of two and pass
            // through float storage unchanged.
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(record.envColor[c], row.colors[unit][c]) << row.name << unit;
        }
        MetalFixedFunctionKey key;
        MetalBuildFixedFunctionKey(state, 0, 0, Channels(false), key);
        const std::string text = MetalShaderGenerator::Source(key);
        texts.push_back(text);
        if (write)
            std::ofstream(GoldenPath(row.name), std::ios::binary) << text;
        EXPECT_EQ(text, ReadFile(GoldenPath(row.name))) << row.name;
        Device().DeleteTextureCombiners(combiners);
        // The delete call clears the caller's handle, so a deleted set can't be applied by
        // accident.
        EXPECT_EQ(combiners, nullptr);
    }
    EXPECT_EQ(MetalTextsSyntaxErrors(texts), "");
    EXPECT_FALSE(log.HasMessageContaining("Error"));
}

// An invalidation leaves every one of the eight units as Reset leaves one, whatever was set.
TEST_F(MetalTextureCombinerTest, InvalidationResetsEveryUnit)
{
    // Scale and translation both differ from an identity matrix, so a matrix that was not reset is
    // noticed.
    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1};
    for (int unit = 0; unit < 8; ++unit)
    {
        Device().SetTextureTransform(unit, 2, 3, false, matrix);
        Device().SetTextureUnitCombiners(unit, 0x1234u + unit, 0x5678u + unit);
        // The constant colour and dimension are written directly into the device's state, so that
        // these fields too hold something other than their reset values before the invalidation.
        Device().GetFixedFunctionState().units[unit].envColor[2] = 0.25f;
        Device().GetFixedFunctionState().units[unit].dimension = 4;
    }
    Device().InvalidateState();
    // The expected values come from Reset itself and not from literals, so the test still holds if
    // the defaults change.
    MetalTextureUnitState reset;
    reset.Reset();
    const MetalFixedFunctionState& state = Device().GetFixedFunctionState();
    EXPECT_EQ(state.unitCount, 0);
    for (int unit = 0; unit < 8; ++unit)
    {
        SCOPED_TRACE(unit);
        const MetalTextureUnitState& made = state.units[unit];
        EXPECT_TRUE(std::equal(std::begin(made.matrix), std::end(made.matrix), std::begin(reset.matrix)));
        EXPECT_TRUE(std::equal(std::begin(made.envColor), std::end(made.envColor), std::begin(reset.envColor)));
        EXPECT_EQ(made.colorCombiner, reset.colorCombiner);
        EXPECT_EQ(made.alphaCombiner, reset.alphaCombiner);
        // The small fields are gathered into arrays to compare them in one step. A new flag in the
        // unit record has to be added to both lists, or it goes untested.
        const uint8_t flags[] = {made.dimension, made.texGen, made.identity, made.projected, made.needsPosition, made.needsNormal};
        const uint8_t resetFlags[] = {reset.dimension, reset.texGen, reset.identity, reset.projected, reset.needsPosition,
                                      reset.needsNormal};
        EXPECT_TRUE(std::equal(std::begin(flags), std::end(flags), std::begin(resetFlags)));
    }
    // The device's combined answer must drop along with the units' own flags; a stale true would
    // keep asking for positions that no unit uses.
    EXPECT_FALSE(Device().IsPositionRequiredForTexGen());
}

TEST_F(MetalTextureCombinerTest, SetsBeyondTheUnitsWithoutSheetsOrDescriptions)
{
    LogCapture log;
    // Refused at creation: stages without descriptions, a negative count.
    EXPECT_EQ(Device().CreateTextureCombiners(2, nullptr, nullptr, false, false), nullptr);
    EXPECT_EQ(Device().CreateTextureCombiners(-1, nullptr, nullptr, false, false), nullptr);
    EXPECT_EQ(log.CountMessagesContaining("Texture combiners with"), 2u);
    // Ten stages take the device's 8 units, each with its own words; made without a sheet, the
    // texgen nibbles are 0, so a texgen mode of the texture (there is none here) would be replaced.
    std::vector<Fragmora::TexEnvDescription> stages;
    // Adding the stage number changes the low byte, which is argument B and starts at 0, so ten
    // different words result without a carry into the operation. They are compared and not turned
    // into text, so odd operands do no harm.
    for (uint32_t stage = 0; stage < 10; ++stage)
        stages.push_back(Stage("_CombinerMany", 2, Combiner(1, kTexture, kColor, kPrevious, kColor) + stage,
                               Combiner(0, kTexture, kAlpha) + stage, LiteralColor(0.5f, 0.5f, 0.5f, 0.5f)));
    TextureCombinersHandle* combiners = Device().CreateTextureCombiners(10, stages.data(), nullptr, false, false);
    ASSERT_NE(combiners, nullptr);
    EXPECT_EQ(combiners->texGens, 0u);
    TestPropertySheet sheet;
    Device().SetTextureCombiners(combiners, nullptr); // no sheet: nothing
    // Without a sheet the call leaves the units untouched, although the set itself is valid.
    EXPECT_EQ(Device().GetFixedFunctionState().unitCount, 0);
    Device().SetTextureCombiners(combiners, &sheet);
    const MetalFixedFunctionState& state = Device().GetFixedFunctionState();
    EXPECT_EQ(state.unitCount, 8);
    // Unit n must hold stage n's word, so the first eight stages are kept and the last two
    // dropped.
    for (int unit = 0; unit < 8; ++unit)
        EXPECT_EQ(static_cast<uint32_t>(state.units[unit].colorCombiner), stages[unit].colorCombiner) << unit;
    EXPECT_EQ(state.units[7].envColor[0], 0.5f);
    Device().DeleteTextureCombiners(combiners);
    // A set made with a sheet lacking the texture records 15 for the unit: none given.
    combiners = Device().CreateTextureCombiners(1, stages.data(), &sheet, false, false);
    ASSERT_NE(combiners, nullptr);
    // The lowest four bits belong to unit 0. The value 15 stands apart from 0, which is a real
    // mode and is also what a set made without a sheet records.
    EXPECT_EQ(combiners->texGens & 0xFu, 0xFu);
    Device().DeleteTextureCombiners(combiners);
}
}
}

namespace ovrintest
{
namespace
{
// Beyond the golden table: a sweep of keys over every combiner operation, source, operand and
// scale, the three-argument functions, texgen modes on 2D and cube units, light mixes, colour
// material, fog modes and alpha tests; every text passes the syntax check in one compiler run.
TEST(MetalFixedFunctionText, SweepOfKeysPassesTheSyntaxCheck)
{
    LogCapture log; // function 2 of three arguments is the unknown operation 10, logged
    std::vector<MetalFixedFunctionState> states;
    for (int operation = 0; operation < 10; ++operation)
        for (int source = 0; source < 4; ++source)
        {
            MetalFixedFunctionState s = Unlit();
            // Source and operands are shifted against each other so that the loop over four
            // sources covers all operands too. The scales run 1, 2, 4, 1.
            const uint32_t color = Combiner(operation, source, source, (source + 1) % 4, (source + 2) % 4, 1 << (source % 3));
            // Even sources reuse the word and get one combined line; odd ones pair the operation
            // with the next one, so separate rgb and alpha lines are checked as well.
            const uint32_t alpha = source % 2 == 0 ? color : Combiner((operation + 1) % 10, (source + 1) % 4, 1, source, 3);
            SetUnit(s, 0, color, alpha);
            SetUnit(s, 1, Combiner(operation, kPrevious, kColor, source, kOneMinusAlpha), Combiner(0, kPrevious, kAlpha));
            states.push_back(s);
        }
    for (int function = 0; function < 4; ++function)
        for (int sourceC = 0; sourceC < 4; ++sourceC)
            for (bool oneMinus : {false, true})
            {
                MetalFixedFunctionState s = Unlit();
                SetUnit(s, 0, Combiner(1, kTexture, kColor, kPrimary, kColor), Combiner(1, kTexture, kAlpha, kPrimary, kAlpha));
                const uint32_t word = Combiner3(function, kTexture, kColor, kPrevious, kAlpha, sourceC, oneMinus);
                // With one-minus set, the word covers the whole colour; without it, the same
                // function is written for rgb alone beside a plain alpha.
                SetUnit(s, 1, word, oneMinus ? word : Combiner(0, kPrevious, kAlpha));
                states.push_back(s);
            }
    for (int texGen = 0; texGen < 6; ++texGen)
        for (int dimension : {2, 4})
            for (int identity : {0, 1})
            {
                MetalFixedFunctionState s = Unlit();
                SetUnit(s, 0, Combiner(0, kTexture, kColor), Combiner(0, kTexture, kColor), texGen, dimension);
                s.units[0].identity = static_cast<uint8_t>(identity);
                // The projected flag is tried only for 2D units that also have a texture matrix.
                s.units[0].projected = dimension == 2 && identity == 0 ? 1 : 0;
                // Unit 1 is skipped, so it is counted but keeps its Reset values: the generator
                // has to cope with a gap between units.
                SetUnit(s, 2, Combiner(1, kPrevious, kColor, kTexture, kColor), Combiner(0, kPrevious, kAlpha), (texGen + 2) % 6);
                states.push_back(s);
            }
    for (int lights = 1; lights <= 8; ++lights)
        for (int colorMaterial = 0; colorMaterial < 3; ++colorMaterial)
        {
            MetalFixedFunctionState s = Unlit();
            s.lighting = true;
            s.specular = (lights + colorMaterial) % 2 == 0;
            s.colorMaterial = colorMaterial;
            s.lightCount = lights;
            for (int light = 0; light < lights; ++light)
                s.lightTypes[light] = (light + colorMaterial) % 3;
            s.vertexColor = colorMaterial != 0;
            SetUnit(s, 0, Combiner(1, kPrevious, kColor, kTexture, kColor), Combiner(1, kPrevious, kColor, kTexture, kColor),
                    lights % 6);
            states.push_back(s);
        }
    std::vector<std::string> texts;
    for (size_t i = 0; i < states.size(); ++i)
    {
        MetalFixedFunctionKey key;
        // The remaining inputs are spread by index instead of by more loops. 4 and 9 share no
        // factor, so each pair of fog mode and alpha test comes up within 36 keys, while normals
        // follow the even indices.
        MetalBuildFixedFunctionKey(states[i], static_cast<int>(i % 4), static_cast<int>(i % 9), Channels(i % 2 == 0), key);
        texts.push_back(MetalShaderGenerator::Source(key));
    }
    // Guards against a loop that silently shrinks: 10 * 4 operations, 4 * 4 * 2 functions, 6 * 2 *
    // 2 texgen cases and 8 * 3 light mixes are 40 + 32 + 24 + 24 = 120. Changing a loop bound
    // means updating this number.
    EXPECT_EQ(texts.size(), 120u);
    EXPECT_EQ(MetalTextsSyntaxErrors(texts), "");
}
}
}
