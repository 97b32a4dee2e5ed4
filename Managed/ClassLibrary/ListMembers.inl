// List<T>'s members (Collections.tav), inside its generated struct: C++ only, so reflection sees
// the fields alone.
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
// read after it, they would be reloaded from memory on every add of a loop. After growing, the
// storage is read back from the field rather than taken from Grow's result, so that in a loop of
// adds the compiler sees the field's value on both paths and keeps it in a register, instead of
// loading it (and then the length through it) on every add.
void Add(T item)
{
    ArrayOf<T>* items = _items.Get();
    const int32_t size = _size;
    const int32_t version = _version;
    if (items == nullptr || size == items->Length()) [[unlikely]]
    {
        Grow(size + 1);
        items = _items.Get();
    }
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
// foreach (var item in list): for (auto item : *list), checked as C#'s enumerator is
// (CollectionWalk.h); ForEach(f) calls f(item) for each the same way, as List.ForEach does.
using Items = EnumerationOf<List, PointerAsRef<T>>;
typename Items::Iterator begin() { return typename Items::Iterator(this, -1).Next(); }
typename Items::Iterator end() { return typename Items::Iterator(); }
template <class F>
void ForEach(F f)
{
    for (typename Items::Iterator item = begin(), last = end(); item != last; ++item)
        f(*item);
}
int32_t NextEntry(int32_t position) const { return position + 1 < _size ? position + 1 : -1; }
PointerAsRef<T> EntryAt(int32_t position) { return _items.Get()->Data()[position]; }
int32_t Version() const { return _version; }
void RemoveAt(int32_t index)
{
    CheckIndex(index);
    T* data = _items->Data();
    for (int32_t i = index; i + 1 < _size; ++i)
        data[i] = data[i + 1];
    data[--_size] = T{};
    ++_version;
}
// count items from index on taken out, the later ones moved down over them.
void RemoveRange(int32_t index, int32_t count)
{
    if (index < 0 || count < 0 || _size - index < count) [[unlikely]]
        ThrowArgumentOutOfRange();
    if (count == 0)
        return;
    T* data = _items.Get()->Data();
    for (int32_t i = index; i + count < _size; ++i)
        data[i] = data[i + count];
    for (int32_t i = _size - count; i < _size; ++i)
        data[i] = T{};
    _size -= count;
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
// A native query's results, a value type laid out as T: count items copied in, the storage reused
// when long enough (its items from count on left as they are), the version moved on.
void SetResults(const void* source, int32_t count)
{
    static_assert(std::is_trivially_copyable_v<T>, "results are copied as bytes");
    if (_items == nullptr || _items->Length() < count)
        ReplaceItems(ArrayOf<T>::New(count));
    if (count > 0)
        std::memcpy(_items->Data(), source, size_t(count) * sizeof(T));
    _size = count;
    ++_version;
}
// Every item of other appended as bytes (a value type: no reference to keep up with), the storage
// grown at most once; other may be this list.
void AddValuesOf(List& other)
{
    static_assert(std::is_trivially_copyable_v<T>, "values are copied as bytes");
    const int32_t count = other._size;
    if (count == 0)
        return;
    if (count > INT32_MAX - _size) [[unlikely]]
        ThrowArgumentOutOfRange();
    EnsureCapacity(_size + count);
    std::memmove(_items->Data() + _size, other._items->Data(), size_t(count) * sizeof(T));
    _size += count;
    ++_version;
}
// A capacity constructor's storage: room for capacity items before the first growth.
void SetInitialCapacity(int32_t capacity)
{
    if (_size == 0 && capacity > (_items != nullptr ? _items->Length() : 0))
        ReplaceItems(ArrayOf<T>::New(capacity));
}
int32_t Capacity() const { return _items != nullptr ? _items->Length() : 0; }
// Room for at least capacity items, so that adds up to it grow the storage at most this once.
void EnsureCapacity(int32_t capacity)
{
    if (capacity > Capacity())
        Grow(capacity);
}
// A list of references refilled in place in one step, as a Clear and the adds would leave it but
// with the version moved once: fill(data) writes the items to the storage, which has room for
// most, and returns how many it wrote (at most most); slots it held past them are dropped. fill
// must not use the list itself.
template <class Fill>
void Refill(int32_t most, Fill fill)
{
    static_assert(kIsReferenceElement<T>, "a list of references");
    if (most > Capacity()) [[unlikely]]
        Grow(most);
    const int32_t size = _size;
    T* data = most > 0 || size > 0 ? _items.Get()->Data() : nullptr;
    const int32_t count = most > 0 ? fill(data) : 0;
    for (int32_t i = count; i < size; ++i)
        data[i] = T{};
    _size = count;
    ++_version;
}
void Clear()
{
    // Only references need dropping: the slots of values without any are left as they are (no
    // read reaches past the size), where a list of vertices cleared every one of them. Whether T
    // is a reference or a number is known here; only a struct's fields are asked at run time.
    if constexpr (kIsReferenceElement<T>)
        DropItems();
    else if constexpr (!std::is_arithmetic_v<T> && !std::is_enum_v<T>)
    {
        const TavrecClass* element = _size > 0 ? _items->klass->elementClass : nullptr;
        if (element != nullptr && (!element->isValueType || element->hasReferences))
            DropItems();
    }
    _size = 0;
    ++_version;
}

private:
// The first _size slots, which the collector scans, nulled.
void DropItems()
{
    T* data = _size > 0 ? _items.Get()->Data() : nullptr;
    for (int32_t i = 0; i < _size; ++i)
        data[i] = T{};
}
void CheckIndex(int32_t index) const
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size)) [[unlikely]]
        ThrowArgumentOutOfRange();
}
// Storage for at least count items (twice the capacity, 4 at first): the list's own storage
// lengthened in place where its memory allows, else a new array with the items copied over.
[[gnu::noinline]] void Grow(int32_t count)
{
    int32_t capacity = _items != nullptr ? _items->Length() : 0;
    int32_t grown = capacity == 0 ? 4 : capacity * 2;
    const int32_t length = grown < count ? count : grown;
    if (capacity != 0 && tavrec::vm::Array::GrowPrivateInPlace(_items.Get(), length))
        return;
    ReplaceItems(_size > 0 ? ArrayOf<T>::NewGrownCopy(length, _items.Get(), _size) : ArrayOf<T>::New(length));
}
// The storage is the list's own (Array::MarkPrivate) until a reference to it leaves this code, so
// the array it replaces is given back for reuse at once rather than left for a collection.
void ReplaceItems(ArrayOf<T>* items)
{
    ArrayOf<T>* replaced = _items.Get();
    tavrec::vm::Array::MarkPrivate(items);
    _items = items;
    if (replaced != nullptr)
        tavrec::vm::Array::ReleasePrivate(replaced);
}
