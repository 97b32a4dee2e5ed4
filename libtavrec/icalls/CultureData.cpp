#include "libtavrec/icalls/CultureData.h"

#include <algorithm>
#include <cstring>

namespace tavrec::icalls
{
namespace
{
// Format indices.
enum : int16_t
{
    kFormatEnUS,
    kFormatEnGB,
    kFormatDeDE,
    kFormatFrFR,
    kFormatZhCN,
    kFormatJaJP,
};

const CultureEntry kCultures[] = {
    {0x0004, 0x007F, 0x0804, {"zh-CHS", "zh_CN", "Chinese (Simplified)", "Chinese (Simplified)", "中文(简体)", "CHS", "zho", "zh", ""},
     {1, 0, 0, 0, 0}, kFormatZhCN, kFormatZhCN, {936, 500, 10008, 936, ','}},
    {0x0007, 0x007F, 0x0407, {"de", "de", "German", "German", "Deutsch", "DEU", "deu", "de", ""},
     {1, 0, 0, 0, 0}, kFormatDeDE, kFormatDeDE, {1252, 20273, 10000, 850, ';'}},
    {0x0009, 0x007F, 0x0409, {"en", "en", "English", "English", "English", "ENU", "eng", "en", ""},
     {1, 0, 0, 0, 0}, kFormatEnUS, kFormatEnUS, {1252, 37, 10000, 437, ','}},
    {0x000C, 0x007F, 0x040C, {"fr", "fr", "French", "French", "français", "FRA", "fra", "fr", ""},
     {1, 0, 0, 0, 0}, kFormatFrFR, kFormatFrFR, {1252, 20297, 10000, 850, ';'}},
    {0x0011, 0x007F, 0x0411, {"ja", "ja", "Japanese", "Japanese", "日本語", "JPN", "jpn", "ja", ""},
     {1, 0, 0, 0, 0}, kFormatJaJP, kFormatJaJP, {932, 20290, 10001, 932, ','}},
    {0x0407, 0x0007, 0x0407, {"de-DE", "de_DE", "German (Germany)", "German (Germany)", "Deutsch (Deutschland)", "DEU", "deu", "de", "DE"},
     {1, 0, 0, 0, 0}, kFormatDeDE, kFormatDeDE, {1252, 20273, 10000, 850, ';'}},
    {0x0409, 0x0009, 0x0409, {"en-US", "en_US", "English (United States)", "English (United States)", "English (United States)", "ENU", "eng", "en", "US"},
     {1, 0, 0, 0, 0}, kFormatEnUS, kFormatEnUS, {1252, 37, 10000, 437, ','}},
    {0x040C, 0x000C, 0x040C, {"fr-FR", "fr_FR", "French (France)", "French (France)", "français (France)", "FRA", "fra", "fr", "FR"},
     {1, 0, 0, 0, 0}, kFormatFrFR, kFormatFrFR, {1252, 20297, 10000, 850, ';'}},
    {0x0411, 0x0011, 0x0411, {"ja-JP", "ja_JP", "Japanese (Japan)", "Japanese (Japan)", "日本語 (日本)", "JPN", "jpn", "ja", "JP"},
     {1, 0, 0, 0, 0}, kFormatJaJP, kFormatJaJP, {932, 20290, 10001, 932, ','}},
    {0x0804, 0x0004, 0x0804, {"zh-CN", "zh_CN", "Chinese (People's Republic of China)", "Chinese (People's Republic of China)", "中文(中华人民共和国)", "CHS", "zho", "zh", "CN"},
     {1, 0, 0, 0, 0}, kFormatZhCN, kFormatZhCN, {936, 500, 10008, 936, ','}},
    {0x0809, 0x0009, 0x0809, {"en-GB", "en_GB", "English (United Kingdom)", "English (United Kingdom)", "English (United Kingdom)", "ENG", "eng", "en", "GB"},
     {1, 0, 0, 0, 0}, kFormatEnGB, kFormatEnGB, {1252, 20285, 10000, 850, ','}},
};

// Sorted by lower-case name as bytes; the entry is the index into kCultures.
const CultureNameIndex kNames[] = {
    {"de", 1}, {"de-de", 5}, {"en", 2}, {"en-gb", 10}, {"en-us", 6}, {"fr", 3},
    {"fr-fr", 7}, {"ja", 4}, {"ja-jp", 8}, {"zh-chs", 0}, {"zh-cn", 9},
};

#define ENGLISH_DAYS {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}, \
                     {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}
#define ENGLISH_MONTHS {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December", ""}, \
                       {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", ""}
#define CHINESE_DAYS {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"}, {"日", "一", "二", "三", "四", "五", "六"}
#define NUMBERED_MONTHS(suffix) {"一" suffix, "二" suffix, "三" suffix, "四" suffix, "五" suffix, "六" suffix, "七" suffix, "八" suffix, "九" suffix, "十" suffix, "十一" suffix, "十二" suffix, ""}

const DateTimeFormatEntry kDateTimeFormats[] = {
    // en-US
    {{"dddd, MMMM dd, yyyy h:mm:ss tt", "dddd, MMMM dd, yyyy", "M/d/yyyy", "h:mm:ss tt", "h:mm tt", "MMMM, yyyy", "MMMM dd", "AM", "PM"},
     ENGLISH_DAYS, ENGLISH_MONTHS, 0x0000, "/", ":",
     {"M/d/yyyy", "M/d/yy", "MM/dd/yy", "MM/dd/yyyy", "yy/MM/dd", "yyyy-MM-dd", "dd-MMM-yy"},
     {"dddd, MMMM dd, yyyy", "MMMM dd, yyyy", "dddd, dd MMMM, yyyy", "dd MMMM, yyyy"},
     {"h:mm tt", "hh:mm tt", "H:mm", "HH:mm"},
     {"h:mm:ss tt", "hh:mm:ss tt", "H:mm:ss", "HH:mm:ss"}},
    // en-GB
    {{"dd MMMM yyyy HH:mm:ss", "dd MMMM yyyy", "dd/MM/yyyy", "HH:mm:ss", "HH:mm", "MMMM yyyy", "dd MMMM", "AM", "PM"},
     ENGLISH_DAYS, ENGLISH_MONTHS, 0x0102, "/", ":",
     {"dd/MM/yyyy", "dd/MM/yy", "d/M/yy", "d.M.yy", "yyyy-MM-dd"},
     {"dd MMMM yyyy", "d MMMM yyyy"},
     {"HH:mm", "H:mm", "hh:mm tt", "h:mm tt"},
     {"HH:mm:ss", "H:mm:ss", "hh:mm:ss tt", "h:mm:ss tt"}},
    // de-DE
    {{"dddd, d. MMMM yyyy HH:mm:ss", "dddd, d. MMMM yyyy", "dd.MM.yyyy", "HH:mm:ss", "HH:mm", "MMMM yyyy", "dd MMMM", "", ""},
     {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
     {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
     {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November", "Dezember", ""},
     {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez", ""},
     0x0102, ".", ":",
     {"dd.MM.yyyy", "dd.MM.yy", "d.M.yy", "dd.M.yy", "d.M.yyyy", "yyyy-MM-dd"},
     {"dddd, d. MMMM yyyy", "d. MMMM yyyy", "d. MMM yyyy"},
     {"HH:mm", "H:mm", "HH.mm", "H.mm"},
     {"HH:mm:ss", "H:mm:ss", "HH.mm' Uhr 'ss"}},
    // fr-FR
    {{"dddd d MMMM yyyy HH:mm:ss", "dddd d MMMM yyyy", "dd/MM/yyyy", "HH:mm:ss", "HH:mm", "MMMM yyyy", "d MMMM", "", ""},
     {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
     {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."},
     {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre", "décembre", ""},
     {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc.", ""},
     0x0102, "/", ":",
     {"dd/MM/yyyy", "dd/MM/yy", "dd.MM.yy", "dd-MM-yy", "yyyy-MM-dd"},
     {"dddd d MMMM yyyy", "d MMM yy", "d MMMM yyyy"},
     {"HH:mm", "HH' h 'mm", "H:mm"},
     {"HH:mm:ss", "HH' h 'mm", "H:mm:ss"}},
    // zh-CN
    {{"yyyy'年'M'月'd'日' H:mm:ss", "yyyy'年'M'月'd'日'", "yy-M-d", "H:mm:ss", "H:mm", "yyyy'年'M'月'", "M'月'd'日'", "上午", "下午"},
     CHINESE_DAYS, NUMBERED_MONTHS("月"), NUMBERED_MONTHS("月"), 0x0000, "-", ":",
     {"yy-M-d", "yyyy-M-d", "yyyy-MM-dd", "yy-MM-dd", "yyyy/MM/dd"},
     {"yyyy'年'M'月'd'日'", "yyyy'年'M'月'd'日' dddd", "dddd yyyy'年'M'月'd'日'"},
     {"H:mm", "HH:mm", "tt h:mm", "tt hh:mm"},
     {"H:mm:ss", "HH:mm:ss", "tt h:mm:ss", "tt hh:mm:ss"}},
    // ja-JP
    {{"yyyy'年'M'月'd'日' H:mm:ss", "yyyy'年'M'月'd'日'", "yyyy/MM/dd", "H:mm:ss", "H:mm", "yyyy'年'M'月'", "M'月'd'日'", "午前", "午後"},
     {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"},
     {"日", "月", "火", "水", "木", "金", "土"},
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月", ""},
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", ""},
     0x0000, "/", ":",
     {"yyyy/MM/dd", "yy/MM/dd", "yy/M/d", "yyyy/M/d", "yyyy-MM-dd"},
     {"yyyy'年'M'月'd'日'", "yyyy/MM/dd"},
     {"H:mm", "HH:mm", "tt h:mm", "tt hh:mm"},
     {"H:mm:ss", "HH:mm:ss", "tt h:mm:ss", "tt hh:mm:ss"}},
};

#define GROUPS_OF_THREE {{3, -1}, {3, -1}, {3, -1}}

const NumberFormatEntry kNumberFormats[] = {
    // en-US
    {{".", ",", ".", ",", ".", ",", "$", "%", "NaN", "‰", "-Infinity", "Infinity", "-", "+"}, {0, 0, 0, 0, 1, 2, 2, 2}, GROUPS_OF_THREE},
    // en-GB
    {{".", ",", ".", ",", ".", ",", "£", "%", "NaN", "‰", "-Infinity", "Infinity", "-", "+"}, {1, 0, 0, 0, 1, 2, 2, 2}, GROUPS_OF_THREE},
    // de-DE
    {{",", ".", ",", ".", ",", ".", "€", "%", "n. def.", "‰", "-unendlich", "+unendlich", "-", "+"}, {8, 3, 0, 0, 1, 2, 2, 2}, GROUPS_OF_THREE},
    // fr-FR (the group separator is a no-break space)
    {{",", "\u00A0", ",", "\u00A0", ",", "\u00A0", "€", "%", "Non Numérique", "‰", "-Infini", "+Infini", "-", "+"}, {8, 3, 0, 0, 1, 2, 2, 2}, GROUPS_OF_THREE},
    // zh-CN
    {{".", ",", ".", ",", ".", ",", "￥", "%", "非数字", "‰", "负无穷大", "正无穷大", "-", "+"}, {2, 0, 0, 0, 1, 2, 2, 2}, GROUPS_OF_THREE},
    // ja-JP
    {{".", ",", ".", ",", ".", ",", "¥", "%", "NaN (非数値)", "‰", "-∞", "+∞", "-", "+"}, {1, 0, 0, 0, 1, 0, 2, 2}, GROUPS_OF_THREE},
};
}

std::span<const CultureEntry> CultureEntries() { return kCultures; }
std::span<const CultureNameIndex> CultureNames() { return kNames; }
std::span<const DateTimeFormatEntry> DateTimeFormats() { return kDateTimeFormats; }
std::span<const NumberFormatEntry> NumberFormats() { return kNumberFormats; }

const CultureEntry* FindCultureByLcid(int32_t lcid)
{
    // Compared as 16-bit values.
    const int16_t key = static_cast<int16_t>(lcid);
    const auto* found = std::lower_bound(std::begin(kCultures), std::end(kCultures), key,
                                         [](const CultureEntry& entry, int16_t value) { return entry.lcid < value; });
    return found != std::end(kCultures) && found->lcid == key ? found : nullptr;
}

const CultureEntry* FindCultureByName(const char* lowerCaseName)
{
    const auto* found = std::lower_bound(std::begin(kNames), std::end(kNames), lowerCaseName,
                                         [](const CultureNameIndex& entry, const char* name) { return std::strcmp(entry.lowerCaseName, name) < 0; });
    return found != std::end(kNames) && std::strcmp(found->lowerCaseName, lowerCaseName) == 0 ? &kCultures[found->entry] : nullptr;
}
}
