#pragma once
// The animation engine module: registers the class callbacks of its classes through the module table.

void AddAnimationModule();
