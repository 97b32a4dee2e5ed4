/*
 * Checks engine state values against fixed GL enum tables and builds the device's state objects
 * from them. Each translate function looks its value up in one table, and the make functions call
 * those translators on the fields of a descriptor. Depth and stencil objects keep the resulting
 * enums, while blend and raster objects hold the descriptor alone. A false result tells
 * FindOrInsertGLESState to log the refusal and cache nothing.
 */
#include "Runtime/GfxDevice/OpenGLES30/GLES3StateObjects.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <iterator>

namespace
{
// N is deduced from the table, so the bound follows it when entries are added. Comparison 8 gives
// GL_ALWAYS; 9 is refused and leaves out unwritten.
template <size_t N> bool Lookup(const uint32_t (&table)[N], int32_t index, uint32_t& out)
{
    if (index < 0 || static_cast<size_t>(index) >= N)
        return false;
    out = table[index];
    return true;
}

// The engine value is the position, so the order must not change: 0 and 1 both give GL_NEVER, 4
// gives GL_LEQUAL.
const uint32_t kComparisons[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const uint32_t kStencilOperations[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                       GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// Position 5 is GL_SRC_ALPHA and 10 is GL_ONE_MINUS_SRC_ALPHA, an order unrelated to the GL enum
// values.
const uint32_t kBlendFactors[] = {GL_ZERO,      GL_ONE,           GL_DST_COLOR,           GL_SRC_COLOR,
                                  GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA,
                                  GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
const uint32_t kBlendOperations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
}

bool TranslateGLES3Comparison(int32_t comparison, uint32_t& out)
{
    return Lookup(kComparisons, comparison, out);
}

bool TranslateGLES3StencilOperation(int32_t operation, uint32_t& out)
{
    return Lookup(kStencilOperations, operation, out);
}

bool TranslateGLES3BlendFactor(int32_t factor, uint32_t& out)
{
    return Lookup(kBlendFactors, factor, out);
}

bool TranslateGLES3BlendOperation(int32_t operation, uint32_t& out)
{
    return Lookup(kBlendOperations, operation, out);
}

bool MakeGLES3BlendState(const GfxBlendStateDescriptor& descriptor, DeviceBlendState& out)
{
    // The translations are dropped: the lookups serve as range checks, and the object keeps engine
    // values.
    uint32_t unused;
    for (int32_t factor : {descriptor.sourceColor, descriptor.destColor, descriptor.sourceAlpha, descriptor.destAlpha})
        if (!TranslateGLES3BlendFactor(factor, unused))
            return false;
    if (!TranslateGLES3BlendOperation(descriptor.colorOperation, unused) ||
        !TranslateGLES3BlendOperation(descriptor.alphaOperation, unused) ||
        !TranslateGLES3Comparison(descriptor.alphaTest, unused))
        return false;
    out.descriptor = descriptor;
    return true;
}

bool MakeGLES3DepthState(const GfxDepthStateDescriptor& descriptor, DeviceDepthState& out)
{
    // Copied before the check, so out is partly filled on false and must be discarded.
    out.descriptor = descriptor;
    return TranslateGLES3Comparison(descriptor.comparison, out.glComparison);
}

bool MakeGLES3StencilState(const GfxStencilStateDescriptor& descriptor, DeviceStencilState& out)
{
    out.descriptor = descriptor;
    // Stops at the first refused value, leaving the later enums unset.
    return TranslateGLES3Comparison(descriptor.frontComparison, out.frontFunction) &&
           TranslateGLES3StencilOperation(descriptor.frontFail, out.frontFail) &&
           TranslateGLES3StencilOperation(descriptor.frontDepthFail, out.frontDepthFail) &&
           TranslateGLES3StencilOperation(descriptor.frontPass, out.frontPass) &&
           TranslateGLES3Comparison(descriptor.backComparison, out.backFunction) &&
           TranslateGLES3StencilOperation(descriptor.backFail, out.backFail) &&
           TranslateGLES3StencilOperation(descriptor.backDepthFail, out.backDepthFail) &&
           TranslateGLES3StencilOperation(descriptor.backPass, out.backPass);
}

bool MakeGLES3RasterState(const GfxRasterStateDescriptor& descriptor, DeviceRasterState& out)
{
    out.descriptor = descriptor;
    return descriptor.cullMode >= 0 && descriptor.cullMode <= 2;
}

void ReportRefusedGLESStateDescriptor(const char* kind)
{
    ErrorStringFormat("A %s state descriptor holds a value outside its table", kind);
}
