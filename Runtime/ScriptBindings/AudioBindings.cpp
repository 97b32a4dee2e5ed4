// The native halves of OvrinEngine.AudioSource and OvrinEngine.AudioClip. A clip made by script
// is script-fed: its samples come from the managed clip's reader delegate. Every source binding
// resolves self and throws NullReferenceException for a null or destroyed one, except where the
// call is refused before: a non-finite pitch (a warning) and a one-shot of no clip (nothing).

#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/Audio/WebCamTexture.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/WebCamDevices.h"
#include "Runtime/Audio/WebCamTexture.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace AudioClipBindings
{
using Managed = ovrinengine::AudioClip;

float get_length(Managed* self)
{
    return ScriptingWrapperToOrThrow<AudioClip>(Wrapper(self))->GetLength();
}

// A clip of no data yet: Init_Internal makes it script-fed.
Managed* Construct_Internal()
{
    // The native clip is made first and its managed wrapper is derived from it, the reverse of
    // Internal_CreateWebCamTexture, where the managed object exists beforehand.
    return ManagedAs<Managed>(ObjectToScriptingWrapper(CreateObjectFromCode<AudioClip>()));
}

void Init_Internal(Managed* self, TavrecString* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                   ManagedBoolean is3D, ManagedBoolean stream)
{
    // The clip is resolved first, then all three numbers are checked before the first setter runs,
    // so a refused call leaves the clip's name, 3D flag and sample source as they were.
    AudioClip& clip = *ScriptingWrapperToOrThrow<AudioClip>(Wrapper(self));
    if (lengthSamples <= 0)
        ScriptingThrowArgument("A created clip needs a length of at least one sample");
    if (channels <= 0)
        ScriptingThrowArgument("A created clip needs at least one channel");
    if (frequency <= 0)
        ScriptingThrowArgument("A created clip needs a frequency above 0");
    // The converted text lives until the end of this statement, which covers the SetName call.
    // Keeping the c_str pointer in a local variable would leave it pointing at a destroyed string.
    // A null name is passed as empty text.
    clip.SetName(name != nullptr ? Text(name).c_str() : "");
    clip.Set3D(is3D);
    // The cast to unsigned relies on the check above: a length of -1 would otherwise turn into
    // 4294967295 samples.
    clip.SetScriptPCMSource(unsigned(lengthSamples), channels, frequency, stream);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_length>(&get_length),
    Bind<Managed::Calls::Construct_Internal>(&Construct_Internal),
    Bind<Managed::Calls::Init_Internal>(&Init_Internal),
};
}

namespace AudioSourceBindings
{
using Managed = ovrinengine::AudioSource;
using ManagedClip = ovrinengine::AudioClip;

AudioSource& Source(Managed* self)
{
    return *ScriptingWrapperToOrThrow<AudioSource>(Wrapper(self));
}

// The source as a log context when it resolves, without throwing.
int ContextOf(Managed* self)
{
    // The non-throwing lookup matters because warnings are logged before the source is resolved
    // for real. For a null or destroyed source the context is 0 and the warning still appears.
    AudioSource* source = ScriptingWrapperTo<AudioSource>(Wrapper(self));
    return source != nullptr ? source->GetInstanceID() : 0;
}

float get_volume(Managed* self)
{
    return Source(self).GetVolume();
}

void set_volume(Managed* self, float value)
{
    Source(self).SetVolume(value);
}

float get_pitch(Managed* self)
{
    return Source(self).GetPitch();
}

void set_pitch(Managed* self, float value)
{
    // Catches both positive and negative infinity. The early return keeps the pitch the source
    // already had, and finite values go on to SetPitch with no range check here.
    if (std::isinf(value))
    {
        WarningStringObject("Attempt to set pitch to infinite value from script ignored!", ContextOf(self));
        return;
    }
    if (std::isnan(value))
    {
        WarningStringObject("Attempt to set pitch to NaN value from script ignored!", ContextOf(self));
        return;
    }
    Source(self).SetPitch(value);
}

ManagedClip* get_clip(Managed* self)
{
    // The source holds its clip through a handle, which is resolved on each read. A source without
    // a clip passes null on to the wrapper lookup.
    return ManagedAs<ManagedClip>(ObjectToScriptingWrapper(Source(self).GetClip().Resolve()));
}

void set_clip(Managed* self, ManagedClip* clip)
{
    // A null or destroyed clip becomes a null handle and is still handed to SetClip, whereas
    // PlayOneShot drops the call in that case.
    Source(self).SetClip(PPtr<AudioClip>(ScriptingWrapperTo<AudioClip>(Wrapper(clip))));
}

void Play(Managed* self, uint64_t delay)
{
    // The warning does not stop playback: a delayed call still goes on to Play. With a null source
    // and a delay, the warning is logged first and the exception follows.
    if (delay != 0)
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                            ContextOf(self));
    // The delay is counted in samples at 44100 per second and passed as negative seconds: 88200
    // becomes -2.0 and 22050 becomes -0.5. The negation has to come after the conversion to
    // double, since negating the unsigned value would wrap to a huge positive number.
    Source(self).Play(-(static_cast<double>(delay) / 44100.0));
}

