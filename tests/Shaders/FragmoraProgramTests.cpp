// Parsed programs: subprograms kept or dropped for the device's renderer, and the parameter
// declarations of the kept ones.

#include "Runtime/Shaders/Fragmora/ParseContext.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "tests/Shaders/FragmoraTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Fragmora;

// A null device whose renderer kind is chosen by the test, so that a parse which asks the current
// device for its renderer can be run for different renderers without graphics.
class RendererDevice : public NullGfxDevice
{
public:
    explicit RendererDevice(int kind) { m_RendererKind = kind; }
};

struct Parsed
{
    // Null when the parse failed, so it has to be checked before any pass is reached.
    std::unique_ptr<ParserShader> shader;
    ShaderErrors errors;
};

// Parses a pass holding the program block, for the current device's renderer.
Parsed ParseProgram(const std::string& program)
{
    // The whole text stands on one line, which is why the errors expected from it begin with "1:
    // ".
    const std::string text = "Shader \"t\" { SubShader { Pass { " + program + " } } }";
    Parsed parsed;
    parsed.shader = RunParserForCurrentDevice(text.data(), text.size(), parsed.errors);
    return parsed;
}

// Slots are fixed by the program's name: "vp" is 1, "fp" is 2 and "dp" is 5. Null means either a
// failed parse or an empty slot. The first subshader and pass can be indexed unchecked because
// ParseProgram writes exactly one of each, and the cast holds because that pass is a plain Pass
// block. The pointer belongs to the parsed shader and must not outlive it.
const ParserProgram* ProgramInSlot(const Parsed& parsed, int slot)
{
    if (parsed.shader == nullptr)
        return nullptr;
    return static_cast<const ParserPass&>(*parsed.shader->subShaders[0]->passes[0]).programs[slot].get();
}

class FragmoraProgramTest : public ::testing::Test
{
protected:
    void UseRenderer(int kind)
    {
        // A test may call this again: the new device takes the place of the old one, and later
        // parses go by its renderer.
        m_Device = std::make_unique<RendererDevice>(kind);
        SetCurrentGfxDevice(m_Device.get());
    }
    // Runs before the fixture's members are destroyed, so the current device is cleared while
    // m_Device still exists.
    void TearDown() override { SetCurrentGfxDevice(nullptr); }

    // The texts of the subprograms kept from a program with one subprogram per platform text.
    std::vector<std::string> KeptTexts()
    {
        // "B" carries a declaration as well, so a dropped subprogram has more than its text to be
        // parsed. "C" names no platform.
        const Parsed parsed = ParseProgram("Program \"vp\" { SubProgram \"gles \" { \"A\" } SubProgram \"opengl \" { "
                                           "\"B\" Vector 0 [_V] } SubProgram { \"C\" } SubProgram \"glesdesktop \" { \"D\" } }");
        EXPECT_TRUE(parsed.errors.GetErrors().empty());
        std::vector<std::string> texts;
        // Without a program the list stays empty, and the caller's comparison fails instead of a
        // null pointer being read.
        if (const ParserProgram* program = ProgramInSlot(parsed, 1))
            for (const auto& subProgram : program->subPrograms)
                texts.push_back(subProgram->text);
        return texts;
    }

    std::unique_ptr<RendererDevice> m_Device;
};

