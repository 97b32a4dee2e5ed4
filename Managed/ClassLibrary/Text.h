#pragma once
// Text for managed code: concatenation and System.Text.StringBuilder (declared in Text.tav), all in
// UTF-16 (no round trip through UTF-8). The number texts they share with the primitive values are
// the runtime's (libtavrec/vm/corlib/NumberText.h).

#include "Managed/ClassLibrary/Text.tav.h"
#include "libtavrec/vm/Managed.h"

#include <initializer_list>

namespace tavrec::vm::corlib
{
// String.Concat: the parts in order, a null part counting as empty; never null.
TavrecString* Concat(std::initializer_list<TavrecString*> parts);
template <class... S>
TavrecString* Concat(S... parts)
{
    return Concat({static_cast<TavrecString*>(parts)...});
}

// String.Format: each item "{n}" or "{n:format}" replaced by the text of argument n (empty for a
// null one), "{{" and "}}" standing for braces. A Single, Double or Int32 argument takes the format
// (NumberText.h); an argument of another class ignores it and gives its ToString. A null format
// raises ArgumentNullException; an item with an alignment, an unclosed brace or an index outside
// the arguments raises FormatException.
TavrecString* FormatItems(TavrecString* format, ArrayOf<ObjectRef>* arguments);
}
