// Each mistake of CompileErrors/Mistakes.cpp fails to compile, for its own reason; the file
// without a mistake compiles (so a failure is the mistake's, not the file's). The declarations
// it is compiled against are generated from CompileErrors/Mistakes.tav by tools/tavgen, as the
// build generates an assembly's.

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>

namespace
{
struct Mistake
{
    int number;
    const char* expected; // part of the compiler's message
};

// GoogleTest would otherwise print a mistake's bytes, the padding after its number included.
void PrintTo(const Mistake& mistake, std::ostream* out)
{
    *out << "mistake " << mistake.number << " (\"" << mistake.expected << "\")";
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Writes the generated header of Mistakes.tav under out; answers the generator's output and status.
std::pair<int, std::string> GenerateDeclarations(const std::string& out)
{
    const std::string root = ovrintest::SourceDir();
    const std::string command = Quoted(OVRIN_PYTHON) + " " + Quoted(root + "/tools/tavgen/tavgen.py") + " --root " + Quoted(root) +
                                " --out " + Quoted(out) + " --assembly Mistakes --accessor mistakes::MistakesAssembly --registration " +
                                Quoted(out + "/MistakesRegistration.tav.cpp") + " --sources " +
                                Quoted(root + "/tests/Tavrec/CompileErrors/Mistakes.tav") + " --references " +
                                Quoted(root + "/libtavrec/vm/corlib/Runtime.tav");
    int status = -1;
    std::string output = ovrintest::RunCommandOutput(command, &status);
    return {status, output};
}

// This build's compiler on the sources, with the generated declarations under generated.
std::pair<int, std::string> Compile(int number, const std::string& generated)
{
    const std::string root = ovrintest::SourceDir();
    const std::string command = Quoted(OVRIN_CXX) + " -std=c++20 -fsyntax-only -I" + Quoted(root) + " -I" + Quoted(generated) +
                                " -DMISTAKE=" + std::to_string(number) + " " + Quoted(root + "/tests/Tavrec/CompileErrors/Mistakes.cpp");
    int status = -1;
    std::string output = ovrintest::RunCommandOutput(command, &status);
    return {status, output};
}

class CompileErrors : public ::testing::TestWithParam<Mistake>
{
public:
    // One generation per process serves every mistake it runs.
    static void SetUpTestSuite()
    {
        s_Generated = std::make_unique<ovrintest::TemporaryFolder>();
        s_Generation = GenerateDeclarations(s_Generated->Path());
    }
    static void TearDownTestSuite() { s_Generated.reset(); }

protected:
    static inline std::unique_ptr<ovrintest::TemporaryFolder> s_Generated;
    static inline std::pair<int, std::string> s_Generation;
};
}

TEST_P(CompileErrors, FailsWithItsMessage)
{
    ASSERT_EQ(s_Generation.first, 0) << s_Generation.second;
    auto [status, output] = Compile(GetParam().number, s_Generated->Path());
    if (GetParam().number == 0)
    {
        EXPECT_EQ(status, 0) << output;
        return;
    }
    EXPECT_NE(status, 0) << "compiled";
    EXPECT_NE(output.find(GetParam().expected), std::string::npos) << output.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(ManagedForm, CompileErrors,
                         ::testing::Values(Mistake{0, ""}, Mistake{1, "no declaration matches"},
                                           Mistake{2, "every data member of a managed struct is in its field list"},
                                           Mistake{3, "a managed reference field is Ref<T>"}, Mistake{4, "invalid conversion"},
                                           Mistake{5, "invalid conversion"}, Mistake{6, "the method has the delegate's signature"},
                                           Mistake{7, "invalid conversion"}, Mistake{8, "no declaration matches"},
                                           Mistake{9, "every data member of a managed struct is in its field list"},
                                           Mistake{10, "no constructor of the class takes these arguments"},
                                           Mistake{11, "without narrowing"}, Mistake{12, "an instance method receives its own class"},
                                           Mistake{13, "without narrowing"}, Mistake{14, "an abstract class has no instances"},
                                           Mistake{15, "an interface has no instances"}, Mistake{16, "unable to deduce"}),
                         [](const ::testing::TestParamInfo<Mistake>& info) {
                             return info.param.number == 0 ? std::string("NoMistake") : "Mistake" + std::to_string(info.param.number);
                         });
