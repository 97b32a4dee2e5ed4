#pragma once
// System.Collections.IEnumerator, and System.Collections.Generic.List`1 and Dictionary`2 over
// references (Ref<T> or T*) and values, for managed code. Their storage is managed arrays, so the
// collector sees every element. An instance is declared with its generic arguments once per
// program:
//
//   static ManagedClass<List<Ref<Unit>>> s_Units(GameAssembly(), "System.Collections.Generic", "List`1",
//                                                &List<Ref<Unit>>::DescribeInstance);
//
// Equality is the core library's default (libtavrec/vm/corlib/DefaultEquality.h).

#include "libtavrec/vm/GeneratedClass.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/DefaultEquality.h"

#include <cstring>

namespace tavrec::vm::corlib
{
// System.Collections.IEnumerator: what coroutines and foreach loops step through.
struct IEnumerator : Interface<IEnumerator>
{
    TAVREC_INTERFACE(IEnumerator);
    TAVREC_ABSTRACT(bool, MoveNext);
    TAVREC_ABSTRACT(TavrecObjectHeader*, get_Current);
    TAVREC_ABSTRACT(void, Reset);
};

struct ListDefinition : ManagedObject
{
    TAVREC_FIELDS(ListDefinition);
};
struct DictionaryDefinition : ManagedObject
{
    TAVREC_FIELDS(DictionaryDefinition);
};
// The definitions' records, from the file that registers them: an instance's description asks
// there, so a program that links the class library as a plain archive (a fuzz target linking only
// what its code references) links their registration with the first instance it declares.
TavrecClass* ListDefinitionClass();
TavrecClass* DictionaryDefinitionClass();

[[noreturn]] void ThrowArgumentOutOfRange();
[[noreturn]] void ThrowKeyNotFound();
[[noreturn]] void ThrowDuplicateKey();

template <class T>
struct List : ManagedObject
{
    TAVREC_FIELDS(List, (Ref<ArrayOf<T>>) _items, (int32_t) _size, (int32_t) _version);

    static void DescribeInstance(ClassBuilder<List>& c) { c.GenericInstanceOf(ListDefinitionClass(), {TypeOf<T>()}); }

    int32_t Count() const { return _size; }
    // An index inside [0, Count) implies the storage exists, so reads and writes test only the index.
    // A reference element comes out as a Ref (PointerAsRef), as from an array.
    PointerAsRef<T> Get(int32_t index)
    {
        CheckIndex(index);
        return _items.Get()->Data()[index];
    }
    void Set(int32_t index, T item)
    {
        CheckIndex(index);
        _items.Get()->Data()[index] = item;
        ++_version;
    }
    // Inline while the storage has room; growing is out of line. The count and version are read
    // before the item is written and stored after it: an item of their type may alias them, and
    // read after it, they would be reloaded from memory on every add of a loop.
    void Add(T item)
    {
        ArrayOf<T>* items = _items.Get();
        const int32_t size = _size;
        const int32_t version = _version;
        if (items == nullptr || size == items->Length()) [[unlikely]]
            items = Grow(size + 1);
        items->Data()[size] = item;
        _size = size + 1;
        _version = version + 1;
    }
    int32_t IndexOf(T item)
    {
        for (int32_t i = 0; i < _size; ++i)
            if (DefaultEquals<T>(_items->Data()[i], item))
                return i;
        return -1;
    }
    bool Contains(T item) { return IndexOf(item) >= 0; }
    void RemoveAt(int32_t index)
    {
        CheckIndex(index);
        T* data = _items->Data();
        for (int32_t i = index; i + 1 < _size; ++i)
            data[i] = data[i + 1];
        data[--_size] = T{};
        ++_version;
    }
    bool Remove(T item)
    {
        int32_t index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    void Clear()
    {
        for (int32_t i = 0; i < _size; ++i)
            _items->Data()[i] = T{}; // drops the references
        _size = 0;
        ++_version;
    }

private:
    void CheckIndex(int32_t index) const
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size)) [[unlikely]]
            ThrowArgumentOutOfRange();
    }
    // Storage for at least count items (twice the capacity, 4 at first), the items copied over.
    [[gnu::noinline]] ArrayOf<T>* Grow(int32_t count)
    {
        int32_t capacity = _items != nullptr ? _items->Length() : 0;
        int32_t grown = capacity == 0 ? 4 : capacity * 2;
        const int32_t length = grown < count ? count : grown;
        ArrayOf<T>* items = _size > 0 ? ArrayOf<T>::NewGrownCopy(length, _items.Get(), _size) : ArrayOf<T>::New(length);
        _items = items;
        return items;
    }
};

// Chained buckets over parallel arrays; a removed entry joins a free list.
template <class K, class V>
struct Dictionary : ManagedObject
{
    TAVREC_FIELDS(Dictionary, (Ref<ArrayOf<int32_t>>) _buckets, (Ref<ArrayOf<int32_t>>) _next, (Ref<ArrayOf<int32_t>>) _hashes,
                  (Ref<ArrayOf<K>>) _keys, (Ref<ArrayOf<V>>) _values, (int32_t) _count, (int32_t) _used, (int32_t) _freeList,
                  (int32_t) _version);

    static void DescribeInstance(ClassBuilder<Dictionary>& c)
    {
        c.GenericInstanceOf(DictionaryDefinitionClass(), {TypeOf<K>(), TypeOf<V>()});
    }

