#include "libtavrec/icalls/CultureData.h"
#include "libtavrec/icalls/GlobalizationCalls.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/Globalization.h"
#include "tests/Support/TestSupport.h"
#include "tests/Tavrec/NativeGlobalizationTests.tav.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tavrec::vm;
using namespace tavrec::vm::corlib;
using namespace tavrec::icalls;

namespace
{
std::string Text(TavrecString* string)
{
    return string != nullptr ? String::ToUtf8(string) : "(null)";
}

std::vector<std::string> Texts(Strings* list)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list->Length(); ++i)
        texts.push_back(Text(list->Data()[i]));
    return texts;
}

// Sets LC_ALL and LANG for the scope.
struct LocaleScope
{
    LocaleScope(const char* all, const char* lang) : m_All("LC_ALL", all), m_Lang("LANG", lang) {}
    ovrintest::EnvironmentVariableScope m_All, m_Lang;
};

int32_t Compare(const char* a, const char* b, int32_t options)
{
    TavrecString* x = String::New(a);
    TavrecString* y = String::New(b);
    return GlobalizationCalls::Compare(nullptr, x, 0, x->length, y, 0, y->length, options);
}
}

TEST(GlobalizationCalls, CulturesFromTheTable)
{
    CultureInfo* culture = New<CultureInfo>();
    ASSERT_TRUE(GlobalizationCalls::ConstructFromLcid(culture, 0x0409));
    EXPECT_EQ(Text(culture->m_name), "en-US");
    EXPECT_EQ(culture->parent_lcid, 0x0009);
    GlobalizationCalls::ConstructDateTimeFormat(culture);
    GlobalizationCalls::ConstructNumberFormat(culture);
    DateTimeFormatInfo* dates = culture->dateTimeInfo;
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(Text(dates->shortDatePattern), "M/d/yyyy");
    EXPECT_EQ(Text(dates->longTimePattern), "h:mm:ss tt");
    EXPECT_EQ(Text(dates->dateSeparator), "/");
    EXPECT_EQ(Texts(dates->dayNames).front(), "Sunday");
    EXPECT_EQ(dates->monthNames->Length(), 13);
    EXPECT_EQ(Text(dates->monthNames->Data()[12]), "");
    EXPECT_EQ(dates->allShortDatePatterns->Length(), 7);
    NumberFormatInfo* numbers = culture->numInfo;
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(Text(numbers->currencySymbol), "$");
    EXPECT_EQ(Text(numbers->numberDecimalSeparator), ".");
    EXPECT_EQ(numbers->currencyDecimalDigits, 2);
    ASSERT_EQ(numbers->numberGroupSizes->Length(), 1);
    EXPECT_EQ(numbers->numberGroupSizes->Data()[0], 3);

    ASSERT_TRUE(GlobalizationCalls::ConstructFromName(culture, String::New("zh-cn")));
    EXPECT_EQ(culture->cultureID, 0x0804);
    GlobalizationCalls::ConstructDateTimeFormat(culture);
    GlobalizationCalls::ConstructNumberFormat(culture);
    EXPECT_EQ(Text(culture->dateTimeInfo->shortDatePattern), "yy-M-d");
    EXPECT_EQ(Text(culture->dateTimeInfo->amDesignator), "上午");
    EXPECT_EQ(Text(culture->numInfo->currencySymbol), "￥");

    ASSERT_TRUE(GlobalizationCalls::ConstructFromName(culture, String::New("de-de")));
    GlobalizationCalls::ConstructNumberFormat(culture);
    EXPECT_EQ(Text(culture->numInfo->numberDecimalSeparator), ",");
    EXPECT_EQ(Text(culture->numInfo->numberGroupSeparator), ".");

    // The invariant culture is managed code's own, not the table's.
    EXPECT_FALSE(GlobalizationCalls::ConstructFromLcid(culture, 0x007F));
    EXPECT_FALSE(GlobalizationCalls::ConstructFromName(culture, String::New("xx-yy")));
    EXPECT_FALSE(GlobalizationCalls::ConstructRegionFromName(nullptr, String::New("US")));

    auto* all = reinterpret_cast<ArrayOf<Ref<CultureInfo>>*>(GlobalizationCalls::GetCultures(false, true, false));
    ASSERT_EQ(size_t(all->Length()), CultureEntries().size());
    for (int32_t i = 1; i < all->Length(); ++i)
        EXPECT_LT(all->Data()[i - 1]->cultureID, all->Data()[i]->cultureID);
}

