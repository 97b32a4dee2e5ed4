#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/CollectionErrors.h"

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"

namespace tavrec::vm::corlib
{
void ThrowArgumentOutOfRange()
{
    Exception::Throw(Exception::CreateByName(
        CoreLibrary().GetImage(), "System", "ArgumentOutOfRangeException",
        "Index was out of range. Must be non-negative and less than the size of the collection."));
}

void ThrowKeyNotFound()
{
    Exception::Throw(Exception::CreateByName(CoreLibrary().GetImage(), "System.Collections.Generic",
                                             "KeyNotFoundException",
                                             "The given key was not present in the dictionary."));
}

void ThrowDuplicateKey()
{
    Exception::Throw(
        Exception::CreateArgument(nullptr, "An element with the same key already exists in the dictionary."));
}
void ThrowCollectionModified()
{
    Exception::Throw(Exception::CreateInvalidOperation("Collection was modified; enumeration operation may not execute."));
}

void Hashtable::CtorBody()
{
    _table = New<Dictionary<ObjectRef, ObjectRef>>();
}

int32_t Hashtable::get_CountBody()
{
    return _table->Count();
}

ObjectRef Hashtable::get_ItemBody(ObjectRef key)
{
    ObjectRef value = nullptr;
    return _table->TryGetValue(key, &value) ? value : ObjectRef(nullptr);
}

void Hashtable::set_ItemBody(ObjectRef key, ObjectRef value)
{
    _table->Set(key, value);
}

bool Hashtable::ContainsKeyBody(ObjectRef key)
{
    return _table->ContainsKey(key);
}

void Stack::CtorBody()
{
    _array = ArrayOf<ObjectRef>::New(10);
}

int32_t Stack::get_Count()
{
    return _size;
}

void Stack::Push(ObjectRef obj)
{
    if (_size == _array->Length())
    {
        auto grown = ArrayOf<ObjectRef>::New(2 * _array->Length());
        for (int32_t i = 0; i < _size; ++i)
            grown->Data()[i] = _array->Data()[i];
        _array = grown;
    }
    _array->Data()[_size++] = obj;
    ++_version;
}

ObjectRef Stack::Peek()
{
    if (_size == 0)
        Exception::Throw(Exception::CreateInvalidOperation("Stack empty."));
    return _array->Data()[_size - 1];
}

ObjectRef Stack::Pop()
{
    ObjectRef top = Peek();
    _array->Data()[--_size] = nullptr; // the collector may take it now
    ++_version;
    return top;
}

void Stack::Clear()
{
    for (int32_t i = 0; i < _size; ++i)
        _array->Data()[i] = nullptr;
    _size = 0;
    ++_version;
}
}
