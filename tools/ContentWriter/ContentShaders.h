#pragma once
// The shader texts of the content folder (tools/ContentWriter/Shaders), compiled into the writers.

// The text of the file of that name ("Internal-ErrorShader.shader"), or null.
const char* FindContentShaderText(const char* fileName);
