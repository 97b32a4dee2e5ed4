/*
 * Holds an object's name in a ConstantString that starts empty, is replaced by SetName, and is
 * read or written by Transfer.
 */
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/NameTransfer.h"

#include <cstring>

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(NamedObject)

NamedObject::NamedObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Name.InitEmpty();
}

void NamedObject::SetName(const char* name)
{
    // Null counts as empty text, since strcmp below needs a real string.
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.Create(name, GetMemoryLabel());
}

template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    // A name read back is created under this object's own label, as in SetName.
    TransferConstantString(transfer, m_Name, "m_Name", kMetaHidden, GetMemoryLabel());
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(NamedObject)
OVRIN_INSTANTIATE_TRANSFER(NamedObject)

void RegisterClassCallbacks_NamedObject()
{
    RegisterClassCallbacks(NamedObject::kClassID, &NamedObject::RegisterClass, nullptr, nullptr, nullptr);
}
