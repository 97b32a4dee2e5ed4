/*
 * Creates Metal programs from small tagged shader texts and checks stage selection, fog variants
 * and the bytes that ApplyGpuProgram writes. For constants, a parameter table describes the block,
 * a prepared stream carries the values in table order, and the program converts them into the
 * constant ring's memory for its stage. The ring's stages have to be added and its layout ended
 * before StageData is read or a program is applied. Results are read back from that memory, from
 * the fake's call log and from the captured console text. A table that does not fit its block
 * makes the program unsupported and leaves the block untouched.
 */
#include "tests/MetalDevice/MetalShaderTextCheck.h"
#include "tests/Support/MetalTestPlatform.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "tests/Support/TestPropertySheet.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace ovrintest
{
namespace
{
// The tag and its newline take 9 characters, so kVertexText + 9 is the bare Metal source, while +
// 8 drops the tag but keeps the newline.
const char* const kVertexText = R"(metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
  float4 _glesVertex [[attribute(0)]];
};
struct xlatMtlShaderOutput {
  float4 gl_Position [[position]];
};
struct xlatMtlShaderUniform {
  float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])
{
  xlatMtlShaderOutput _mtl_o;
  _mtl_o.gl_Position = (_mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex);
  return _mtl_o;
}
)";

const char* const kFragmentText = R"(metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
  float2 xlv_TEXCOORD0;
};
struct xlatMtlShaderOutput {
  half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
  float4 _Color;
};
fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])
{
  xlatMtlShaderOutput _mtl_o;
  _mtl_o._glesFragData_0 = half4(_mtl_u._Color);
  return _mtl_o;
}
)";

// Changes the first occurrence only. The searched text must be present: otherwise find gives npos
// and std::string::replace throws.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

class MetalProgramTest : public MetalDeviceFixture
{
protected:
    std::unique_ptr<GpuProgramMetal> Make(const std::string& source)
    {
        return std::unique_ptr<GpuProgramMetal>(CreateGpuProgramMetal(source));
    }
    // The source the fake's newest library was compiled from.
    std::string LastLibrarySource()
    {
        // Runs through the whole log without stopping at a match, so the latest compile wins.
        for (const std::string& line : fake.Log())
            if (line.find("newLibraryWithSource:options:error:") != std::string::npos)
                last = line;
        return last;
    }
    // A member, so when the log shows no compile, the result of the previous call is returned
    // again.
    std::string last;
};

TEST_F(MetalProgramTest, TagSelectsTheStageAndIsNeverCompiled)
{
    struct Case
    {
        const char* tag;
        int type;
    };
    // All three cases share the fragment body, so the type can only come from the tag: metal_vs
    // gives 1 even here, and the unknown metal_xx gives 2 as metal_fs does.
    for (const Case& c : {Case{"metal_vs", 1}, Case{"metal_fs", 2}, Case{"metal_xx", 2}})
    {
        // Dropping 8 characters leaves the newline in front of the body, so the new tag still
        // stands on a line of its own.
        auto program = Make(std::string(c.tag) + (kFragmentText + 8));
        EXPECT_EQ(program->GetProgramType(), c.type) << c.tag;
        EXPECT_TRUE(program->IsSupported());
        EXPECT_EQ(program->GetProgramLevel(), 3);
        EXPECT_EQ(LastLibrarySource().find(c.tag), std::string::npos);
    }
    // Through the factory, for renderer kind 16.
    GpuProgramParameterInfo info;
    // The stage is not passed in; it has to be read from the tag in the text.
    std::unique_ptr<GpuProgram> made(Device().CreateGpuProgram(kVertexText, info));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetProgramType(), 1);
}

TEST_F(MetalProgramTest, MissingEntryPointMarksTheProgramUnsupported)
{
    LogCapture log;
    // The library itself is made, but holds no function under the expected name. The caller still
    // gets a program object, so it has to ask IsSupported instead of testing for null.
    auto program = Make(Replaced(kFragmentText, "xlatMtlMain", "otherMain"));
    EXPECT_FALSE(program->IsSupported());
    EXPECT_NE(log.ConsoleText().find("Metal: Failed to get shader entry point 'xlatMtlMain'"), std::string::npos);
    // With the stage and entry name given by the caller, the text goes in without its tag, and an
    // entry that is not in it yields null, not an unsupported program.
    EXPECT_EQ(CreateGpuProgramMetalFromSource(1, kVertexText + 9, "ffpMtlVProgMain"), nullptr);
}

