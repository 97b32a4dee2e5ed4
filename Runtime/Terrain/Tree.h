#pragma once
// Tree: placed beside a mesh renderer, it hands the renderer's shaders the wind acting on the object,
// in the object's own axes, as "_Wind" in the renderer's property block each time the object is
// about to be drawn. Trees planted on a terrain get their wind from the tree renderer instead.

#include <cstdint>

#include "Runtime/ObjectModel/GameObjects/Component.h"

class Tree : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Tree, Component, 193)
    // A Component's fields under a root of its own name.
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    // Asks the renderer to deliver "OnWillRenderObject".
    uint32_t GetSupportedMessages() override;
    // Replaces the whole of the mesh renderer's property block by "_Wind"; nothing without a
    // MeshRenderer (exactly that class) on the game object.
    void OnWillRenderObject();
};

void RegisterClassCallbacks_Tree();
