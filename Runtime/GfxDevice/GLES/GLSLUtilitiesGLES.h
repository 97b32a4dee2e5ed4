#pragma once
// Preparing a combined GLSL text for compiling, and reading a linked program's uniforms into a
// parameter table. A text holds both stages: the vertex stage inside "#ifdef VERTEX" ... "#endif",
// the fragment stage inside "#ifdef FRAGMENT" ... "#endif", and a shared part outside both that
// goes in front of each. Attributes have fixed locations (0 position, 1 colour, 2 normal, 3 to 10
// texture coordinates 0 to 7) shared with the generated fixed-function programs.

#include <string>

class GpuProgramParameters;
struct PropertyUsageSet;
struct VertexChannelAssigns;

// One row of the attribute table.
struct GLSLVertexAttribute
{
    const char* name;
    int location;
    const char* semantic;
    int shaderInput; // the target in the channel assignments
};
inline constexpr int kGLSLVertexAttributeCount = 11;
extern const GLSLVertexAttribute kGLSLVertexAttributes[kGLSLVertexAttributeCount];

// The text between "#ifdef <name>" and its matching "#endif" (nested "#if" blocks kept). False,
// with an empty section and the remainder untouched, when the marker or its "#endif" is missing.
// The remainder (when given) is the source without the block and the line break after it.
bool ExtractGLSLSection(std::string& section, const char* name, const std::string& source, std::string* remainder);

// Splits a combined text into its vertex and fragment texts, the shared part in front of each.
void SplitGLSLSource(const std::string& source, std::string& vertex, std::string& fragment);

// The fragment text with a default float precision after its leading directives and blanks.
std::string InsertGLSLDefaultPrecision(const std::string& fragment, bool highp);

// Binds the attributes the vertex text names to their locations and records the mesh channels
// that feed them. False, after logging, at the first named attribute whose location the device
// lacks; the rows after it stay unbound.
bool BindGLSLVertexAttributes(const std::string& vertex, VertexChannelAssigns& channels, unsigned program,
                              int maxVertexAttribs);
// Gives the destination program the source program's attribute locations.
void CopyGLSLAttributeLocations(unsigned destination, unsigned source);

// The engine name of a uniform: the built-in name table's when the GLSL name is in it, else the
// GLSL name itself.
std::string GLSLUniformEngineName(const std::string& glslName);

// Reads the uniforms (and, with uniform buffers, the blocks, bound to points 0, 1, ...) of the
// current, linked program into the table. Arrays become one parameter per element; samplers get
// the next texture unit when assignSamplers.
void FillGLSLUniformParams(unsigned program, GpuProgramParameters& parameters, PropertyUsageSet* usage,
                           bool assignSamplers, bool uniformBuffers);
