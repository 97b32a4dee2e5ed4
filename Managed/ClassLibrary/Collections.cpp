#include "Managed/ClassLibrary/CollectionErrors.h"

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"

namespace tavrec::vm::corlib
{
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
}
