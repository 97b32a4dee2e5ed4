/*
 * Turns one combined shader text into a source per stage and, once a program is linked, turns what
 * GL reports about its uniforms into entries of a parameter table. The work falls on either side
 * of the link: splitting, the precision line and attribute binding come before it, because GL
 * applies attribute bindings at the next link. Reading the uniforms needs the linked program,
 * which must be current when samplers are assigned. That reading sorts each uniform by GL type,
 * translates light names to engine names and registers arrays element by element.
 */
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"

#include "Runtime/GfxDevice/GLES/GLSLFogPatch.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <map>

// Rows run in ascending location order, so on a device with too few attributes the lower rows are
// already bound when binding stops. The shader input is the location plus 1 in the first three
// rows and plus 2 for the texture coordinates; the tangent search in BindGLSLVertexAttributes
// relies on that plus 2.
const GLSLVertexAttribute kGLSLVertexAttributes[kGLSLVertexAttributeCount] = {
    {"_glesVertex", 0, "Vertex", 1},
    {"_glesColor", 1, "Color", 2},
    {"_glesNormal", 2, "Normal", 3},
    {"_glesMultiTexCoord0", 3, "TexCoord", 5},
    {"_glesMultiTexCoord1", 4, "TexCoord1", 6},
    {"_glesMultiTexCoord2", 5, "TexCoord2", 7},
    {"_glesMultiTexCoord3", 6, "TexCoord3", 8},
    {"_glesMultiTexCoord4", 7, "TexCoord4", 9},
    {"_glesMultiTexCoord5", 8, "TexCoord5", 10},
    {"_glesMultiTexCoord6", 9, "TexCoord6", 11},
    {"_glesMultiTexCoord7", 10, "TexCoord7", 12},
};

namespace
{
constexpr int kTangentChannel = 5;
constexpr int kMaxUniformArraySize = 99;
// Size of the stack buffers names are read into; GL cuts a longer name to fit and still terminates
// it.
constexpr GLsizei kMaxGLSLName = 1024;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Matches do not overlap, since each search resumes past the whole previous one. The word must not
// be empty, or the search would never move on.
int CountOccurrences(const std::string& text, const char* word)
{
    int count = 0;
    size_t length = std::strlen(word);
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + length))
        ++count;
    return count;
}

// Built on the first call and shared afterwards. GL reports each member of a struct array under
// its full name, such as _glesLightSource[2].diffuse, so the keys are spelled out whole. Adding
// the light number needs the four constants of each kind to be consecutive.
const std::map<std::string, std::string>& BuiltinUniformNames()
{
    static const std::map<std::string, std::string> names = [] {
        std::map<std::string, std::string> table;
        for (int light = 0; light < 4; ++light)
        {
            std::string source = "_glesLightSource[" + std::to_string(light) + "].";
            table[source + "diffuse"] = BuiltinShaderVectorName(kShaderVecLightColor0 + light);
            table[source + "position"] = BuiltinShaderVectorName(kShaderVecLightPosition0 + light);
            table[source + "spotDirection"] = BuiltinShaderVectorName(kShaderVecSpotDirection0 + light);
            table[source + "atten"] = BuiltinShaderVectorName(kShaderVecLightAtten0 + light);
        }
        table["_glesLightModel.ambient"] = BuiltinShaderVectorName(kShaderVecLightModelAmbient);
        return table;
    }();
    return names;
}

// How a GL uniform type is registered: vector columns (1 to 4) of a value type, a square matrix,
// a texture dimension, or nothing.
struct UniformKind
{
    enum What
    {
        kNone,
        kVector,
        kMatrix,
        kTexture,
    } what = kNone;
    int type = 0; // 0 float, 1 int, 2 bool
    int size = 0; // columns, matrix order or texture dimension
};

// A type without a case, such as a 2x2 matrix or an unsigned integer, comes back as kNone and its
// uniform gets no parameter. For textures, size 4 stands for a cube map, and shadow samplers count
// as their plain kind.
UniformKind KindOf(GLenum type)
{
    switch (type)
    {
    case GL_FLOAT: return {UniformKind::kVector, 0, 1};
    case GL_FLOAT_VEC2: return {UniformKind::kVector, 0, 2};
    case GL_FLOAT_VEC3: return {UniformKind::kVector, 0, 3};
    case GL_FLOAT_VEC4: return {UniformKind::kVector, 0, 4};
    case GL_INT: return {UniformKind::kVector, 1, 1};
    case GL_INT_VEC2: return {UniformKind::kVector, 1, 2};
    case GL_INT_VEC3: return {UniformKind::kVector, 1, 3};
    case GL_INT_VEC4: return {UniformKind::kVector, 1, 4};
    case GL_BOOL: return {UniformKind::kVector, 2, 1};
    case GL_BOOL_VEC2: return {UniformKind::kVector, 2, 2};
    case GL_BOOL_VEC3: return {UniformKind::kVector, 2, 3};
    case GL_BOOL_VEC4: return {UniformKind::kVector, 2, 4};
    case GL_FLOAT_MAT3: return {UniformKind::kMatrix, 0, 3};
    case GL_FLOAT_MAT4: return {UniformKind::kMatrix, 0, 4};
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW: return {UniformKind::kTexture, 0, 2};
    case GL_SAMPLER_3D: return {UniformKind::kTexture, 0, 3};
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW: return {UniformKind::kTexture, 0, 4};
    default: return {};
    }
}

