/*
 * Checks how program texts become program objects and how a program's parameter table turns
 * property values into bytes. The first tests install a maker that records the text it is given,
 * so the result of prefix matching can be read without a real shader compiler. The next group
 * fills a table, lays its values out through a property sheet and compares the buffer with bytes
 * built by hand, with and without recording patches for values that may change later. The rest
 * covers name sorting, usage counts, revisions, vertex channel flags, case folding and texture
 * binding on a fake device. The program makers, the current device, the interned names and the
 * global sheet are shared state, so tests that install makers or a device put them back to null at
 * the end.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "tests/Support/TestPropertySheet.h"
#include "Runtime/ShaderNames/ShaderErrors.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ovrintest
{
namespace
{
// Carries the text from the maker back to the fixture, because the factory returns just the
// program. Made presets it to "null", so a program that did not come from the maker would show up
// as "null" too.
std::string s_MadeFrom;

class MadeProgram : public GpuProgramGL
{
};

// Stands in for both the GLSL and the Metal maker. It notes the text exactly as the factory passes
// it on, which is how the tests see whether a prefix was cut off. The new object belongs to the
// caller, and Made hands it back through ReleaseProgramObject.
GpuProgram* MakeProgram(const std::string& source, GpuProgramParameterInfo&)
{
    s_MadeFrom = source;
    return new MadeProgram();
}

class GpuProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGlslGpuProgramMaker(MakeProgram);
        SetMetalGpuProgramMaker(MakeProgram);
        s_MadeFrom.clear();
    }
    // The makers and the current device outlive a test. Some tests leave a device that lives on
    // their own stack as the current one, so it must be unset here before another test can reach
    // it.
    void TearDown() override
    {
        SetGlslGpuProgramMaker(nullptr);
        SetMetalGpuProgramMaker(nullptr);
        SetCurrentGfxDevice(nullptr);
    }
    // What the factory makes of a text on a device of a kind: the text handed to the maker, or
    // "null".
    std::string Made(int kind, const char* text)
    {
        // A new device for each call, so one row's renderer kind cannot influence the next.
        FakeGfxDevice device(kind);
        SetCurrentGfxDevice(&device);
        s_MadeFrom = "null";
        GpuProgramParameterInfo info;
        GpuProgram* program = device.CreateGpuProgram(text, info);
        std::string made = program != nullptr ? s_MadeFrom : "null";
        // Runs for a null program as well, which is the result in most rows of the table below.
        // The device is still current at this point and is unset just afterwards, before it goes
        // out of scope.
        device.ReleaseProgramObject(program);
        SetCurrentGfxDevice(nullptr);
        return made;
    }
};

// A matching GLES prefix is removed before the maker sees the text: "!!GLESx" arrives as "x".
// Metal texts arrive whole, prefix included. The second row guards the longer prefix: on a GLES 2
// device "!!GLES3#version 300 es" must give no program, and not be read as "!!GLES" followed by
// "3#version 300 es".
TEST_F(GpuProgramTest, EachPrefixMakesAProgramOnlyOnItsDevice)
{
    const struct
    {
        int kind;
        const char* text;
        const char* made;
    } cases[] = {
        {kRendererGLES30, "!!GLES3#version 300 es", "#version 300 es"},
        {kRendererGLES20, "!!GLES3#version 300 es", "null"},
        {kRendererGLES20, "!!GLES#ifdef VERTEX", "#ifdef VERTEX"},
        {kRendererGLES20Desktop, "!!GLESx", "x"},
        {kRendererGLES30, "!!GLES#ifdef VERTEX", "null"},
        {kRendererMetal, "metal_vs body", "metal_vs body"},
        {kRendererMetal, "metal_fs body", "metal_fs body"},
        {kRendererGLES30, "metal_vs body", "null"},
        {kRendererGLES30, "!!ARBvp1.0 x", "null"},
        {kRendererGLES30, "3.0-!!ARBfp1.0", "null"},
        {kRendererGLES30, "!!GLSL", "null"},
        {kRendererGLES30, "vs_2_0", "null"},
        {kRendererGLES30, "sce_gs", "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Made(c.kind, c.text), c.made) << c.kind << " " << c.text;
}

TEST_F(GpuProgramTest, UnknownTextsAreRecordedOtherInterfacesAreNot)
{
    FakeGfxDevice device(kRendererGLES30);
    SetCurrentGfxDevice(&device);
    // A null error marks a text whose prefix is known but belongs to another interface: no program
    // is made and nothing is recorded. Unknown texts are quoted up to ten characters, so the 25
    // characters of the second row shrink to "0123456789", while the shorter "abc" is quoted
    // whole.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"abc", "Unrecognized program string: abc ..."},
        {"0123456789abcdefghijklmno", "Unrecognized program string: 0123456789 ..."},
        {"", "Empty program string"},
        // Only the start of a prefix is no prefix.
        {"!!GLE", "Unrecognized program string: !!GLE ..."},
        {"vs_", "Unrecognized program string: vs_ ..."},
        {"metal_", "Unrecognized program string: metal_ ..."},
        {"vs_3_0 body", nullptr},
    };
    for (const auto& c : cases)
    {
        // A new info for each row, so its errors pointer starts out null and the size check of one
        // proves that this text alone added the error.
        GpuProgramParameterInfo info;
        EXPECT_EQ(CreateGpuProgram(c.text, info), nullptr);
        if (c.error == nullptr)
        {
            EXPECT_EQ(info.errors, nullptr) << c.text;
            continue;
        }
        // These two are assertions rather than expectations because the lines after them read
        // through the pointer and index element 0.
        ASSERT_NE(info.errors, nullptr) << c.text;
        ASSERT_EQ(info.errors->GetErrors().size(), 1u);
        EXPECT_EQ(info.errors->GetErrors()[0].message, c.error);
        EXPECT_EQ(info.errors->GetErrors()[0].line, -1);
    }
    // The last two texts are reported on the console and not in the info. The capture starts here
    // so that it is in place before either call.
    LogCapture capture;
    GpuProgramParameterInfo info;
    EXPECT_EQ(CreateGpuProgram("!!error", info), nullptr);
    EXPECT_EQ(info.errors, nullptr);
    EXPECT_NE(capture.ConsoleText().find("Shader had programs with errors, disabling subshader\n"), std::string::npos);
    EXPECT_EQ(CreateGpuProgram("!!ATIfs1.0 x", info), nullptr);
    EXPECT_NE(capture.ConsoleText().find("@TODO: found ATIfs1.0 shader; those are not supported anymore\n"),
              std::string::npos);
}

// The support check goes by the prefix alone and makes no program. A text with no known prefix
// counts as supported, even "anything" or an empty one, although CreateGpuProgram records an error
// for such texts. A known prefix of another interface, such as "ps_5_0" on GLES 3, is refused,
// except on kRendererUnknown, which accepts the foreign prefixes tried here.
TEST_F(GpuProgramTest, SupportFollowsThePrefixAndKindFourRunsEverything)
{
    const struct
    {
        int kind;
        const char* text;
        bool supported;
    } cases[] = {
        {kRendererGLES30, "!!GLES3x", true},   {kRendererGLES30, "!!GLESx", false}, {kRendererGLES20, "!!GLESx", true},
        {kRendererGLES20, "!!GLES3x", false},  {kRendererMetal, "metal_fs", true},  {kRendererMetal, "!!GLES3", false},
        {kRendererGLES30, "anything", true},   {kRendererMetal, "", true},          {kRendererUnknown, "vs_2_0", true},
        {kRendererUnknown, "!!ARBvp1.0", true}, {kRendererGLES30, "ps_5_0", false},
    };
    for (const auto& c : cases)
    {
        FakeGfxDevice device(c.kind);
        SetCurrentGfxDevice(&device);
        EXPECT_EQ(IsGpuProgramSourceSupported(c.text), c.supported) << c.kind << " " << c.text;
    }
}

// Uses no fixture, since the object is built directly and needs neither a maker nor a device. It
// pins the values a program has before anything sets them: type -1, level 0 and an empty source.
TEST(GpuProgramBaseTest, NewProgramsHaveNoTypeAndAreSupported)
{
    MadeProgram program;
    EXPECT_EQ(program.GetProgramType(), -1);
    EXPECT_EQ(program.GetProgramLevel(), 0);
    EXPECT_TRUE(program.IsSupported());
    EXPECT_TRUE(program.GetSource().empty());
}

TEST(PropertyNameTest, BuiltinVectorNamesMapToTheirIndexAndOtherNamesIntern)
{
    // An index may have no name, in which case the lookup returns null and the index is skipped.
    // For the others, the property ID is the index with the built-in flag set, so an ID alone
    // tells a built-in vector from an interned name.
    for (int index = 0; index < kBuiltinVectorCount; ++index)
        if (const char* name = BuiltinShaderVectorName(index))
        {
            EXPECT_EQ(FindBuiltinShaderVector(name), index) << name;
            EXPECT_EQ(Fragmora::PropertyID(name), kBuiltinVectorPropertyFlag | index) << name;
        }
    // Near misses: an empty name, a trailing space, a different case and a number past the
    // built-in lights. The match has to be exact over the whole name.
    for (const char* name : {"", "_glesFogColor ", "_glesfogcolor", "ovrin_LightColor8"})
        EXPECT_EQ(FindBuiltinShaderVector(name), -1) << name;
    // Other names get one ID each, the same on every lookup.
    const int32_t first = Fragmora::PropertyID("_InterningTestA");
    const int32_t second = Fragmora::PropertyID("_InterningTestB");
    EXPECT_NE(first, second);
    EXPECT_EQ(Fragmora::PropertyID("_InterningTestA"), first);
    // The temporary string holds the same characters at a different address, so this passes only
    // if names are compared by content and not by pointer.
    EXPECT_EQ(Fragmora::PropertyID(std::string("_InterningTestB").c_str()), second);
    EXPECT_EQ(BuiltinVectorOfProperty(first), -1);
}

TEST(PropertyNameTest, StateMatrixNamesMapToTheirIndexAndNoOtherName)
{
    for (int index = 0; index < kBuiltinStateMatrixCount; ++index)
    {
        const char* name = BuiltinStateMatrixName(index);
        // Unlike the vectors, the state matrices have a name at each index. The test stops if one
        // is null, because the name is used right below.
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(FindBuiltinStateMatrix(name), index) << name;
        // A matrix of that name is the built-in one, not a value of the table.
        GpuProgramParameters parameters;
        // The index 64 cannot be mistaken for an unused entry, which holds -1. The table is new
        // for each name, so the empty value list below speaks for this one matrix.
        parameters.AddMatrixParam(64, 0, name, 4, 4, -1, nullptr);
        EXPECT_EQ(parameters.GetBuiltinParams().stateMatrices[index].index, 64) << name;
        EXPECT_EQ(parameters.GetValueParams().Size(), 0u) << name;
    }
    for (const char* name : {"", "_M", "glstate_matrix_mvp ", "glstate_matrix_MVP", "glstate_matrix_texture8",
                             "glstate_matrix_mv"})
        EXPECT_EQ(FindBuiltinStateMatrix(name), -1) << name;
}

// The prepared value buffer, byte for byte.
class PreparedValuesTest : public ::testing::Test
{
protected:
    std::vector<uint8_t> Prepare(const GpuProgramParameters& parameters, size_t capacity)
    {
        // The 16 extra bytes lie behind the end that PrepareValues is told about. They are filled
        // with 0xCD, so a write past the capacity changes one of them and is reported with its
        // position.
        std::vector<uint8_t> buffer(capacity + 16, 0xCD);
        uint8_t* end = parameters.PrepareValues(m_Sheet, buffer.data(), buffer.data() + capacity);
        for (size_t i = capacity; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], 0xCD) << "written past the buffer at " << i;
        // The returned end marks how much was written. Cutting the vector there lets callers
        // compare length and content in one step, and gives an empty vector when nothing was
        // written.
        buffer.resize(static_cast<size_t>(end - buffer.data()));
        return buffer;
    }
    static void Append(std::vector<uint8_t>& bytes, const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }

    // The caller's own sheet. The framework builds a new fixture for each test, so it starts empty
    // each time, whereas values put in the global sheet are not reset by this fixture.
    TestPropertySheet m_Sheet;
};

TEST_F(PreparedValuesTest, OneVectorOneMatrixOneTextureTake164Bytes)
{
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    float matrix[16];
    // Sixteen different values, so a swapped row or column would show in the byte comparison.
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i) + 0.5f;
    m_Sheet.SetVector(Fragmora::PropertyID("_Color"), color);
    m_Sheet.SetFloatArray(Fragmora::PropertyID("_MyMatrix"), matrix, 16);
    TestTexEnv texture;
    texture.textureID = 77;
    texture.dimension = 2;
    m_Sheet.SetTexture(Fragmora::PropertyID("_MainTex"), 2, texture);

    GpuProgramParameters parameters;
    parameters.AddVectorParam(0, 0, 4, "_Color", -1, nullptr);
    parameters.AddMatrixParam(1, 0, "_MyMatrix", 4, 4, -1, nullptr);
    parameters.AddTextureParam(2, 0, "_MainTex", 2, nullptr);
    // 16 bytes for the vector, 4 + 64 for the matrix with its count in front, and 80 for the
    // texture binding: 16 + 68 + 80 = 164.
    EXPECT_EQ(parameters.GetPreparedSize(), 164);

    std::vector<uint8_t> expected;
    // Name order: "_Color" was interned before "_MyMatrix".
    Append(expected, color, 16);
    // The count is in floats, not in matrices: a single 4x4 matrix has 16.
    const int32_t count = 16;
    Append(expected, &count, 4);
    Append(expected, matrix, 64);
    // Four fields of 4 bytes followed by a 64-byte matrix make the 80 bytes. No matrix was given
    // for this texture, so the identity is expected in its place.
    TextureBinding binding = {77, 0, 0.0f, 2u | 0x100u, {}};
    Matrix4x4f identity;
    identity.SetIdentity();
    std::memcpy(binding.matrix, identity.GetPtr(), 64);
    Append(expected, &binding, 80);
    // The capacity is exactly the prepared size, so this also shows that a buffer of that size is
    // enough.
    EXPECT_EQ(Prepare(parameters, 164), expected);
    // Nothing here calls ResolveNameIndices, so the status shows that one of the calls above
    // sorted the table by itself.
    EXPECT_EQ(parameters.GetStatus(), GpuProgramParameters::kStatusResolved);
}

TEST_F(PreparedValuesTest, ScalarsBuffersAndMissingValues)
{
    m_Sheet.SetFloat(Fragmora::PropertyID("_Glossiness"), 2.5f);
    m_Sheet.SetShared(Fragmora::PropertyID("_Lights"), 0xAABBCCDDu);
    GpuProgramParameters parameters;
    parameters.AddVectorParam(0, 0, 1, "_Glossiness", -1, nullptr);
    parameters.AddVectorParam(1, 0, 3, "_Unset", -1, nullptr);
    parameters.AddBufferParam(2, "_Lights", nullptr);
    // A vector slot takes 16 bytes whatever its component count: 16 for the scalar, 16 for the
    // three components and 4 for the buffer. The scalar is padded with zeros, and a property found
    // in no sheet is written as zeros instead of being left out, which keeps later offsets valid.
    EXPECT_EQ(parameters.GetPreparedSize(), 36);
    std::vector<uint8_t> expected;
    const float scalar[4] = {2.5f, 0.0f, 0.0f, 0.0f};
    const float zero[4] = {};
    const uint32_t shared = 0xAABBCCDDu;
    Append(expected, scalar, 16);
    Append(expected, zero, 16);
    Append(expected, &shared, 4);
    EXPECT_EQ(Prepare(parameters, 36), expected);
}

TEST_F(PreparedValuesTest, GlobalSheetValuesAreFoundAfterTheOwnSheet)
{
    const float own[4] = {1, 2, 3, 4};
    const float global[4] = {5, 6, 7, 8};
    int32_t id = Fragmora::PropertyID("_Tint");
    // With the name missing from the own sheet, the first preparation must fall back to this
    // value. Once the own sheet has the same ID, its value wins and the global one is left as it
    // is.
    TestPropertySheet::Global().SetVector(id, global);
    GpuProgramParameters parameters;
    parameters.AddVectorParam(0, 0, 4, "_Tint", -1, nullptr);
    std::vector<uint8_t> fromGlobal = Prepare(parameters, 16);
    EXPECT_EQ(std::memcmp(fromGlobal.data(), global, 16), 0);
    // Set to a value that is neither source, so the check below cannot pass unless the lookup
    // fills it in.
    int source = -1;
    m_Sheet.LookupVector(id, source);
    EXPECT_EQ(source, Fragmora::kPropertyFromGlobalSheet);
    m_Sheet.SetVector(id, own);
    EXPECT_EQ(std::memcmp(Prepare(parameters, 16).data(), own, 16), 0);
    m_Sheet.LookupVector(id, source);
    EXPECT_EQ(source, Fragmora::kPropertyFromSheet);
}

TEST_F(PreparedValuesTest, BuiltinMatricesAndTheObjectScaleAddNothing)
{
    GpuProgramParameters parameters;
    parameters.AddMatrixParam(3, 0, "glstate_matrix_mvp", 4, 4, -1, nullptr);
    parameters.AddMatrixParam(9, 0, "_glesNormalMatrix", 3, 3, -1, nullptr);
    parameters.AddVectorParam(5, 0, 4, "ovrin_Scale", -1, nullptr);
    EXPECT_EQ(parameters.GetPreparedSize(), 0);
    EXPECT_EQ(parameters.GetValueParams().Size(), 0u);
    const BuiltinMatrixParams& builtins = parameters.GetBuiltinParams();
    // Built-in matrices are filed by their state index, here 0 and 14, and keep the position in
    // the program as their index: 3 and 9. An entry the program does not use has index -1. None of
    // them takes room in the buffer, so the preparation succeeds with a capacity of 0.
    EXPECT_EQ(builtins.stateMatrices[0].index, 3);
    EXPECT_EQ(builtins.stateMatrices[14].index, 9);
    EXPECT_EQ(builtins.stateMatrices[14].rows, 3);
    EXPECT_EQ(builtins.stateMatrices[1].index, -1);
    EXPECT_EQ(builtins.objectScale.index, 5);
    EXPECT_EQ(builtins.objectScale.size, 4);
    EXPECT_TRUE(Prepare(parameters, 0).empty());
}

// A matrix array is sized by its real count: 68 bytes per matrix whatever the array size would
// make the buffer too short for what is written.
TEST_F(PreparedValuesTest, MatrixArraysAreSizedByTheirRealCount)
{
    std::vector<float> bones(48);
    for (size_t i = 0; i < bones.size(); ++i)
        bones[i] = static_cast<float>(i);
    m_Sheet.SetFloatArray(Fragmora::PropertyID("_Bones"), bones.data(), 48);
    GpuProgramParameters parameters;
    parameters.AddMatrixParam(0, 0, "_Bones", 4, 4, -1, nullptr);
    // Buffer -1 means the loose parameters outside any constant buffer, 0 is the position in that
    // list and 3 the number of matrices. Three matrices of 16 floats give the 48 floats of the
    // sheet.
    parameters.SetArraySize(-1, 0, 3);
    EXPECT_EQ(parameters.GetPreparedSize(), 4 + 48 * 4);
    std::vector<uint8_t> written = Prepare(parameters, static_cast<size_t>(parameters.GetPreparedSize()));
    ASSERT_EQ(written.size(), 196u);
    int32_t count = 0;
    std::memcpy(&count, written.data(), 4);
    EXPECT_EQ(count, 48);
    EXPECT_EQ(std::memcmp(written.data() + 4, bones.data(), 192), 0);
    // A buffer too short for the parameter gets nothing of it.
    EXPECT_TRUE(Prepare(parameters, 68).empty());
}

// While recording, values of the caller's own sheet are fixed in the bytes; those of the global
// sheet are patched through their storage and missing ones by ID.
TEST_F(PreparedValuesTest, RecordingPatchesWhatTheOwnSheetDoesNotHold)
{
    TestPropertySheet& global = TestPropertySheet::Global();
    const float own[4] = {1, 2, 3, 4};
    const float shared[4] = {5, 6, 7, 8};
    float matrix[16] = {};
    m_Sheet.SetVector(Fragmora::PropertyID("_RecOwn"), own);
    global.SetVector(Fragmora::PropertyID("_RecGlobal"), shared);
    global.SetFloatArray(Fragmora::PropertyID("_RecMatrix"), matrix, 16);
    global.SetShared(Fragmora::PropertyID("_RecShared"), 9u);
    TestTexEnv texture;
    texture.textureID = 5;
    texture.dimension = 2;
    global.SetTexture(Fragmora::PropertyID("_RecTex"), 2, texture);
    m_Sheet.SetTexture(Fragmora::PropertyID("_RecOwnTex"), 2, texture);
    TestTexEnv withMatrix = texture;
    // The texture itself is in the own sheet but refers to a matrix property that no sheet has, so
    // its matrix part has to be patched even though the texture is known.
    withMatrix.matrixPropertyID = Fragmora::PropertyID("_RecNoSuchMatrix");
    m_Sheet.SetTexture(Fragmora::PropertyID("_RecOwnTexMatrix"), 2, withMatrix);

    GpuProgramParameters parameters;
    parameters.AddVectorParam(0, 0, 4, "_RecOwn", -1, nullptr);
    parameters.AddVectorParam(1, 0, 4, "_RecGlobal", -1, nullptr);
    parameters.AddVectorParam(2, 0, 1, "_RecMissing", -1, nullptr);
    parameters.AddMatrixParam(3, 0, "_RecMatrix", 4, 4, -1, nullptr);
    parameters.AddTextureParam(0, 0, "_RecTex", 2, nullptr);
    parameters.AddTextureParam(1, 0, "_RecOwnTex", 2, nullptr);
    parameters.AddTextureParam(2, 0, "_RecOwnTexMatrix", 2, nullptr);
    parameters.AddBufferParam(0, "_RecShared", nullptr);
    // Must come before the offsets are worked out: sorting changes the order of the parameters,
    // and offsetOf adds up sizes in the sorted order.
    parameters.ResolveNameIndices();

    // Eight bytes in front stand for data recorded earlier. Patch offsets count from the beginning
    // of the recording and not from these values, so the first value lies at offset 8 and not 0.
    std::vector<uint8_t> bytes(8 + static_cast<size_t>(parameters.GetPreparedSize()));
    uint8_t* start = bytes.data() + 8; // the recording began before these values
    GfxPatchLists patches;
    bool cannotRecord = false;
    uint8_t* end = parameters.PrepareValues(m_Sheet, start, bytes.data() + bytes.size(), bytes.data(), &patches,
                                            &cannotRecord);
    EXPECT_EQ(end, bytes.data() + bytes.size());
    EXPECT_FALSE(cannotRecord);
    // "_RecOwn" was interned before the other value names, so it sorts first and fills the first
    // 16 bytes.
    EXPECT_EQ(std::memcmp(start, own, 16), 0) << "the values are written as without recording";

    // Offsets follow the name order the resolution gave.
    auto offsetOf = [&](const char* name) {
        // Adds up the sizes of the parameters in front of the named one. With "_RecOwn" at 8,
        // "_RecGlobal" comes at 24, "_RecMatrix" at 40 and "_RecMissing" at 108. A result of 0
        // means the name is absent, since no value can start below 8.
        uint32_t offset = 8;
        for (const ValueParameter& parameter : parameters.GetValueParams())
        {
            if (parameter.nameID == Fragmora::PropertyID(name))
                return offset;
            offset += static_cast<uint32_t>(parameter.PreparedBytes());
        }
        return 0u;
    };
    ASSERT_EQ(patches.vectors.Size(), 1u);
    EXPECT_EQ(patches.vectors[0].propertyID, static_cast<uint32_t>(Fragmora::PropertyID("_RecGlobal")));
    int source = 0;
    // The patch holds the address of the global sheet's own storage, so a later replay can read
    // the value there without another lookup.
    EXPECT_EQ(patches.vectors[0].value, global.LookupVector(Fragmora::PropertyID("_RecGlobal"), source));
    EXPECT_EQ(patches.vectors[0].offset, offsetOf("_RecGlobal"));
    // The missing parameter has one component, so its patch goes in the float list and not in the
    // vector list.
    ASSERT_EQ(patches.floats.Size(), 1u);
    EXPECT_EQ(patches.floats[0].value, nullptr) << "not found: looked up again by ID";
    EXPECT_EQ(patches.floats[0].offset, offsetOf("_RecMissing"));
    ASSERT_EQ(patches.matrices.Size(), 1u);
    EXPECT_EQ(patches.matrices[0].offset, offsetOf("_RecMatrix") + 4) << "after the count";
    ASSERT_EQ(patches.shared.Size(), 1u);
    // Buffers are written after values and textures, so the 4-byte identifier ends the recording:
    // it starts at 364 of 368 bytes.
    EXPECT_EQ(patches.shared[0].offset, bytes.size() - 4);

    // Textures follow the values, which end at 8 + 16 + 16 + 68 + 16 = 124. Each binding takes 80
    // bytes, so the three start at 124, 204 and 284. The middle one is fixed and has no patch,
    // which is why the second patch lies 160 bytes after the first.
    uint32_t texturesAt = 8;
    for (const ValueParameter& parameter : parameters.GetValueParams())
        texturesAt += static_cast<uint32_t>(parameter.PreparedBytes());
    ASSERT_EQ(patches.textures.Size(), 2u) << "the own texture without a matrix is fixed";
    EXPECT_EQ(patches.textures[0].offset, texturesAt);
    EXPECT_EQ(patches.textures[0].flags, 1u);
    EXPECT_EQ(patches.textures[1].offset, texturesAt + 160);
    EXPECT_EQ(patches.textures[1].flags, 2u) << "its matrix property is not found";

    // A texture the sheets do not have cannot be recorded; its binding is still written.
    GpuProgramParameters missing;
    missing.AddTextureParam(0, 0, "_RecNoSuchTex", 2, nullptr);
    std::vector<uint8_t> binding(80, 0xCD);
    // Reset by hand, because the expectation above does not stop the test when it fails and a
    // leftover true would hide a missing report here.
    cannotRecord = false;
    missing.PrepareValues(m_Sheet, binding.data(), binding.data() + 80, binding.data(), &patches, &cannotRecord);
    EXPECT_TRUE(cannotRecord);
    EXPECT_EQ(binding[0], 0) << "the default environment's texture";

    ClearPatchLists(patches);
    EXPECT_EQ(patches.floats.Size() + patches.vectors.Size() + patches.matrices.Size() + patches.shared.Size() +
                  patches.textures.Size(),
              0u);
}

TEST_F(PreparedValuesTest, FixedFunctionReferencesResolveToLiteralsOrProperties)
{
    TestPropertySheet::Global().SetFloat(Fragmora::PropertyID("_RecShininess"), 0.25f);
    m_Sheet.SetVector(Fragmora::PropertyID("_RecColor"), std::vector<float>{1, 0, 1, 0}.data());
    float recorded[8] = {};
    // Patch offsets are byte distances from this address to the float being written: recorded[1]
    // gives 4 and recorded[7] gives 28.
    const uint8_t* start = reinterpret_cast<const uint8_t*>(recorded);
    GfxPatchLists patches;
    // A reference is a literal paired with a property ID. An ID of -1 selects the literal;
    // otherwise the property's value is used, so the second call writes 0.25 and not 0.5, and adds
    // a patch because that value comes from the global sheet.
    ResolveShaderFloatProperty(&patches.floats, {0.5f, -1}, recorded[0], start, m_Sheet);
    ResolveShaderFloatProperty(&patches.floats, {0.5f, Fragmora::PropertyID("_RecShininess")}, recorded[1], start,
                               m_Sheet);
    EXPECT_EQ(recorded[0], 0.5f);
    EXPECT_EQ(recorded[1], 0.25f);
    ASSERT_EQ(patches.floats.Size(), 1u) << "a literal has no patch";
    EXPECT_EQ(patches.floats[0].offset, 4u);

    // When the whole colour names a property, its vector is used and the four component references
    // are ignored. The third component written is therefore 1 from "_RecColor" and not the literal
    // 0.
    Fragmora::ColorPropertyRef whole{{{0, -1}, {0, -1}, {0, -1}, {0, -1}}, Fragmora::PropertyID("_RecColor")};
    ResolveShaderVectorProperty(&patches, whole, recorded + 4, start, m_Sheet);
    EXPECT_EQ(recorded[6], 1.0f);
    EXPECT_EQ(patches.vectors.Size(), 0u) << "the own sheet's vector is fixed";
    // Without a property for the whole, each component is resolved by itself. Three are literals;
    // the fourth comes from the global sheet and adds the second float patch, next to the one left
    // from the earlier call.
    Fragmora::ColorPropertyRef parts{{{0.1f, -1}, {0.2f, -1}, {0.3f, -1}, {0.0f, Fragmora::PropertyID("_RecShininess")}},
                                     -1};
    ResolveShaderVectorProperty(&patches, parts, recorded + 4, start, m_Sheet);
    EXPECT_EQ(recorded[4], 0.1f);
    EXPECT_EQ(recorded[7], 0.25f);
    ASSERT_EQ(patches.floats.Size(), 2u);
    EXPECT_EQ(patches.floats[1].offset, 28u);
    // The patch lists may be null: the values are then resolved without recording anything.
    ResolveShaderVectorProperty(nullptr, parts, recorded + 4, start, m_Sheet);
}

TEST(GpuProgramParametersTest, NamesResolveInIDOrderAcrossConstantBuffers)
{
    GpuProgramParameters parameters;
    int buffer = parameters.AddConstantBuffer("Globals", 20, 0);
    parameters.AddVectorParam(0, 0, 4, "_Zeta", -1, nullptr);
    parameters.AddVectorParam(16, 0, 4, "_Alpha", buffer, nullptr);
    parameters.AddVectorParam(4, 0, 4, "_Beta", -1, nullptr);
    // The declared size of 20 is rounded up to the next multiple of 16.
    EXPECT_EQ(parameters.GetConstantBuffers()[0].size, 32);
    parameters.ResolveNameIndices();
    // Neither -1 nor a valid buffer position here, so the lookup has to write it. It reports the
    // position of the constant buffer holding the parameter, or -1 for a loose one.
    int where = 5;
    const ValueParameter* alpha = parameters.FindValueParamByName(Fragmora::PropertyID("_Alpha"), &where);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->index, 16);
    EXPECT_EQ(where, 0);
    const ValueParameter* beta = parameters.FindValueParamByName(Fragmora::PropertyID("_Beta"), &where);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(where, -1);
    EXPECT_EQ(parameters.FindValueParamByName(Fragmora::PropertyID("_Nothing"), &where), nullptr);
    const DynamicArray<ParamNameIndexEntry>& index = parameters.GetNameIndex();
    // One index covers both places: two loose parameters and one in the buffer. It is ordered by
    // property ID, not by the letters of the names.
    ASSERT_EQ(index.Size(), 3u);
    EXPECT_LT(index[0].nameID, index[1].nameID);
    EXPECT_LT(index[1].nameID, index[2].nameID);
    parameters.AddTextureParam(0, 0, "_Tex", 3, nullptr);
    // The dimension is part of the lookup: the same name with another dimension finds nothing.
    EXPECT_NE(parameters.FindTextureParam(Fragmora::PropertyID("_Tex"), 3), nullptr);
    EXPECT_EQ(parameters.FindTextureParam(Fragmora::PropertyID("_Tex"), 2), nullptr);
}

// Entries of one name keep the order they were added in, in short lists and in long ones; a
// constant buffer's list and the name index are sorted the same way.
TEST(GpuProgramParametersTest, ResolvingSortsByNameAndKeepsTheOrderOfEqualNames)
{
    // "_SortB" appears twice, so equal names occur even in short lists and a sort that is not
    // stable would be noticed.
    const char* const names[] = {"_SortD", "_SortB", "_SortA", "_SortC", "_SortB"};
    for (int count : {0, 1, 2, 9, 33, 64, 65, 70})
    {
        GpuProgramParameters parameters;
        const int buffer = parameters.AddConstantBuffer("SortBlock", 16 * count, 0);
        std::vector<std::pair<int32_t, int>> expected;
        for (int i = 0; i < count; ++i)
        {
            // Steps through the names in a mixed order: i = 0 to 4 picks places 0, 3, 1, 4, 2,
            // which gives D, C, B, B, A. The index 16 * i is unique in its list and identifies
            // each entry after sorting.
            const char* name = names[(i * 3) % 5];
            parameters.AddVectorParam(16 * i, 0, 4, name, -1, nullptr);
            parameters.AddVectorParam(16 * i, 0, 4, name, buffer, nullptr);
            expected.emplace_back(Fragmora::PropertyID(name), 16 * i);
        }
        // The standard stable sort serves as the reference for both lists, since both received the
        // same names and indices.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        parameters.ResolveNameIndices();
        for (const DynamicArray<ValueParameter>* list :
             {&parameters.GetValueParams(), &parameters.GetConstantBuffers()[0].valueParams})
        {
            ASSERT_EQ(list->Size(), expected.size()) << count;
            for (size_t i = 0; i < expected.size(); ++i)
            {
                EXPECT_EQ((*list)[i].nameID, expected[i].first) << count << " " << i;
                EXPECT_EQ((*list)[i].index, expected[i].second) << count << " " << i;
            }
        }
        // Each name's loose entry comes before its buffer's, as both lists were put in the index.
        const DynamicArray<ParamNameIndexEntry>& index = parameters.GetNameIndex();
        ASSERT_EQ(index.Size(), 2 * expected.size()) << count;
        for (size_t i = 1; i < index.Size(); ++i)
        {
            ASSERT_LE(index[i - 1].nameID, index[i].nameID) << count << " " << i;
            if (index[i - 1].nameID != index[i].nameID)
                continue;
            // A loose entry has buffer -1 and so comes before the entries of buffer 0 with the
            // same name. Within one buffer the position must rise, which keeps equal names in the
            // order they were added.
            EXPECT_LE(index[i - 1].constantBuffer, index[i].constantBuffer) << count << " " << i;
            if (index[i - 1].constantBuffer == index[i].constantBuffer)
            {
                EXPECT_LT(index[i - 1].position, index[i].position) << count << " " << i;
            }
        }
    }
}

TEST(GpuProgramParametersTest, UsageSetsCountEachPropertyOnce)
{
    PropertyUsageSet usage;
    GpuProgramParameters first, second;
    first.AddVectorParam(0, 0, 4, "_Shared", -1, &usage);
    second.AddVectorParam(0, 0, 4, "_Shared", -1, &usage);
    second.AddTextureParam(0, 0, "_Tex2", 2, &usage);
    second.AddBufferParam(0, "_Buf", &usage);
    // Two tables share one set. "_Shared" is added by both but counted once, so the total is 16
    // for the vector, 80 for the texture and 4 for the buffer.
    EXPECT_EQ(usage.ids.Size(), 3u);
    EXPECT_EQ(usage.byteTotal, 16 + 80 + 4);
}

// Devices keep what they derive from a table under its revision: every change, each kind of
// change, takes a revision no other content has had; a copy keeps its source's.
TEST(GpuProgramParametersTest, EveryChangeTakesANewRevision)
{
    GpuProgramParameters parameters;
    EXPECT_EQ(parameters.GetRevision(), 0u);
    std::vector<uint64_t> seen = {parameters.GetRevision()};
    auto changed = [&](const char* what)
    {
        // Compares with every revision seen so far, not just the last one, so going back to an
        // earlier number fails as well.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), parameters.GetRevision()), 0) << what;
        seen.push_back(parameters.GetRevision());
    };
    const int buffer = parameters.AddConstantBuffer("$Globals", 64, 0);
    changed("constant buffer");
    parameters.AddVectorParam(16, 0, 4, "_Zeta", buffer, nullptr);
    changed("vector");
    parameters.AddVectorParam(0, 0, 4, "_Alpha", buffer, nullptr);
    changed("second vector");
    parameters.AddMatrixParam(0, 0, "glstate_matrix_mvp", 4, 4, buffer, nullptr);
    changed("built-in matrix");
    parameters.AddMatrixParam(32, 0, "_M", 4, 4, buffer, nullptr);
    changed("matrix");
    // Position 2 is "_M": the built-in matrix added before it takes no place in the buffer's value
    // list, which holds "_Zeta", "_Alpha" and "_M" at this point.
    parameters.SetArraySize(buffer, 2, 3);
    changed("array size");
    parameters.ResolveNameIndices();
    changed("names sorted");
    const uint64_t resolved = parameters.GetRevision();
    parameters.ResolveNameIndices();
    EXPECT_EQ(parameters.GetRevision(), resolved); // nothing to sort
    // The list has three parameters, so position 9 does not exist. The call changes nothing and
    // must keep the revision, otherwise devices would derive their data again without need.
    parameters.SetArraySize(buffer, 9, 3);
    EXPECT_EQ(parameters.GetRevision(), resolved); // refused
    parameters.AddTextureParam(0, 0, "_Tex", 2, nullptr);
    changed("texture");
    parameters.AddBufferParam(0, "_Buf", nullptr);
    changed("buffer");
    const GpuProgramParameters copy = parameters;
    EXPECT_EQ(copy.GetRevision(), parameters.GetRevision());
    parameters.ClearConstantBuffers();
    changed("constant buffers cleared");
    GpuProgramParameters other;
    other.AddConstantBuffer("$Globals", 64, 0);
    // This table was built by the same call as the first step above, yet its revision differs.
    // Revisions are therefore unique across tables, not counted separately in each.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), other.GetRevision()), 0) << "another table";
}

// A cleared table is the empty table again, and built again it matches one built fresh, under a
// revision of its own.
TEST(GpuProgramParametersTest, ClearedTableBuildsAsAFreshOne)
{
    auto build = [](GpuProgramParameters& parameters)
    {
        // Touches each kind of entry: values inside and outside a buffer, a built-in matrix and
        // the object scale inside one, a texture and a buffer. A field that clearing forgets would
        // then show in the comparison.
        const int buffer = parameters.AddConstantBuffer("$Globals", 100, 2);
        parameters.AddVectorParam(16, 0, 4, "_Zeta", buffer, nullptr);
        parameters.AddMatrixParam(32, 1, "_M", 4, 4, buffer, nullptr);
        parameters.AddVectorParam(0, 0, 3, "_Loose", -1, nullptr);
        parameters.AddMatrixParam(96, 0, "glstate_matrix_mvp", 4, 4, buffer, nullptr);
        parameters.AddVectorParam(48, 0, 4, "ovrin_Scale", buffer, nullptr);
        parameters.AddTextureParam(0, 1, "_Tex", 2, nullptr);
        parameters.AddBufferParam(3, "_Buf", nullptr);
        parameters.ResolveNameIndices();
    };
    // Every field of the table, as text.
    auto contents = [](const GpuProgramParameters& parameters)
    {
        // The status and prepared size come first, then each list with its own letter before every
        // entry. The letters keep equal numbers from different lists apart, and a mismatch prints
        // both texts in full.
        std::string text = std::to_string(parameters.GetStatus()) + " " + std::to_string(parameters.GetPreparedSize());
        auto values = [&](const DynamicArray<ValueParameter>& list)
        {
            for (const ValueParameter& v : list)
                text += " v" + std::to_string(v.nameID) + "," + std::to_string(v.index) + "," + std::to_string(v.arraySize) +
                        "," + std::to_string(v.type) + "," + std::to_string(v.rows) + "," + std::to_string(v.columns);
        };
        values(parameters.GetValueParams());
        for (const ConstantBufferParams& b : parameters.GetConstantBuffers())
        {
            text += " b" + std::to_string(b.nameID) + "," + std::to_string(b.size) + "," + std::to_string(b.bindPoint);
            values(b.valueParams);
        }
        for (const ParamNameIndexEntry& n : parameters.GetNameIndex())
            text += " n" + std::to_string(n.nameID) + "," + std::to_string(n.constantBuffer) + "," + std::to_string(n.position);
        for (const TextureParameter& t : parameters.GetTextureParams())
            text += " t" + std::to_string(t.nameID) + "," + std::to_string(t.index) + "," + std::to_string(t.samplerUnit) +
                    "," + std::to_string(t.dimension);
        for (const BufferParameter& b : parameters.GetBufferParams())
            text += " u" + std::to_string(b.nameID) + "," + std::to_string(b.index);
        const BuiltinMatrixParams& builtins = parameters.GetBuiltinParams();
        for (const BuiltinParamEntry& m : builtins.stateMatrices)
            text += " m" + std::to_string(m.index) + "," + std::to_string(m.rows) + "," + std::to_string(m.columns) + "," +
                    std::to_string(m.constantBuffer);
        text += " s" + std::to_string(builtins.objectScale.index) + "," + std::to_string(builtins.objectScale.size) + "," +
                std::to_string(builtins.objectScale.constantBuffer);
        return text;
    };
    GpuProgramParameters reused;
    build(reused);
    const uint64_t first = reused.GetRevision();
    // Kept for comparing addresses later; nothing is read through these pointers after the table
    // is cleared.
    const ValueParameter* const bufferStorage = reused.GetConstantBuffers()[0].valueParams.data();
    const TextureParameter* const textureStorage = reused.GetTextureParams().data();
    reused.Clear();
    EXPECT_EQ(reused.GetRevision(), 0u);
    // Clearing must also reset the built-in entries, the status and the size, since all of them
    // are part of the text.
    EXPECT_EQ(contents(reused), contents(GpuProgramParameters()));

    build(reused);
    GpuProgramParameters fresh;
    build(fresh);
    EXPECT_EQ(contents(reused), contents(fresh));
    // Built again to the same size, the table allocated nothing.
    EXPECT_EQ(reused.GetConstantBuffers()[0].valueParams.data(), bufferStorage);
    EXPECT_EQ(reused.GetTextureParams().data(), textureStorage);
    EXPECT_NE(reused.GetRevision(), first);
    EXPECT_NE(reused.GetRevision(), fresh.GetRevision());
}

TEST(VertexChannelAssignsTest, DirectFlagFollowsTheBindings)
{
    VertexChannelAssigns channels;
    EXPECT_TRUE(channels.isDirect);
    // Pairs 0 to 1 and 3 to 5 keep the flag set, while 1 to 2 clears it. Removing that pair sets
    // it again, so the flag is worked out from the bindings that remain and does not stay cleared.
    channels.Bind(0, 1);
    channels.Bind(3, 5);
    EXPECT_TRUE(channels.isDirect);
    EXPECT_EQ(channels.targetMask, (1u << 1) | (1u << 5));
    EXPECT_EQ(channels.sourceMask, 1u | (1u << 3));
    channels.Bind(1, 2);
    EXPECT_FALSE(channels.isDirect);
    channels.Unbind(2);
    EXPECT_TRUE(channels.isDirect);
    // 0xFF marks a target that no channel feeds.
    EXPECT_EQ(channels.channelForTarget[2], 0xFF);
    EXPECT_EQ(channels.sourceMask & 2u, 2u) << "the source mask is left as it was";
}

TEST(CopyAndFoldStringTest, OnlyLowerCaseLettersChange)
{
    EXPECT_EQ(CopyAndFoldString("_main_Tex2d_zZ9"), "_MAIN_TEX2D_ZZ9");
    // The byte 0xE9 lies outside ASCII and must pass through unchanged while the "x" after it is
    // folded. The explicit length of 2 counts these two bytes.
    EXPECT_EQ(CopyAndFoldString(std::string("\xe9x", 2)), std::string("\xe9X", 2));
}

TEST(ApplyTextureToUnitTest, BindsOnTheRealDeviceAndSetsTheTransformForTheFirstEightUnits)
{
    FakeGfxDevice device;
    SetCurrentGfxDevice(&device);
    // The packed word is 0x123. Its low four bits give the dimension 3 seen in both kinds of log
    // line, the next four give the 2 and the 0x100 bit the final 1 of the transform line.
    TextureBinding binding = {21, 0, 0.5f, 3u | (2u << 4) | 0x100u, {}};
    ApplyTextureToUnit(1, 4, binding);
    // Unit 9 is past the first eight, so it gets a texture but no transform. That leaves three log
    // entries for two calls.
    ApplyTextureToUnit(9, 9, binding);
    EXPECT_EQ(device.log, (std::vector<std::string>{"SetTexture 2 1 4 21 3 0.500000", "SetTextureTransform 1 3 2 1",
                                                    "SetTexture 2 9 9 21 3 0.500000"}));
    // There is no fixture to do this here, and the device is about to go out of scope.
    SetCurrentGfxDevice(nullptr);
}
}
}
