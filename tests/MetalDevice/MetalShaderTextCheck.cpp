/*
 * Runs clang++ over shading-language text as if it were C++ and returns its messages. The text is
 * written as program.metal beside a file named metal_stdlib that holds the prelude, so the text's
 * own include finds the prelude's declarations. MetalTextsSyntaxErrors joins its texts into one
 * and passes that to MetalTextSyntaxErrors. The machine that runs the tests needs clang++ on its
 * path.
 */
#include "tests/MetalDevice/MetalShaderTextCheck.h"

#include "tests/Support/TestSupport.h"

#include <fstream>

namespace ovrintest
{
namespace
{
// Stands in for <metal_stdlib>: the address-space and stage keywords vanish, vectors are structs
// with the members and swizzles the texts use.
const char* const kPrelude = R"(#pragma once
#define vertex
#define fragment
#define constant
#define device
#define thread
namespace metal {
struct half { half(); half(float); operator float() const; };
struct float2 { float x, y; float2& xy; float2(); float2(float); float2(float, float); float2(const float2&);
  float2& operator=(const float2&); };
struct float4;
struct float3 { float x, y, z; float2 xy; float3& xyz; float3(); float3(float); float3(float, float, float);
  explicit float3(const float4&); float3(const float3&); float3& operator=(const float3&); };
struct half3 { half x, y, z; half3(); half3(float); half3(float3); half3(half, half, half); };
struct float4 { float x, y, z, w, r, g, b, a; float3 xyz; float3 rgb; float3 aaa; float2 xy; float4& rgba; float4& aaaa;
  float4(); float4(float); float4(float, float, float, float); float4(float3, float); float4(float2, float, float);
  float4(const float4&); float4& operator=(const float4&); };
struct half4 { half x, y, z, w; half3 rgb; half4(); half4(float); half4(float4); half4(half3, half); };
struct float3x3 { float3x3(); };
struct float4x4 { float4x4(); float4 operator[](int) const; };
float4 operator*(float4x4, float4); float4 operator*(float4, float4); float4 operator+(float4, float4);
float4 operator-(float4, float4); float4 operator*(float4, float); float3 operator*(float3, float3);
float3 operator*(float3, float); float3 operator*(float, float3); float3& operator*=(float3&, float);
float3& operator+=(float3&, float3); float2 operator*(float2, float); float2 operator+(float2, float2);
float2 operator/(float2, float);
float3 operator+(float3, float3); float3 operator-(float3, float3); float3 operator-(float3);
half4 operator*(half4, half4); half4 operator+(half4, half4); half4 operator-(half4, half4);
half4 operator*(half4, half); half3 operator*(half3, half3); half3 operator+(half3, half3);
float saturate(float); half saturate(half); float3 saturate(float3); float4 saturate(float4); half4 saturate(half4);
float exp2(float); float dot(float3, float3); float3 normalize(float3); float4 normalize(float4); float3 reflect(float3, float3);
float max(float, float); float min(float, float); float pow(float, float); float length(float3); float sqrt(float);
float rsqrt(float); float clamp(float, float, float); float3 clamp(float3, float, float); float4 clamp(float4, float, float);
half3 mix(half3, half3, half); half4 mix(half4, half4, half4);
float mix(float, float, float); float3 mix(float3, float3, float); float4 mix(float4, float4, float);
void discard_fragment();
template <class T> struct sample_of;
template <> struct sample_of<half> { using type = half4; };
template <> struct sample_of<float> { using type = float4; };
enum class access { sample };
template <class T, access A = access::sample> struct texture2d { typename sample_of<T>::type sample(struct sampler, float2) const; };
template <class T, access A = access::sample> struct texturecube { typename sample_of<T>::type sample(struct sampler, float3) const; };
struct sampler {};
}
)";
}

std::string MetalTextSyntaxErrors(const std::string& text)
{
    TemporaryFolder folder;
    // The file has no extension because the texts include metal_stdlib by that bare name. Each
    // stream is a temporary, closed at the end of its statement, so both files are complete before
    // the compiler reads them.
    std::ofstream(folder.File("metal_stdlib")) << kPrelude;
    std::ofstream(folder.File("program.metal")) << text;
    int status = 0;
    // The -x c++ option makes clang disregard the .metal extension, and unknown attributes are
    // silenced because C++ does not know Metal's own. Diagnostics go to stderr, so 2>&1 brings
    // them into the output.
    const std::string output = RunCommandOutput("clang++ -x c++ -std=c++17 -fsyntax-only -Wno-unknown-attributes -I " +
                                                    folder.Path() + " " + folder.File("program.metal") + " 2>&1",
                                                &status);
    // Warnings alone leave the status at 0 and are dropped. The exit code is added so that a
    // failure with no output still gives a non-empty result.
    return status == 0 ? "" : output + "(exit " + std::to_string(status) + ")";
}

std::string MetalTextsSyntaxErrors(const std::vector<std::string>& texts)
{
    // Placed once, ahead of the namespaces, so that the prelude's names are declared at global
    // scope. An empty list leaves just this line, which checks the prelude alone.
    const std::string include = "#include <metal_stdlib>\n";
    std::string joined = include;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        std::string text = texts[i];
        if (text.compare(0, include.size(), include) == 0)
            text.erase(0, include.size());
        // Separate namespaces let texts that define the same names sit in one file. The line break
        // before the closing brace keeps a trailing // comment from swallowing it.
        joined += "namespace text" + std::to_string(i) + " {\n" + text + "\n}\n";
    }
    return MetalTextSyntaxErrors(joined);
}
}
