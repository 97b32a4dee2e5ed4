// The rules a body gets from the form without asking for them, as C# gives them (BodyRules.tav):
// == and != on strings compare text, a literal and a built string meet in one ternary.

#include "tests/Tavrec/BodyRules.h"

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/String.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrec::vm;
using namespace zoo::rules;

namespace
{
// A string made at run time, never the interned literal of the same text.
StringRef Built(const std::string& text)
{
    return String::New(text.c_str());
}
}

TEST(TextEquality, AnIfChainOverTwentyWordsFindsEachBuiltWord)
{
    const char* const words[] = {"attack", "defend", "heal", "flee",  "item",  "skill", "summon",
                                 "wait",   "auto",   "speed", "chat", "trade", "guild", "mail",
                                 "shop",   "quest",  "map",   "bag",  "pet",   ""};
    for (int32_t branch = 1; branch <= 20; ++branch)
    {
        StringRef word = Built(words[branch - 1]);
        SCOPED_TRACE(words[branch - 1]);
        EXPECT_NE(word.Get(), String::IsInterned(word)); // not the literal: only its text matches
        EXPECT_EQ(Words::Branch(word), branch);
    }
    EXPECT_EQ(Words::Branch(Built("attacks")), 0);
    EXPECT_EQ(Words::Branch(Built("Attack")), 0);
    EXPECT_EQ(Words::Branch(nullptr), 0);
}

TEST(TextEquality, EqualityIsByTextAndNullEqualsOnlyNull)
{
    StringRef literal = u"gold"_managed;
    struct Case
    {
        const char* name;
        StringRef a, b;
        bool same;
    };
    const Case cases[] = {
        {"a literal and a built string of its text", literal, Built("gold"), true},
        {"two built strings of one text", Built("gold"), Built("gold"), true},
        {"one string with itself", literal, literal, true},
        {"texts of one length that differ", Built("gold"), Built("gald"), false},
        {"a prefix", Built("gol"), Built("gold"), false},
        {"two empty strings", Built(""), u""_managed, true},
        {"null and null", nullptr, nullptr, true},
        {"null and a string", nullptr, literal, false},
        {"a string and null", Built(""), nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Words::Same(c.a, c.b), c.same);
        EXPECT_EQ(Words::Differ(c.a, c.b), !c.same);
        EXPECT_EQ(Words::Same(c.b, c.a), c.same);
        EXPECT_EQ(c.a == c.b, c.same); // the same rule in native code through Ref
    }
    EXPECT_TRUE(Words::IsNull(nullptr));
    EXPECT_FALSE(Words::IsNull(Built("")));
    EXPECT_FALSE(Words::Present(nullptr));
    EXPECT_TRUE(Words::Present(Built("")));
    // ReferenceEquals stays the way to compare references.
    EXPECT_FALSE(ReferenceEquals(literal, Built("gold")));
    EXPECT_TRUE(ReferenceEquals(literal, u"gold"_managed));
    EXPECT_TRUE(ReferenceEquals(nullptr, StringRef()));
}

TEST(TextEquality, ALiteralAndABuiltStringMeetInATernary)
{
    EXPECT_EQ(String::ToUtf8(Words::OrNone(nullptr)), "none");
    EXPECT_EQ(String::ToUtf8(Words::OrNone(Built("pet"))), "pet");
}