TEST_F(MetalProgramTest, FogVariantsArePatchedCompiledOnceAndPassTheSyntaxCheck)
{
    auto vertex = Make(kVertexText);
    auto fragment = Make(kFragmentText);
    EXPECT_EQ(MetalTextSyntaxErrors(kVertexText + 9), "");
    EXPECT_EQ(MetalTextSyntaxErrors(kFragmentText + 9), "");
    // Each mode is patched twice: here on a copy whose syntax can be checked, and inside the
    // program when GetFogFunction is called.
    for (int mode = 1; mode <= 3; ++mode)
    {
        std::string text = kVertexText;
        ASSERT_TRUE(MetalPatchVertexFog(text, mode));
        EXPECT_EQ(MetalTextSyntaxErrors(text.substr(9)), "") << mode;
        metal::Id function = vertex->GetFogFunction(mode);
        EXPECT_NE(function, vertex->GetFunction(0));
        EXPECT_EQ(vertex->GetFogFunction(mode), function); // built once
    }
    std::string text = kFragmentText;
    ASSERT_TRUE(MetalPatchFragmentFog(text));
    // The fog buffer takes index 1 and goes in front of the uniforms, which stay at index 0, so
    // the constant block's binding is the same with and without fog.
    EXPECT_NE(text.find("constant metalFogStruct& _mtl_fog [[buffer(1)]], constant xlatMtlShaderUniform& _mtl_u"),
              std::string::npos);
    EXPECT_NE(text.find("  half fogVar;\n};"), std::string::npos);
    EXPECT_EQ(MetalTextSyntaxErrors(text.substr(9)), "");
    EXPECT_NE(fragment->GetFogFunction(2), fragment->GetFunction(0));
    // Mode 0 means no fog and returns the plain function.
    EXPECT_EQ(fragment->GetFogFunction(0), fragment->GetFunction(0));
}

// Tests the checker itself: the empty results expected in the fog test mean something only if a
// bad member name gives a non-empty one.
TEST_F(MetalProgramTest, SyntaxCheckCatchesAnUndeclaredMember)
{
    EXPECT_NE(MetalTextSyntaxErrors(Replaced(kVertexText + 9, "_mtl_i._glesVertex", "_mtl_i._glesNormal")), "");
}

TEST_F(MetalProgramTest, UnpatchableTextsUseTheUnfoggedFunction)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    // Each text lacks one thing the vertex patch looks for: the position attribute, the closing
    // brace and semicolon of the output struct, or the buffer index on the uniforms argument.
    const Case cases[] = {
        {"no position", Replaced(kVertexText, "float4 gl_Position [[position]]", "float4 gl_Position")},
        {"no end of the output struct",
         "metal_vs\nvertex xlatMtlShaderOutput xlatMtlMain (constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
         "struct xlatMtlShaderOutput {\n  float4 gl_Position [[position]];\n  return _mtl_o;\n"},
        {"no uniforms", Replaced(kVertexText, "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]", "constant xlatMtlShaderUniform& _mtl_u")},
    };
    for (const Case& c : cases)
    {
        // The patch edits the string it is given, so it works on a copy.
        std::string patched = c.text;
        EXPECT_FALSE(MetalPatchVertexFog(patched, 1)) << c.what;
    }
    auto program = Make(cases[0].text);
    ASSERT_TRUE(program->IsSupported());
    // Counted after the program's own library exists, so any later rise would come from a fog
    // variant.
    const int libraries = fake.MadeCount("library");
    EXPECT_EQ(program->GetFogFunction(1), program->GetFunction(0));
    // The failed modes are a bit mask with one bit per mode: mode 1 sets 1 << 1, which is 2.
    EXPECT_EQ(program->GetFailedFogModes(), 2u);
    EXPECT_EQ(program->GetFogFunction(1), program->GetFunction(0));
    EXPECT_EQ(fake.MadeCount("library"), libraries); // not tried again
}

// One conversion: the first count floats of the shared input are written as the given type, and
// must give exactly these bytes, low byte first.
struct ConstantWidth
{
    int type, count;
    std::vector<uint8_t> bytes;
};

