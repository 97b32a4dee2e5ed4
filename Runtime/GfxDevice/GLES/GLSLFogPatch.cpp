#include "Runtime/GfxDevice/GLES/GLSLFogPatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// The scans step through texts by pointer: the fuzzers' instrumentation traces every integer
// compare (the characters', whose values guide it) but not pointer compares, which here are only
// the scans' own bounds and would otherwise be most of the traced calls.

// The control spaces tab to carriage return are one range.
bool IsGLSLSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

const char* SkipSpace(const char* cursor, const char* end)
{
    while (cursor != end && IsGLSLSpace(*cursor))
        ++cursor;
    return cursor;
}

size_t SkipSpace(const std::string& source, size_t position)
{
    if (position >= source.size())
        return position;
    const char* const begin = source.data();
    return static_cast<size_t>(SkipSpace(begin + position, begin + source.size()) - begin);
}

// Where a comment that starts at cursor (inside source) ends (the character after it), or cursor
// itself when none starts there.
const char* SkipComment(const std::string& source, const char* cursor)
{
    const char* const end = source.data() + source.size();
    if (cursor + 1 == end || cursor[0] != '/')
        return cursor;
    const size_t position = static_cast<size_t>(cursor - source.data());
    if (cursor[1] == '/')
    {
        size_t lineEnd = source.find('\n', position + 2);
        return lineEnd == std::string::npos ? end : source.data() + lineEnd;
    }
    if (cursor[1] == '*')
    {
        size_t commentEnd = source.find("*/", position + 2);
        return commentEnd == std::string::npos ? end : source.data() + commentEnd + 2;
    }
    return cursor;
}

// The first c at or after cursor, or end.
const char* FindCharacter(const char* cursor, const char* end, char c)
{
    const void* hit = std::memchr(cursor, c, static_cast<size_t>(end - cursor));
    return hit != nullptr ? static_cast<const char*>(hit) : end;
}

// Walks source once, calling found(position) at each occurrence of text outside comments from start
// on; found answers where the walk resumes, or npos to stop, and leaves source as it is. Comments
// that begin before start still hide what lies inside them. One walk for all occurrences: a search
// from the top for each made long texts quadratic.
// The walk jumps from one character that may begin a comment or the text to the next (the next
// of each is kept until the walk passes it), so the characters between are not visited one by one.
template <typename Found>
void WalkOutsideComments(const std::string& source, std::string_view text, size_t start, Found&& found)
{
    if (text.empty())
        return;
    const char* const begin = source.data();
    const char* const end = begin + source.size();
    const char* const from = begin + std::min(start, source.size());
    // Null until first searched.
    const char* nextSlash = nullptr;
    const char* nextFirst = nullptr;
    for (const char* cursor = begin; cursor != end;)
    {
        if (nextSlash == nullptr || nextSlash < cursor)
            nextSlash = FindCharacter(cursor, end, '/');
        if (nextFirst == nullptr || nextFirst < cursor)
            nextFirst = FindCharacter(cursor, end, text[0]);
        cursor = std::min(nextSlash, nextFirst);
        if (cursor == end)
            return;
        // Only at a slash may a comment begin; the stop is at the text's first character when it
        // is the next one found, and a one-character text has matched there.
        const char* after = cursor == nextSlash ? SkipComment(source, cursor) : cursor;
        if (after != cursor)
        {
            cursor = after;
            continue;
        }
        if (cursor >= from && cursor == nextFirst &&
            (text.size() == 1 ||
             (static_cast<size_t>(end - cursor) >= text.size() && std::memcmp(cursor, text.data(), text.size()) == 0)))
        {
            const size_t resume = found(static_cast<size_t>(cursor - begin));
            if (resume >= source.size())
                return;
            cursor = begin + resume;
            continue;
        }
        ++cursor;
    }
}

// The last occurrence of c outside comments, or npos.
size_t FindLastOutsideComments(const std::string& source, char c)
{
    size_t last = std::string::npos;
    WalkOutsideComments(source, std::string_view(&c, 1), 0,
                        [&last](size_t position)
                        {
                            last = position;
                            return position + 1;
                        });
    return last;
}

