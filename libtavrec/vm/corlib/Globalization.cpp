/*
 * Registers the three culture classes with the core library's assembly, under the
 * System.Globalization namespace.
 */
#include "libtavrec/vm/corlib/Globalization.h"

#include "libtavrec/vm/corlib/CoreLibrary.h"

namespace tavrec::vm::corlib
{
TAVREC_CLASS(CoreLibrary, "System.Globalization", NumberFormatInfo);
TAVREC_CLASS(CoreLibrary, "System.Globalization", DateTimeFormatInfo);
TAVREC_CLASS(CoreLibrary, "System.Globalization", CultureInfo);
}
