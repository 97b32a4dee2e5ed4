#pragma once
// The UI engine module: registers the class callbacks of its classes through the module table.

void RegisterUIModule();
