#pragma once
// The values of the built-in shader parameters that renderers fill and devices upload, indexed as
// the built-in names of BuiltinShaderParamNames.h.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"

struct BuiltinShaderParamValues
{
    Vector4f vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    Fragmora::BuiltinTexEnv textures[kBuiltinTextureCount];
    // (0, 0, LOD cross-fade, inverse scale), read as "ovrin_Scale".
    Vector4f objectVector;

    BuiltinShaderParamValues()
    {
        for (Vector4f& vector : vectors)
            vector = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        for (Matrix4x4f& matrix : matrices)
            matrix.SetZero();
        for (int light = 0; light < 8; ++light)
            vectors[kShaderVecLightPosition0 + light].x = 1.0f;
        objectVector = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
};
