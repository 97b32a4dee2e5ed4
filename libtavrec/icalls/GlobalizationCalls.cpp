/*
 * Fills managed culture objects from built-in tables and compares or searches strings for
 * CompareInfo, unit by unit and without collation rules. A culture is built in two stages: a
 * lookup by LCID, name or current locale lets Fill copy the names and two table indexes, then
 * ConstructDateTimeFormat and ConstructNumberFormat use those indexes to fill the format objects.
 * The format calls therefore need a culture that has already been filled. The compare and search
 * calls keep no state between them.
 */
#include "libtavrec/icalls/GlobalizationCalls.h"

#include "libtavrec/icalls/CultureData.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/os/Locale.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/corlib/Globalization.h"

#include <cctype>
#include <cstring>
#include <cwctype>
#include <string>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;
using namespace tavrec::vm::corlib;

// Flag bits of the managed CompareOptions. Only Compare tests them; the searches and the sort key
// take the options without using them.
constexpr int32_t kOrdinal = 0x40000000;
constexpr int32_t kIgnoreCase = 1;

// A null table text becomes an empty managed string, so a culture entry may leave out names it
// doesn't have.
TavrecString* Text(const char* utf8)
{
    return String::New(utf8 != nullptr ? utf8 : "");
}

// A string array of the texts up to the first null, at most N (month names keep their empty
// thirteenth).
template <size_t N>
Strings* TextList(const char* const (&texts)[N])
{
    // Counted first because a managed array has a fixed length. Texts "a", "", null give two
    // elements: the empty text counts, the null ends the list.
    size_t count = 0;
    while (count < N && texts[count] != nullptr)
        ++count;
    Strings* list = Strings::New(int32_t(count));
    for (size_t i = 0; i < count; ++i)
        list->Data()[i] = Text(texts[i]);
    return list;
}

// The sizes end at the first -1 or after five. {3, 2, -1, -1, -1} gives [3, 2], and a leading -1
// gives an empty array. A 0 is kept, since to managed code a final 0 means that the remaining
// digits are not grouped.
ArrayOf<int32_t>* GroupSizes(const int32_t (&sizes)[5])
{
    int32_t count = 0;
    while (count < 5 && sizes[count] != -1)
        ++count;
    auto list = ArrayOf<int32_t>::New(count);
    for (int32_t i = 0; i < count; ++i)
        list->Data()[i] = sizes[i];
    return list;
}

// Leaves dateTimeInfo and numInfo alone; only the indexes needed to build them are stored here.
void Fill(CultureInfo* culture, const CultureEntry& entry)
{
    culture->cultureID = entry.lcid;
    culture->parent_lcid = entry.parentLcid;
    culture->specific_lcid = entry.specificLcid;
    culture->datetime_index = entry.dateTimeIndex;
    culture->number_index = entry.numberIndex;
    culture->m_name = Text(entry.names[0]);
    culture->icu_name = Text(entry.names[1]);
    culture->englishname = Text(entry.names[2]);
    culture->displayname = Text(entry.names[3]);
    culture->nativename = Text(entry.names[4]);
    culture->win3lang = Text(entry.names[5]);
    culture->iso3lang = Text(entry.names[6]);
    culture->iso2lang = Text(entry.names[7]);
    culture->territory = Text(entry.names[8]);
    // Raw pointers kept as integers that the collector doesn't follow, so the table data must live
    // as long as any culture filled from it.
    culture->calendar_data = reinterpret_cast<intptr_t>(entry.calendarData);
    culture->textinfo_data = reinterpret_cast<intptr_t>(entry.textInfo);
}