void PlayOneShot(Managed* self, ManagedClip* clip, float volumeScale)
{
    AudioClip* resolved = ScriptingWrapperTo<AudioClip>(Wrapper(clip));
    // A destroyed clip ends here just as a null one does, and the reference taken below needs a
    // clip that resolved.
    if (resolved == nullptr)
        return;
    Source(self).PlayOneShot(*resolved, volumeScale);
}

void set_loop(Managed* self, ManagedBoolean value)
{
    Source(self).SetLoop(value);
}

void set_playOnAwake(Managed* self, ManagedBoolean value)
{
    Source(self).SetPlayOnAwake(value);
}

void set_maxDistance(Managed* self, float value)
{
    Source(self).SetMaxDistance(value);
}

// A function above is reachable from managed code through its entry here, so adding or renaming
// one means changing this table as well.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_volume>(&get_volume),
    Bind<Managed::Calls::set_volume>(&set_volume),
    Bind<Managed::Calls::get_pitch>(&get_pitch),
    Bind<Managed::Calls::set_pitch>(&set_pitch),
    Bind<Managed::Calls::get_clip>(&get_clip),
    Bind<Managed::Calls::set_clip>(&set_clip),
    Bind<Managed::Calls::Play>(&Play),
    Bind<Managed::Calls::PlayOneShot>(&PlayOneShot),
    Bind<Managed::Calls::set_loop>(&set_loop),
    Bind<Managed::Calls::set_playOnAwake>(&set_playOnAwake),
    Bind<Managed::Calls::set_maxDistance>(&set_maxDistance),
};
}