// The location is a GL uniform location when constantBuffer is -1, and otherwise a byte offset
// inside that block.
void Register(GpuProgramParameters& parameters, const UniformKind& kind, int location,
              const std::string& name, int constantBuffer, PropertyUsageSet* usage, bool assignSamplers)
{
    switch (kind.what)
    {
    case UniformKind::kVector:
        parameters.AddVectorParam(location, kind.type, kind.size, name.c_str(), constantBuffer, usage);
        break;
    case UniformKind::kMatrix:
        parameters.AddMatrixParam(location, 0, name.c_str(), kind.size, kind.size, constantBuffer, usage);
        break;
    case UniformKind::kTexture:
    {
        if (!assignSamplers)
            break;
        // The next unit is the number of textures already in the table, so with two present the
        // new sampler gets unit 2. glUniform1i writes to the program in use, which therefore has
        // to be the one being read. The table receives the unit, not the uniform location.
        int unit = static_cast<int>(parameters.GetTextureParams().Size());
        glUniform1i(location, unit);
        parameters.AddTextureParam(unit, -1, name.c_str(), kind.size, usage);
        break;
    }
    case UniformKind::kNone:
        break;
    }
}

// Old blocks are dropped first, so reading a table again does not add to them. Binding each block
// to the point with its own index lets one number serve as block index, binding point and the
// constant buffer its members are registered with.
void ReadBlocks(GLuint program, GpuProgramParameters& parameters)
{
    parameters.ClearConstantBuffers();
    GLint blocks = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint block = 0; block < blocks; ++block)
    {
        char name[kMaxGLSLName] = {};
        glGetActiveUniformBlockName(program, static_cast<GLuint>(block), kMaxGLSLName, nullptr, name);
        GLint size = 0;
        glGetActiveUniformBlockiv(program, static_cast<GLuint>(block), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        parameters.AddConstantBuffer(name, size, block);
        glUniformBlockBinding(program, static_cast<GLuint>(block), static_cast<GLuint>(block));
    }
}
}

// Depth starts at 1 after the marker; whichever of "#if" and "#endif" comes next raises or lowers
// it, and the section ends at 0. With one "#if" block nested inside, depth runs 1, 2, 1, 0 and the
// inner pair stays in the section. Searching for "#if" also finds "#ifdef" and "#ifndef", but not
// "#endif".
bool ExtractGLSLSection(std::string& section, const char* name, const std::string& source, std::string* remainder)
{
    section.clear();
    const std::string marker = std::string("#ifdef ") + name;
    size_t markerStart = source.find(marker);
    if (markerStart == std::string::npos)
        return false;
    size_t start = markerStart + marker.size();
    size_t scan = start;
    int depth = 1;
    while (true)
    {
        size_t endif = source.find("#endif", scan);
        if (endif == std::string::npos)
            return false;
        size_t nestedIf = source.find("#if", scan);
        if (nestedIf != std::string::npos && nestedIf < endif)
        {
            ++depth;
            scan = nestedIf + 1;
            continue;
        }
        if (--depth == 0)
        {
            section = source.substr(start, endif - start);
            if (remainder != nullptr)
            {
                // The extra 1 removes the line break after "#endif". When the block ends the text
                // there is no such character, and the minimum keeps substr from throwing on a
                // position past the end.
                size_t after = std::min(endif + std::strlen("#endif") + 1, source.size());
                *remainder = source.substr(0, markerStart) + source.substr(after);
            }
            return true;
        }
        scan = endif + 1;
    }
}

// The fragment block is searched for in what is left after the vertex block is cut, so the shared
// part loses both. A missing block removes and adds nothing: a text without markers comes out
// whole in both stages.
void SplitGLSLSource(const std::string& source, std::string& vertex, std::string& fragment)
{
    std::string shared = source;
    std::string vertexPart, fragmentPart;
    ExtractGLSLSection(vertexPart, "VERTEX", source, &shared);
    std::string rest = shared;
    ExtractGLSLSection(fragmentPart, "FRAGMENT", rest, &shared);
    vertex = shared + vertexPart;
    fragment = shared + fragmentPart;
}

// "#version" has to come before any other code and "#extension" lines before ordinary statements,
// so the precision goes after them: at position 13 for "#version 100" and a line break. The scan
// stops at anything but blanks and directives, a comment included. A precision statement further
// down still overrides this one.
std::string InsertGLSLDefaultPrecision(const std::string& fragment, bool highp)
{
    size_t at = 0;
    while (at < fragment.size())
    {
        if (IsBlank(fragment[at]))
            ++at;
        else if (fragment[at] == '#')
        {
            while (at < fragment.size() && fragment[at] != '\n' && fragment[at] != '\r')
                ++at;
        }
        else
            break;
    }
    std::string text = fragment;
    text.insert(at, highp ? "precision highp float;\n" : "precision mediump float;\n");
    return text;
}

