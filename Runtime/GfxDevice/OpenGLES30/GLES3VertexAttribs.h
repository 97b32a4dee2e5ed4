#pragma once
// The vertex attributes of every OpenGL ES 3.0 draw: locations 0 to 10 fed from client memory or
// buffers, and the process-wide record of what GL holds for them (the attribute arrays enabled, each
// location's pointer, the array and index buffers bound), so that a draw makes only the calls for
// what changes.

#include <cstdint>

struct GLES3VertexAttribSetup
{
    static constexpr int kLocations = 11;

    struct Attribute
    {
        uintptr_t pointer; // an address in client memory, or an offset into the buffer
        uint8_t format;    // 0 float, 1 half, 2 unsigned byte, 3 byte
        uint8_t count;
        uint16_t stride;

        bool operator==(const Attribute&) const = default;
    };

    // Only the locations in enabledMask have entries: a draw builds one of these every time, and
    // clearing the arrays cost more than filling the few locations it feeds.
    uint32_t enabledMask = 0;
    unsigned buffers[kLocations];
    Attribute attributes[kLocations];

    void Set(int location, unsigned buffer, uintptr_t pointer, int format, int count, int stride);
};

// Enables, points and disables the arrays; bytes on locations other than 0 are normalised. A
// location already pointed at the same buffer and layout is left alone.
void GLES3ApplyVertexAttribSetup(const GLES3VertexAttribSetup& setup);
// Disables every array the device can have; the record then holds none, and no pointer or buffer
// binding is known until the next one is made.
void GLES3ResetVertexAttribArrays();
uint32_t GLES3EnabledVertexAttribArrays();

// GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER bound through the record: no call when GL holds the
// name already. Everything of this device that binds either target goes through these.
void GLES3BindArrayBuffer(unsigned name);
void GLES3BindElementBuffer(unsigned name);
// The buffer is being deleted: GL drops every binding of it and may give its name to a new buffer,
// so nothing recorded of it may stand.
void GLES3ForgetBuffer(unsigned name);
