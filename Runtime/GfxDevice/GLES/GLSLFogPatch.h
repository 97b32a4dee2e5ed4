#pragma once
// Fixed-function fog for GLSL programs written without it: fog code patched into copies of a
// program's vertex and fragment sources. The vertex stage computes a fog factor from clip-space
// depth; the fragment stage blends its final colour with the fog colour. With room for two more
// varyings the vertex stage also premultiplies the fog colour. Names are searched outside comments:
// a name that appears only in a comment is not the code's.

#include <cstddef>
#include <string>
#include <string_view>

// The uniforms the patched code reads: the fog parameters and the fog colour.
inline constexpr const char* kFogParamsUniformName = "_ovrin_FogParams";
inline constexpr const char* kFogColorUniformName = "_ovrin_FogColor";

// Edits both sources in place; true when both could be patched. Fog modes 1 to 3 add vertex fog
// code; other modes only the declarations and the fragment blend. On false either source may
// already be changed.
bool PatchGLSLForFog(std::string& vertex, std::string& fragment, int fogMode, bool twoVaryings);

// Whether the vertex source has room for two more varyings under maxVaryingVectors.
bool CanAddFogVarying(const std::string& vertex, int maxVaryingVectors);

// The number of a leading "#version" line, else 0.
int ParseGLSLVersion(const std::string& source, size_t start);
// The position after the leading preprocessor lines and blanks.
size_t FindGLSLBodyStart(const std::string& source, size_t start);
// A uniform name of an array: array size above 1, or a name ending in "[0]" (bracket).
bool IsGLSLArrayUniformName(const char* name, size_t length, int arraySize, bool* bracket);

// The first occurrence of text at or after start that is not inside a comment, or npos.
size_t FindGLSLOutsideComments(const std::string& source, std::string_view text, size_t start);
// Moves position past the next ';' and the line breaks after it; true when still inside the text.
bool SkipToNextStatement(const std::string& source, size_t& position);
