#pragma once
// MonoScript: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Mono/TextAsset.h"

class MonoScript : public TextAsset
{
    OVRIN_DECLARE_OBJECT_CLASS(MonoScript, TextAsset, 115)
public:
    using Super::Super;
};

void RegisterClassCallbacks_MonoScript();
