#pragma once
// The terrain engine module: registers the class callbacks of its classes through the module table.

void AddTerrainModule();