// "zh_CN.UTF-8@pinyin" -> "zh-cn".
std::string CultureNameOfLocale(std::string name)
{
    if (const size_t dot = name.find('.'); dot != std::string::npos)
    {
        name.resize(dot);
        if (const size_t at = name.find('@'); at != std::string::npos)
            name.resize(at);
    }
    else if (const size_t at = name.rfind('@'); at != std::string::npos)
    {
        // Without an encoding part the modifier is cut on its own: "de_DE@euro" also ends as
        // "de-de".
        name.resize(at);
    }
    if (const size_t underscore = name.find('_'); underscore != std::string::npos)
        name[underscore] = '-';
    // The name goes to the same lookup that ConstructFromName feeds with a lower-case name. The
    // cast matters because tolower is undefined for negative values, which bytes above 127 are
    // where char is signed.
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Folds one unit to one unit by the C library's current locale. Lengths never change, so "ß" can't
// match "ss", and the halves of a surrogate pair are folded separately.
char16_t Folded(char16_t unit, bool ignoreCase)
{
    return ignoreCase ? char16_t(std::towlower(wint_t(unit))) : unit;
}

const char16_t* Units(TavrecString* string, int32_t offset)
{
    return string->chars + offset;
}
}

// An unknown LCID returns false with the culture untouched.
bool GlobalizationCalls::ConstructFromLcid(CultureInfo* culture, int32_t lcid)
{
    const CultureEntry* entry = FindCultureByLcid(lcid);
    if (entry == nullptr)
        return false;
    Fill(culture, *entry);
    return true;
}

// The name must already be in lower case, as it is looked up without folding. Null or unknown
// names return false and change nothing.
bool GlobalizationCalls::ConstructFromName(CultureInfo* culture, TavrecString* lowerCaseName)
{
    if (lowerCaseName == nullptr)
        return false;
    const CultureEntry* entry = FindCultureByName(String::ToUtf8(lowerCaseName).c_str());
    if (entry == nullptr)
        return false;
    Fill(culture, *entry);
    return true;
}

bool GlobalizationCalls::ConstructFromCurrentLocale(CultureInfo* culture)
{
    const std::string locale = os::Locale::GetCurrentName();
    if (locale.empty())
        return false;
    // Set before the lookup, so both flags stay set even when the locale is not in the table and
    // false is returned. The format calls later copy the read-only flag into their objects.
    culture->m_isReadOnly = true;
    culture->m_useUserOverride = true;
    const CultureEntry* entry = FindCultureByName(CultureNameOfLocale(locale).c_str());
    if (entry == nullptr)
        return false;
    // A neutral culture is swapped for its specific one, so that the current culture carries a
    // region. If "en" (0x0009) has 0x0409 as its specific LCID, the result is "en-US". When that
    // LCID isn't found, the neutral entry is used.
    if (entry->lcid != entry->specificLcid)
        if (const CultureEntry* specific = FindCultureByLcid(entry->specificLcid))
            entry = specific;
    Fill(culture, *entry);
    return true;
}

void GlobalizationCalls::ConstructDateTimeFormat(CultureInfo* culture)
{
    const auto formats = DateTimeFormats();
    // An index outside the table, such as a negative one, means there is no format data: the call
    // returns quietly and leaves dateTimeInfo as it was.
    if (culture->datetime_index < 0 || size_t(culture->datetime_index) >= formats.size())
        return;
    const DateTimeFormatEntry& entry = formats[size_t(culture->datetime_index)];
    DateTimeFormatInfo* info = culture->dateTimeInfo;
    // An existing object is refilled in place, so whoever already holds it sees the new values.
    if (info == nullptr)
    {
        info = New<DateTimeFormatInfo>();
        culture->dateTimeInfo = info;
    }
    info->m_isReadOnly = culture->m_isReadOnly;
    // The nine patterns are taken by position, so their order in the table must match these
    // assignments.
    info->fullDateTimePattern = Text(entry.patterns[0]);
    info->longDatePattern = Text(entry.patterns[1]);
    info->shortDatePattern = Text(entry.patterns[2]);
    info->longTimePattern = Text(entry.patterns[3]);
    info->shortTimePattern = Text(entry.patterns[4]);
    info->yearMonthPattern = Text(entry.patterns[5]);
    info->monthDayPattern = Text(entry.patterns[6]);
    info->amDesignator = Text(entry.patterns[7]);
    info->pmDesignator = Text(entry.patterns[8]);
    info->dayNames = TextList(entry.dayNames);
    info->abbreviatedDayNames = TextList(entry.abbreviatedDayNames);
    info->monthNames = TextList(entry.monthNames);
    info->abbreviatedMonthNames = TextList(entry.abbreviatedMonthNames);
    // Two values share one integer: the low byte is the week rule, the bits above it the first
    // day. 0x0102 gives rule 2 (first four-day week) and day 1 (Monday).
    info->calendarWeekRule = entry.weekRuleAndFirstDay & 0xFF;
    info->firstDayOfWeek = entry.weekRuleAndFirstDay >> 8;
    info->dateSeparator = Text(entry.dateSeparator);
    info->timeSeparator = Text(entry.timeSeparator);
    info->allShortDatePatterns = TextList(entry.shortDatePatterns);
    info->allLongDatePatterns = TextList(entry.longDatePatterns);
    info->allShortTimePatterns = TextList(entry.shortTimePatterns);
    info->allLongTimePatterns = TextList(entry.longTimePatterns);
}

