/*
 * Throws the indexed set's two errors from ordinary functions, so that the templates need not
 * build these exceptions in each instance.
 */
#include "Managed/UI/Utility/IndexedSet.tav.h"

#include "Managed/ClassLibrary/IO.tav.h"
#include "libtavrec/vm/Exception.h"

namespace ovrinengine::ui::collections
{
void ThrowRandomInsertion()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported(
        "Random Insertion is semantically invalid, since this structure does not guarantee ordering."));
}

void ThrowSetEnumeration()
{
    tavrec::vm::Exception::Throw(tavrec::vm::New<tavrec::vm::corlib::NotImplementedException>(tavrec::vm::StringRef()).Get());
}
}
