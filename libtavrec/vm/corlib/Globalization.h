#pragma once
// The class library's culture objects as the runtime fills them from its culture table
// (System.Globalization.CultureInfo, DateTimeFormatInfo, NumberFormatInfo).

#include "libtavrec/vm/Managed.h"

namespace tavrec::vm::corlib
{
using Strings = ArrayOf<Ref<TavrecString>>;

struct NumberFormatInfo : ManagedObject
{
    TAVREC_FIELDS(NumberFormatInfo, (bool) isReadOnly, (Ref<TavrecString>) currencyDecimalSeparator,
                  (Ref<TavrecString>) currencyGroupSeparator, (Ref<TavrecString>) percentDecimalSeparator,
                  (Ref<TavrecString>) percentGroupSeparator, (Ref<TavrecString>) numberDecimalSeparator,
                  (Ref<TavrecString>) numberGroupSeparator, (Ref<TavrecString>) currencySymbol, (Ref<TavrecString>) percentSymbol,
                  (Ref<TavrecString>) nanSymbol, (Ref<TavrecString>) perMilleSymbol, (Ref<TavrecString>) negativeInfinitySymbol,
                  (Ref<TavrecString>) positiveInfinitySymbol, (Ref<TavrecString>) negativeSign, (Ref<TavrecString>) positiveSign,
                  (int32_t) currencyNegativePattern, (int32_t) currencyPositivePattern, (int32_t) percentNegativePattern,
                  (int32_t) percentPositivePattern, (int32_t) numberNegativePattern, (int32_t) currencyDecimalDigits,
                  (int32_t) percentDecimalDigits, (int32_t) numberDecimalDigits, (Ref<ArrayOf<int32_t>>) currencyGroupSizes,
                  (Ref<ArrayOf<int32_t>>) percentGroupSizes, (Ref<ArrayOf<int32_t>>) numberGroupSizes);
};

struct DateTimeFormatInfo : ManagedObject
{
    TAVREC_FIELDS(DateTimeFormatInfo, (bool) m_isReadOnly, (Ref<TavrecString>) fullDateTimePattern,
                  (Ref<TavrecString>) longDatePattern, (Ref<TavrecString>) shortDatePattern, (Ref<TavrecString>) longTimePattern,
                  (Ref<TavrecString>) shortTimePattern, (Ref<TavrecString>) yearMonthPattern, (Ref<TavrecString>) monthDayPattern,
                  (Ref<TavrecString>) amDesignator, (Ref<TavrecString>) pmDesignator, (Ref<Strings>) dayNames,
                  (Ref<Strings>) abbreviatedDayNames, (Ref<Strings>) monthNames, (Ref<Strings>) abbreviatedMonthNames,
                  (int32_t) calendarWeekRule, (int32_t) firstDayOfWeek, (Ref<TavrecString>) dateSeparator,
                  (Ref<TavrecString>) timeSeparator, (Ref<Strings>) allShortDatePatterns, (Ref<Strings>) allLongDatePatterns,
                  (Ref<Strings>) allShortTimePatterns, (Ref<Strings>) allLongTimePatterns);
};

struct CultureInfo : ManagedObject
{
    TAVREC_FIELDS(CultureInfo, (int32_t) cultureID, (int32_t) parent_lcid, (int32_t) specific_lcid, (int32_t) datetime_index,
                  (int32_t) number_index, (bool) m_isReadOnly, (bool) m_useUserOverride, (Ref<TavrecString>) m_name,
                  (Ref<TavrecString>) icu_name, (Ref<TavrecString>) englishname, (Ref<TavrecString>) displayname,
                  (Ref<TavrecString>) nativename, (Ref<TavrecString>) win3lang, (Ref<TavrecString>) iso3lang,
                  (Ref<TavrecString>) iso2lang, (Ref<TavrecString>) territory, (intptr_t) calendar_data, (intptr_t) textinfo_data,
                  (Ref<DateTimeFormatInfo>) dateTimeInfo, (Ref<NumberFormatInfo>) numInfo);
};
}
