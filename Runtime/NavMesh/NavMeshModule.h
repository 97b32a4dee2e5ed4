#pragma once
// The navigation engine module: registers the class callbacks of its classes through the module table.

void AddNavMeshModule();