TEST_F(FragmoraProgramTest, SubProgramsForOtherRenderersAreParsedAndDropped)
{
    // "glesdesktop " does not hold "gles ".
    UseRenderer(kRendererGLES20);
    // "A" names the renderer and "C" names none, so both stay; "B" and "D" name others and go.
    EXPECT_EQ(KeptTexts(), (std::vector<std::string>{"A", "C"}));
    // The ES 3.0 renderer has no name: nothing is dropped for it.
    UseRenderer(kRendererGLES30);
    EXPECT_EQ(KeptTexts(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_TRUE(IsRendererNotListed(kRendererGLES20, "opengl"));
    EXPECT_FALSE(IsRendererNotListed(kRendererGLES20, "d3d9 gles opengl"));
    EXPECT_FALSE(IsRendererNotListed(kRendererGLES30, "opengl"));
    // A null list excludes no renderer.
    EXPECT_FALSE(IsRendererNotListed(kRendererGLES20, nullptr));
}

TEST_F(FragmoraProgramTest, ProgramsFillTheirSlots)
{
    UseRenderer(kRendererGLES20);
    // "fp" comes before "vp" to show that the slot follows from the name and not from the order in
    // the text.
    const Parsed parsed = ParseProgram("Program \"fp\" { SubProgram { \"F\" } } Program \"vp\" { SubProgram { \"V\" } } "
                                       "Program \"dp\" { }");
    for (int slot : {0, 3, 4})
        EXPECT_EQ(ProgramInSlot(parsed, slot), nullptr);
    ASSERT_NE(ProgramInSlot(parsed, 1), nullptr);
    EXPECT_EQ(ProgramInSlot(parsed, 1)->subPrograms[0]->text, "V");
    EXPECT_EQ(ProgramInSlot(parsed, 2)->subPrograms[0]->text, "F");
    // An empty block still creates its program: slot 5 is filled but has no subprograms, unlike
    // the null slots above.
    EXPECT_TRUE(ProgramInSlot(parsed, 5)->subPrograms.empty());
    // A program before the pass block is dropped when the pass opens.
    const std::string text = "Shader \"t\" { SubShader { Program \"vp\" { SubProgram { \"early\" } } Pass { } } }";
    ShaderErrors errors;
    const auto shader = RunParser(text.data(), text.size(), kRendererGLES20, errors);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(static_cast<const ParserPass&>(*shader->subShaders[0]->passes[0]).programs[1], nullptr);
}

TEST_F(FragmoraProgramTest, DeclarationsGoToTheirLists)
{
    UseRenderer(kRendererGLES20);
    const Parsed parsed = ParseProgram(
        "Program \"vp\" { SubProgram \"gles \" { Keywords { \"A\" \"B\" } Keywords { \"C\" } "
        "Bind \"vertex\" vertex Bind \"tangent\" ATTR2 Bind \"other\" texcoord0 "
        "Vector 4 [_Color] Float 7 [_Cutoff] Vector 2.7 [_Three] 3 Int 1 [_I] ScalarInt 2 [_SI] VectorBool 3 [_VB] 2 "
        "ScalarHalf 4 [_SH] VectorShort 5 [_VS] 4 Matrix 0 [_Object2World] 3 MatrixHalf 8 [_MH] "
        "SetTexture [_A] 2D SetTexture 5 [_B] CUBE SetTexture [_C] 3D SetTexture 9 [_D] 2D 1 "
        "SetBuffer 2 [_Buf] BindCB \"Globals\" 3 "
        "ConstBuffer \"CB0\" 64 Vector 0 [_InCB] Matrix 16 [_M] ConstBuffer \"CB1\" 32 ScalarBool 0 [_Last] "
        "\"first\" \"!!GLES\" } }");
    // The error line is read only when the assertion fails, since the streamed message is not
    // evaluated otherwise.
    ASSERT_NE(ProgramInSlot(parsed, 1), nullptr) << ovrintest::ErrorLines(parsed.errors)[0];
    const ParserSubProgram& sub = *ProgramInSlot(parsed, 1)->subPrograms[0];
    // Of two texts the last one wins.
    EXPECT_EQ(sub.text, "!!GLES");
    // A second Keywords block replaces the first, so the bits of "A" and "B" are gone.
    EXPECT_EQ(sub.keywords, uint64_t{1} << ShaderKeywordIndex("C"));
    // The array is indexed by the target channel and holds the source: vertex is target 1, ATTR2
    // is 15 (ATTR0 is 13) and texcoord0 is 5. The unknown source "other" is stored as -1, yet its
    // target still gets its bit in the mask.
    EXPECT_EQ(sub.channels.targets[1], 0);
    EXPECT_EQ(sub.channels.targets[15], 5);
    EXPECT_EQ(sub.channels.targets[5], -1);
    EXPECT_EQ(sub.channels.targetMask, (1u << 1) | (1u << 15) | (1u << 5));
    const auto value = [](const ParserValueParam& p) { return p.name + " " + std::to_string(p.kind) + " " +
                                                            std::to_string(p.index) + " " + std::to_string(p.count); };
    std::vector<std::string> values, matrices, textures;
    for (const auto& p : sub.valueParams)
        values.push_back(value(p));
    for (const auto& p : sub.matrixParams)
        matrices.push_back(value(p));
    for (const auto& p : sub.textureParams)
        textures.push_back(p.name + " " + std::to_string(p.index) + " " + std::to_string(p.samplerIndex) + " " +
                           std::to_string(p.dimension));
    // Fields are name, kind, index and count. Without a count a vector has 4 components and a
    // scalar 1. The index 2.7 is cut to 2. Vector, Float and Int share kind 0. The parameters
    // declared after ConstBuffer are absent here because they go to their buffer.
    EXPECT_EQ(values, (std::vector<std::string>{"_Color 0 4 4", "_Cutoff 0 7 1", "_Three 0 2 3", "_I 0 1 1",
                                                "_SI 1 2 1", "_VB 2 3 2", "_SH 3 4 1", "_VS 4 5 4"}));
    // The last number is the row count, 4 unless the declaration gives one.
    EXPECT_EQ(matrices, (std::vector<std::string>{"_Object2World 0 0 3", "_MH 3 8 4"}));
    // A texture without an index takes its position in the list: _C is third and gets 2, although
    // _B before it uses 5. The sampler equals the texture index unless a number follows the
    // dimension, as with _D, which has texture 9 and sampler 1.
    EXPECT_EQ(textures, (std::vector<std::string>{"_A 0 0 2", "_B 5 5 4", "_C 2 2 3", "_D 9 1 2"}));
    ASSERT_EQ(sub.bufferParams.size(), 1u);
    EXPECT_EQ(sub.bufferParams[0].name, "_Buf");
    EXPECT_EQ(sub.bufferParams[0].index, 2);
    ASSERT_EQ(sub.bufferBindings.size(), 1u);
    EXPECT_EQ(sub.bufferBindings[0].index, 3);
    ASSERT_EQ(sub.constantBuffers.size(), 2u);
    EXPECT_EQ(sub.constantBuffers[0].name, "CB0");
    EXPECT_EQ(sub.constantBuffers[0].size, 64);
    // A ConstBuffer stays open until the next one: _InCB and _M fall into CB0, _Last into CB1.
    EXPECT_EQ(sub.constantBuffers[0].valueParams.size(), 1u);
    EXPECT_EQ(sub.constantBuffers[0].matrixParams.size(), 1u);
    EXPECT_EQ(sub.constantBuffers[1].valueParams[0].name, "_Last");
}

// The numbers of a declaration used to be converted unchecked: a negative index reached the
// device's tables, a huge one was undefined at the conversion.
TEST_F(FragmoraProgramTest, NumbersOutsideTheDevicesRangeDropTheSubProgram)
{
    UseRenderer(kRendererGLES20);
    const char* const kBad[] = {"Vector -3 [_C]",     "Vector 99999999999 [_C]", "Vector 0 [_C] 5",
                                "Vector 0 [_C] 0",    "Matrix 0 [_M] 9",         "Matrix -1 [_M]",
                                "SetTexture 0 [_T] 2D -1", "SetTexture 70000 [_T] 2D", "SetBuffer -2 [_B]",
                                "BindCB \"b\" 99999999999", "ConstBuffer \"c\" -4",  "ScalarHalf 1e [_H]"};
    for (const char* declaration : kBad)
    {
        SCOPED_TRACE(declaration);
        // The valid second subprogram shows that a bad number costs only the subprogram it stands
        // in, and that parsing goes on behind it.
        const Parsed parsed = ParseProgram(std::string("Program \"vp\" { SubProgram { ") + declaration +
                                           " } SubProgram { Vector 3 [_Good] } }");
        const ParserProgram* program = ProgramInSlot(parsed, 1);
        // Compared as a string, since comparing the pointers would compare addresses. This is the
        // one case where the valid subprogram is lost too.
        if (std::string(declaration) == "ScalarHalf 1e [_H]")
        {
            EXPECT_EQ(program, nullptr); // "1e" is a number and a name: a syntax error
            continue;
        }
        ASSERT_NE(program, nullptr);
        ASSERT_EQ(program->subPrograms.size(), 1u);
        EXPECT_EQ(program->subPrograms[0]->valueParams[0].name, "_Good");
        // The message appears once and does not name the faulty declaration.
        EXPECT_EQ(ovrintest::ErrorLines(parsed.errors), std::vector<std::string>{"1: Shader program had errors"});
    }
    // Inside a subprogram for another renderer nothing is converted or reported.
    const Parsed skipped = ParseProgram("Program \"vp\" { SubProgram \"d3d9 \" { Vector -3 [_C] } }");
    EXPECT_TRUE(skipped.errors.GetErrors().empty());
}
}
