#include "Runtime/Shaders/ComputeShader.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ComputeShader)

void RegisterClassCallbacks_ComputeShader()
{
    RegisterClassCallbacks(ComputeShader::kClassID, &ComputeShader::RegisterClass, nullptr, nullptr, nullptr);
}
