// Each mistake of CompileErrors/Mistakes.cpp fails to compile, for its own reason; the file
// without a mistake compiles (so a failure is the mistake's, not the file's).

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
struct Mistake
{
    int number;
    const char* expected; // part of the compiler's message
};

// This build's compiler on the sources the test's environment names.
std::string CompileCommand(int number)
{
    const char* source = std::getenv("OVRIN_SOURCE_DIR");
    std::string root = source != nullptr ? source : ".";
    return std::string("'") + OVRIN_CXX + "' -std=c++20 -fsyntax-only -I'" + root + "' -DMISTAKE=" +
           std::to_string(number) + " '" + root + "/tests/Tavrec/CompileErrors/Mistakes.cpp'";
}

// The exit status and output of the compile.
std::pair<int, std::string> Compile(int number)
{
    int status = -1;
    std::string output = ovrintest::RunCommandOutput(CompileCommand(number), &status);
    return {status, output};
}

class CompileErrors : public ::testing::TestWithParam<Mistake>
{
};
}

TEST_P(CompileErrors, FailsWithItsMessage)
{
    auto [status, output] = Compile(GetParam().number);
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
                                           Mistake{15, "an interface has no instances"}),
                         [](const ::testing::TestParamInfo<Mistake>& info) {
                             return info.param.number == 0 ? std::string("NoMistake") : "Mistake" + std::to_string(info.param.number);
                         });
