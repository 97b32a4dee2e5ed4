// A procedural material's generation step: what must be computed, its pushes to the kit, the
// computation.
#include "Runtime/Procedural/ProceduralMaterial.h"

#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceCacheFile.h"
#include "Runtime/Procedural/SubstanceSystem.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>

// Runs one generation in a fixed order: cache read, handle lookup, values and outputs, then both
// again as hints, computation, cache write. Returns false when nothing needs computing, or when
// there is no handle and the cache gave no output. A material flagged broken returns true before
// any work.
bool ProceduralMaterial::Generate(std::map<ProceduralTexture*, ProceduralKit::SubstanceTextureData>& outputs,
                                  std::set<uint32_t>* cachedOutputs)
{
    using namespace ProceduralKit;
    if (m_Flags & kFlagBroken)
        return true;
    // The inputs and the textures' state are shared with the main thread, which sets inputs and
    // uploads finished outputs under the same lock; only the computation runs without it.
    Mutex& inputMutex = InputMutex();
    MutexLock inputLock(inputMutex);
    // `outputs` is the system's current item: the cache read and the output callback fill it.
    std::set<uint32_t> cached;
    // `cached` names outputs that need no computing; ApplyOutputsToKit leaves them out of its
    // pushes, and WriteProceduralCache gets the same set.
    const bool allCached = ReadProceduralCache(*this, cached, outputs);
    if (cachedOutputs)
        *cachedOutputs = cached;
    if (allCached)
    {
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~SubstanceInput::kFlagResend;
        return true;
    }
    Handle* handle = GetSubstanceHandle();
    // Without a handle nothing can be computed, but a partial cache hit still counts as a result.
    if (handle == nullptr)
        return !outputs.empty();
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->BeginMaterialBudget();
    bool changed = false;
    std::set<uint32_t> altered;
    // Values go first because this pass fills `altered`, from which the next call picks the
    // outputs to push.
    ApplyInputsToKit(0, changed, altered);
    // Regenerating everything marks the base ID of each texture, whether or not an input touched
    // it; cached ones are still filtered out later.
    if (m_Flags & kFlagRegenerateAll)
        for (ProceduralTexture* texture : GetTextures())
            if (texture)
                altered.insert(texture->GetBaseOutputID());
    ApplyOutputsToKit(changed, 0, altered, cached);
    // Hints follow the real values and outputs. This pass also clears the changed and resend
    // flags, so it cannot run before pass 0, which reads them.
    ApplyInputsToKit(1, changed, altered);
    ApplyOutputsToKit(changed, 1, altered, cached);
    // `changed` ends up false when pass 1 had no output to push, even if an input was modified: an
    // input that alters no uncached texture starts no computation.
    if ((m_Flags & kFlagRegenerateAll) == 0 && !changed)
    {
        HandleFlush(handle);
        return false;
    }
    // The explicit unlock and relock leave the mutex held when `inputLock` is destroyed. The mutex
    // is recursive, so if the caller already held it, this one unlock would keep it locked through
    // the whole computation.
    inputMutex.Unlock();
    const bool started = HandleStart(handle, 0) == kResultOk;
    inputMutex.Lock();
    if (!started)
        ErrorStringObject("Failed to start substance computation", GetInstanceID());
    HandleFlush(handle);
    WriteProceduralCache(*this, outputs, cached);
    return true;
}

// Pushes the outputs that are altered but not cached. Selection goes by base output ID, while the
// kit and the output map use the current output ID, so the two must not be mixed. Pass 1 repeats
// the push with kFlagHint added.
void ProceduralMaterial::ApplyOutputsToKit(bool& changed, int pass, std::set<uint32_t>& altered,
                                           const std::set<uint32_t>& cached)
{
    using namespace ProceduralKit;
    const std::vector<ProceduralTexture*> textures = GetTextures();
    if (pass == 0)
        for (ProceduralTexture* texture : textures)
            if (texture && texture->GetDataWidth() == 0) // never shown generated or baked pixels
            {
                // A texture without data has to be computed even when no input changed, so it
                // joins the altered set here.
                altered.insert(texture->GetBaseOutputID());
                changed = true;
            }
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    std::map<uint32_t, ProceduralTexture*>& outputMap = system->GetOutputTextureMap();
    // Each pass rebuilds the map, so entries of an earlier material or pass do not remain in it.
    outputMap.clear();
    std::vector<uint32_t> pushed;
    for (ProceduralTexture* texture : textures)
        if (texture && altered.count(texture->GetBaseOutputID()) && !cached.count(texture->GetBaseOutputID()))
        {
            outputMap[texture->GetCurrentOutputID()] = texture;
            pushed.push_back(texture->GetCurrentOutputID());
        }
    if (pushed.empty())
    {
        // Emptying `altered` makes the decision last: if pass 0 pushes nothing, hints in pass 1
        // may set `changed` again, but that pass then finds no altered output and resets it here.
        altered.clear();
        changed = false;
        return;
    }
    const uint32_t flags = pass == 0 ? kFlagOutputs : (kFlagOutputs | kFlagHint);
    if (HandlePushOutputs(GetSubstanceHandle(), flags, pushed.data(), static_cast<uint32_t>(pushed.size()), nullptr) !=
        kResultOk)
        ErrorStringObject("Failed to apply substance texture outputs", GetInstanceID());
}

