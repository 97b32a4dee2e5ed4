#pragma once
// The vertex attributes of every OpenGL ES 3.0 draw: locations 0 to 10 fed from client memory or
// buffers, and the process-wide record of the attribute arrays enabled, so that a draw enables or
// disables only what changes.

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
    };

    uint32_t enabledMask = 0;
    unsigned buffers[kLocations] = {};
    Attribute attributes[kLocations] = {};

    void Set(int location, unsigned buffer, uintptr_t pointer, int format, int count, int stride);
};

// Enables, points and disables the arrays; bytes on locations other than 0 are normalised.
void GLES3ApplyVertexAttribSetup(const GLES3VertexAttribSetup& setup);
// Disables every array the device can have; the record then holds none.
void GLES3ResetVertexAttribArrays();
uint32_t GLES3EnabledVertexAttribArrays();
