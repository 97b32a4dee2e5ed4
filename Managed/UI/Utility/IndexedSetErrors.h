#pragma once
// What IndexedSet raises, out of line for every instance.

namespace ovrinengine::ui::collections
{
// NotSupportedException "Random Insertion is semantically invalid, since this structure does not
// guarantee ordering."
[[noreturn]] void ThrowRandomInsertion();
// NotImplementedException without a message.
[[noreturn]] void ThrowSetEnumeration();
}
