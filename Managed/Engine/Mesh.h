#pragma once
// OvrinEngine.Mesh and OvrinEngine.BoneWeight (Mesh.tav): a mesh made or edited from scripts
// through its internal calls, and the four bone influences of one vertex.

#include "Managed/Engine/Mesh.tav.h"