TEST(GlobalizationCalls, TheTablesAreSortedAndConsistent)
{
    const auto entries = CultureEntries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(entries[i].names[0]);
        if (i > 0)
        {
            EXPECT_LT(entries[i - 1].lcid, entries[i].lcid);
        }
        EXPECT_EQ(FindCultureByLcid(entries[i].lcid), &entries[i]);
        EXPECT_NE(FindCultureByLcid(entries[i].specificLcid), nullptr);
        EXPECT_LT(size_t(entries[i].dateTimeIndex), DateTimeFormats().size());
        EXPECT_LT(size_t(entries[i].numberIndex), NumberFormats().size());
        std::string lower = entries[i].names[0];
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(FindCultureByName(lower.c_str()), &entries[i]);
    }
    const auto names = CultureNames();
    EXPECT_EQ(names.size(), entries.size());
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(std::string(names[i - 1].lowerCaseName), std::string(names[i].lowerCaseName));
}

TEST(GlobalizationCalls, CurrentCultureFromTheEnvironment)
{
    struct Case
    {
        const char* all;
        const char* lang;
        bool found;
        int32_t lcid;
    };
    const Case cases[] = {
        {nullptr, "zh_CN.UTF-8", true, 0x0804},
        {nullptr, "en", true, 0x0409},       // a neutral culture gives its specific one
        {nullptr, "de_DE@euro", true, 0x0407},
        {nullptr, "fr_FR.UTF-8@x", true, 0x040C},
        {"en_GB.UTF-8", "de_DE.UTF-8", true, 0x0809},
        {"C", "de_DE.UTF-8", false, 0},
        {nullptr, "C", false, 0},
        {nullptr, "xx_YY", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.lang ? c.lang : "-"));
        const LocaleScope scope(c.all, c.lang);
        CultureInfo* culture = New<CultureInfo>();
        EXPECT_EQ(GlobalizationCalls::ConstructFromCurrentLocale(culture), c.found);
        EXPECT_EQ(culture->cultureID, c.lcid);
        if (c.found)
        {
            EXPECT_TRUE(culture->m_isReadOnly);
        }
    }
}

TEST(GlobalizationCalls, OrdinalComparisonAndSearch)
{
    struct Case
    {
        const char* a;
        const char* b;
        int32_t options;
        int32_t expected;
    };
    const Case cases[] = {
        {"abc", "ABD", 1, -1},
        {"abc", "ABC", 1, 0},
        {"a", "c", 0x40000000, -2},
        {"c", "a", 0x40000000, 2},
        {"abc", "abd", 0, -1},
        {"abd", "abc", 0, 1},
        {"ab", "abc", 0, -1},
        {"abc", "ab", 0x40000000, 1},
        {"", "", 0, 0},
        {"B", "a", 0, -1}, // no collation: units compare as numbers
        {"B", "a", 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compare(c.a, c.b, c.options), c.expected) << c.a << " " << c.b << " " << c.options;
    // Ranges inside the strings.
    TavrecString* left = String::New("xxabcxx");
    TavrecString* right = String::New("abc");
    EXPECT_EQ(GlobalizationCalls::Compare(nullptr, left, 2, 3, right, 0, 3, 0), 0);

    TavrecString* source = String::New("abab");
    TavrecString* ab = String::New("ab");
    EXPECT_EQ(GlobalizationCalls::IndexOfString(nullptr, source, 3, 4, ab, 0, false), 2);
    EXPECT_EQ(GlobalizationCalls::IndexOfString(nullptr, source, 0, 4, ab, 0, true), 0);
    EXPECT_EQ(GlobalizationCalls::IndexOfString(nullptr, source, 1, 3, ab, 0, true), 2);
    EXPECT_EQ(GlobalizationCalls::IndexOfString(nullptr, source, 1, 2, ab, 0, false), 0);
    EXPECT_EQ(GlobalizationCalls::IndexOfString(nullptr, source, 0, 1, ab, 0, false), -1);
    EXPECT_EQ(GlobalizationCalls::IndexOfString(nullptr, source, 0, 4, String::New("ba"), 0, true), 1);
    EXPECT_EQ(GlobalizationCalls::IndexOfString(nullptr, source, 0, 4, String::New("abc"), 0, true), -1);
    // The character form searches for the unit itself.
    EXPECT_EQ(GlobalizationCalls::IndexOfChar(nullptr, source, 0, 4, u'b', 0, true), 1);
    EXPECT_EQ(GlobalizationCalls::IndexOfChar(nullptr, source, 3, 4, u'a', 0, false), 2);
    EXPECT_EQ(GlobalizationCalls::IndexOfChar(nullptr, source, 0, 4, u'c', 0, true), -1);

    auto key = New<callstest::SortKey>();
    GlobalizationCalls::AssignSortKey(nullptr, key, String::New("a\u0101b"), 0);
    ASSERT_NE(key->key, nullptr);
    ASSERT_EQ(key->key->Length(), 3);
    EXPECT_EQ(key->key->Data()[1], 0x01);
}
