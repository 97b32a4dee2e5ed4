// Regular expressions: the login's e-mail pattern against a table of addresses, Unicode word
// characters, the options, groups and successive matches, refused patterns, and the match limit
// that stops a pattern backtracking without end.

#include "Managed/ClassLibrary/Regex.tav.h"

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/String.h"
#include "tests/Tavrec/ManagedText.h"
#include "tests/Tavrec/ThrownBy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace tavrec::vm;
using namespace tavrec::vm::corlib;
using ovrintest::M;
using ovrintest::ThrownBy;
using ovrintest::U;

namespace
{
constexpr const char* kMailPattern = "^\\w+([-+.']\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*";

TEST(Regexes, TheMailPatternMatchesFromTheStartOnly)
{
    Ref<Regex> mail = New<Regex>(M(kMailPattern));
    const struct
    {
        const char* address;
        bool matches;
    } cases[] = {
        {"abcd@ex.com", true},
        {"a.b-c+d'e@mail.ex-ample.co.uk", true},
        {"abcd@excom", false}, // no dot after the at sign
        {"@ex.com", false},
        {"ab..cd@ex.com", false},        // two joiners in a row
        {".abc@ex.com", false},
        {"abcd@ex.com trailing text", true}, // anchored at the start only
        {" abcd@ex.com", false},
        {"abcd@@ex.com", false},
        {"user_1@ex.c", true},
        {"\xe7\x94\xa8\xe6\x88\xb7@\xe4\xbe\x8b.com", true}, // letters of any script are word characters
        {"ab\xc3\xa9@ex.fr", true},
        {"", false},
    };
    for (const auto& row : cases)
    {
        // Each row goes through both entry points: the instance compiled once above, and the
        // static call, which takes the input first and the pattern second.
        EXPECT_EQ(mail->IsMatch(M(row.address)), row.matches) << row.address;
        EXPECT_EQ(Regex::IsMatch(M(row.address), M(kMailPattern)), row.matches) << row.address;
    }
    // Python's re, whose word characters are Unicode's too, answers the same for every address:
    // the pattern and the addresses go to it one a line, in a file.
    const std::string table = "/tmp/regex-mail-" + std::to_string(::getpid()) + ".txt";
    std::string lines = std::string(kMailPattern) + "\n", expected;
    for (const auto& row : cases)
    {
        lines += std::string(row.address) + "\n";
        expected += row.matches ? "1\n" : "0\n";
    }
    // If the file can't be written, the script has nothing to read, the answer stays empty and the
    // comparison below fails rather than being skipped.
    if (std::FILE* file = std::fopen(table.c_str(), "wb"))
    {
        std::fwrite(lines.data(), 1, lines.size(), file);
        std::fclose(file);
    }
    // The script is passed to the shell inside single quotes, so it must not contain one itself.
    // Python's match also anchors at the start only, like the pattern.
    const std::string script = "import re, sys\n"
                               "lines = open(sys.argv[1], encoding=\"utf-8\").read().split(\"\\n\")\n"
                               "p = re.compile(lines[0])\n"
                               "for a in lines[1:-1]:\n"
                               "    print(1 if p.match(a) else 0)\n";
    std::string answered;
    // The test depends on an interpreter at this exact path: without it nothing is printed and the
    // comparison fails.
    if (std::FILE* pipe = ::popen(("/usr/bin/python3 -c '" + script + "' " + table).c_str(), "r"))
    {
        char buffer[256];
        for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            answered.append(buffer, read);
        ::pclose(pipe);
    }
    // Removed only after pclose has waited for the script, which reads the file by name.
    std::remove(table.c_str());
    EXPECT_EQ(answered, expected);

    // The repeated host group first takes ".com" and then has to give it back, because the pattern
    // still needs a dot and a word after it. The match ends at the space: 4 + 1 + 2 + 1 + 3 = 11
    // units.
    Ref<Match> match = mail->Match(M("abcd@ex.com and more"));
    ASSERT_TRUE(match->get_Success());
    EXPECT_EQ(U(match->get_Value()), "abcd@ex.com");
    EXPECT_EQ(match->get_Index(), 0);
    EXPECT_EQ(match->get_Length(), 11);
    // Group 0 is the whole match, followed by the three parenthesised groups. A group that took no
    // part is still an object, with an empty value.
    EXPECT_EQ(match->get_Groups()->get_Count(), 4);
    EXPECT_FALSE(match->get_Groups()->Item(1)->get_Success()) << "the optional joiner did not take part";
    EXPECT_EQ(U(match->get_Groups()->Item(1)->get_Value()), "");
}

TEST(Regexes, OptionsGroupsAndSuccessiveMatches)
{
    // Several patterns appear twice, with and without an option, so that a row fails if the option
    // is ignored or applied when not asked for.
    const struct
    {
        const char* pattern;
        RegexOptions options;
        const char* input;
        const char* first; // null: no match
    } cases[] = {
        {"abc", RegexOptions::IgnoreCase, "xABCx", "ABC"},
        {"^b$", RegexOptions::Multiline, "a\nb\nc", "b"},
        {"^b$", RegexOptions::None, "a\nb\nc", nullptr},
        {"a.c", RegexOptions::Singleline, "a\nc", "a\nc"},
        {"a.c", RegexOptions::None, "a\nc", nullptr},
        {"a b # note", RegexOptions::IgnorePatternWhitespace, "ab", "ab"},
        {"\\w+", RegexOptions::ECMAScript, "\xc3\xa9t\xc3\xa9", "t"},
        {"\\w+", RegexOptions::None, "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
        {"\\d+", RegexOptions::None, "x\xd9\xa3\xd9\xa4", "\xd9\xa3\xd9\xa4"}, // Arabic-Indic digits
        {"end$", RegexOptions::None, "the end\n", "end"},
        {"(?<year>\\d{4})-(\\d\\d)", RegexOptions::None, "on 2027-01", "2027-01"},
        {"\xf0\x9f\x98\x80+", RegexOptions::None, "a\xf0\x9f\x98\x80\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80"},
    };
    for (const auto& row : cases)
    {
        Ref<Match> match = New<Regex>(M(row.pattern), row.options)->Match(M(row.input));
        EXPECT_EQ(match->get_Success(), row.first != nullptr) << row.pattern;
        // The guard is needed because comparing a std::string with a null pointer is undefined.
        if (row.first != nullptr)
            EXPECT_EQ(U(match->get_Value()), row.first) << row.pattern;
    }
    // Indices count UTF-16 units, as the managed string does.
    Ref<Match> after = New<Regex>(M("b"))->Match(M("\xf0\x9f\x98\x80" "b"));
    // The emoji is a surrogate pair filling units 0 and 1, so "b" is at 2.
    EXPECT_EQ(after->get_Index(), 2);
    Ref<Match> dated = New<Regex>(M("(\\d{4})-(\\d\\d)"))->Match(M("on 2027-01"));
    EXPECT_EQ(U(dated->get_Groups()->Item(1)->get_Value()), "2027");
    EXPECT_EQ(dated->get_Groups()->Item(2)->get_Index(), 8);
    // A group number past the last one gives an unsuccessful group instead of throwing.
    EXPECT_FALSE(dated->get_Groups()->Item(9)->get_Success());

    // Successive matches, an empty match moving one character on.
    std::string seen;
    // The empty matches fall at 0 before "b", at 3 before "c" and at 4, the end of the input; "aa"
    // covers 1 and 2. Without the step forward after an empty match this loop would never end.
    for (Ref<Match> m = New<Regex>(M("a*"))->Match(M("baac")); m->get_Success(); m = m->NextMatch())
        seen += "[" + U(m->get_Value()) + "]";
    EXPECT_EQ(seen, "[][aa][][]");
    Ref<Regex> digits = New<Regex>(M("\\d"));
    EXPECT_TRUE(digits->IsMatch(M("a1b2"), 2));
    // The digit at index 1 lies before the start position and must not be found.
    EXPECT_FALSE(digits->IsMatch(M("a1b"), 2));
    // The start may not exceed the length, which is 2 here.
    EXPECT_EQ(ThrownBy([&] { digits->IsMatch(M("a1"), 3); }), "ArgumentException");
    EXPECT_EQ(ThrownBy([&] { digits->IsMatch(StringRef()); }), "ArgumentNullException");
    EXPECT_EQ(U(digits->ToString()), "\\d");
    // The closing bracket and brace stay as they are, while spaces, tabs and newlines are escaped,
    // so the result also holds under IgnorePatternWhitespace.
    EXPECT_EQ(U(Regex::Escape(M("a.b*c (d) [e] {f} ^$|?+\\#\t\n"))), "a\\.b\\*c\\ \\(d\\)\\ \\[e]\\ \\{f}\\ \\^\\$\\|\\?\\+\\\\\\#\\t\\n");
    EXPECT_TRUE(Regex::IsMatch(M("price: 3.5$ (net)"), Regex::Escape(M("3.5$ (net)"))));
}

TEST(Regexes, BadPatternsAndRunawayMatchesRaise)
{
    // Among these are unclosed groups and classes, a stray parenthesis, a reversed range, a lone
    // backslash and quantifiers with nothing valid to repeat.
    const char* bad[] = {"(", "a)", "[a", "a{2,1}", "\\", "*a", "(?<n>a)(?<n", "a++b)"};
    for (const char* pattern : bad)
    {
        std::string message;
        EXPECT_EQ(ThrownBy([&] { New<Regex>(M(pattern)); }, &message), "ArgumentException") << pattern;
        // Only the word is checked, not the position reported with it.
        EXPECT_NE(message.find("offset"), std::string::npos) << message;
    }
    EXPECT_EQ(ThrownBy([] { New<Regex>(StringRef()); }), "ArgumentNullException");
    // An option that isn't supported is refused at construction, not silently ignored.
    EXPECT_EQ(ThrownBy([] { New<Regex>(M("a"), RegexOptions::RightToLeft); }), "NotSupportedException");
    // Nested quantifiers over a long run that fails at the end: exponential backtracking.
    Ref<Regex> runaway = New<Regex>(M("^(\\w+\\s?)*$"));
    // A run of 40 letters can be divided among the repeated group in 2^39 ways, and the "!" makes
    // every one of them fail.
    const std::string input = std::string(40, 'a') + "!";
    EXPECT_EQ(ThrownBy([&] { runaway->IsMatch(M(input)); }), "RegexMatchTimeoutException");
    // The same object is used again after its timeout, so an aborted match must leave it usable.
    EXPECT_TRUE(runaway->IsMatch(M("short words here"))) << "the limit leaves ordinary matches alone";
    // A lone surrogate in the input is matched around, not refused.
    const char16_t units[] = {u'a', 0xD800, u'b'};
    // Built from UTF-16 units with an explicit length, because valid UTF-8 can't express a lone
    // surrogate. It counts as one unit, which puts "b" at index 2.
    Ref<Match> around = New<Regex>(M("b"))->Match(String::NewFromUtf16(units, 3));
    EXPECT_TRUE(around->get_Success());
    EXPECT_EQ(around->get_Index(), 2);
}
}