void GlobalizationCalls::ConstructNumberFormat(CultureInfo* culture)
{
    const auto formats = NumberFormats();
    // As with dates, an index outside the table leaves numInfo unchanged, possibly null.
    if (culture->number_index < 0 || size_t(culture->number_index) >= formats.size())
        return;
    const NumberFormatEntry& entry = formats[size_t(culture->number_index)];
    NumberFormatInfo* info = culture->numInfo;
    if (info == nullptr)
    {
        info = New<NumberFormatInfo>();
        culture->numInfo = info;
    }
    info->isReadOnly = culture->m_isReadOnly;
    // Strings are also positional: a decimal and a group separator each for currency, percent and
    // number, then the symbols and signs.
    info->currencyDecimalSeparator = Text(entry.strings[0]);
    info->currencyGroupSeparator = Text(entry.strings[1]);
    info->percentDecimalSeparator = Text(entry.strings[2]);
    info->percentGroupSeparator = Text(entry.strings[3]);
    info->numberDecimalSeparator = Text(entry.strings[4]);
    info->numberGroupSeparator = Text(entry.strings[5]);
    info->currencySymbol = Text(entry.strings[6]);
    info->percentSymbol = Text(entry.strings[7]);
    info->nanSymbol = Text(entry.strings[8]);
    info->perMilleSymbol = Text(entry.strings[9]);
    info->negativeInfinitySymbol = Text(entry.strings[10]);
    info->positiveInfinitySymbol = Text(entry.strings[11]);
    info->negativeSign = Text(entry.strings[12]);
    info->positiveSign = Text(entry.strings[13]);
    // The first five values are pattern numbers and the last three digit counts, so a value added
    // in the middle would shift both groups.
    info->currencyNegativePattern = entry.values[0];
    info->currencyPositivePattern = entry.values[1];
    info->percentNegativePattern = entry.values[2];
    info->percentPositivePattern = entry.values[3];
    info->numberNegativePattern = entry.values[4];
    info->currencyDecimalDigits = entry.values[5];
    info->percentDecimalDigits = entry.values[6];
    info->numberDecimalDigits = entry.values[7];
    // The rows follow the order of the separators above: currency, percent, number.
    info->currencyGroupSizes = GroupSizes(entry.groupSizes[0]);
    info->percentGroupSizes = GroupSizes(entry.groupSizes[1]);
    info->numberGroupSizes = GroupSizes(entry.groupSizes[2]);
}

// The three filter flags have no effect: every table entry is returned, in table order, with
// neutral and specific cultures mixed. Their format objects are not built here; each culture only
// carries its indexes.
TavrecArray* GlobalizationCalls::GetCultures(bool, bool, bool)
{
    const auto entries = CultureEntries();
    auto cultures = ArrayOf<Ref<CultureInfo>>::New(int32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        CultureInfo* culture = New<CultureInfo>();
        Fill(culture, entries[i]);
        cultures->Data()[i] = culture;
    }
    return cultures;
}

