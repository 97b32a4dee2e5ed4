// Every combiner word the parser can make, through the OpenGL ES generator's fragment programs,
// checked by glslangValidator: every word in GLSL ES 100, and an eighth of the keys in 300 es (a
// combiner's line is the same text in both; the rest of a program is what the version changes).

#include "Runtime/GfxDevice/GLES/FixedFunctionShaderGLES.h"
#include "tests/ShaderNames/CombinerExpressions.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
FixedFunctionStateGLES EightUnits()
{
    FixedFunctionStateGLES key;
    key.flags = 0;
    key.unitCount = 8;
    key.lightCount = 0;
    key.fogMode = 0;
    key.alphaFunc = 0;
    key.lightTypes = 0xFFFFFFFFu;
    return key;
}

// Each word once as colour and alpha together (one combined line), and once as the colour beside
// the next word's alpha (separate lines), eight units a key.
std::vector<FixedFunctionStateGLES> KeysOfEveryWord(const std::vector<CombinerExpression>& expressions)
{
    std::vector<FixedFunctionStateGLES> keys;
    for (bool together : {true, false})
        for (size_t first = 0; first < expressions.size(); first += 8)
        {
            FixedFunctionStateGLES key = EightUnits();
            for (size_t unit = 0; unit < 8; ++unit)
            {
                const size_t i = (first + unit) % expressions.size();
                key.colorCombiners[unit] = expressions[i].word;
                key.alphaCombiners[unit] = together ? expressions[i].word : expressions[(i + 1) % expressions.size()].word;
            }
            keys.push_back(key);
        }
    return keys;
}

// glslangValidator's messages for the texts, empty when every one passes: many files a run.
std::string ValidationErrors(const std::vector<std::string>& texts)
{
    TemporaryFolder folder;
    std::string failures;
    constexpr size_t kFilesPerRun = 1000;
    for (size_t first = 0; first < texts.size(); first += kFilesPerRun)
    {
        std::string command = "glslangValidator";
        for (size_t i = first; i < texts.size() && i < first + kFilesPerRun; ++i)
        {
            const std::string path = folder.File("program" + std::to_string(i) + ".frag");
            std::ofstream(path) << texts[i];
            command += " " + path;
        }
        int status = -1;
        const std::string output = RunCommandOutput(command, &status);
        if (status != 0)
            failures += output.substr(0, 4000);
    }
    return failures;
}

TEST(CombinerWordProgramTest, EveryWordGivesFragmentProgramsTheValidatorAccepts)
{
    const std::vector<CombinerExpression> expressions = EveryCombinerExpression();
    const std::vector<FixedFunctionStateGLES> keys = KeysOfEveryWord(expressions);
    LogCapture capture; // multiply-add-signed is refused with a message, as lerp
    for (int version : {200, 300})
    {
        std::vector<std::string> texts;
        for (size_t i = 0; i < keys.size(); i += version == 200 ? 1 : 8)
        {
            const std::string text = GenerateFixedFunctionFragmentShaderGLES(keys[i], version);
            // Without a version line a text is GLSL ES 100; the validator wants it said.
            texts.push_back(text.rfind("#version", 0) == 0 ? text : "#version 100\n" + text);
        }
        EXPECT_EQ(ValidationErrors(texts), "") << "version " << version;
    }
    EXPECT_EQ(capture.CountMessagesContaining("Combiner function not supported by OpenGLES, defaulting to LERP!"),
              capture.EntryCount());
}
}
}
