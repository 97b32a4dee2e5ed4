#pragma once
// Programs in translated Metal shading-language text ("metal_vs" or another 8-character tag, one
// separator, then the text): compiled at run time into a library whose "xlatMtlMain" is the
// program, with fog variants patched into the text on first use. Constants are written into the
// device's constant ring; a parameter table whose writes would pass the program's constant block
// refuses the program.

#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/GpuProgram.h"

#include <string>
#include <vector>

struct BuiltinShaderParamValues;
struct ConstantBufferParams;
struct ValueParameter;

// The program's data, out of the polymorphic class for the reason GpuProgramState is.
struct GpuProgramMetalState
{
    // One step of writing a table's constants from a stream: a copy of float4s that follow each
    // other in the stream and in the block, one 16-byte entry converted to its type, a float
    // matrix copied whole when its count word is full, or another matrix or array written
    // element by element. The last two are counted: the stream moves past them by their count.
    // A table of copies and float matrices alone has one layout while every count word is full:
    // then each step reads from a place fixed from the stream's start.
    struct ConstantStreamStep
    {
        enum Kind : uint8_t
        {
            kCopy,
            kConvert,
            kFloatMatrix,
            kCounted,
        };
        Kind kind;
        uint32_t entry; // the first the step writes
        int32_t from;   // in the stream, from the end of the last counted entry before it
        int32_t to;     // in the block
        int32_t bytes;  // of a copy, or of a float matrix copied whole
        int32_t floats; // the most a counted entry's count word may give (ValueParameter::RequestedFloats)
        int32_t fullFrom; // in the stream, from its start, when every count word before is full
    };

    metal::Id m_Label = nullptr;
    metal::Id m_Functions[4] = {};
    std::string m_Source;
    uint32_t m_FailedFogModes = 0;
    // The steps of the table last written from a stream; revision 0 (the empty table) needs none.
    static constexpr size_t kStreamStepsAtMaking = 8;
    std::vector<ConstantStreamStep> m_StreamSteps;
    uint64_t m_StreamRevision = 0;
    int32_t m_StreamBytes = 0; // after the last counted entry
    bool m_StreamCopiesOnly = false; // every step a copy or a float matrix
    int32_t m_FullStreamBytes = 0;   // the constants' bytes when every count word is full
};

class GpuProgramMetal final : public GpuProgram, private GpuProgramMetalState
{
public:
    GpuProgramMetal(int programType);
    ~GpuProgramMetal() override;

    // Writes the constants of a prepared value stream and binds the stream's textures.
    void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* preparedValues) override;
    // Writes the constants from a value table (the fixed-function programs).
    void WriteConstantsFromValues(const GpuProgramParameters& parameters, const BuiltinShaderParamValues& values);
    // The function for a fog mode (0 none, 1 linear, 2 exp, 3 exp2); the unfogged one when the
    // variant cannot be built.
    metal::Id GetFogFunction(int fogMode);

    // Keeps the text, takes the type from its tag and loads "xlatMtlMain"; unsupported on failure.
    void SetSource(const std::string& source);
    // The text is read up to its terminator: a program's own text is passed past its tag in place.
    bool LoadFunction(const char* text, const char* entryName, int index);
    bool GetEntryPoint(metal::Id library, const char* entryName, int index);

    const std::string& GetSource() const { return m_Source; }
    uint32_t GetFailedFogModes() const { return m_FailedFogModes; }
    metal::Id GetFunction(int index) const { return m_Functions[index]; }
    void SetLabel(metal::Id label) { metal::Replace(m_Label, label); }
    metal::Id GetLabel() const { return m_Label; }

private:
    // Writes the stream's constants and leaves the stream at its first texture record; false when
    // the program is refused: a write of the table would pass its constant block (the program
    // becomes unsupported, with an error).
    bool WriteStreamConstants(const GpuProgramParameters& parameters, const uint8_t*& stream);
    // Checks every entry of the table against the block once, and keeps its steps under revision.
    bool PlanStreamWrites(const ConstantBufferParams& block, uint64_t revision);
    // With copies only and every count word full: writes the steps as copies from their fixed places.
    bool WriteFullStreamCopies(uint8_t* base, const uint8_t*& stream) const;
    // Binds the stream's texture records, which follow its constants.
    void BindStreamTextures(const GpuProgramParameters& parameters, const uint8_t* stream);
    bool RefuseConstant(const ValueParameter& entry, int32_t blockBytes);
    metal::Id CreateFogVariant(int fogMode);
};

// Never null: check IsSupported.
GpuProgramMetal* CreateGpuProgramMetal(const std::string& source);
// The whole text (no tag), or a library; null when the entry point is missing.
GpuProgramMetal* CreateGpuProgramMetalFromSource(int programType, const std::string& source, const char* entryName);
GpuProgramMetal* CreateGpuProgramMetalFromLibrary(int programType, metal::Id library, const char* entryName);
// A compiled library (owned) or nil; errors and warnings are printed with the source.
metal::Id MetalCompileLibrary(const char* source);
bool MetalPatchVertexFog(std::string& text, int fogMode);
bool MetalPatchFragmentFog(std::string& text);
// Writes count components of a type (0 float, 1 int, 2 bool, 3 half, 4 short, above 4 int) and
// answers the bytes written.
int MetalWriteConstantValue(uint8_t* destination, int type, const float* values, int count);
// Bytes such a write takes.
int MetalConstantValueBytes(int type, int count);
