// The constructors of the reflection and application-domain classes (see Reflection.tav).

#include "libtavrec/vm/corlib/Reflection.h"

namespace tavrec::vm::corlib
{
void UnhandledExceptionEventArgs::CtorBody(ObjectRef thrown, bool isTerminating)
{
    exception = thrown;
    m_isTerminating = isTerminating;
}

void Version::CtorBody(int32_t major, int32_t minor, int32_t build, int32_t revision)
{
    _Major = major;
    _Minor = minor;
    _Build = build;
    _Revision = revision;
}
}