// The native halves of OvrinEngine.WebCamTexture. The pixels come from the texture's image buffer
// (32-bit BGRA, rows bottom to top), read from the camera at most once per captured frame.
namespace WebCamTextureBindings
{
using Managed = ovrinengine::WebCamTexture;
using ovrinengine::Color;
using ovrinengine::Color32;
using tavrec::vm::ArrayOf;

WebCamTexture& Texture(Managed* self)
{
    return Self<WebCamTexture>(self);
}

// self is the object under construction: never null nor bound from managed code, refused when it is.
void Internal_CreateWebCamTexture(Managed* self, TavrecString* device, int32_t requestedWidth, int32_t requestedHeight,
                                  int32_t maxFramerate)
{
    if (self == nullptr)
        ScriptingThrowNullReference(nullptr);
    // An instance ID other than 0 means an engine object is already attached. Both refusals come
    // before the native texture is created, so a rejected call leaves no stray object behind.
    if (ScriptingObjectGetInstanceID(Wrapper(self)) != 0)
        ScriptingThrowArgumentFormat("The texture is bound to an engine object already.");
    WebCamTexture* texture = CreateObjectFromCode<WebCamTexture>(kMemBaseObject, 4);
    texture->SetDevice(device != nullptr ? Text(device) : std::string());
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    texture->SetRequestedFPS(float(maxFramerate));
    // Attaches the finished texture to the managed object that called. Until this line self has no
    // native side, so the settings above are made directly on the texture and not through the
    // property setters below, which resolve self.
    CreateScriptingWrapperFor(Wrapper(self), texture);
}

ArrayOf<ovrinengine::WebCamDevice>* get_devices()
{
    const std::vector<WebCamDevice> devices = EnumerateWebCamDevices();
    // The array is sized from the same snapshot that the loop reads, so the indices match even if
    // a camera is plugged in meanwhile. With no devices the result is an empty array, not null.
    ArrayOf<ovrinengine::WebCamDevice>* array = ArrayOf<ovrinengine::WebCamDevice>::New(int32_t(devices.size()));
    for (size_t i = 0; i < devices.size(); ++i)
    {
        array->Data()[i].m_Name = ManagedText(devices[i].m_Name);
        array->Data()[i].m_Flags = devices[i].m_Flags;
    }
    return array;
}

void Play(Managed* self)
{
    Texture(self).Play();
}
void Pause(Managed* self)
{
    Texture(self).Pause();
}
void Stop(Managed* self)
{
    Texture(self).Stop();
}
bool get_isPlaying(Managed* self)
{
    return Texture(self).IsPlaying();
}

TavrecString* get_deviceName(Managed* self)
{
    return ManagedText(Texture(self).GetDevice());
}
void set_deviceName(Managed* self, TavrecString* value)
{
    // A null name is treated as in the constructor: it is passed on as empty text.
    Texture(self).SetDevice(value != nullptr ? Text(value) : std::string());
}
float get_requestedFPS(Managed* self)
{
    return Texture(self).GetRequestedFPS();
}
void set_requestedFPS(Managed* self, float value)
{
    Texture(self).SetRequestedFPS(value);
}
int32_t get_requestedWidth(Managed* self)
{
    return Texture(self).GetRequestedWidth();
}
void set_requestedWidth(Managed* self, int32_t value)
{
    Texture(self).SetRequestedWidth(value);
}
int32_t get_requestedHeight(Managed* self)
{
    return Texture(self).GetRequestedHeight();
}
void set_requestedHeight(Managed* self, int32_t value)
{
    Texture(self).SetRequestedHeight(value);
}

// The frame's pixels in the block as BGRA words, or false with the logged error for a block outside
// the picture. Before the first frame (no image) the block reads opaque black.
bool ReadBlock(WebCamTexture& texture, int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint32_t>& block)
{
    const uint32_t* image = texture.GetImageBuffer();
    const int32_t pictureWidth = texture.GetDataWidth(), pictureHeight = texture.GetDataHeight();
    // The sums are widened to 64 bits so that they cannot wrap: x = 2147483647 with width 1 gives
    // 2147483648, which is refused, where 32-bit arithmetic would overflow. Ruling out negative
    // values first also keeps the size_t casts below from producing huge sizes. An empty block
    // passes, even at the far edge: x = 640 with width 0 fits a picture 640 wide.
    if (width < 0 || height < 0 || x < 0 || y < 0 || int64_t(x) + width > pictureWidth || int64_t(y) + height > pictureHeight)
    {
        ErrorString("Trying to read pixels outside the webcam texture's frame.");
        return false;
    }
    // Fills the block with alpha 255 and zero colour, which is what callers get when there is no
    // image yet. The assignment also sets the size that the copy loop writes into.
    block.assign(size_t(width) * size_t(height), 0xFF000000u);
    if (image == nullptr)
        return true;
    // Rows in the buffer are spaced by the buffer's width, which may differ from the picture's.
    // With a buffer 1024 wide and a picture 640 wide, pixel (2, 1) is at 1 * 1024 + 2 = 1026;
    // stepping by the picture width would give 642, still in row 0.
    const size_t stride = size_t(texture.GetBufferWidth());
    // The block is packed without gaps, so in a block 3 wide the first pixel of row 1 lands at
    // index 3. Rows keep the buffer's order, which makes row 0 of the result the lowest one.
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            block[size_t(row) * size_t(width) + size_t(column)] = image[size_t(y + row) * stride + size_t(x + column)];
    return true;
}

// A BGRA word as it lies in memory: blue in the lowest byte.
Color32 ToColor32(uint32_t bgra)
{
    // Each shift brings one channel down to the low byte and the cast drops the rest: 0xFF102030
    // gives red 0x10, green 0x20, blue 0x30 and alpha 0xFF.
    return Color32{uint8_t(bgra >> 16), uint8_t(bgra >> 8), uint8_t(bgra), uint8_t(bgra >> 24)};
}
Color ToColor(uint32_t bgra)
{
    // Goes through ToColor32 so that the channel order is written down once. Dividing by 255 maps
    // 0 to 0.0, 51 to 0.2 and 255 to 1.0.
    const Color32 bytes = ToColor32(bgra);
    return Color{bytes.r / 255.0f, bytes.g / 255.0f, bytes.b / 255.0f, bytes.a / 255.0f};
}

Color GetPixel(Managed* self, int32_t x, int32_t y)
{
    WebCamTexture& texture = Texture(self);
    // Outside the frame the edge repeats, as a clamped texture samples.
    x = std::clamp(x, 0, std::max(0, texture.GetDataWidth() - 1));
    // In a picture 480 high, y = 500 becomes 479 and y = -3 becomes 0. The inner max matters when
    // the height is 0: the upper bound would be -1, and std::clamp is undefined when its upper
    // bound is below its lower one.
    y = std::clamp(y, 0, std::max(0, texture.GetDataHeight() - 1));
    std::vector<uint32_t> block;
    // After clamping, this fails for a picture with no width or height, since 0 + 1 exceeds 0. The
    // error is logged and the result is transparent black, unlike the opaque black read before the
    // first frame.
    if (!ReadBlock(texture, x, y, 1, 1, block))
        return Color{0.0f, 0.0f, 0.0f, 0.0f};
    return ToColor(block[0]);
}

ArrayOf<Color>* GetPixels(Managed* self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    std::vector<uint32_t> block;
    // A refused block yields an empty array instead of null or an exception, so a script tells it
    // from success by the length and the logged error. A block of zero width or height also gives
    // an empty array, but logs nothing.
    if (!ReadBlock(Texture(self), x, y, blockWidth, blockHeight, block))
        block.clear();
    ArrayOf<Color>* colours = ArrayOf<Color>::New(int32_t(block.size()));
    for (size_t i = 0; i < block.size(); ++i)
        colours->Data()[i] = ToColor(block[i]);
    return colours;
}

ArrayOf<Color32>* GetPixels32(Managed* self)
{
    WebCamTexture& texture = Texture(self);
    std::vector<uint32_t> block;
    // Asks for the whole picture through the same reader, so the bounds check, the row order and
    // the black before the first frame are those of GetPixels. Only the conversion differs: the
    // bytes are kept as they are, not scaled to floats.
    if (!ReadBlock(texture, 0, 0, texture.GetDataWidth(), texture.GetDataHeight(), block))
        block.clear();
    ArrayOf<Color32>* colours = ArrayOf<Color32>::New(int32_t(block.size()));
    for (size_t i = 0; i < block.size(); ++i)
        colours->Data()[i] = ToColor32(block[i]);
    return colours;
}

int32_t get_videoRotationAngle(Managed* self)
{
    // The pixel reads above do not consult this angle or the mirrored flag below. They return the
    // picture as it is stored, and turning it upright is left to the caller.
    return Texture(self).GetVideoRotationAngle();
}
bool get_videoVerticallyMirrored(Managed* self)
{
    return Texture(self).IsVideoVerticallyMirrored();
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Internal_CreateWebCamTexture>(&Internal_CreateWebCamTexture),
    Bind<Managed::Calls::get_devices>(&get_devices),
    Bind<Managed::Calls::Play>(&Play),
    Bind<Managed::Calls::Pause>(&Pause),
    Bind<Managed::Calls::Stop>(&Stop),
    Bind<Managed::Calls::get_isPlaying>(&get_isPlaying),
    Bind<Managed::Calls::get_deviceName>(&get_deviceName),
    Bind<Managed::Calls::set_deviceName>(&set_deviceName),
    Bind<Managed::Calls::get_requestedFPS>(&get_requestedFPS),
    Bind<Managed::Calls::set_requestedFPS>(&set_requestedFPS),
    Bind<Managed::Calls::get_requestedWidth>(&get_requestedWidth),
    Bind<Managed::Calls::set_requestedWidth>(&set_requestedWidth),
    Bind<Managed::Calls::get_requestedHeight>(&get_requestedHeight),
    Bind<Managed::Calls::set_requestedHeight>(&set_requestedHeight),
    Bind<Managed::Calls::GetPixel>(&GetPixel),
    Bind<Managed::Calls::GetPixels>(&GetPixels),
    Bind<Managed::Calls::GetPixels32>(&GetPixels32),
    Bind<Managed::Calls::get_videoRotationAngle>(&get_videoRotationAngle),
    Bind<Managed::Calls::get_videoVerticallyMirrored>(&get_videoVerticallyMirrored),
};
}
