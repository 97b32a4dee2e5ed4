#pragma once
// The audio engine module: registers the class callbacks of its classes through the module table.

void AddAudioModule();
