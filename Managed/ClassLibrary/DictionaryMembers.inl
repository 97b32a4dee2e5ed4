// Dictionary<TKey, TValue>'s members (Collections.tav), inside its generated struct: C++ only,
// so reflection sees the fields alone.
int32_t Count() const { return _count; }
// Adds; a key already present throws System.ArgumentException.
void Add(TKey key, TValue value) { Insert(key, value, IfPresent::Throw); }
// The indexer's set: adds or replaces.
void Set(TKey key, TValue value) { Insert(key, value, IfPresent::Replace); }
// Adds unless the key is present (then false, nothing changed): one look-up where ContainsKey and
// Add would take two.
bool TryAdd(TKey key, TValue value) { return Insert(key, value, IfPresent::Keep); }
// The indexer's get: a missing key throws KeyNotFoundException; a reference comes out as a Ref.
PointerAsRef<TValue> Get(TKey key)
{
    int32_t entry = Find(key);
    if (entry < 0)
        ThrowKeyNotFound();
    return _values->Data()[entry];
}
bool TryGetValue(TKey key, TValue* value)
{
    int32_t entry = Find(key);
    *value = entry >= 0 ? _values->Data()[entry] : TValue{};
    return entry >= 0;
}
bool ContainsKey(TKey key) { return Find(key) >= 0; }
bool Remove(TKey key)
{
    CheckKey(key);
    if (_buckets == nullptr)
        return false;
    const int32_t hash = HashOf(key);
    int32_t* link = &_buckets->Data()[BucketOf(hash, _buckets->Length())];
    for (int32_t entry = *link - 1; entry >= 0; link = &_next->Data()[entry], entry = *link - 1)
    {
        if (_hashes->Data()[entry] != hash || !DefaultEquals<TKey>(_keys->Data()[entry], key))
            continue;
        *link = _next->Data()[entry];
        _hashes->Data()[entry] = -1;
        _keys->Data()[entry] = TKey{};
        _values->Data()[entry] = TValue{};
        _next->Data()[entry] = _freeList + 1;
        _freeList = entry;
        --_count;
        ++_version;
        return true;
    }
    return false;
}
// Keeps the storage, as C#'s does: a table cleared and refilled each frame allocates nothing.
void Clear()
{
    if (_buckets != nullptr)
    {
        for (int32_t i = 0; i < _buckets->Length(); ++i)
            _buckets->Data()[i] = 0;
        for (int32_t entry = 0; entry < _used; ++entry)
        {
            _hashes->Data()[entry] = -1;
            _keys->Data()[entry] = TKey{}; // drops the references
            _values->Data()[entry] = TValue{};
        }
    }
    _count = 0;
    _used = 0;
    _freeList = -1;
    ++_version;
}
// Visits the entries in slot order: f(key, value). A change to the dictionary during the walk
// throws InvalidOperationException at the next step, as C#'s enumerator does.
template <class F>
void ForEach(F f)
{
    for (typename Entries::Iterator entry = begin(), last = end(); entry != last; ++entry)
        f((*entry).Key, (*entry).Value);
}
// foreach (var pair in dictionary): for (auto pair : *dictionary), pair.Key and pair.Value (or
// auto [key, value]), in slot order and checked as ForEach is.
struct Pair
{
    PointerAsRef<TKey> Key;
    PointerAsRef<TValue> Value;
};
using Entries = EnumerationOf<Dictionary, Pair>;
typename Entries::Iterator begin() { return typename Entries::Iterator(this, -1).Next(); }
typename Entries::Iterator end() { return typename Entries::Iterator(); }
// The entry after `entry` (or the first for -1): its slot, or -1 at the end.
int32_t NextEntry(int32_t entry) const
{
    while (++entry < _used)
        if (_hashes->Data()[entry] >= 0)
            return entry;
    return -1;
}
Pair EntryAt(int32_t entry) { return Pair{_keys->Data()[entry], _values->Data()[entry]}; }
int32_t Version() const { return _version; }

private:
static void CheckKey(TKey key)
{
    if constexpr (kIsReferenceElement<TKey>)
        if (static_cast<void*>(key) == nullptr)
            Exception::Throw(Exception::CreateArgumentNull("key"));
}
// The capacity is a power of two (4, doubling), so the hash's low bits pick the bucket, as the
// remainder did, without a division: a run of small number keys (item ids) takes one bucket each.
static int32_t BucketOf(int32_t hash, int32_t capacity)
{
    return hash & (capacity - 1);
}
// An operation hashes its key once: a string's hash is a walk over its characters.
static int32_t HashOf(TKey key)
{
    return DefaultHash<TKey>(key) & 0x7fffffff;
}
int32_t Find(TKey key)
{
    CheckKey(key);
    return FindHashed(key, HashOf(key));
}
// Buckets hold entry + 1 (0 ends a chain), so fresh zeroed arrays are empty.
int32_t FindHashed(TKey key, int32_t hash)
{
    if (_buckets == nullptr)
        return -1;
    int32_t entry = _buckets->Data()[BucketOf(hash, _buckets->Length())] - 1;
    if constexpr (kIsReferenceElement<TKey>)
    {
        // The stored hash spares most Equals calls; Equals is managed code that may change this
        // dictionary, so each step reads the arrays anew.
        for (; entry >= 0; entry = _next->Data()[entry] - 1)
            if (_hashes->Data()[entry] == hash && DefaultEquals<TKey>(_keys->Data()[entry], key))
                return entry;
    }
    else
    {
        // Equal numbers hash alike, so the key alone decides; nothing runs between steps, and
        // the arrays are replaced only together (Resize), so they are read once.
        const int32_t* next = _next.Get()->Data();
        const TKey* keys = _keys.Get()->Data();
        for (; entry >= 0; entry = next[entry] - 1)
            if (DefaultEquals<TKey>(keys[entry], key))
                return entry;
    }
    return -1;
}
enum class IfPresent
{
    Throw,
    Replace,
    Keep,
};
// Whether the key was added.
bool Insert(TKey key, TValue value, IfPresent present)
{
    CheckKey(key);
    const int32_t hash = HashOf(key);
    if (int32_t found = FindHashed(key, hash); found >= 0)
    {
        if (present == IfPresent::Throw)
            ThrowDuplicateKey();
        if (present == IfPresent::Replace)
        {
            _values->Data()[found] = value;
            ++_version;
        }
        return false;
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
    int32_t* bucket = &_buckets->Data()[BucketOf(hash, _buckets->Length())];
    _hashes->Data()[entry] = hash;
    _keys->Data()[entry] = key;
    _values->Data()[entry] = value;
    _next->Data()[entry] = *bucket;
    *bucket = entry + 1;
    ++_count;
    ++_version;
    return true;
}
// Grows every array to the capacity and rebuilds the chains; free entries (hash -1) stay out.
void Resize(int32_t capacity)
{
    auto buckets = ArrayOf<int32_t>::New(capacity);
    auto next = ArrayOf<int32_t>::New(capacity);
    auto hashes = ArrayOf<int32_t>::New(capacity);
    auto keys = ArrayOf<TKey>::New(capacity);
    auto values = ArrayOf<TValue>::New(capacity);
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
        int32_t* bucket = &buckets->Data()[BucketOf(hash, capacity)];
        next->Data()[entry] = *bucket;
        *bucket = entry + 1;
    }
    _buckets = buckets;
    _next = next;
    _hashes = hashes;
    _keys = keys;
    _values = values;
}