namespace
{
struct KitImageFormat
{
    uint32_t kitCode;
    int engineFormat;
    // The converted image holds 8-bit channels even for these formats; ApplyTextureInput widens
    // them into a separate buffer.
    bool sixteenBits;
};

// The engine format a kit image request is converted to.
constexpr KitImageFormat kKitImageFormats[] = {
    {0, 4, false}, {1, 10, false}, {8, 3, false}, {9, 11, false},
    {12, 1, false}, {16, 4, true}, {17, 12, false}, {24, 3, true},
};

void FillImage(ImageBuffer& image, uint8_t red, uint8_t alpha)
{
    image.ClearImage(ColorRGBA32(red, 0, 0, alpha));
}

// The kit reads 16-bit channels at 16-byte alignment, which every block of the C allocator has here.
static_assert(alignof(std::max_align_t) >= 16);
// Returns zeroed memory, or null on failure, which ApplyTextureInput handles. The slot's buffer
// pointer takes ownership, so a replacement allocator must return memory that the same owner can
// release.
uint16_t* AllocateTextureInputBuffer(size_t values)
{
    return static_cast<uint16_t*>(std::calloc(values, sizeof(uint16_t)));
}

std::atomic<ProceduralMaterial::TextureInputBufferAllocator> g_TextureInputBufferAllocator{&AllocateTextureInputBuffer};
} // namespace

// Null restores the default allocator. Buffers already held by slots stay; only later allocations
// use the new one.
void ProceduralMaterial::SetTextureInputBufferAllocatorForTests(TextureInputBufferAllocator allocator)
{
    g_TextureInputBufferAllocator = allocator != nullptr ? allocator : &AllocateTextureInputBuffer;
}

// The slots are held by pointer, so the returned address survives growth of the vector, though not
// removal of the slot. An index out of range gives null.
const ProceduralKit::SubstanceTextureInput* ProceduralMaterial::GetTextureInputRecord(size_t slot) const
{
    return slot < m_TextureInputs.size() ? &m_TextureInputs[slot]->record : nullptr;
}

