#pragma once
// Reading and writing a field's value through its record, whatever its type: instance fields in
// an object, statics in the class's block, constants from the compiled default values, and the
// boxed form reflection returns.

#include "libtavrec/vm/Metadata.h"

namespace tavrec::vm::Field
{
// Copies one value of the type. A by-reference type stores source itself (an address). With
// sourceIsAddress a reference is read from source, else source is the reference; a null source
// writes zero (or null). Native integers copy one word. Types without a plain value (generic
// parameters, typed references) leave destination unchanged.
void CopyValue(const TavrecType* type, void* destination, const void* source, bool sourceIsAddress);
void GetInstanceValue(const TavrecObjectHeader* object, const TavrecField* field, void* destination);
// value: the reference itself for a reference type, else the address of the value's bytes.
void SetInstanceValue(TavrecObjectHeader* object, const TavrecField* field, const void* value);
// Initialises the class first; a literal field is decoded from its constant.
void GetStaticValue(const TavrecField* field, void* destination);
// The value as an object: references as they are, values boxed, Nullable as null or its value.
TavrecObjectHeader* GetValueBoxed(const TavrecField* field, TavrecObjectHeader* object);

// The compiled constant of a field, or null when its class lists none for it.
const TavrecFieldDefaultValue* GetDefaultValueEntry(const TavrecField* field);
// The constant's bytes when the field has a default value or RVA data, else null.
const void* GetDefaultValueData(const TavrecField* field);
// Decodes stored constant bytes by element type code; 0, or -1 for a code it does not decode.
int32_t DecodeDefaultValue(uint8_t kind, const void* stored, void* destination);
// Value-type equality and hashing skip static fields and those this answers true for: none.
inline bool IsSkipped(const TavrecField*) { return false; }
}