// Has to run before the program is linked, or the locations wait for another link.
bool BindGLSLVertexAttributes(const std::string& vertex, VertexChannelAssigns& channels, unsigned program,
                              int maxVertexAttribs)
{
    for (const GLSLVertexAttribute& attribute : kGLSLVertexAttributes)
    {
        if (vertex.find(attribute.name) == std::string::npos)
            continue;
        if (attribute.location >= maxVertexAttribs)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        glBindAttribLocation(program, static_cast<GLuint>(attribute.location), attribute.name);
        // A semantic without a built-in channel still gets its location, but no mesh channel to
        // feed it.
        int channel = FindBuiltinNameIndex(attribute.semantic);
        if (channel >= 0)
            channels.Bind(channel, attribute.shaderInput);
    }
    // The tangent has no table row and borrows the first free input from TexCoord2 to TexCoord6,
    // where 0xFF marks a free one. If the shader uses TexCoord2, input 7 is taken and the tangent
    // goes to input 8, location 6. The table loop must come first, as it claims the inputs the
    // shader names. One mention is not enough; a declaration and a use make two.
    if (CountOccurrences(vertex, "TANGENT") >= 2)
    {
        for (int input = 7; input <= 11; ++input)
        {
            if (channels.channelForTarget[input] != 0xFF)
                continue;
            channels.Bind(kTangentChannel, input);
            glBindAttribLocation(program, static_cast<GLuint>(input - 2), "_glesTANGENT");
            break;
        }
    }
    return true;
}

// The source must be linked already, since only then does it have active attributes; the
// destination takes the locations at its next link. Vertex data set up for one program then fits
// the other.
void CopyGLSLAttributeLocations(unsigned destination, unsigned source)
{
    GLint count = 0;
    glGetProgramiv(source, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(source, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
        GLint location = glGetAttribLocation(source, name);
        // Built-in inputs such as gl_VertexID report -1 and cannot be bound.
        if (location >= 0)
            glBindAttribLocation(destination, static_cast<GLuint>(location), name);
    }
}

std::string GLSLUniformEngineName(const std::string& glslName)
{
    const auto& names = BuiltinUniformNames();
    auto found = names.find(glslName);
    return found != names.end() ? found->second : glslName;
}

// Apart from the constant buffers nothing is cleared here, so a caller refilling a table has to
// empty it first.
void FillGLSLUniformParams(unsigned program, GpuProgramParameters& parameters, PropertyUsageSet* usage,
                           bool assignSamplers, bool uniformBuffers)
{
    if (uniformBuffers)
        ReadBlocks(program, parameters);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char buffer[kMaxGLSLName] = {};
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), kMaxGLSLName, &length, &arraySize, &type, buffer);
        std::string name(buffer, static_cast<size_t>(std::max<GLsizei>(length, 0)));
        // The fog uniforms of patched programs and GL's own built-ins get no table entry; rfind
        // from position 0 tests for the prefix alone.
        if (name == kFogParamsUniformName || name == kFogColorUniformName || name.rfind("gl_", 0) == 0)
            continue;
        UniformKind kind = KindOf(type);
        if (kind.what == UniformKind::kNone)
            continue;

        int location = glGetUniformLocation(program, name.c_str());
        int constantBuffer = -1;
        GLint arrayStride = 0;
        if (location == -1 && uniformBuffers)
        {
            // A block member: its place is a byte offset inside its block.
            const GLuint index = static_cast<GLuint>(i);
            GLint offset = 0, block = -1;
            glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
            glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_ARRAY_STRIDE, &arrayStride);
            location = offset;
            constantBuffer = block;
        }

        bool bracket = false;
        if (!IsGLSLArrayUniformName(name.c_str(), name.size(), arraySize, &bracket))
        {
            Register(parameters, kind, location, GLSLUniformEngineName(name), constantBuffer, usage,
                     assignSamplers);
            continue;
        }
        // Elements past the limit are dropped after the error: an array of 120 registers elements
        // 0 to 98.
        if (arraySize > kMaxUniformArraySize)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            arraySize = kMaxUniformArraySize;
        }
        // Cuts the three characters of "[0]", so _Weights[0] of size 3 is registered as _Weights0,
        // _Weights1 and _Weights2.
        std::string base = bracket ? name.substr(0, name.size() - 3) : name;
        for (int element = 0; element < arraySize; ++element)
        {
            std::string digits = std::to_string(element);
            // In a block an element lies at the array's offset plus index times stride: offset 32
            // and stride 16 put element 2 at 64. Elsewhere each element is looked up by name, as
            // GL does not promise consecutive locations.
            int elementLocation = constantBuffer >= 0
                                      ? location + element * arrayStride
                                      : glGetUniformLocation(program, (base + "[" + digits + "]").c_str());
            Register(parameters, kind, elementLocation, base + digits, constantBuffer, usage,
                     assignSamplers);
        }
    }
}
