#include "Managed/Engine/GenericStack.h"

namespace ovrinengineinternal
{
void GenericStack::CtorBody() {}
}