TEST(MetalConstantValues, WidthsAndConversions)
{
    // The inputs cover a fraction, zero, a negative and a value too large for the narrow types. As
    // halves, 1.5 is 0x3E00 and -2.75 is 0xC180. As shorts, -2.75 becomes -2 or 0xFFFE, and 70000,
    // which is 0x11170, keeps 0x1170.
    const float values[4] = {1.5f, 0.0f, -2.75f, 70000.0f};
    const ConstantWidth cases[] = {
        {2, 3, {1, 0, 1}},                                                   // bool3: 3 bytes
        {3, 4, {0x00, 0x3E, 0x00, 0x00, 0x80, 0xC1, 0x00, 0x7C}},            // half4: 8 bytes, 70000 -> infinity
        {1, 2, {1, 0, 0, 0, 0, 0, 0, 0}},                                    // int: toward zero
        {4, 4, {1, 0, 0, 0, 0xFE, 0xFF, 0x70, 0x11}},                        // short: low 16 bits
        {7, 1, {1, 0, 0, 0}},                                                // above 4: int
    };
    for (const ConstantWidth& c : cases)
    {
        uint8_t out[64];
        // The fill makes a write past the value visible: the byte just after it must still be
        // 0xEE.
        std::memset(out, 0xEE, sizeof(out));
        EXPECT_EQ(MetalWriteConstantValue(out, c.type, values, c.count), static_cast<int>(c.bytes.size())) << c.type;
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.bytes.size()), c.bytes) << c.type;
        EXPECT_EQ(out[c.bytes.size()], 0xEE) << c.type;
    }
    const float matrix[16] = {};
    uint8_t out[64];
    EXPECT_EQ(MetalWriteConstantValue(out, 3, matrix, 16), 32); // a half matrix
}