void GlobalizationCalls::ConstructFromSpecificName(CultureInfo*, TavrecString*)
{
    TAVREC_RAISE_UNSUPPORTED_ICALL("CultureInfo::construct_internal_locale_from_specific_name", "This icall is not supported by tavrec.");
}

// The output flag is not written before the error is raised.
void GlobalizationCalls::IsLcidNeutral(int32_t, bool*)
{
    TAVREC_RAISE_UNSUPPORTED_ICALL("CultureInfo::internal_is_lcid_neutral", "This icall is not supported by tavrec.");
}

// Every region name is answered with false, and the region object is left unfilled.
bool GlobalizationCalls::ConstructRegionFromName(TavrecObjectHeader*, TavrecString*)
{
    return false;
}

// Compare and the searches ignore their CompareInfo argument, so there is no collator to set up
// here and none for FreeCollator to release.
void GlobalizationCalls::ConstructCompareInfo(TavrecObjectHeader*, TavrecString*) {}
void GlobalizationCalls::FreeCollator(TavrecObjectHeader*) {}

// Orders by unit value, not by language: "B" (66) comes before "a" (97) unless case is ignored,
// when 98 against 97 puts it after. Expects non-null strings and ranges that lie inside them.
int32_t GlobalizationCalls::Compare(TavrecObjectHeader*, TavrecString* string1, int32_t offset1, int32_t length1,
                                    TavrecString* string2, int32_t offset2, int32_t length2, int32_t options)
{
    const char16_t* a = Units(string1, offset1);
    const char16_t* b = Units(string2, offset2);
    const bool ordinal = (options & kOrdinal) != 0;
    // Ordinal wins when both flags are set, so no folding takes place.
    const bool ignoreCase = !ordinal && (options & kIgnoreCase) != 0;
    for (int32_t i = 0; i < length1 && i < length2; ++i)
    {
        const char16_t x = Folded(a[i], ignoreCase);
        const char16_t y = Folded(b[i], ignoreCase);
        // Ordinal returns the distance between the units, so "a" against "c" gives -2; otherwise
        // the result is just -1 or 1. Callers should rely on the sign alone.
        if (x != y)
            return ordinal ? int32_t(x) - int32_t(y) : (x < y ? -1 : 1);
    }
    // Reached when one range is a prefix of the other, and the shorter sorts first: "ab" against
    // "abc" gives -1. Two empty ranges are equal.
    return length1 == length2 ? 0 : (length1 > length2 ? 1 : -1);
}

// Matches exact units whatever the options say. The result is an index into the whole source, not
// relative to start.
int32_t GlobalizationCalls::IndexOfString(TavrecObjectHeader*, TavrecString* source, int32_t start, int32_t count,
                                          TavrecString* value, int32_t, bool forward)
{
    const int32_t length = value->length;
    const size_t bytes = size_t(length) * sizeof(char16_t);
    if (forward)
    {
        // The bound keeps the whole match inside the window. For "ana" in "banana" with start 0
        // and count 6, p runs up to 3 and the match at 1 is returned. A value longer than count
        // never enters the loop.
        for (int32_t p = start; p <= start + count - length; ++p)
            if (std::memcmp(source->chars + p, value->chars, bytes) == 0)
                return p;
        return -1;
    }
    // Going backward, start is the window's last unit, so the first candidate ends there. For
    // "ana" in "banana" with start 5 and count 6, p begins at 3 and matches at once. The test for
    // p >= 0 skips positions before the string when the value is longer than the text up to start.
    for (int32_t p = start - length + 1; p > start - count; --p)
        if (p >= 0 && std::memcmp(source->chars + p, value->chars, bytes) == 0)
            return p;
    return -1;
}

