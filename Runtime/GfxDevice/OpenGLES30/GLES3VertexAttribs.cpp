/*
 * Sends GL only the differences between the attributes a draw asks for and a record of what GL was
 * last told. A draw fills a setup through Set, then GLES3ApplyVertexAttribSetup walks it against
 * s_Record and updates both GL and the record. Buffer binds share that record, so a bind made
 * around it would make later comparisons wrong.
 */
#include "Runtime/GfxDevice/OpenGLES30/GLES3VertexAttribs.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <GLES3/gl3.h>

#include <bit>

namespace
{
constexpr GLenum kComponentTypes[4] = {GL_FLOAT, GL_HALF_FLOAT, GL_UNSIGNED_BYTE, GL_BYTE};
// No name GL gives out: the binding is not known.
constexpr unsigned kUnknownBuffer = 0xFFFFFFFFu;

// What GL holds, as this device last set it.
struct BindingRecord
{
    uint32_t enabledArrays = 0;
    uint32_t pointedLocations = 0; // locations whose pointer below is what GL has
    unsigned arrayBuffer = kUnknownBuffer;
    unsigned elementBuffer = kUnknownBuffer;
    unsigned buffers[GLES3VertexAttribSetup::kLocations] = {};
    GLES3VertexAttribSetup::Attribute attributes[GLES3VertexAttribSetup::kLocations] = {};
};
BindingRecord s_Record;

void BindBuffer(GLenum target, unsigned& bound, unsigned name)
{
    if (bound == name)
        return;
    glBindBuffer(target, name);
    bound = name;
}
}

// The location must be 0 to 10, and a second call for it replaces the first. Format and count are
// stored in 8 bits and the stride in 16, so larger values would be cut.
void GLES3VertexAttribSetup::Set(int location, unsigned buffer, uintptr_t pointer, int format, int count, int stride)
{
    enabledMask |= 1u << location;
    buffers[location] = buffer;
    attributes[location] = {pointer, static_cast<uint8_t>(format), static_cast<uint8_t>(count),
                            static_cast<uint16_t>(stride)};
}

void GLES3ApplyVertexAttribSetup(const GLES3VertexAttribSetup& setup)
{
    BindingRecord& record = s_Record;
    // Only the locations enabled before or after have anything to do, in ascending order.
    for (uint32_t touched = setup.enabledMask | record.enabledArrays; touched != 0; touched &= touched - 1)
    {
        // With locations 0 and 2 enabled before (binary 101) and 1 and 2 wanted (110), the loop
        // visits 0, 1 and 2: it disables 0, enables 1 and only compares the pointer of 2.
        const int location = std::countr_zero(touched);
        const uint32_t bit = 1u << location;
        if ((setup.enabledMask & bit) == 0)
        {
            if (record.enabledArrays & bit)
                glDisableVertexAttribArray(static_cast<GLuint>(location));
            // The pointer record stays, because disabling an array leaves its pointer in GL;
            // enabling it again with the same layout needs no new pointer call.
            continue;
        }
        if ((record.enabledArrays & bit) == 0)
            glEnableVertexAttribArray(static_cast<GLuint>(location));
        const GLES3VertexAttribSetup::Attribute& attribute = setup.attributes[location];
        if ((record.pointedLocations & bit) != 0 && record.buffers[location] == setup.buffers[location] &&
            record.attributes[location] == attribute)
            continue;
        // glVertexAttribPointer captures the array buffer bound at the time of the call, so the
        // bind must come first.
        GLES3BindArrayBuffer(setup.buffers[location]);
        // An unsigned byte of 255 reaches the shader as 1.0, but as 255.0 at location 0.
        const bool normalized = (attribute.format == 2 || attribute.format == 3) && location != 0;
        glVertexAttribPointer(static_cast<GLuint>(location), attribute.count, kComponentTypes[attribute.format & 3],
                              normalized ? GL_TRUE : GL_FALSE, attribute.stride,
                              reinterpret_cast<const void*>(attribute.pointer));
        record.pointedLocations |= bit;
        record.buffers[location] = setup.buffers[location];
        record.attributes[location] = attribute;
    }
    record.enabledArrays = setup.enabledMask;
}

void GLES3ResetVertexAttribArrays()
{
    s_Record = BindingRecord();
    const int count = GetGraphicsCaps().glesMaxVertexAttribs;
    for (int location = 0; location < count; ++location)
        glDisableVertexAttribArray(static_cast<GLuint>(location));
}

uint32_t GLES3EnabledVertexAttribArrays()
{
    return s_Record.enabledArrays;
}

void GLES3BindArrayBuffer(unsigned name)
{
    BindBuffer(GL_ARRAY_BUFFER, s_Record.arrayBuffer, name);
}

void GLES3BindElementBuffer(unsigned name)
{
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s_Record.elementBuffer, name);
}

void GLES3ForgetBuffer(unsigned name)
{
    if (name == 0)
        return;
    BindingRecord& record = s_Record;
    if (record.arrayBuffer == name)
        record.arrayBuffer = kUnknownBuffer;
    if (record.elementBuffer == name)
        record.elementBuffer = kUnknownBuffer;
    // Clearing the pointed bit is enough: the next draw using the location points it again, even
    // if a new buffer has the same name and layout.
    for (int location = 0; location < GLES3VertexAttribSetup::kLocations; ++location)
        if (record.buffers[location] == name)
            record.pointedLocations &= ~(1u << location);
}