// A vertex program's block: a float4, a bool3, a half4 and a 4x4 float matrix from a prepared stream.
TEST_F(MetalProgramTest, ConstantBlockEqualsGoldenBytes)
{
    // The block holds _Tint at 0 to 15, _Flags at 16 to 18, _Half at 20 to 27 and _Matrix at 32 to
    // 95. Bytes 19 and 28 to 31 are gaps that must keep their zeros.
    auto program = Make(kVertexText);
    GpuProgramParameters parameters;
    const int block = parameters.AddConstantBuffer("$Globals", 96, 0);
    parameters.AddVectorParam(0, 0, 4, "_Tint", block, nullptr);
    parameters.AddVectorParam(16, 2, 3, "_Flags", block, nullptr);
    parameters.AddVectorParam(20, 3, 4, "_Half", block, nullptr);
    parameters.AddMatrixParam(32, 0, "_Matrix", 4, 4, block, nullptr);
    std::vector<uint8_t> stream;
    auto put = [&stream](const void* bytes, size_t size) {
        stream.insert(stream.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    };
    // Every vector takes four floats in the stream, whatever its type or width. The fourth flag,
    // 9, is there to be skipped: a bool3 writes three bytes, and 3 becomes 1.
    const float tint[4] = {0.25f, 0.5f, 1.0f, 2.0f}, flags[4] = {1, 0, 3, 9}, half[4] = {1, -2, 0.5f, 0};
    put(tint, 16);
    put(flags, 16);
    put(half, 16);
    // Unlike a vector, a matrix is preceded in the stream by an integer count of its floats.
    const int32_t count = 16;
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    put(&count, 4);
    put(matrix, 64);
    MetalConstantRing& ring = Device().GetConstantRing();
    ring.BeginLayout();
    ring.AddStage(1, 96);
    ASSERT_TRUE(ring.EndLayout());
    std::memset(ring.StageData(1), 0, 96);
    program->ApplyGpuProgram(parameters, stream.data());
    std::vector<uint8_t> golden(96, 0);
    std::memcpy(golden.data(), tint, 16);
    const uint8_t flagBytes[3] = {1, 0, 1};
    std::memcpy(golden.data() + 16, flagBytes, 3);
    // As halves, 1 is 0x3C00, -2 is 0xC000 and 0.5 is 0x3800, stored low byte first.
    const uint8_t halfBytes[8] = {0x00, 0x3C, 0x00, 0xC0, 0x00, 0x38, 0x00, 0x00};
    std::memcpy(golden.data() + 20, halfBytes, 8);
    std::memcpy(golden.data() + 32, matrix, 64);
    EXPECT_EQ(std::vector<uint8_t>(ring.StageData(1), ring.StageData(1) + 96), golden);
}

// The program keeps how it writes a table between draws; a different table, or the same one
// changed, is written as it now is, and a change that makes it pass the block refuses the program.
TEST_F(MetalProgramTest, ConstantWritesFollowTheTableGiven)
{
    auto program = Make(kVertexText);
    MetalConstantRing& ring = Device().GetConstantRing();
    ring.BeginLayout();
    ring.AddStage(1, 128);
    ASSERT_TRUE(ring.EndLayout());
    // Reads the stage's memory afresh at each call, as 32 floats or 128 bytes.
    auto block = [&ring]
    {
        return std::vector<float>(reinterpret_cast<float*>(ring.StageData(1)),
                                  reinterpret_cast<float*>(ring.StageData(1)) + 32);
    };
    // Three float4s, the third not after the second in the block, and a matrix of three floats.
    GpuProgramParameters runs;
    const int runsBlock = runs.AddConstantBuffer("$Globals", 128, 0);
    runs.AddVectorParam(0, 0, 4, "_A", runsBlock, nullptr);
    runs.AddVectorParam(16, 0, 4, "_B", runsBlock, nullptr);
    runs.AddVectorParam(48, 0, 4, "_C", runsBlock, nullptr);
    runs.AddMatrixParam(64, 0, "_M", 4, 4, runsBlock, nullptr);
    // The prepared size leaves room for the full matrix: 48 bytes of vectors, a 4-byte count and
    // 64 bytes of matrix are 116 bytes or 29 floats.
    std::vector<float> runsStream(static_cast<size_t>(runs.GetPreparedSize()) / 4);
    for (size_t i = 0; i < runsStream.size(); ++i)
        runsStream[i] = float(i + 1);
    const int32_t shortCount = 3;
    // Float 12 of the stream is the matrix's count word, so the integer's bits are copied in
    // rather than converted to a float.
    std::memcpy(&runsStream[12], &shortCount, 4);
    // One float4 and a float2 at offsets the first table wrote otherwise.
    GpuProgramParameters other;
    const int otherBlock = other.AddConstantBuffer("$Globals", 128, 0);
    other.AddVectorParam(32, 0, 4, "_A", otherBlock, nullptr);
    other.AddVectorParam(8, 0, 2, "_B", otherBlock, nullptr);
    // Stream order follows the table, not the offsets: _A comes first though it lies later in the
    // block. _B still takes four floats, of which only -5 and -6 are used.
    const std::vector<float> otherStream = {-1, -2, -3, -4, -5, -6, -7, -8};

    std::vector<float> expected(32, 0.0f);
    auto applyRuns = [&]
    {
        std::memset(ring.StageData(1), 0, 128);
        program->ApplyGpuProgram(runs, reinterpret_cast<const uint8_t*>(runsStream.data()));
        std::fill(expected.begin(), expected.end(), 0.0f);
        std::copy(runsStream.begin(), runsStream.begin() + 8, expected.begin());
        // The stream is contiguous but the block is not: _C goes to byte 48, which is float 12,
        // and leaves floats 8 to 11 zero.
        std::copy(runsStream.begin() + 8, runsStream.begin() + 12, expected.begin() + 12);
        // Stream floats 13 to 15 follow the count word and land at byte 64, which is float 16.
        std::copy(runsStream.begin() + 13, runsStream.begin() + 16, expected.begin() + 16); // the rest zero
        EXPECT_EQ(block(), expected);
    };
    applyRuns();
    // The second run with an unchanged table goes through whatever the program kept from the first
    // and must give the same block.
    applyRuns();
    std::memset(ring.StageData(1), 0, 128);
    program->ApplyGpuProgram(other, reinterpret_cast<const uint8_t*>(otherStream.data()));
    std::fill(expected.begin(), expected.end(), 0.0f);
    std::copy(otherStream.begin(), otherStream.begin() + 4, expected.begin() + 8);
    std::copy(otherStream.begin() + 4, otherStream.begin() + 6, expected.begin() + 2);
    EXPECT_EQ(block(), expected);
    // Going back to the first table shows that nothing kept for the other one is still applied.
    applyRuns();

    // The same table grown: its new entry is written, after the old ones' bytes in the stream.
    runs.AddVectorParam(112, 0, 4, "_D", runsBlock, nullptr);
    runsStream.resize(16); // as the writer puts it: right after the matrix's three floats
    // The matrix was short, so _D is read from stream float 16 and not from behind 16 matrix
    // floats. It lands at byte 112, which is block float 28.
    runsStream.resize(static_cast<size_t>(runs.GetPreparedSize()) / 4, 9.0f);
    std::memset(ring.StageData(1), 0, 128);
    program->ApplyGpuProgram(runs, reinterpret_cast<const uint8_t*>(runsStream.data()));
    const std::vector<float> grown = block();
    EXPECT_EQ(std::vector<float>(grown.begin() + 28, grown.end()), std::vector<float>(4, 9.0f));
    EXPECT_TRUE(program->IsSupported());

    LogCapture log;
    // _E would end at 120 + 16 = 136, past the 128-byte block.
    runs.AddVectorParam(120, 0, 4, "_E", runsBlock, nullptr);
    runsStream.resize(static_cast<size_t>(runs.GetPreparedSize()) / 4, 9.0f);
    std::memset(ring.StageData(1), 0, 128);
    program->ApplyGpuProgram(runs, reinterpret_cast<const uint8_t*>(runsStream.data()));
    // The entries that do fit are not written either: the table is refused as a whole.
    EXPECT_EQ(block(), std::vector<float>(32, 0.0f));
    EXPECT_FALSE(program->IsSupported());
    EXPECT_TRUE(log.HasMessageContaining("program refused"));
}

// Float4s around two full float matrices are copied from their places in the stream; the same
// table with the first matrix's count word short is walked instead: that matrix's missing floats
// are zero, and everything after it is read from where the short count ends.
TEST_F(MetalProgramTest, FullAndShortCountWordsWriteTheSameTableAsTheStreamHoldsIt)
{
    auto program = Make(kVertexText);
    MetalConstantRing& ring = Device().GetConstantRing();
    ring.BeginLayout();
    ring.AddStage(1, 176);
    ASSERT_TRUE(ring.EndLayout());
    // In floats, the 176-byte block is _A at 0, _B at 4, _M at 8, _N at 24 and _C at 40, up to 44.
    GpuProgramParameters parameters;
    const int block = parameters.AddConstantBuffer("$Globals", 176, 0);
    parameters.AddVectorParam(0, 0, 4, "_A", block, nullptr);
    parameters.AddVectorParam(16, 0, 4, "_B", block, nullptr);
    parameters.AddMatrixParam(32, 0, "_M", 4, 4, block, nullptr);
    parameters.AddMatrixParam(96, 0, "_N", 4, 4, block, nullptr);
    parameters.AddVectorParam(160, 0, 4, "_C", block, nullptr);
    for (int32_t firstCount : {16, 5})
    {
        SCOPED_TRACE(firstCount);
        // Values 1, 2, ... in stream order, with the count words in place.
        std::vector<float> stream;
        std::vector<float> expected(44, 0.0f);
        float next = 1.0f;
        // Appends to the stream and records where the same values must appear in the block. The
        // counter runs on across calls, so every float is distinct and a misplaced one shows.
        auto values = [&](int count, int blockFloat) {
            for (int i = 0; i < count; ++i, next += 1.0f)
            {
                stream.push_back(next);
                expected[static_cast<size_t>(blockFloat + i)] = next;
            }
        };
        auto countWord = [&](int32_t count) {
            float word;
            std::memcpy(&word, &count, 4);
            stream.push_back(word);
        };
        values(8, 0);
        countWord(firstCount);
        // With a count of 5, _M fills block floats 8 to 12, and 13 to 23 are expected to be zero.
        values(firstCount, 8);
        countWord(16);
        values(16, 24);
        values(4, 40);
        // The short stream has 35 floats of the 46 prepared. The rest is -1, a value that is never
        // expected, so reading too far would be noticed.
        stream.resize(static_cast<size_t>(parameters.GetPreparedSize()) / 4, -1.0f);
        // Starting from 0xFF and not from zero proves that the missing matrix floats are written
        // as zeros and not just left alone.
        std::memset(ring.StageData(1), 0xFF, 176);
        program->ApplyGpuProgram(parameters, reinterpret_cast<const uint8_t*>(stream.data()));
        const auto* written = reinterpret_cast<const float*>(ring.StageData(1));
        EXPECT_EQ(std::vector<float>(written, written + 44), expected);
    }
}

TEST_F(MetalProgramTest, ConstantTableWritingPastItsBlockRefusesTheProgram)
{
    struct Case
    {
        const char* what;
        int size, offset, type, columns;
        bool matrix;
    };
    // The vector at 24 would end at 40 of 32 bytes, and the matrix needs 64 of 32. Nine floats are
    // only 36 bytes and would fit in 64, so that case is refused for its component count alone.
    const Case cases[] = {
        {"offset past the block", 32, 32, 0, 4, false},
        {"vector crossing the end", 32, 24, 0, 4, false},
        {"matrix in a small block", 32, 0, 0, 4, true},
        {"negative offset", 32, -16, 0, 4, false},
        {"too many components", 64, 0, 0, 9, false},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        auto program = Make(kVertexText);
        GpuProgramParameters parameters;
        const int block = parameters.AddConstantBuffer("$Globals", c.size, 0);
        if (c.matrix)
            parameters.AddMatrixParam(c.offset, c.type, "_M", 4, 4, block, nullptr);
        else
            parameters.AddVectorParam(c.offset, c.type, c.columns, "_V", block, nullptr);
        std::vector<uint8_t> stream(256, 0x41);
        MetalConstantRing& ring = Device().GetConstantRing();
        ring.BeginLayout();
        ring.AddStage(1, c.size);
        ASSERT_TRUE(ring.EndLayout());
        // 256 bytes are compared, more than any block here, so a write past the block's end shows
        // as well as one inside it.
        std::vector<uint8_t> before(ring.StageData(1), ring.StageData(1) + 256);
        program->ApplyGpuProgram(parameters, stream.data());
        EXPECT_EQ(std::vector<uint8_t>(ring.StageData(1), ring.StageData(1) + 256), before) << c.what;
        EXPECT_FALSE(program->IsSupported()) << c.what;
        EXPECT_TRUE(log.HasMessageContaining("program refused")) << c.what;
    }
}
}
}