int32_t GlobalizationCalls::IndexOfChar(TavrecObjectHeader*, TavrecString* source, int32_t start, int32_t count,
                                        char16_t value, int32_t, bool forward)
{
    if (forward)
    {
        // Covers start up to, but not including, start + count; a count of 0 finds nothing.
        for (int32_t p = start; p < start + count; ++p)
            if (source->chars[p] == value)
                return p;
        return -1;
    }
    // The backward window runs from start down to start - count + 1: with start 5 and count 6 it
    // examines units 5 to 0 and returns the last occurrence.
    for (int32_t p = start; p > start - count; --p)
        if (source->chars[p] == value)
            return p;
    return -1;
}

void GlobalizationCalls::AssignSortKey(TavrecObjectHeader*, TavrecObjectHeader* sortKey, TavrecString* source, int32_t)
{
    // The field is found by name in the object's own class, and the new array is stored at that
    // field's offset.
    const TavrecField* field = sortKey != nullptr ? Class::GetFieldFromName(sortKey->klass, "key") : nullptr;
    if (field == nullptr || source == nullptr)
        Exception::Throw(Exception::CreateArgumentNull(sortKey == nullptr ? "key" : "source"));
    // One element per unit, so an empty source gives an empty array, not null.
    auto key = ArrayOf<uint8_t>::New(source->length);
    for (int32_t i = 0; i < source->length; ++i)
        key->Data()[i] = uint8_t(source->chars[i]);
    *reinterpret_cast<TavrecArray**>(reinterpret_cast<char*>(sortKey) + field->offset) = key;
}

// This file's class-library calls.
static const ImplementedCalls s_GlobalizationCalls{
    {"System.Globalization.CultureInfo::construct_internal_locale_from_lcid(System.Int32)", Call(&GlobalizationCalls::ConstructFromLcid)},
    {"System.Globalization.CultureInfo::construct_internal_locale_from_name(System.String)", Call(&GlobalizationCalls::ConstructFromName)},
    {"System.Globalization.CultureInfo::construct_internal_locale_from_current_locale(System.Globalization.CultureInfo)",
     Call(&GlobalizationCalls::ConstructFromCurrentLocale)},
    {"System.Globalization.CultureInfo::construct_datetime_format()", Call(&GlobalizationCalls::ConstructDateTimeFormat)},
    {"System.Globalization.CultureInfo::construct_number_format()", Call(&GlobalizationCalls::ConstructNumberFormat)},
    {"System.Globalization.CultureInfo::internal_get_cultures(System.Boolean,System.Boolean,System.Boolean)", Call(&GlobalizationCalls::GetCultures)},
    {"System.Globalization.CultureInfo::construct_internal_locale_from_specific_name(System.Globalization.CultureInfo,System.String)",
     Call(&GlobalizationCalls::ConstructFromSpecificName)},
    {"System.Globalization.CultureInfo::internal_is_lcid_neutral(System.Int32,System.Boolean&)", Call(&GlobalizationCalls::IsLcidNeutral)},
    {"System.Globalization.RegionInfo::construct_internal_region_from_name(System.String)", Call(&GlobalizationCalls::ConstructRegionFromName)},
    {"System.Globalization.CompareInfo::construct_compareinfo(System.String)", Call(&GlobalizationCalls::ConstructCompareInfo)},
    {"System.Globalization.CompareInfo::free_internal_collator()", Call(&GlobalizationCalls::FreeCollator)},
    {"System.Globalization.CompareInfo::internal_compare(System.String,System.Int32,System.Int32,System.String,System.Int32,System.Int32,System.Globalization.CompareOptions)",
     Call(&GlobalizationCalls::Compare)},
    {"System.Globalization.CompareInfo::internal_index(System.String,System.Int32,System.Int32,System.String,System.Globalization.CompareOptions,System.Boolean)",
     Call(&GlobalizationCalls::IndexOfString)},
    {"System.Globalization.CompareInfo::internal_index(System.String,System.Int32,System.Int32,System.Char,System.Globalization.CompareOptions,System.Boolean)",
     Call(&GlobalizationCalls::IndexOfChar)},
    {"System.Globalization.CompareInfo::assign_sortkey(System.Object,System.String,System.Globalization.CompareOptions)",
     Call(&GlobalizationCalls::AssignSortKey)},
};
}
