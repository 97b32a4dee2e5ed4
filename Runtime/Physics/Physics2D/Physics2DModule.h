#pragma once
// The physics 2D engine module: registers the class callbacks of its classes through the module table.

void AddPhysics2DModule();
