#pragma once
// Reflection objects: one per metadata item (and reflected class where it matters), made on the
// first request and handed out again for the life of the process, so reflection objects compare
// by reference and repeated reflection allocates nothing. Custom attribute lists behind them.

#include "libtavrec/vm/corlib/Reflection.h"

namespace tavrec::vm::Reflection
{
// Makes the caches (start-up calls it before other threads exist; the first request would too).
void InitializeObjectCache();
// typeof: after the first request one lock, one lookup and one unlock.
corlib::MonoType* TypeObjectForType(const TavrecType* type);
corlib::ReflectionAssembly* AssemblyObject(const TavrecAssembly* assembly);
corlib::Module* ModuleObject(const TavrecImage* image);
corlib::MonoField* FieldObject(TavrecClass* klass, const TavrecField* field);
// MonoMethod, MonoCMethod (".ctor", ".cctor") or their generic forms for generic method
// instances; the reflected class is the method's declaring class when null.
TavrecObjectHeader* MethodObject(const TavrecMethod* method, TavrecClass* reflectedClass);
// The method record of a MonoMethod or MonoCMethod (or their generic forms); null for anything else.
const TavrecMethod* MethodOfObject(TavrecObjectHeader* methodObject);
corlib::MonoProperty* PropertyObject(TavrecClass* klass, const TavrecProperty* property);
corlib::MonoEvent* EventObject(TavrecClass* klass, const TavrecEvent* event);
// Cached per method and class; a method without parameters gets a new empty array each time.
ArrayOf<corlib::ParameterInfo*>* ParameterObjects(const TavrecMethod* method, TavrecClass* reflectedClass);

// The class of a System.Type object's type record.
TavrecClass* ClassFromSystemType(const corlib::SystemType* type);

// The attribute list of the item a reflection object stands for (of the object's own class for
// any other object), built; null when the item has none.
TavrecCustomAttributeInfo* CustomAttributesOf(TavrecObjectHeader* provider);
// Whether an attribute of the list is of the class or derives from it (or, for an interface,
// may be assigned to it).
bool AttributeListHas(TavrecCustomAttributeInfo* list, TavrecClass* attributeClass);
// The provider's attributes, those assignable to filter when it is given, in declaration order;
// an empty array when it has none.
ArrayOf<TavrecObjectHeader*>* GetCustomAttributes(TavrecObjectHeader* provider, TavrecClass* filter);
}
