/*
 * Registers the CGProgram class with the object system, passing RegisterClass as its only
 * callback.
 */
#include "Runtime/Shaders/CGProgram.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(CGProgram)

void RegisterClassCallbacks_CGProgram()
{
    RegisterClassCallbacks(CGProgram::kClassID, &CGProgram::RegisterClass, nullptr, nullptr, nullptr);
}
