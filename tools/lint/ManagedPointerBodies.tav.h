#pragma once
// Stands for a header the class generator writes: the lint takes a managed class declared in a
// .tav.h file for a generated one, whose bodies hold Refs. Its C++-only members come from a file
// included in the struct, as [NativeMembers] includes one.

#include "libtavrec/vm/Managed.h"

namespace lintbodies
{
using namespace tavrec::vm;

struct Squad : ManagedObject
{
    TAVREC_FIELDS(Squad, (Ref<TavrecString>) name, (Ref<Squad>) next);
    // Bodies written in ManagedPointerMistakes.cpp.
    Ref<Squad> Last();
    int32_t Length(Ref<Squad> from);
    // Bodies written in ManagedPointerClean.cpp.
    Ref<Squad> First();
    bool EqualsBody(TavrecObjectHeader* other); // a runtime slot's signature, as the generator copies it
    Ref<Squad> Made();
#include "tools/lint/ManagedPointerBodyMembers.inl"
};
}