namespace ovrintest
{
namespace
{
// A matrix's count word that disagrees with the table (found by fuzzing) neither moves the walk
// off the prepared bytes nor reads past them: the texture record after it is still found.
TEST_F(MetalProgramTest, StreamCountWordsCannotMoveTheWalk)
{
    auto program = Make(kFragmentText);
    GpuProgramParameters parameters;
    const int block = parameters.AddConstantBuffer("$Globals", 64, 0);
    // A 4x4 matrix takes 4 bytes of count and 64 of floats, so the texture record starts at byte
    // 68 whatever the count word says.
    parameters.AddMatrixParam(0, 0, "_M", 4, 4, block, nullptr);
    parameters.AddTextureParam(3, 3, "_MainTex", 2, nullptr);
    std::vector<uint8_t> stream(static_cast<size_t>(parameters.GetPreparedSize()), 0);
    // Times 4 bytes this is 2 to the power 32, which wraps to 0 in 32 bits, so a size worked out
    // from it could look harmless.
    const int32_t wildCount = 0x40000000;
    std::memcpy(stream.data(), &wildCount, 4);
    const TextureID textureID = Device().AllocateTextureID();
    const std::vector<uint8_t> pixels(16);
    Device().UploadTexture2D(textureID, 2, pixels.data(), 16, 2, 2, 4, 1, 0, 0, 0, 0);
    const int32_t rawID = textureID;
    std::memcpy(stream.data() + 68, &rawID, 4);
    // A texture binding goes to the render encoder, so this test opens a frame, which the tests
    // that only look at the block do without.
    platform->PrepareFrame();
    Device().BeginFrame();
    Device().BeforeDrawCall();
    Device().GetConstantRing().AddStage(2, 64);
    ASSERT_TRUE(Device().GetConstantRing().EndLayout());
    fake.TakeLog();
    program->ApplyGpuProgram(parameters, stream.data());
    const std::vector<std::string> log = fake.TakeLog();
    // Finding this texture at index 3 shows that the walk came to byte 68 and read the identifier
    // put there.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
        return line == "renderEncoder1 setFragmentTexture:atIndex: " + fake.Name(MetalLookupNativeTexture(textureID)) + " 3";
    }));
    Device().DeleteTexture(textureID);
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}
}
}

