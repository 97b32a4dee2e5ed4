#include "libtavrec/vm/MetadataCache.h"
#include "libtavrec/vm/StackTrace.h"
#include "tests/Support/TestSupport.h"
#include "tests/Tavrec/AtlasAssembly.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>

using namespace tavrec::vm;

namespace
{
// The functions addr2line, reading the test binary's line tables, names at code addresses (one run
// for all): for each, the outermost of the inlined chain there, which is the function it belongs to.
std::vector<std::string> FunctionsAt(const std::vector<const void*>& addresses)
{
    Dl_info info{};
    if (addresses.empty() || dladdr(addresses[0], &info) == 0 || info.dli_fname == nullptr)
        return std::vector<std::string>(addresses.size(), "<no object>");
    // With -a each address's block starts with the address itself, then function and location
    // lines, innermost inlined function first.
    std::string command = std::string("addr2line -a -f -i -C -e '") + info.dli_fname + "'";
    for (const void* address : addresses)
    {
        char offset[32];
        std::snprintf(offset, sizeof(offset), " 0x%" PRIxPTR, reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(info.dli_fbase));
        command += offset;
    }
    int status = -1;
    std::string output = ovrintest::RunCommandOutput(command, &status);
    EXPECT_EQ(status, 0) << output;
    std::vector<std::vector<std::string>> blocks;
    for (size_t start = 0, end; start < output.size(); start = end + 1)
    {
        end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        if (line.rfind("0x", 0) == 0)
            blocks.emplace_back();
        else if (!blocks.empty())
            blocks.back().push_back(line);
    }
    std::vector<std::string> functions;
    for (const std::vector<std::string>& lines : blocks)
        functions.push_back(lines.size() >= 2 ? lines[lines.size() - 2] : "??");
    functions.resize(addresses.size(), "<missing>");
    return functions;
}

const void* CodeOf(const TavrecMethod* method)
{
    return reinterpret_cast<const void*>(method->methodPointer);
}
}

TEST(StackTrace, NamesTheManagedMethodsATracePassesThrough)
{
    auto calls = New<atlas::Calls>(1);
    const TavrecMethod* outer = Class::GetMethodFromName(ClassOf<atlas::Calls>(), "Outer", 0);
    const TavrecMethod* probe = Class::GetMethodFromName(ClassOf<atlas::Calls>(), "Probe", 0);
    TavrecException* exception = nullptr;
    Runtime::Invoke(outer, calls, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);

    // Caller before callee, and nothing of the runtime, the test or the system.
    EXPECT_EQ(atlas::g_ProbeTrace, (std::vector<const TavrecMethod*>{outer, probe}));
    EXPECT_TRUE(atlas::g_ProbeFound[0]);
    EXPECT_EQ(atlas::g_ProbeFrames[0], probe);
    EXPECT_TRUE(atlas::g_ProbeFound[1]);
    EXPECT_EQ(atlas::g_ProbeFrames[1], outer); // -1 from the callee: the method that made the call
    EXPECT_FALSE(atlas::g_ProbeFound[2]);      // a positive level never has a frame
    const TavrecMethod* none = nullptr;
    EXPECT_FALSE(StackTrace::GetFrameAt(0, &none)); // no managed frame around the test itself

    // The code of each frame is the hand-written function the line tables name for it, inside
    // its body as well as at its first instruction.
    std::vector<const void*> addresses;
    for (const TavrecMethod* method : atlas::g_ProbeTrace)
    {
        const void* start = CodeOf(method);
        const void* inside = static_cast<const char*>(start) + 4;
        EXPECT_EQ(MetadataCache::FindMethodByAddress(inside), method);
        addresses.push_back(start);
        addresses.push_back(inside);
    }
    std::vector<std::string> functions = FunctionsAt(addresses);
    for (size_t i = 0; i < atlas::g_ProbeTrace.size(); ++i)
    {
        const TavrecMethod* method = atlas::g_ProbeTrace[i];
        std::string body = std::string(method->name) + (method == probe ? "Body" : "");
        EXPECT_NE(functions[2 * i].find("Calls::" + body), std::string::npos) << functions[2 * i];
        EXPECT_EQ(functions[2 * i + 1], functions[2 * i]);
    }
}

TEST(StackTrace, SampledMethodAddressesAgreeWithTheLineTables)
{
    // Six methods spread over the table: each code address finds its method and lies in a function
    // the line tables know.
    std::vector<const TavrecMethod*> methods = MetadataCache::CollectMethodsWithCode();
    ASSERT_GT(methods.size(), 20u);
    std::vector<const TavrecMethod*> sampled;
    for (size_t i = 0; i < methods.size(); i += methods.size() / 6)
        sampled.push_back(methods[i]);
    std::vector<const void*> addresses;
    for (const TavrecMethod* method : sampled)
    {
        const TavrecMethod* found = MetadataCache::FindMethodByAddress(CodeOf(method));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->methodPointer, method->methodPointer); // records may share code
        addresses.push_back(CodeOf(method));
    }
    std::vector<std::string> functions = FunctionsAt(addresses);
    for (size_t i = 0; i < sampled.size(); ++i)
        EXPECT_NE(functions[i], "??") << sampled[i]->name;
    EXPECT_GT(sampled.size(), 2u);
}

TEST(StackTrace, MethodsByAddress)
{
    // Three methods whose code starts at 100, 200 and 300; the real table is restored after. The
    // last method's end is unknown, so past its first instruction nothing is answered.
    TavrecMethod a{}, b{}, c{};
    a.methodPointer = reinterpret_cast<TavrecMethodPointer>(uintptr_t{100});
    b.methodPointer = reinterpret_cast<TavrecMethodPointer>(uintptr_t{200});
    c.methodPointer = reinterpret_cast<TavrecMethodPointer>(uintptr_t{300});
    MetadataCache::SetMethodAddressTable({&c, &a, &b});
    struct Case
    {
        uintptr_t address;
        const TavrecMethod* expected;
    };
    const std::vector<Case> cases = {{99, nullptr}, {100, &a}, {199, &a}, {200, &b}, {250, &b}, {300, &c}, {301, nullptr}, {350, nullptr}};
    for (const Case& entry : cases)
        EXPECT_EQ(MetadataCache::FindMethodByAddress(reinterpret_cast<const void*>(entry.address)), entry.expected) << entry.address;
    MetadataCache::BuildMethodAddressTable();
    const TavrecMethod* outer = Class::GetMethodFromName(ClassOf<atlas::Calls>(), "Outer", 0);
    EXPECT_EQ(MetadataCache::FindMethodByAddress(CodeOf(outer)), outer);
}
