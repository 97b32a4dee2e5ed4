/*
 * Exercises the registry that maps internal call names to native functions, and the class library
 * table that fills it. A lookup tries the text as given and can fall back to the name before the
 * parenthesis, so an entry without parameters serves any parameter list, while one with parameters
 * matches only itself. The registry is static and nothing here empties it, so entries outlive the
 * test that made them, and counts are compared with one taken just before.
 */
#include "libtavrec/icalls/ClassLibraryCalls.h"
#include "libtavrec/vm/InternalCalls.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

using tavrec::vm::InternalCalls;

namespace
{
void NativeA() {}
void NativeB() {}
// Only the two addresses matter: they show which registration a lookup returned, and neither
// function is called.
const void* const kA = reinterpret_cast<const void*>(&NativeA);
const void* const kB = reinterpret_cast<const void*>(&NativeB);

std::string g_RaisedMessage;

// Keeps the text before throwing, because EXPECT_THROW discards the exception. The type is
// std::logic_error, unlike the std::runtime_error that Resolve throws, so catching it shows that
// this raiser ran.
void CaptureRaise(const char* message)
{
    g_RaisedMessage = message;
    throw std::logic_error(message);
}
}

TEST(InternalCalls, ShortFormEntryIsFoundWithAnyParameterList)
{
    InternalCalls::Add("OvrinEngine.Transform::INTERNAL_get_position", kA);
    EXPECT_EQ(kA, InternalCalls::FindByName("OvrinEngine.Transform::INTERNAL_get_position"));
    EXPECT_EQ(
        kA, InternalCalls::FindByName("OvrinEngine.Transform::INTERNAL_get_position(OvrinEngine.Vector3&)"));
    EXPECT_EQ(kA, InternalCalls::FindByName("OvrinEngine.Transform::INTERNAL_get_position()"));
    // One letter short, then one character long: the part before the parenthesis has to match
    // whole, not as a prefix.
    EXPECT_EQ(nullptr, InternalCalls::FindByName("OvrinEngine.Transform::INTERNAL_get_positio"));
    EXPECT_EQ(nullptr, InternalCalls::FindByName("OvrinEngine.Transform::INTERNAL_get_position2()"));
}

TEST(InternalCalls, FullSignatureEntryIsFoundOnlyByItsExactText)
{
    InternalCalls::Add("System.AppDomain::GetData(System.String)", kA);
    EXPECT_EQ(kA, InternalCalls::FindByName("System.AppDomain::GetData(System.String)"));
    EXPECT_EQ(nullptr, InternalCalls::FindByName("System.AppDomain::GetData"));
    EXPECT_EQ(nullptr, InternalCalls::FindByName("System.AppDomain::GetData(System.Object)"));
    EXPECT_EQ(nullptr, InternalCalls::FindByName("System.AppDomain::GetData(System.String"));
}

TEST(InternalCalls, RegisteringANameAgainKeepsOneEntryWithTheLastFunction)
{
    InternalCalls::Add("Test.Twice::Call()", kA);
    const size_t count = InternalCalls::Count();
    InternalCalls::Add("Test.Twice::Call()", kB);
    EXPECT_EQ(count, InternalCalls::Count());
    EXPECT_EQ(kB, InternalCalls::FindByName("Test.Twice::Call()"));
}

// A name its stubs call directly keeps that function: what was bound under it before, under the
// short name or a whole signature that lookups would find first, goes; what comes after is refused.
TEST(InternalCalls, ANameCalledDirectlyKeepsItsFunction)
{
    InternalCalls::Add("Test.Direct::Poll", kA);
    InternalCalls::Add("Test.Direct::Poll(System.Int32)", kA);
    InternalCalls::Add("Test.Direct::PollOther(System.Int32)", kA);
    const size_t count = InternalCalls::Count();
    InternalCalls::AddCalledDirectly("Test.Direct::Poll", kB);
    // Two entries, the bare name and its Int32 signature, become one, hence count - 1. PollOther
    // shares the leading text Poll but is another name, so it stays.
    EXPECT_EQ(count - 1, InternalCalls::Count());
    EXPECT_EQ(kB, InternalCalls::FindByName("Test.Direct::Poll(System.Int32)"));
    EXPECT_EQ(kA, InternalCalls::FindByName("Test.Direct::PollOther(System.Int32)"));

    EXPECT_FALSE(InternalCalls::Add("Test.Direct::Poll", kA));
    // This signature was never registered, yet it is refused: accepting it would let an exact
    // lookup bypass kB.
    EXPECT_FALSE(InternalCalls::Add("Test.Direct::Poll(System.String)", kA));
    InternalCalls::AddCalledDirectly("Test.Direct::Poll", kA);
    EXPECT_EQ(kB, InternalCalls::FindByName("Test.Direct::Poll"));
    EXPECT_EQ(kB, InternalCalls::FindByName("Test.Direct::Poll(System.String)"));
    // Its own function again is no rebinding.
    EXPECT_TRUE(InternalCalls::Add("Test.Direct::Poll", kB));
    InternalCalls::AddCalledDirectly(nullptr, kA);
    EXPECT_EQ(kB, InternalCalls::FindByName("Test.Direct::Poll"));
}

