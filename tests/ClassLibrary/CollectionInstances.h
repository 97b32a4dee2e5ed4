#pragma once
// A hand-written assembly beside the generated Review: it declares List<int> as well (the review's
// squad keeps its scores in one), and a list over an interface type.

#include "tests/ClassLibrary/ReviewClasses.h"

namespace instances
{
tavrec::vm::ManagedAssembly& CollectionInstancesAssembly();

using DamageableList = tavrec::vm::corlib::List<tavrec::vm::Ref<review::IDamageable>>;
}
