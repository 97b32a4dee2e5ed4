#pragma once
// CGProgram: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/AssetFiles/Assets/TextAsset.h"

class CGProgram : public TextAsset
{
    OVRIN_DECLARE_OBJECT_CLASS(CGProgram, TextAsset, 109)
public:
    using Super::Super;
};

void RegisterClassCallbacks_CGProgram();