    int32_t Count() const { return _count; }
    // Adds; a key already present throws System.ArgumentException.
    void Add(K key, V value) { Insert(key, value, false); }
    // The indexer's set: adds or replaces.
    void Set(K key, V value) { Insert(key, value, true); }
    // The indexer's get: a missing key throws KeyNotFoundException; a reference comes out as a Ref.
    PointerAsRef<V> Get(K key)
    {
        int32_t entry = Find(key);
        if (entry < 0)
            ThrowKeyNotFound();
        return _values->Data()[entry];
    }
    bool TryGetValue(K key, V* value)
    {
        int32_t entry = Find(key);
        *value = entry >= 0 ? _values->Data()[entry] : V{};
        return entry >= 0;
    }
    bool ContainsKey(K key) { return Find(key) >= 0; }
    bool Remove(K key)
    {
        CheckKey(key);
        if (_buckets == nullptr)
            return false;
        int32_t hash = DefaultHash<K>(key) & 0x7fffffff;
        int32_t* link = &_buckets->Data()[hash % _buckets->Length()];
        for (int32_t entry = *link - 1; entry >= 0; link = &_next->Data()[entry], entry = *link - 1)
        {
            if (_hashes->Data()[entry] != hash || !DefaultEquals<K>(_keys->Data()[entry], key))
                continue;
            *link = _next->Data()[entry];
            _hashes->Data()[entry] = -1;
            _keys->Data()[entry] = K{};
            _values->Data()[entry] = V{};
            _next->Data()[entry] = _freeList + 1;
            _freeList = entry;
            --_count;
            ++_version;
            return true;
        }
        return false;
    }
    void Clear()
    {
        _buckets = nullptr;
        _next = nullptr;
        _hashes = nullptr;
        _keys = nullptr;
        _values = nullptr;
        _count = 0;
        _used = 0;
        _freeList = -1;
        ++_version;
    }
    // Visits the entries in slot order: f(key, value).
    template <class F>
    void ForEach(F f)
    {
        for (int32_t entry = 0; entry < _used; ++entry)
            if (_hashes->Data()[entry] >= 0)
                f(_keys->Data()[entry], _values->Data()[entry]);
    }

private:
    static void CheckKey(K key)
    {
        if constexpr (kIsReferenceElement<K>)
            if (static_cast<void*>(key) == nullptr)
                Exception::Throw(Exception::CreateArgumentNull("key"));
    }
    // Buckets hold entry + 1 (0 ends a chain), so fresh zeroed arrays are empty.
    int32_t Find(K key)
    {
        CheckKey(key);
        if (_buckets == nullptr)
            return -1;
        int32_t hash = DefaultHash<K>(key) & 0x7fffffff;
        for (int32_t entry = _buckets->Data()[hash % _buckets->Length()] - 1; entry >= 0; entry = _next->Data()[entry] - 1)
            if (_hashes->Data()[entry] == hash && DefaultEquals<K>(_keys->Data()[entry], key))
                return entry;
        return -1;
    }
    void Insert(K key, V value, bool replace)
    {
        int32_t found = Find(key);
        if (found >= 0)
        {
            if (!replace)
                ThrowDuplicateKey();
            _values->Data()[found] = value;
            ++_version;
            return;
        }
        if (_buckets == nullptr)
        {
            _freeList = -1;
            Resize(4);
        }
        int32_t entry;
        if (_freeList >= 0)
        {
            entry = _freeList;
            _freeList = _next->Data()[entry] - 1;
        }
        else
        {
            if (_used == _keys->Length())
                Resize(_used * 2);
            entry = _used++;
        }
        int32_t hash = DefaultHash<K>(key) & 0x7fffffff;
        int32_t* bucket = &_buckets->Data()[hash % _buckets->Length()];
        _hashes->Data()[entry] = hash;
        _keys->Data()[entry] = key;
        _values->Data()[entry] = value;
        _next->Data()[entry] = *bucket;
        *bucket = entry + 1;
        ++_count;
        ++_version;
    }
    // Grows every array to the capacity and rebuilds the chains; free entries (hash -1) stay out.
    void Resize(int32_t capacity)
    {
        ArrayOf<int32_t>* buckets = ArrayOf<int32_t>::New(capacity);
        ArrayOf<int32_t>* next = ArrayOf<int32_t>::New(capacity);
        ArrayOf<int32_t>* hashes = ArrayOf<int32_t>::New(capacity);
        ArrayOf<K>* keys = ArrayOf<K>::New(capacity);
        ArrayOf<V>* values = ArrayOf<V>::New(capacity);
        for (int32_t i = 0; i < capacity; ++i)
            hashes->Data()[i] = -1;
        for (int32_t entry = 0; entry < _used; ++entry)
        {
            int32_t hash = _hashes->Data()[entry];
            hashes->Data()[entry] = hash;
            keys->Data()[entry] = _keys->Data()[entry];
            values->Data()[entry] = _values->Data()[entry];
            if (hash < 0)
                continue;
            int32_t* bucket = &buckets->Data()[hash % capacity];
            next->Data()[entry] = *bucket;
            *bucket = entry + 1;
        }
        _buckets = buckets;
        _next = next;
        _hashes = hashes;
        _keys = keys;
        _values = values;
    }
};
}

namespace tavrec::vm
{
// The .tav spellings of the collections, for locals and casts in bodies: ListOf<Unit> is List<Unit>
// (Ref<List<Ref<Unit>>>), DictionaryOf<TavrecString, int32_t> is Dictionary<string, int>.
template <class E>
using ListOf = Ref<corlib::List<ManagedElement<E>>>;
template <class K, class V>
using DictionaryOf = Ref<corlib::Dictionary<ManagedElement<K>, ManagedElement<V>>>;
}
