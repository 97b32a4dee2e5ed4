#pragma once
// Text for managed code: concatenation and System.Text.StringBuilder (declared in Text.tav), all in
// UTF-16 (no round trip through UTF-8). The number texts they share with the primitive values are
// the runtime's (libtavrec/vm/corlib/NumberText.h).

#include "Managed/ClassLibrary/Text.tav.h"
#include "libtavrec/vm/Managed.h"

#include <initializer_list>

namespace tavrec::vm::corlib
{
// String.Concat: the parts in order, a null part counting as empty; never null. A part may be a
// number, a Boolean or a char, written as C#'s + writes it ("Lv." + level): Concat(u"Lv."_managed, level).
TavrecString* Concat(std::initializer_list<TavrecString*> parts);
// A part of a concatenation as text: the string, ToString of an object (null: empty) or of a
// number, "True"/"False", the one char. Only a real bool is a Boolean part: a pointer never
// converts to one here.
TavrecString* ConcatPart(TavrecString* text);
TavrecString* ConcatPart(std::nullptr_t);
TavrecString* ConcatObjectPart(TavrecObjectHeader* object);
template <class T>
    requires(kIsObjectPointer<T*> && !std::is_same_v<T, TavrecString>)
TavrecString* ConcatPart(T* object)
{
    return ConcatObjectPart(reinterpret_cast<TavrecObjectHeader*>(object)); // an interface pointer is the object's
}
template <class T>
TavrecString* ConcatPart(Ref<T> object)
{
    return ConcatPart(object.Get());
}
TavrecString* ConcatBooleanPart(bool value);
template <class B>
    requires std::is_same_v<B, bool>
TavrecString* ConcatPart(B value)
{
    return ConcatBooleanPart(value);
}
TavrecString* ConcatPart(char16_t value);
TavrecString* ConcatPart(int32_t value);
TavrecString* ConcatPart(uint32_t value);
TavrecString* ConcatPart(int64_t value);
TavrecString* ConcatPart(float value);
TavrecString* ConcatPart(double value);
template <class... S>
TavrecString* Concat(S... parts)
{
    return Concat({ConcatPart(parts)...});
}

// String.Format: each item "{n}" or "{n:format}" replaced by the text of argument n (empty for a
// null one), "{{" and "}}" standing for braces. A Single, Double or Int32 argument takes the format
// (NumberText.h); an argument of another class ignores it and gives its ToString. A null format
// raises ArgumentNullException; an item with an alignment, an unclosed brace or an index outside
// the arguments raises FormatException.
TavrecString* FormatItems(TavrecString* format, ArrayOf<ObjectRef>* arguments);
}