TEST(InternalCalls, MissingNamesGiveNullAndResolveRaisesNamingThem)
{
    EXPECT_EQ(nullptr, InternalCalls::FindByName("Test.Missing::Call"));
    EXPECT_EQ(nullptr, InternalCalls::FindByName(""));
    EXPECT_EQ(nullptr, InternalCalls::FindByName("("));
    EXPECT_EQ(nullptr, InternalCalls::FindByName(nullptr));
    const size_t count = InternalCalls::Count();
    InternalCalls::Add(nullptr, kA);
    EXPECT_EQ(count, InternalCalls::Count());
    EXPECT_THROW(InternalCalls::Resolve(nullptr), std::runtime_error);
    try
    {
        InternalCalls::Resolve("Test.Missing::Call()");
        ADD_FAILURE() << "Resolve returned for a missing name";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("Test.Missing::Call()"));
    }
    InternalCalls::Add("Test.Present::Call", kA);
    EXPECT_EQ(kA, InternalCalls::Resolve("Test.Present::Call(System.Int32)"));
}

TEST(InternalCalls, UnsupportedCallMessageNamesFileLineCallAndReason)
{
    // The path is cut to start at libtavrec/, dropping /build/tree/, so the text does not depend
    // on the build directory.
    EXPECT_EQ("libtavrec/icalls/mscorlib/System.Threading/Semaphore.cpp(42) : Unsupported internal call for "
              "TAVREC:Semaphore::OpenSemaphore_internal - \"Named semaphores are not supported.\"",
              InternalCalls::UnsupportedMessage(
                  "/build/tree/libtavrec/icalls/mscorlib/System.Threading/Semaphore.cpp", 42,
                  "Semaphore::OpenSemaphore_internal", "Named semaphores are not supported."));

    InternalCalls::SetNotSupportedRaiser(CaptureRaise);
    // The macro reports the line it stands on, so it must stay directly below this one.
    const int line = __LINE__ + 1;
    EXPECT_THROW(TAVREC_RAISE_UNSUPPORTED_ICALL("Test::Call", "no reason"), std::logic_error);
    // The raiser is shared state; resetting it keeps CaptureRaise out of later tests.
    InternalCalls::SetNotSupportedRaiser(nullptr);
    const std::string suffix = "InternalCallTests.cpp(" + std::to_string(line) +
                               ") : Unsupported internal call for TAVREC:Test::Call - \"no reason\"";
    // Stops here on a short message, since the subtraction below would wrap and make substr throw.
    // Only the end is compared because the directory in front varies.
    ASSERT_GE(g_RaisedMessage.size(), suffix.size());
    EXPECT_EQ(suffix, g_RaisedMessage.substr(g_RaisedMessage.size() - suffix.size()));
}

TEST(InternalCalls, ClassLibraryTableHoldsEveryKeyOnce)
{
    std::set<std::string> keys;
    std::set<std::string> classes;
    std::set<std::string> withoutParameters;
    for (const auto& call : tavrec::icalls::ClassLibraryCalls())
    {
        const std::string key = call.name;
        EXPECT_TRUE(keys.insert(key).second) << "twice: " << key;
        const size_t separator = key.find("::");
        // ASSERT, because with no separator the whole key would be counted as a class.
        ASSERT_NE(std::string::npos, separator) << key;
        classes.insert(key.substr(0, separator));
        if (key.find('(') == std::string::npos)
        {
            withoutParameters.insert(key);
        }
        else
        {
            EXPECT_EQ(')', key.back()) << key;
        }
        EXPECT_EQ(std::string::npos, key.find(' ')) << key;
    }
    // Exact totals: a key added to or removed from the table needs these numbers changed with it.
    EXPECT_EQ(635u, keys.size());
    EXPECT_EQ(105u, classes.size());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::set<std::string>{"System.Net.Sockets.Socket::Poll_internal",
                                     "System.Net.Sockets.SocketException::WSAGetLastError_internal"}),
              withoutParameters);
}

TEST(InternalCalls, RegisteringTheClassLibraryAddsEveryImplementedKey)
{
    InternalCalls::RegisterClassLibraryCalls();
    for (const auto& call : tavrec::icalls::ClassLibraryCalls())
    {
        // An entry with a null function is a listed key without an implementation, so it is not
        // looked up.
        if (call.function != nullptr)
        {
            EXPECT_EQ(call.function, InternalCalls::FindByName(call.name)) << call.name;
        }
    }
}
