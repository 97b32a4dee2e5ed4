#include "Managed/ClassLibrary/Collections.h"

#include "libtavrec/vm/corlib/CoreLibrary.h"

namespace tavrec::vm::corlib
{
TavrecClass* ListDefinitionClass()
{
    return ClassOf<ListDefinition>();
}

TavrecClass* DictionaryDefinitionClass()
{
    return ClassOf<DictionaryDefinition>();
}

void ThrowArgumentOutOfRange()
{
    Exception::Throw(Exception::CreateByName(CoreLibrary().GetImage(), "System", "ArgumentOutOfRangeException",
                                             "Index was out of range. Must be non-negative and less than the size of the collection."));
}

void ThrowKeyNotFound()
{
    Exception::Throw(Exception::CreateByName(CoreLibrary().GetImage(), "System.Collections.Generic", "KeyNotFoundException",
                                             "The given key was not present in the dictionary."));
}

void ThrowDuplicateKey()
{
    Exception::Throw(Exception::CreateArgument(nullptr, "An element with the same key already exists in the dictionary."));
}

// The class library's half of the core library: its classes register in that assembly.
TAVREC_CLASS(CoreLibrary, "System.Collections", IEnumerator);
namespace
{
ManagedClass<ListDefinition> s_List(CoreLibrary(), "System.Collections.Generic", "List`1", [](ClassBuilder<ListDefinition>& c) {
    c.GenericParameters({"T"});
});
ManagedClass<DictionaryDefinition> s_Dictionary(CoreLibrary(), "System.Collections.Generic", "Dictionary`2",
                                                [](ClassBuilder<DictionaryDefinition>& c) { c.GenericParameters({"TKey", "TValue"}); });
}
}
