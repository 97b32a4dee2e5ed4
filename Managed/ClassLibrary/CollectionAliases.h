#pragma once
// The .tav spellings of the collections (Collections.tav), for locals and casts in bodies:
// ListOf<Unit> is List<Unit> (Ref<List<Ref<Unit>>>), DictionaryOf<TavrecString, int32_t> is
// Dictionary<string, int>. Collections.tav includes this, so every generated header that names a
// collection offers them.

#include "libtavrec/vm/GeneratedClass.h"

namespace tavrec::vm
{
namespace corlib
{
template <class T>
struct List;
template <class TKey, class TValue>
struct Dictionary;
}

template <class E>
using ListOf = Ref<corlib::List<ManagedElement<E>>>;
template <class K, class V>
using DictionaryOf = Ref<corlib::Dictionary<ManagedElement<K>, ManagedElement<V>>>;
}
