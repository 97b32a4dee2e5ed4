/*
 * Builds one managed assembly and attaches two list instances to it, over int32_t and over an
 * interface reference, through static objects that call the accessor.
 */
#include "tests/ClassLibrary/CollectionInstances.h"

namespace instances
{
using namespace tavrec::vm;
using tavrec::vm::corlib::List;

ManagedAssembly& CollectionInstancesAssembly()
{
    // Created at the first call, so the static objects below can use it whatever order they are
    // initialised in.
    static ManagedAssembly* assembly = new ManagedAssembly("CollectionInstances");
    return *assembly;
}

namespace
{
AssemblyRegistration<&CollectionInstancesAssembly> s_Registration;
// The review's generated registration declares this instance too: one record serves both assemblies.
ManagedClass<List<int32_t>> s_IntList(CollectionInstancesAssembly(), "System.Collections.Generic", "List`1",
                                      &List<int32_t>::DescribeInstance);
ManagedClass<DamageableList> s_DamageableList(CollectionInstancesAssembly(), "System.Collections.Generic", "List`1",
                                              &DamageableList::DescribeInstance);
}
}
