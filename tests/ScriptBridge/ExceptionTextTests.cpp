// The engine's formatted exceptions: the class asked for, and the message cut to 5119 bytes at a
// character boundary.

#include "Runtime/Mono/ScriptingAPI.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <functional>
#include <iterator>
#include <string>

namespace ovrintest
{
namespace
{
class ExceptionTextTest : public BridgeTest
{
};

std::string Repeated(size_t count)
{
    return std::string(count, 'a');
}

TEST_F(ExceptionTextTest, LongMessagesAreCutBeforeTheCharacterTheLimitWouldSplit)
{
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    const std::string eAcute = "\xC3\xA9";   // two bytes
    const struct
    {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"5,119 bytes", Repeated(5119), Repeated(5119)},
        {"5,120 bytes", Repeated(5120), Repeated(5119)},
        {"6,000 bytes", Repeated(6000), Repeated(5119)},
        {"a two-byte character over the cut", Repeated(5118) + eAcute, Repeated(5118)},
        {"a three-byte character over the cut", Repeated(5117) + euro + "tail", Repeated(5117)},
        {"a three-byte character after its second byte", Repeated(5118) + euro, Repeated(5118)},
        {"a character ending at the cut", Repeated(5117) + eAcute + "tail", Repeated(5117) + eAcute},
        {"short with a character", "caf" + eAcute, "caf" + eAcute},
    };
    for (const auto& row : cases)
    {
        std::string message;
        EXPECT_EQ(ThrownBy([&] { ScriptingThrowArgumentFormat("%s", row.text.c_str()); }, &message),
                  "ArgumentException")
            << row.name;
        EXPECT_EQ(message.size(), row.expected.size()) << row.name;
        EXPECT_TRUE(message == row.expected) << row.name;
    }
}

TEST_F(ExceptionTextTest, EachThrowRaisesItsClassWithTheFormattedText)
{
    const struct
    {
        const char* thrown;
        std::function<void()> raise;
    } cases[] = {
        {"NullReferenceException", [] { ScriptingThrowNullReferenceFormat("GetRef"); }},
        {"ArgumentException", [] { ScriptingThrowArgumentFormat("bad %d", 7); }},
        {"OvrinException", [] { ScriptingThrowOvrinExceptionFormat("Tag: %s is not defined!", "x"); }},
        {"InvalidOperationException",
         [] { ScriptingThrowFormatted("System", "InvalidOperationException", "%s", "no"); }},
    };
    const char* texts[] = {"GetRef", "bad 7", "Tag: x is not defined!", "no"};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        std::string message;
        EXPECT_EQ(ThrownBy(cases[i].raise, &message), cases[i].thrown);
        EXPECT_EQ(message, texts[i]) << cases[i].thrown;
    }
}
}
}
