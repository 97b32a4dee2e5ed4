#pragma once
// The class library's culture objects as the runtime fills them from its culture table
// (System.Globalization.CultureInfo, DateTimeFormatInfo, NumberFormatInfo; Globalization.tav).

#include "libtavrec/vm/corlib/Globalization.tav.h"

namespace tavrec::vm::corlib
{
using Strings = ArrayOf<StringRef>;
}
