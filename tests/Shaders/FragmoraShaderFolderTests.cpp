// The shader texts of the content folder: each parses for both ES renderers with no error, and
// glslangValidator accepts each of their programs (ES 100 for "!!GLES", 300 es for "!!GLES3").

#include "Runtime/Shaders/Fragmora/ParseContext.h"

#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "tests/Shaders/FragmoraTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace Fragmora;

std::vector<std::string> ShaderFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ovrintest::SourceDir() + "/tools/ContentWriter/Shaders"))
        if (entry.path().extension() == ".shader")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every subprogram text of every pass.
std::vector<std::string> ProgramTexts(const ParserShader& shader)
{
    std::vector<std::string> texts;
    for (const auto& subShader : shader.subShaders)
        for (const auto& pass : subShader->passes)
            if (pass->kind == kParserPassNormal)
                for (const auto& program : static_cast<const ParserPass&>(*pass).programs)
                    if (program != nullptr)
                        for (const auto& subProgram : program->subPrograms)
                            texts.push_back(subProgram->text);
    return texts;
}

// glslangValidator's verdict on one stage: empty when it passes.
std::string Validate(const ovrintest::TemporaryFolder& folder, const std::string& text, const char* stage)
{
    const std::string path = folder.File(std::string("program.") + stage);
    std::ofstream(path) << text;
    int status = -1;
    const std::string output = ovrintest::RunCommandOutput("glslangValidator " + path, &status);
    return status == 0 ? std::string() : output + "\n" + text;
}

TEST(FragmoraShaderFolder, EveryShaderParsesForBothRenderersWithoutErrors)
{
    const std::vector<std::string> files = ShaderFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const std::string& file) {
        return std::filesystem::path(file).filename() == "Internal-ErrorShader.shader";
    }));
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        const std::string text = ReadFile(file);
        for (int renderer : {kRendererGLES20, kRendererGLES30})
        {
            ShaderErrors errors;
            const auto shader = RunParser(text.data(), text.size(), renderer, errors);
            ASSERT_NE(shader, nullptr);
            EXPECT_EQ(ovrintest::ErrorLines(errors), std::vector<std::string>{});
            EXPECT_FALSE(shader->subShaders.empty());
            // The ES 2.0 renderer keeps only its own programs; the ES 3.0 one has no name and keeps all.
            for (const std::string& program : ProgramTexts(*shader))
                EXPECT_TRUE(renderer == kRendererGLES30 || program.rfind("!!GLES3", 0) != 0);
        }
    }
}

TEST(FragmoraShaderFolder, GlslangValidatorAcceptsEveryProgram)
{
    ovrintest::TemporaryFolder folder;
    int validated[2] = {0, 0};
    for (const std::string& file : ShaderFiles())
    {
        SCOPED_TRACE(file);
        const std::string text = ReadFile(file);
        ShaderErrors errors;
        const auto shader = RunParser(text.data(), text.size(), kRendererGLES30, errors);
        ASSERT_NE(shader, nullptr);
        for (const std::string& program : ProgramTexts(*shader))
        {
            const bool es3 = program.rfind("!!GLES3", 0) == 0;
            ASSERT_TRUE(es3 || program.rfind("!!GLES", 0) == 0) << program;
            // What the device compiles: the text after the prefix split into its stages, the
            // fragment stage with the device's default precision.
            std::string vertex, fragment;
            SplitGLSLSource(program.substr(es3 ? 7 : 6), vertex, fragment);
            fragment = InsertGLSLDefaultPrecision(fragment, es3);
            if (!es3)
            {
                vertex = "#version 100\n" + vertex;
                fragment = "#version 100\n" + fragment;
            }
            EXPECT_EQ(Validate(folder, vertex, "vert"), "");
            EXPECT_EQ(Validate(folder, fragment, "frag"), "");
            ++validated[es3];
        }
    }
    // Over the folder: a fixed-function shader (the clear passes) has no programs of its own.
    EXPECT_GT(validated[0], 0);
    EXPECT_GT(validated[1], 0);
}
}

namespace
{
// The build runs bison with its counterexamples on; this says the same to whoever runs the tests.
TEST(FragmoraGrammar, BisonFindsNoConflict)
{
    ovrintest::TemporaryFolder folder;
    int status = -1;
    const std::string output = ovrintest::RunCommandOutput(
        "bison -Wall -Wcounterexamples -o " + folder.File("grammar.cpp") + " " + ovrintest::SourceDir() +
            "/Runtime/Shaders/Fragmora/FragmoraGrammar.y 2>&1",
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "");
}
}
