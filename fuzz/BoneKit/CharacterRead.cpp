// Any bytes read as a bone character: a damaged one comes back without clips and with its fault
// named, a sound one plays each of its clips through long and short steps, its pose built as a mesh.
// A crash, a leak, or a character read back with a fault in it is a failure.

#include "Managed/BoneKit/Format/BoneCharacter.h"
#include "Managed/BoneKit/Format/BoneMesh.h"
#include "fuzz/Support/FuzzInput.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const bonekit::BoneCharacter character = bonekit::DecodeCharacter(data, size, error);
    fuzzinput::Require(error.empty() || character.clips.empty());
    fuzzinput::Require(bonekit::FindCharacterFault(character).empty());
    bonekit::BonePlayback playback(character);
    bonekit::BoneMeshBuilder mesher;
    bonekit::BoneMesh mesh;
    int fired = 0;
    const auto count = [&fired](const bonekit::BoneClip&, const bonekit::ClipTrigger&) { ++fired; };
    for (const bonekit::BoneClip& clip : character.clips)
    {
        playback.State(clip.name)->wrapMode = bonekit::WrapMode::Loop;
        fuzzinput::Require(playback.Play(clip.name));
        for (float step : {0.0f, 1.0f / 60, 0.2f, 3.0f, 1e9f})
        {
            playback.Advance(step, count);
            const float frame = playback.PoseFrame();
            fuzzinput::Require(frame >= 0 && frame <= static_cast<float>(clip.frameCount));
            mesher.Update(character, playback, {1, 1, 1, 0.5f}, step > 1, mesh);
            fuzzinput::Require(mesh.indices.size() == mesh.positions.size() / 4 * 6);
        }
        playback.PlayQueued(clip.name);
        playback.Stop();
    }
    return 0;
}