// Replaces every occurrence outside comments from start on; the search resumes after each
// occurrence. The text is built once: replacing in place moved the rest of it for each. The new
// text keeps the room the caller reserved for later inserts.
void ReplaceAllOutsideComments(std::string& source, std::string_view search, std::string_view replacement,
                               size_t start)
{
    std::string replaced;
    size_t copied = 0;
    WalkOutsideComments(source, search, start,
                        [&](size_t position)
                        {
                            if (copied == 0)
                                replaced.reserve(std::max(source.capacity(), source.size() + replacement.size()));
                            replaced.append(source, copied, position - copied).append(replacement);
                            copied = position + search.size();
                            return copied;
                        });
    if (copied == 0)
        return;
    replaced.append(source, copied, std::string::npos);
    source.swap(replaced);
}

// The last is GLSL ES 3.00's single output as the content shaders declare it
// ("out lowp vec4 _glesFragData;"), searched after the array form that it begins.
const char* const kFragmentOutputs[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]", "_glesFragColor",
                                        "_glesFragData"};

struct Declarations
{
    const char* vertex;
    const char* fragment;
};

// [two varyings][in/out spelling]
const Declarations kDeclarations[2][2] = {
    {
        {"uniform highp vec4 _ovrin_FogParams;\nvarying lowp float _ovrin_FogVar;\n",
         "uniform lowp vec4 _ovrin_FogColor;\nvarying lowp float _ovrin_FogVar;\n"},
        {"uniform highp vec4 _ovrin_FogParams;\nout lowp float _ovrin_FogVar;\n",
         "uniform lowp vec4 _ovrin_FogColor;\nin lowp float _ovrin_FogVar;\n"},
    },
    {
        {"uniform highp vec4 _ovrin_FogParams;\nuniform lowp vec4 _ovrin_FogColor;\nvarying lowp vec4 "
         "_ovrin_FogColorPreMul;\nvarying lowp vec4 _ovrin_FogVar;\n",
         "varying lowp vec4 _ovrin_FogColorPreMul;\nvarying lowp vec4 _ovrin_FogVar;\n"},
        {"uniform highp vec4 _ovrin_FogParams;\nuniform lowp vec4 _ovrin_FogColor;\nout lowp vec4 "
         "_ovrin_FogColorPreMul;\nout lowp vec4 _ovrin_FogVar;\n",
         "in lowp vec4 _ovrin_FogColorPreMul;\nin lowp vec4 _ovrin_FogVar;\n"},
    },
};

// [two varyings][mode - 1]
const char* const kVertexFogCode[2][3] = {
    {
        "  _ovrin_FogVar = clamp (_ovrin_FogParams.z * gl_Position.z + _ovrin_FogParams.w, 0.0, 1.0);\n",
        "  float _patchFog = _ovrin_FogParams.y * gl_Position.z;\n  _ovrin_FogVar = clamp (exp2(-_patchFog), 0.0, "
        "1.0);\n",
        "  float _patchFog = _ovrin_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  "
        "_ovrin_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
    },
    {
        "  _ovrin_FogVar = vec4(clamp (_ovrin_FogParams.z * gl_Position.z + _ovrin_FogParams.w, 0.0, 1.0)); "
        "_ovrin_FogVar.a = 1.0;\n  _ovrin_FogColorPreMul = _ovrin_FogColor * (vec4(1.0)-_ovrin_FogVar);\n",
        "  float _patchFog = _ovrin_FogParams.y * gl_Position.z;\n  _ovrin_FogVar = vec4(clamp (exp2(-_patchFog), "
        "0.0, 1.0)); _ovrin_FogVar.a = 1.0;\n  _ovrin_FogColorPreMul = _ovrin_FogColor * "
        "(vec4(1.0)-_ovrin_FogVar);\n",
        "  float _patchFog = _ovrin_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  "
        "_ovrin_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _ovrin_FogVar.a = 1.0;\n  "
        "_ovrin_FogColorPreMul = _ovrin_FogColor * (vec4(1.0)-_ovrin_FogVar);\n",
    },
};
}

size_t FindGLSLOutsideComments(const std::string& source, std::string_view text, size_t start)
{
    size_t first = std::string::npos;
    WalkOutsideComments(source, text, start,
                        [&first](size_t position)
                        {
                            first = position;
                            return std::string::npos;
                        });
    return first;
}

bool SkipToNextStatement(const std::string& source, size_t& position)
{
    size_t semicolon = source.find(';', position);
    if (semicolon == std::string::npos)
    {
        position = source.size();
        return false;
    }
    position = semicolon + 1;
    while (position < source.size() && (source[position] == '\n' || source[position] == '\r'))
        ++position;
    return position < source.size();
}

int ParseGLSLVersion(const std::string& source, size_t start)
{
    size_t position = SkipSpace(source, start);
    if (position >= source.size() || source[position] != '#')
        return 0;
    position = SkipSpace(source, position + 1);
    if (source.compare(position, 7, "version") != 0)
        return 0;
    position = SkipSpace(source, position + 7);
    return std::atoi(source.c_str() + position);
}

