/*
 * Answers channel lookups by scanning the list in order, and removes channels whose stored ranges
 * do not fit the arrays they point into.
 */
#include "Runtime/MeshTexture/Mesh/BlendShapeData.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>

void BlendShapeData::Clear()
{
    vertices.clear();
    shapes.clear();
    channels.clear();
    fullWeights.clear();
}

int BlendShapeData::GetChannelIndex(const std::string& name) const
{
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].name == name)
            return int(i);
    return -1;
}

int BlendShapeData::GetChannelIndexByHash(uint32_t nameHash) const
{
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].nameHash == nameHash)
            return int(i);
    return -1;
}

const std::string& BlendShapeData::GetChannelName(int index) const
{
    // Static, so that the reference returned for a bad index stays valid after the call.
    static const std::string empty;
    return index >= 0 && size_t(index) < channels.size() ? channels[size_t(index)].name : empty;
}

void BlendShapeData::DropChannelsOutsideData(uint32_t vertexCount, const char* meshName)
{
    // The end is summed in 64 bits so that large stored values cannot wrap round and pass. With
    // frameIndex 2 and frameCount 3 it is 5, so shapes and fullWeights must both hold at least
    // five entries before the loop reads a frame.
    auto outsideData = [&](const MeshBlendShapeChannel& channel) {
        const int64_t end = int64_t(channel.frameIndex) + channel.frameCount;
        if (channel.frameIndex < 0 || channel.frameCount < 0 || end > int64_t(shapes.size()) ||
            end > int64_t(fullWeights.size()))
            return true;
        for (int64_t f = channel.frameIndex; f < end; ++f)
        {
            const MeshBlendShape& frame = shapes[size_t(f)];
            if (uint64_t(frame.firstVertex) + frame.vertexCount > vertices.size())
                return true;
            for (uint32_t r = frame.firstVertex; r < frame.firstVertex + frame.vertexCount; ++r)
                if (vertices[r].index >= vertexCount)
                    return true;
        }
        return false;
    };
    // The surviving channels keep their order, and shapes, vertices and fullWeights are left
    // alone, so each frameIndex still points at the right frames.
    const auto kept = std::remove_if(channels.begin(), channels.end(), [&](const MeshBlendShapeChannel& channel) {
        if (!outsideData(channel))
            return false;
        ErrorStringFormat("The blend shape '%s' of the mesh '%s' reaches outside its data and is dropped",
                          channel.name.c_str(), meshName);
        return true;
    });
    channels.erase(kept, channels.end());
}
