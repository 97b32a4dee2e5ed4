#pragma once
// The physics engine module: registers the class callbacks of its classes through the module table.

void AddPhysicsModule();
