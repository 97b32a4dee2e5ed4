// The reachable-object search.

#include "libtavrec/vm/ReachableObjects.h"

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/gc/PagedArray.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/DefaultClasses.h"
#include "libtavrec/vm/Type.h"

#include <algorithm>
#include <vector>

namespace tavrec::vm
{
namespace
{
// Floor for the pending list's starting capacity: a hint of 0 or 200 still asks for 1000, and the
// visited list then starts at 4000.
constexpr int32_t kMinimumCapacity = 1000;
constexpr int32_t kBatchSize = 64;
constexpr int32_t kArraySlice = 64;
constexpr uintptr_t kMarkBit = 1;

// The search's lists of object addresses.
using AddressList = gc::PagedArray<uintptr_t>;

// A marked object's class word is odd, so code in the search that needs the class pointer takes it
// from here; following the raw word would read one byte off. On an unmarked object the mask
// changes nothing.
TavrecClass* ClassOfMarked(const TavrecObjectHeader* object)
{
    return reinterpret_cast<TavrecClass*>(reinterpret_cast<uintptr_t>(object->klass) & ~kMarkBit);
}

bool IsMarked(const TavrecObjectHeader* object)
{
    return (reinterpret_cast<uintptr_t>(object->klass) & kMarkBit) != 0;
}

void SetMark(TavrecObjectHeader* object, bool marked)
{
    // Masking first makes the call repeatable: marking twice, or clearing an object that has no
    // mark, leaves the same class pointer.
    const uintptr_t klass = reinterpret_cast<uintptr_t>(ClassOfMarked(object));
    object->klass = reinterpret_cast<TavrecClass*>(marked ? klass | kMarkBit : klass);
}

bool IsFollowedField(const TavrecField* field, bool wantStatic)
{
    const uint32_t attributes = field->type->attributes;
    // Literals are constants without storage, and an offset of -1 would send the caller one byte
    // before the base address.
    if (((attributes & kFieldAttrStatic) != 0) != wantStatic || (attributes & kFieldAttrLiteral) || field->offset == -1)
        return false;
    // A string holds no references, so string fields end here. A string in an array element or an
    // object-typed field still reaches Mark.
    if (field->type->kind == kTypeString)
        return false;
    return Type::IsReference(field->type) || Type::IsStruct(field->type);
}
}
}

// State of one search from Begin to End. The visited list keeps marked objects across calls,
// serving both Report and the unmarking in End; pending holds those whose contents are still to be
// scanned.
struct TavrecReachableSearch
{
    TavrecReachableSearch(size_t capacity, TavrecClass* filterClass, tavrec::vm::ReachableObjects::Callback reportTo, void* data)
        : visited(capacity * 4), pending(capacity), filter(filterClass), callback(reportTo), userData(data)
    {
    }
    // Where the current call's finds begin in visited: if a first root left 5 entries, the next
    // call reports from index 5 and repeats none of them.
    size_t reportStart = 0;
    tavrec::vm::AddressList visited;
    tavrec::vm::AddressList pending;
    TavrecClass* filter;
    tavrec::vm::ReachableObjects::Callback callback;
    void* userData;
    std::vector<TavrecClass*> classesWithStatics; // taken before the world stops
};

