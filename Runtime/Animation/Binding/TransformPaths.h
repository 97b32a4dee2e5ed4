#pragma once
// The transforms at and below a root, depth first with each before its children, each with the
// hash of its "/"-joined path below the root (0 for the root itself).

#include "Runtime/Animation/StateMachine/NameHashing.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <cstdint>

// visit(transform, pathHash) answers false to stop the walk.
template <class Visit>
bool VisitTransformPaths(Transform& transform, Visit&& visit, uint32_t pathRegister = kEmptyPathHashRegister)
{
    if (!visit(transform, PathHashOfRegister(pathRegister)))
        return false;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            if (!VisitTransformPaths(*child, visit, AppendPathHashCRC32(pathRegister, child->GetName())))
                return false;
    return true;
}
