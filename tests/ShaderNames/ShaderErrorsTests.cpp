/*
 * Checks the list that collects shader messages: it drops duplicates, keeps its entries sorted as
 * they are added, and can be cleared of non-persistent entries or copied. Most checks turn the
 * list into short strings, so that one comparison covers both content and order. Errors stand
 * before warnings, whatever their lines.
 */
#include "Runtime/ShaderNames/ShaderErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Fragmora::ShaderErrors;

// The arguments of one AddError call, in the order the calls are made.
struct Added
{
    const char* message;
    int line;
    bool warning;
};

// The entries as "E7 text" / "W2 text", in the list's order.
std::vector<std::string> Listed(const ShaderErrors& errors)
{
    // Only the kind, line and message are written out; the persistent flag and the other fields
    // have to be checked on the entry itself.
    std::vector<std::string> listed;
    for (const Fragmora::ShaderError& entry : errors.GetErrors())
        listed.push_back((entry.warning ? "W" : "E") + std::to_string(entry.line) + " " + entry.message);
    return listed;
}

TEST(ShaderErrorsTest, EntriesAreKeptOnceInTheirOrder)
{
    const struct
    {
        const char* what;
        std::vector<Added> added;
        std::vector<std::string> listed;
        bool hasErrors;
    } cases[] = {
        {"the same warning twice", {{"deprecated", 3, true}, {"deprecated", 3, true}}, {"W3 deprecated"}, false},
        {"the same message on two lines", {{"bad", 9, false}, {"bad", 4, false}}, {"E4 bad", "E9 bad"}, true},
        {"warnings alone", {{"b", 1, true}, {"a", 1, true}}, {"W1 a", "W1 b"}, false},
        {"an error after a warning", {{"w", 2, true}, {"e", 7, false}}, {"E7 e", "W2 w"}, true},
        {"line -1 before line 0", {{"Parse error: x", 0, false}, {"Parse error: x", -1, false}},
         {"E-1 Parse error: x", "E0 Parse error: x"}, true},
        {"an error and a warning of one text", {{"same", 5, true}, {"same", 5, false}}, {"E5 same", "W5 same"}, true},
        {"messages by bytes, a prefix first", {{"ab", 1, false}, {"a", 1, false}, {"\xe9", 1, false}, {"B", 1, false}},
         {"E1 B", "E1 a", "E1 ab", "E1 \xe9"}, true},
        {"nothing", {}, {}, false},
    };
    for (const auto& c : cases)
    {
        ShaderErrors errors;
        for (const Added& entry : c.added)
            errors.AddError(entry.message, entry.line, entry.warning);
        EXPECT_EQ(Listed(errors), c.listed) << c.what;
        EXPECT_EQ(errors.HasErrors(), c.hasErrors) << c.what;
    }
}

TEST(ShaderErrorsTest, RecordedEntriesHaveTheDefaultsOfTheUnusedFields)
{
    ShaderErrors errors;
    errors.AddError("Empty program string", -1, false);
    ASSERT_EQ(errors.GetErrors().size(), 1u);
    const Fragmora::ShaderError& entry = errors.GetErrors()[0];
    EXPECT_EQ(entry.detail, "");
    EXPECT_EQ(entry.group, "");
    EXPECT_EQ(entry.auxNumber, -1);
    EXPECT_EQ(entry.line, -1);
    EXPECT_FALSE(entry.persistent);
    // The persistent byte is not part of the order: an entry that differs only in it is the same.
    errors.AddError("Empty program string", -1, false, true);
    EXPECT_EQ(errors.GetErrors().size(), 1u);
    // The first entry stays as it was: adding it again as persistent does not make it so, and
    // ClearNonPersistent would still remove it.
    EXPECT_FALSE(errors.GetErrors()[0].persistent);
}

TEST(ShaderErrorsTest, ClearNonPersistentKeepsOnlyPersistentEntries)
{
    ShaderErrors errors;
    errors.AddError("one", 1, false);
    errors.AddError("two", 2, true);
    errors.ClearNonPersistent();
    EXPECT_TRUE(errors.IsEmpty());
    errors.AddError("kept", 3, false, true);
    // Sorted, the persistent entry lies between the two dropped ones, E1 before it and W4 after
    // it, so removal is tried on both sides.
    errors.AddError("dropped", 1, false);
    errors.AddError("dropped too", 4, true);
    errors.ClearNonPersistent();
    EXPECT_EQ(Listed(errors), std::vector<std::string>{"E3 kept"});
}

TEST(ShaderErrorsTest, AssignCopiesEveryEntryAndSelfAssignmentKeepsThem)
{
    ShaderErrors source;
    source.AddError("a", 1, false);
    source.AddError("b", 2, true);
    ShaderErrors copy;
    copy.AddError("old", 9, false);
    // The copy already holds an entry, which must be gone afterwards: Assign replaces the list and
    // does not merge.
    copy.Assign(source);
    EXPECT_EQ(Listed(copy), Listed(source));
    // An Assign that emptied the target before reading the source would lose everything here.
    copy.Assign(copy);
    EXPECT_EQ(Listed(copy), (std::vector<std::string>{"E1 a", "W2 b"}));
    // The copy is its own list.
    source.AddError("c", 3, false);
    EXPECT_EQ(copy.GetErrors().size(), 2u);
}
}
