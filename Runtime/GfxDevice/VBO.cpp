// The shared parts of the vertex-buffer interface.

#include "Runtime/GfxDevice/VBO.h"

#include <algorithm>

bool VBOState::HasStreamWithMode(int mode) const
{
    for (int stream = 0; stream < kMaxStreams; ++stream)
        if (m_StreamModes[stream] == mode && m_Streams[stream].channelMask != 0)
            return true;
    return false;
}

int DynamicVBO::CopyQuadIndices(uint16_t* destination, int destinationBytes, const uint16_t* source, int quadCount)
{
    const int quads = std::min(destinationBytes / 12, quadCount);
    for (int quad = 0; quad < quads; ++quad)
    {
        const uint16_t* in = source + quad * 4;
        uint16_t* out = destination + quad * 6;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = in[0];
        out[4] = in[2];
        out[5] = in[3];
    }
    return std::max(quads, 0);
}