namespace tavrec::vm
{
namespace
{
void Mark(TavrecReachableSearch* search, TavrecObjectHeader* object)
{
    if (object == nullptr || IsMarked(object))
        return;
    TavrecClass* klass = ClassOfMarked(object);
    // An object of another class is still recorded when it has references, as a match may lie
    // behind it; Report drops it later.
    if (klass->hasReferences || search->filter == nullptr || Class::HasParent(klass, search->filter))
    {
        // Push and mark belong together: End clears only what visited lists, so a marked object
        // missing there would keep its odd class word.
        search->visited.Push(reinterpret_cast<uintptr_t>(object));
        SetMark(object, true);
        if (klass->hasReferences)
            search->pending.Push(reinterpret_cast<uintptr_t>(object));
    }
}

void ScanFields(TavrecReachableSearch* search, char* address, bool isValueData, const TavrecClass* klass);

void FollowField(TavrecReachableSearch* search, char* fieldAddress, const TavrecField* field)
{
    if (Type::IsReference(field->type))
    {
        Mark(search, *reinterpret_cast<TavrecObjectHeader**>(fieldAddress));
        return;
    }
    // An embedded struct has no class word to mark, so its fields are scanned in place, as deep as
    // the struct declarations nest.
    const TavrecClass* valueClass = Type::GetClass(field->type);
    if (valueClass != nullptr && valueClass->hasReferences)
        ScanFields(search, fieldAddress, true, valueClass);
}

void ScanFields(TavrecReachableSearch* search, char* address, bool isValueData, const TavrecClass* klass)
{
    // Instance offsets count from the object's header, which inline struct data lacks. With a
    // 16-byte header, a field at offset 24 lies 8 bytes into the struct.
    const ptrdiff_t headerAdjust = isValueData ? static_cast<ptrdiff_t>(kObjectHeaderSize) : 0;
    for (const TavrecClass* c = klass; c != nullptr; c = c->parent)
        for (uint16_t i = 0; i < c->fieldCount; ++i)
        {
            const TavrecField* field = c->fields[i];
            if (IsFollowedField(field, false))
                FollowField(search, address + field->offset - headerAdjust, field);
        }
}

void Drain(TavrecReachableSearch* search);

void ScanArray(TavrecReachableSearch* search, TavrecArray* array, const TavrecClass* arrayClass)
{
    const TavrecClass* element = arrayClass->elementClass;
    const bool references = !element->isValueType;
    if (!references && !element->hasReferences)
        return;
    const int32_t length = array->maxLength;
    char* data = reinterpret_cast<char*>(array) + kArrayDataOffset;
    for (int32_t i = 0; i < length; ++i)
    {
        if (references)
            Mark(search, reinterpret_cast<TavrecObjectHeader**>(data)[i]);
        else
            ScanFields(search, data + static_cast<size_t>(i) * arrayClass->elementSize, true, element);
        // With 150 elements this drains after indexes 63 and 127; what the last 22 add is left to
        // the Drain loop that called Scan.
        if ((i + 1) % kArraySlice == 0)
            Drain(search); // keeps the pending list short
    }
}

void Scan(TavrecReachableSearch* search, TavrecObjectHeader* object)
{
    const TavrecClass* klass = ClassOfMarked(object);
    if (klass->rank > 0)
        ScanArray(search, static_cast<TavrecArray*>(object), klass);
    else
        ScanFields(search, reinterpret_cast<char*>(object), false, klass);
}

// Re-entered through Scan and ScanArray: an inner call also empties what the outer loop had
// queued, and the outer loop then simply ends.
void Drain(TavrecReachableSearch* search)
{
    while (!search->pending.Empty())
        Scan(search, reinterpret_cast<TavrecObjectHeader*>(search->pending.Pop()));
}

// 150 matches arrive as batches of 64, 64 and 22, and no match means no call. The objects still
// carry their marks, so the callback cannot use their class word as a plain pointer.
void Report(TavrecReachableSearch* search)
{
    TavrecObjectHeader* batch[kBatchSize];
    int32_t count = 0;
    for (size_t i = search->reportStart; i < search->visited.Size(); ++i)
    {
        auto* object = reinterpret_cast<TavrecObjectHeader*>(search->visited[i]);
        const TavrecClass* klass = ClassOfMarked(object);
        if (search->filter != nullptr && !Class::HasParent(klass, search->filter))
            continue;
        if (klass->rank != 0) // handed to the callback: a collection's storage is no longer its own
            Array::MarkShared(static_cast<TavrecArray*>(object));
        batch[count++] = object;
        if (count == kBatchSize)
        {
            search->callback(batch, count, search->userData);
            count = 0;
        }
    }
    if (count > 0)
        search->callback(batch, count, search->userData);
}
}

TavrecReachableSearch* ReachableObjects::Begin(TavrecClass* filter, int32_t capacityHint, Callback callback, void* userData)
{
    auto* search = new TavrecReachableSearch(static_cast<size_t>(std::max(capacityHint, kMinimumCapacity)), filter, callback, userData);
    // Allocated before the world stops, because a stopped thread may hold the heap's lock.
    search->classesWithStatics = Class::GetClassesWithStatics();
    gc::StopWorld();
    return search;
}

void ReachableObjects::FromRoot(TavrecObjectHeader* root, TavrecReachableSearch* search)
{
    search->reportStart = search->visited.Size();
    search->pending.Clear();
    Mark(search, root);
    Drain(search);
    Report(search);
}

void ReachableObjects::FromStatics(TavrecReachableSearch* search)
{
    search->reportStart = search->visited.Size();
    search->pending.Clear();
    for (TavrecClass* klass : search->classesWithStatics)
    {
        if (klass == nullptr || klass->image == g_DefaultClasses.corlib || klass->staticFields == nullptr)
            continue;
        for (uint16_t i = 0; i < klass->fieldCount; ++i)
        {
            const TavrecField* field = klass->fields[i];
            // Static offsets count from the start of the static block, so no header is subtracted
            // here.
            if (IsFollowedField(field, true))
                FollowField(search, static_cast<char*>(klass->staticFields) + field->offset, field);
        }
    }
    Drain(search);
    Report(search);
}

void ReachableObjects::End(TavrecReachableSearch* search)
{
    // Marks go before the world restarts, since other threads would follow the odd class words as
    // pointers.
    for (size_t i = 0; i < search->visited.Size(); ++i)
        SetMark(reinterpret_cast<TavrecObjectHeader*>(search->visited[i]), false);
    gc::StartWorld();
    delete search;
}
}
