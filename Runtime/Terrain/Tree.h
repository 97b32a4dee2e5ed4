#pragma once
// Tree: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class Tree : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Tree, Component, 193)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Tree();