// Answers a request for an image input's pixels in a given size and format: finds the slot,
// prepares its image and buffer if they don't fit, then fills them from the captured source
// levels. Pixels are filled again on each call, even when the storage is reused.
void ProceduralMaterial::ApplyTextureInput(uint32_t kitInputIndex, const ProceduralKit::SubstanceTextureInput& request)
{
    MutexLock lock(InputMutex()); // the main thread may be capturing the sources again
    const int32_t id = GetInstanceID();
    size_t slotIndex = 0;
    bool found = false;
    for (const SubstanceInput& input : m_Inputs)
    {
        if (input.internalIndex == kitInputIndex)
        {
            found = true;
            break;
        }
        // Slots are numbered by image inputs alone. With internal types 0, 5, 4, 5, the last input
        // has one image before it and so uses slot 1.
        slotIndex += input.internalType == 5;
    }
    if (!found || slotIndex >= m_TextureInputs.size())
    {
        ErrorStringObject("Failed to push Substance texture input", id);
        return;
    }
    const KitImageFormat* format = nullptr;
    for (const KitImageFormat& candidate : kKitImageFormats)
        if (static_cast<int>(candidate.kitCode) == request.requestFormat)
            format = &candidate;
    // An unknown format leaves before the slot is touched, so its earlier record stays as it was.
    if (format == nullptr)
    {
        ErrorStringObject("Failed to push Substance texture input : unsupported format", id);
        return;
    }
    TextureInputSlot& slot = *m_TextureInputs[slotIndex];
    // The record stores 16-bit sizes. A request of 65536 would become 0 in the cast; limited
    // first, it becomes 65535.
    const uint32_t width = std::min<uint32_t>(request.requestWidth, 0xFFFF);
    const uint32_t height = std::min<uint32_t>(request.requestHeight, 0xFFFF);
    const int channels = format->engineFormat == 4 ? 4 : 3;
    // A 16-bit slot whose buffer could not be had is prepared again.
    if (!(slot.converted && slot.record.width == width && slot.record.height == height &&
          slot.record.format == static_cast<uint8_t>(request.requestFormat) && (!format->sixteenBits || slot.buffer)))
    {
        slot.record = request;
        slot.record.width = static_cast<uint16_t>(width), slot.record.height = static_cast<uint16_t>(height);
        slot.record.format = static_cast<uint8_t>(request.requestFormat);
        slot.record.zero = 0;
        slot.record.mipCount = request.requestMipCount;
        slot.converted = std::make_unique<ImageBuffer>(static_cast<int>(width), static_cast<int>(height),
                                                       format->engineFormat);
        slot.buffer.reset();
        slot.bufferValues = 0;
        // For 8-bit formats the record points straight into the converted image, so the pixels
        // live only as long as that image.
        slot.record.pixels = slot.converted->GetImageData();
        if (format->sixteenBits)
        {
            // Multiplying as size_t avoids 32-bit overflow: 65535 x 65535 x 4 is over 17 billion.
            // A 256 x 128 image with four channels needs 131072 values.
            const size_t values = size_t{width} * height * channels;
            slot.buffer.reset(g_TextureInputBufferAllocator.load()(values));
            // Never the old buffer's address, nor the converted image's 8-bit pixels.
            slot.record.pixels = slot.buffer.get();
            if (!slot.buffer)
            {
                ErrorString("Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
                return;
            }
            slot.bufferValues = values;
        }
    }
    ImageBuffer& image = *slot.converted;
    // The copy taken when the material was queued; a direct call without one reads the source.
    if (!slot.captured)
        CaptureTextureInput(slot);
    // No source texture is a valid state, not an error: the input reads as zero in colour and
    // alpha.
    if (slot.sourceID == 0)
        FillImage(image, 0, 0);
    else if (!image.IsEmpty() && !slot.sourceLevels.empty())
    {
        // As the texture's own extraction: the level that suits the size, scaled.
        const ImageBuffer& top = *slot.sourceLevels.front();
        // The chosen level is limited to the levels captured: with three copies, an answer of 5
        // becomes 2.
        const int level = std::min<int>(Texture2D::GetBestMipForSize(top.GetWidth(), top.GetHeight(),
                                                                     image.GetWidth(), image.GetHeight()),
                                        static_cast<int>(slot.sourceLevels.size()) - 1);
        image.BlitImage(*slot.sourceLevels[level], kImageBlitModeBilinear);
        image.FlipImageY(); // the kit reads the top row first
    }
    else
    {
        ErrorStringObject("Incorrect ProceduralMaterial input", id);
        if (slot.sourceInMemory)
            ErrorStringObject("ProceduralMaterial: Texture input is compressed in undecompressable format, you "
                              "should switch it to RAW, then reimport the material",
                              slot.sourceID);
        else
            ErrorStringObject("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport",
                              slot.sourceID);
        FillImage(image, 255, 255);
    }
    // Multiplying by 257 spreads 0..255 exactly over 0..65535: 128 gives 32896 and 255 gives
    // 65535. This comes last so that the fill colours are widened too.
    if (format->sixteenBits && !image.IsEmpty())
    {
        const uint8_t* bytes = image.GetImageData();
        for (size_t i = 0; i < slot.bufferValues; ++i)
            slot.buffer[i] = static_cast<uint16_t>(bytes[i] * 257);
    }
}

// Copies the source's levels into the slot, so later conversion doesn't touch the texture. Both
// callers hold InputMutex. The slot counts as captured even when there is no source or reading
// fails; sourceID and sourceLevels tell these cases apart.
void ProceduralMaterial::CaptureTextureInput(TextureInputSlot& slot)
{
    slot.captured = true;
    slot.sourceLevels.clear();
    Texture2D* source = slot.source.Resolve();
    slot.sourceID = source ? source->GetInstanceID() : 0;
    if (source == nullptr)
        return;
    // Recorded now so that ApplyTextureInput can choose its error message without the source.
    slot.sourceInMemory = source->IsReadable() && source->GetRawImageData() != nullptr;
    const int levels = std::max(1, source->CountDataMipmaps());
    for (int level = 0; level < levels; ++level)
    {
        // Each side halves per level but stays at least 1: a 256 x 64 source gives 2 x 1 at level
        // 7.
        auto copy = std::make_unique<ImageBuffer>(std::max(1, source->GetDataWidth() >> level),
                                                  std::max(1, source->GetDataHeight() >> level), kTexFormatRGBA32);
        if (copy->IsEmpty() || !source->ExtractImage(*copy, 0))
        {
            slot.sourceLevels.clear(); // unreadable: the computation shows opaque red
            return;
        }
        slot.sourceLevels.push_back(std::move(copy));
    }
}

void ProceduralMaterial::CaptureTextureInputs()
{
    MutexLock lock(InputMutex()); // the worker converts the copies under it
    for (std::unique_ptr<TextureInputSlot>& slot : m_TextureInputs)
        CaptureTextureInput(*slot);
}

// Frees only the converted images; captured levels and 16-bit buffers stay. The next
// ApplyTextureInput finds no image in the slot and prepares it again.
void ProceduralMaterial::ReleaseTextureInputImages()
{
    for (std::unique_ptr<TextureInputSlot>& slot : m_TextureInputs)
        slot->converted.reset();
}
