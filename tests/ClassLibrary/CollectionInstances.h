#pragma once
// The collection instances of the CollectionInstances assembly (CollectionInstances.tav), declared
// beside the generated Review.

#include "tests/ClassLibrary/CollectionInstances.tav.h"
#include "tests/ClassLibrary/ReviewClasses.h"

namespace instances
{
using DamageableList = tavrec::vm::corlib::List<tavrec::vm::Ref<review::IDamageable>>;
}
