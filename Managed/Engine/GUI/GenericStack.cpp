/*
 * Supplies the stack's constructor, which does no work of its own.
 */
#include "Managed/Engine/GUI/GenericStack.h"

namespace ovrinengineinternal
{
void GenericStack::CtorBody() {}
}
