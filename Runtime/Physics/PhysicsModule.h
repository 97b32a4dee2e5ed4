#pragma once
// The physics engine module: registers its classes through the module table, in their fixed order,
// and owns the engine's IPhysics.

void AddPhysicsModule();
// Makes the module's IPhysics and registers it; unregisters and deletes it (the physics manager's
// class initialisation and clean-up call them).
void CreatePhysicsModule();
void DestroyPhysicsModule();