namespace ovrintest
{
namespace
{
// One array entry, the number of floats its property supplies and the element spacing expected in
// the block. Three-component elements are spaced like four-component ones: half3 by 8 bytes and
// int3 by 16.
struct MetalArrayCase
{
    const char* what;
    int type, rows, columns, arraySize;
    int sheetFloats; // what the property holds; the stream's count word
    int stride;      // from one element to the next in the block
};

// An array entry is a count word and its floats in the prepared stream, and each element goes to
// its place in the block; the entry and the texture after it are read where the writer put them.
TEST_F(MetalProgramTest, ArrayEntriesAreReadAsWrittenAndPlacedByElement)
{
    const MetalArrayCase cases[] = {
        {"float4[3]", 0, 1, 4, 3, 12, 16},
        {"float2[3]", 0, 1, 2, 3, 6, 8},
        {"float[5]", 0, 1, 1, 5, 5, 4},
        {"half3[2]", 3, 1, 3, 2, 6, 8},
        {"int3[2]", 1, 1, 3, 2, 6, 16},
        {"float4[2], the property short", 0, 1, 4, 2, 5, 16},
        {"float4[2], the property long", 0, 1, 4, 2, 16, 16},
        {"float4x4[2]", 0, 4, 4, 2, 32, 64},
        {"half4x4[2]", 3, 4, 4, 2, 32, 32},
    };
    const int32_t arrayID = Fragmora::PropertyID("_MetalArrayEntry");
    const int32_t afterID = Fragmora::PropertyID("_MetalArrayAfter");
    ASSERT_LT(arrayID, afterID); // the stream holds the array first
    platform->PrepareFrame();
    Device().BeginFrame();
    const float after[4] = {-1.0f, -2.0f, -3.0f, -4.0f};
    const std::vector<uint8_t> pixels(16);
    std::vector<TextureID> textures;
    for (const MetalArrayCase& c : cases)
    {
        // A texture of its own per case: binding the one already bound would not show.
        const TextureID textureID = textures.emplace_back(Device().AllocateTextureID());
        Device().UploadTexture2D(textureID, 2, pixels.data(), 16, 2, 2, 4, 1, 0, 0, 0, 0);
        const std::string binding =
            "renderEncoder1 setFragmentTexture:atIndex: " + fake.Name(MetalLookupNativeTexture(textureID)) + " 3";
        // The matrices here are all 4x4, so an element has 16 components.
        const int components = c.rows == 1 ? c.columns : 16;
        const int elementBytes = MetalConstantValueBytes(c.type, components);
        // The next entry starts at the end of the last element rounded up to 16. For float[5] the
        // end is 4 * 4 + 4 = 20, so it starts at 32 and the block is 48 bytes.
        const int afterOffset = ((c.arraySize - 1) * c.stride + elementBytes + 15) & ~15;
        const int blockBytes = afterOffset + 16;
        std::vector<float> values(static_cast<size_t>(c.sheetFloats));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(i + 1);
        TestPropertySheet sheet;
        sheet.SetFloatArray(arrayID, values.data(), c.sheetFloats);
        sheet.SetVector(afterID, after);
        TestTexEnv environment;
        environment.textureID = textureID;
        environment.dimension = 2;
        sheet.SetTexture(Fragmora::PropertyID("_MainTex"), 2, environment);

        auto program = Make(kFragmentText);
        GpuProgramParameters parameters;
        const int block = parameters.AddConstantBuffer("$Globals", blockBytes, 0);
        if (c.rows == 1)
            parameters.AddVectorParam(0, c.type, c.columns, "_MetalArrayEntry", block, nullptr);
        else
            parameters.AddMatrixParam(0, c.type, "_MetalArrayEntry", c.rows, c.columns, block, nullptr);
        parameters.SetArraySize(block, 0, c.arraySize);
        parameters.AddVectorParam(afterOffset, 0, 4, "_MetalArrayAfter", block, nullptr);
        parameters.AddTextureParam(3, 3, "_MainTex", 2, nullptr);
        std::vector<uint8_t> stream(static_cast<size_t>(parameters.GetPreparedSize()), 0xCD);
        // The stream comes from the real writer here and is not laid out by hand, so writer and
        // reader are tested against each other.
        parameters.PrepareValues(sheet, stream.data(), stream.data() + stream.size());

        // Filled like the block below, so the padding between elements is compared too and must
        // stay unwritten.
        std::vector<uint8_t> expected(static_cast<size_t>(blockBytes), 0xEE);
        for (int element = 0; element < c.arraySize; ++element)
        {
            float floats[16] = {};
            // A short property leaves zeros: 5 floats for a float4[2] give 1 to 4 and then 5, 0,
            // 0, 0. From a long one only the first 8 of 16 floats are used.
            for (int i = 0; i < components && element * components + i < c.sheetFloats; ++i)
                floats[i] = values[static_cast<size_t>(element * components + i)];
            MetalWriteConstantValue(expected.data() + element * c.stride, c.type, floats, components);
        }
        std::memcpy(expected.data() + afterOffset, after, 16);

        Device().BeforeDrawCall();
        MetalConstantRing& ring = Device().GetConstantRing();
        ring.AddStage(2, blockBytes);
        ASSERT_TRUE(ring.EndLayout()) << c.what;
        std::memset(ring.StageData(2), 0xEE, static_cast<size_t>(blockBytes));
        // Emptied just before the call, so the binding found afterwards comes from this case.
        fake.TakeLog();
        program->ApplyGpuProgram(parameters, stream.data());
        EXPECT_TRUE(program->IsSupported()) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(ring.StageData(2), ring.StageData(2) + blockBytes), expected) << c.what;
        const std::vector<std::string> log = fake.TakeLog();
        EXPECT_NE(std::find(log.begin(), log.end(), binding), log.end()) << c.what;
    }
    // Deleted only after the last case, so all the textures exist together and no two cases can
    // share one.
    for (TextureID texture : textures)
        Device().DeleteTexture(texture);
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

// An array is checked against the block to its last element: past it, the program is refused as
// for any other entry.
TEST_F(MetalProgramTest, ArrayEntriesAreCheckedAgainstTheBlockToTheirLastElement)
{
    struct Case
    {
        const char* what;
        int columns, arraySize;
        bool fits;
    };
    // Elements start 16 bytes apart and the last counts without padding: float3[3] ends at 2 * 16
    // + 12 = 44, float3[4] at 3 * 16 + 12 = 60.
    const Case cases[] = {
        {"float3[3] ends at 44 of 48", 3, 3, true},
        {"float4[3] ends at 48 of 48", 4, 3, true},
        {"float4[4] ends at 64 of 48", 4, 4, false},
        {"float3[4] ends at 60 of 48", 3, 4, false},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        auto program = Make(kVertexText);
        GpuProgramParameters parameters;
        const int block = parameters.AddConstantBuffer("$Globals", 48, 0);
        parameters.AddVectorParam(0, 0, c.columns, "_V", block, nullptr);
        parameters.SetArraySize(block, 0, c.arraySize);
        std::vector<uint8_t> stream(static_cast<size_t>(parameters.GetPreparedSize()), 0);
        MetalConstantRing& ring = Device().GetConstantRing();
        ring.BeginLayout();
        // The stage gets 64 bytes though the table's block has 48, so the limit tested is the
        // table's own, and byte 48 can be read to see a write past it.
        ring.AddStage(1, 64);
        ASSERT_TRUE(ring.EndLayout());
        std::memset(ring.StageData(1), 0xEE, 64);
        program->ApplyGpuProgram(parameters, stream.data());
        EXPECT_EQ(program->IsSupported(), c.fits) << c.what;
        EXPECT_EQ(log.HasMessageContaining("program refused"), !c.fits) << c.what;
        EXPECT_EQ(ring.StageData(1)[48], 0xEE) << c.what; // nothing past the block
        // The zero stream turns byte 0 from 0xEE to 0 when the array fits. A refused array leaves
        // it, so not even the elements inside the block are written.
        EXPECT_EQ(ring.StageData(1)[0] == 0xEE, !c.fits) << c.what;
    }
}
}
}
