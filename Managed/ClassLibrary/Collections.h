#pragma once
// System.Collections.IEnumerator, IEnumerable and Stack, System.IDisposable, and
// System.Collections.Generic.List`1 and Dictionary`2 (declared in Collections.tav, their members in ListMembers.inl and DictionaryMembers.inl; ListOf and
// DictionaryOf in CollectionAliases.h). An instance is declared with its generic arguments once per
// program:
//
//   static ManagedClass<List<Ref<Unit>>> s_Units(GameAssembly(), "System.Collections.Generic", "List`1",
//                                                &List<Ref<Unit>>::DescribeInstance);
//
// Equality is the core library's default (libtavrec/vm/corlib/DefaultEquality.h).

#include "Managed/ClassLibrary/Collections.tav.h"