size_t FindGLSLBodyStart(const std::string& source, size_t start)
{
    if (start >= source.size())
        return source.size();
    const char* const begin = source.data();
    const char* const end = begin + source.size();
    const char* cursor = begin + start;
    for (;;)
    {
        cursor = SkipSpace(cursor, end);
        if (cursor == end)
            return source.size();
        if (*cursor != '#')
            return static_cast<size_t>(cursor - begin);
        while (cursor != end && *cursor != '\n' && *cursor != '\r')
            ++cursor;
    }
}

bool IsGLSLArrayUniformName(const char* name, size_t length, int arraySize, bool* bracket)
{
    bool endsInBracket = length >= 4 && std::strncmp(name + length - 3, "[0]", 3) == 0;
    if (bracket != nullptr)
        *bracket = endsInBracket;
    return arraySize > 1 || endsInBracket;
}

bool CanAddFogVarying(const std::string& vertex, int maxVaryingVectors)
{
    int count = 0;
    WalkOutsideComments(vertex, "varying ", 0,
                        [&count](size_t position)
                        {
                            ++count;
                            return position + 7;
                        });
    return count + 2 <= maxVaryingVectors;
}

bool PatchGLSLForFog(std::string& vertex, std::string& fragment, int fogMode, bool twoVaryings)
{
    static const char kFragColorDeclaration[] = "\nlowp vec4 _patchFragColor;\n";
    static const char kBlendTwoVaryings[] = " = _patchFragColor * _ovrin_FogVar + _ovrin_FogColorPreMul;\n";
    static const char kBlendOneVarying[] =
        "\n  _patchFragColor.rgb = mix (_ovrin_FogColor.rgb, _patchFragColor.rgb, _ovrin_FogVar); ";
    static const char kBlendOneVaryingEnd[] = " = _patchFragColor;\n";
    size_t vertexBody = FindGLSLBodyStart(vertex, 0);
    size_t fragmentBody = FindGLSLBodyStart(fragment, 0);
    int version = twoVaryings ? ParseGLSLVersion(vertex, 0) : ParseGLSLVersion(fragment, 0);
    const Declarations& declarations = kDeclarations[twoVaryings ? 1 : 0][version > 149 ? 1 : 0];
    const char* fogCode =
        fogMode >= 1 && fogMode <= 3 ? kVertexFogCode[twoVaryings ? 1 : 0][fogMode - 1] : "";
    // Room for every insert up front: each insert that grows a text moves all of it.
    vertex.reserve(vertex.size() + std::strlen(declarations.vertex) + std::strlen(fogCode));
    fragment.reserve(fragment.size() + std::strlen(declarations.fragment) + sizeof(kFragColorDeclaration) +
                     sizeof(kBlendOneVarying) + sizeof(kBlendOneVaryingEnd) + 16);
    vertex.insert(vertexBody, declarations.vertex);
    fragment.insert(fragmentBody, declarations.fragment);

    size_t position = FindGLSLOutsideComments(vertex, "gl_Position", 0);
    if (position == std::string::npos || !SkipToNextStatement(vertex, position))
        return false;
    vertex.insert(position, fogCode);

    const char* output = nullptr;
    for (const char* candidate : kFragmentOutputs)
    {
        if (FindGLSLOutsideComments(fragment, candidate, 0) != std::string::npos)
        {
            output = candidate;
            break;
        }
    }
    if (output == nullptr)
        return false;
    size_t main = FindGLSLOutsideComments(fragment, "main", 0);
    size_t brace = main == std::string::npos ? std::string::npos : FindGLSLOutsideComments(fragment, "{", main);
    if (brace == std::string::npos)
        return false;
    fragment.insert(brace + 1, kFragColorDeclaration);
    ReplaceAllOutsideComments(fragment, output, "_patchFragColor", brace + 1);
    size_t end = FindLastOutsideComments(fragment, '}');
    if (end == std::string::npos || end <= brace)
        return false;
    // The blend's parts go in last first at one place, into the room reserved above: only the
    // short tail after it moves.
    const size_t blend = end - 1;
    if (twoVaryings)
        fragment.insert(blend, kBlendTwoVaryings).insert(blend, output).insert(blend, "\n  ");
    else
        fragment.insert(blend, kBlendOneVaryingEnd).insert(blend, output).insert(blend, kBlendOneVarying);
    return true;
}
