// Package linking.
#include "Runtime/Procedural/SubstanceLinker.h"

#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// These codes are passed to the kit's linker as they stand; the usage and format numbers below are
// compared with what a texture reports and choose its channel recipe in ShuffleOutputs.
constexpr uint32_t kLinkerShuffleMode = 2;
constexpr uint32_t kLinkerClearSelection = 2;
constexpr uint32_t kLinkerSelectOne = 1;
constexpr int kLinkerUsageNormalMapXY = 3;
constexpr int kLinkerUsageNormalMapXYZ = 4;
constexpr int kLinkerFormatARGB32 = 5;

// The material the collision callback renames identifiers of: one link run at a time.
ProceduralMaterial* s_MaterialBeingLinked = nullptr;

// The mutex is local to the function, so it is built on first use whichever thread arrives first.
// PackSubstances holds it for its whole run, because s_MaterialBeingLinked has room for one run.
Mutex& LinkRunMutex()
{
    static Mutex mutex;
    return mutex;
}

// PackSubstances asks this twice: to choose the inputs it fixes as constants, and later to accept
// that such an input has no description in the linked handle. Both uses must agree, or a material
// with constant size and seed would be marked broken.
bool IsLinkedInAsConstant(const std::string& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

// Later link runs skip a material with this flag, and SubstanceSystem's queues refuse it.
void LinkerMarkBroken(ProceduralMaterial& material)
{
    material.SetFlags(material.GetFlags() | ProceduralMaterial::kFlagBroken);
}

void LinkerMarkAllBroken(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        LinkerMarkBroken(*material);
}

// The kit reports an identifier it replaced; the arguments name no material, so the static tells
// whose it is. Kind 0 renames outputs, kind 1 an input. The match is against the base or internal
// identifier and the write goes to the current one: a texture with base output 7, told that 7
// became 9, has current 9 and still base 7, so its cache file name does not change.
void OnLinkerUIDCollision(uint32_t kind, uint32_t previous, uint32_t replacement)
{
    ProceduralMaterial* material = s_MaterialBeingLinked;
    if (material == nullptr)
        return;
    if (kind == 0)
    {
        for (ProceduralTexture* texture : material->GetTextures())
        {
            if (texture == nullptr)
                continue;
            // The two tests are independent: a texture may take its colour and its alpha from the
            // same renamed output, and one whose alpha alone collides needs its update too.
            if (texture->GetBaseOutputID() == previous)
                texture->SetSubstanceTextureUID(replacement);
            if (texture->GetBaseAlphaID() == previous)
                texture->SetCurrentAlphaID(replacement);
        }
    }
    else if (kind == 1)
    {
        for (SubstanceInput& input : material->GetInputs())
            if (input.internalIdentifier == previous)
            {
                input.currentIdentifier = replacement;
                break;
            }
    }
}

// The package's inputs as an engine handle of the package alone knows them: each input's identifier
// comes from the description at its index. False when the package does not link.
bool IdentifyPackageInputs(ProceduralMaterial& material, const std::vector<uint8_t>& package,
                    ProceduralKit::Context* engineContext)
{
    using namespace ProceduralKit;
    LinkerContext* context = nullptr;
    LinkerHandle* linker = nullptr;
    const void* linked = nullptr;
    size_t size = 0;
    // The chain stops at the first failure, and the pointers of steps not reached stay null, which
    // is why the releases below test them.
    const bool ok = LinkerContextInit(&context, kLinkerApiVersion, kLinkerTarget) == kResultOk &&
                    LinkerHandleInit(&linker, context) == kResultOk &&
                    LinkerHandlePushAssemblyMemory(linker, package.data(), package.size()) == kResultOk &&
                    LinkerHandleLink(linker, &linked, &size) == kResultOk;
    Handle* handle = nullptr;
    if (ok && HandleInit(&handle, engineContext, linked, size, nullptr) == kResultOk)
    {
        for (SubstanceInput& input : material.GetInputs())
        {
            InputDescription description;
            // At this point internalIndex counts in the package's own handle. PackSubstances later
            // overwrites it with the index in the linked handle, so this lookup has to happen
            // before that.
            if (HandleGetInputDesc(handle, input.internalIndex, &description) == kResultOk)
                input.internalIdentifier = description.identifier;
        }
        // Released before the linker that produced the binary the handle was made from.
        HandleRelease(handle);
    }
    if (linker)
        LinkerHandleRelease(linker);
    if (context)
        LinkerContextRelease(context);
    return ok;
}

// aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes become (100 + 31) /
// 32 * 32 = 128. A size of 0 gives null, which the caller reports like a failed allocation. The
// copy is released with std::free.
void* CopyLinkedBinary(const void* data, size_t size)
{
    void* copy = size ? std::aligned_alloc(32, (size + 31) / 32 * 32) : nullptr;
    if (copy)
        std::memcpy(copy, data, size);
    return copy;
}

// The index of the engine's input description with the identifier, or -1.
uint32_t FindLinkedInputIndex(ProceduralKit::Handle* handle, uint32_t identifier)
{
    using namespace ProceduralKit;
    InputDescription description;
    // The walk ends at the first index without a description, so the indices are taken to run from
    // 0 without gaps.
    for (uint32_t index = 0; HandleGetInputDesc(handle, index, &description) == kResultOk; ++index)
        if (description.identifier == identifier)
            return index;
    return UINT32_MAX;
}
} // namespace

// For each texture this builds a descriptor saying which output and channel feeds each destination
// channel, asks the linker for a new output made that way, and points the texture at it. On a kit
// error it returns at once: textures already handled keep their shuffled identifiers, and the
// caller marks the material broken.
uint32_t ShuffleOutputs(ProceduralKit::LinkerHandle* linker, const std::vector<ProceduralTexture*>& textures,
                        std::vector<SubstanceInput>& inputs)
{
    using namespace ProceduralKit;
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr)
            continue;
        const uint32_t source = texture->GetCurrentOutputID();
        // Kept because the current identifier is replaced by the shuffled one below, while
        // PackSubstances later selects outputs by this one.
        texture->SetPreShuffleOutputID(source);
        // The tables map a component (red, green, blue, alpha) to its destination channel. With
        // kAlphaFirst, red goes to channel 1, green to 2, blue to 3 and alpha to 0.
        static constexpr int kInOrder[4] = {0, 1, 2, 3}, kAlphaFirst[4] = {1, 2, 3, 0};
        const int* slot = texture->GetResolvedFormat() == kLinkerFormatARGB32 ? kAlphaFirst : kInOrder;
        ShuffleDescriptor::Channel components[4];
        ShuffleDescriptor descriptor;
        const int usage = texture->GetLightmapFormat();
        if (usage == kLinkerUsageNormalMapXY)
        {
            // A component is source channel * scale + bias. Here green is copied into the first
            // three components, and alpha is the constant 0 * red + 1 = 1.
            components[0] = components[1] = components[2] = {source, 1, 1.0f, 0.0f};
            components[3] = {source, 0, 0.0f, 1.0f};
            descriptor.useScaleBias = 1;
        }
        else if (usage == kLinkerUsageNormalMapXYZ)
        {
            // Green passes through in its own place, and the other three components are the
            // constant 1.
            components[0] = {source, 0, 0.0f, 1.0f}, components[1] = {source, 1, 1.0f, 0.0f};
            components[2] = {source, 2, 0.0f, 1.0f}, components[3] = {source, 3, 0.0f, 1.0f};
            descriptor.useScaleBias = 1;
        }
        else
        {
            // A separate alpha output is used when the texture names an alpha source and has an
            // identifier for it; otherwise alpha comes from the texture's own output. A grayscale
            // source is read from channel 0, another from channel 3.
            const uint32_t alpha =
                texture->GetAlphaSource() != 0 && texture->GetCurrentAlphaID() != 0 ? texture->GetCurrentAlphaID() : source;
            components[0] = {source, 0, 1.0f, 0.0f}, components[1] = {source, 1, 1.0f, 0.0f};
            components[2] = {source, 2, 1.0f, 0.0f};
            components[3] = {alpha, texture->IsAlphaSourceGrayscale() ? 0u : 3u, 1.0f, 0.0f};
        }
        for (int c = 0; c < 4; ++c)
            descriptor.channels[slot[c]] = components[c];

        uint32_t formatCode = kFormatRGBA8;
        // Formats not listed, the alpha-first one included, are produced as uncompressed RGBA8;
        // for that one the channel order was already settled by the slot table.
        switch (texture->GetResolvedFormat())
        {
        case 10: formatCode = kFormatDXT1; break;
        case 12: formatCode = kFormatDXT5; break;
        case 32: case 33: formatCode = kFormatPVRTC; break;
        case 34: formatCode = kFormatETC; break;
        default: break;
        }
        uint32_t shuffled = 0;
        if (const uint32_t error = LinkerHandleShuffleOutput(linker, formatCode, static_cast<uint32_t>(texture->GetMipmaps()),
                                                             kLinkerShuffleMode, descriptor, &shuffled))
            return error;
        // From here on the shuffled output is the texture's current one, and
        // SubstanceSystem::OnOutputCompleted matches finished outputs against it.
        texture->SetSubstanceTextureUID(shuffled);
        // The shuffled output now contains the alpha output's pixels, so an input that alters the
        // alpha also alters this texture. Base identifiers are used, as they do not change between
        // runs.
        if (texture->GetAlphaSource() != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(texture->GetBaseAlphaID()))
                    input.alteredTexturesUID.insert(texture->GetBaseOutputID());
    }
    return 0;
}

// A material that fails on its own leaves the batch and the others go on; a failure of the shared
// steps (clearing the selection, linking, copying, making the handle) breaks the materials still
// in it. SubstanceSystem calls this with the input mutex held, as the inputs are read and
// rewritten throughout.
void PackSubstances(const std::vector<ProceduralMaterial*>& materials, ProceduralKit::Context* engineContext)
{
    using namespace ProceduralKit;
    if (materials.empty())
        return;
    MutexLock run(LinkRunMutex());
    LinkerContext* context = nullptr;
    LinkerHandle* linker = nullptr;
    // The collision callback is in place before the first package is pushed, so no renaming goes
    // unseen. The linker handle is the last link of this chain, so on failure there is at most a
    // context to release.
    if (LinkerContextInit(&context, kLinkerApiVersion, kLinkerTarget) != kResultOk ||
        LinkerContextSetCallback(context, kCallbackUIDCollision, &OnLinkerUIDCollision) != kResultOk ||
        LinkerHandleInit(&linker, context) != kResultOk)
    {
        ErrorString("Failed to initialize substance linker");
        LinkerMarkAllBroken(materials);
        if (context)
            LinkerContextRelease(context);
        return;
    }
    // Each exit after this point runs this exactly once. It goes over `materials`, not `linked`,
    // because a material dropped after its push has marked its archive too, and a mark left behind
    // would make the next run skip the push.
    auto releaseLinker = [&] {
        s_MaterialBeingLinked = nullptr;
        for (ProceduralMaterial* material : materials)
            if (SubstanceArchive* archive = material->GetPackage())
                archive->ClearLinkRun();
        LinkerHandleRelease(linker);
        LinkerContextRelease(context);
        linker = nullptr, context = nullptr;
    };

    std::vector<ProceduralMaterial*> linked;
    for (ProceduralMaterial* material : materials)
    {
        if (material->GetFlags() & ProceduralMaterial::kFlagBroken)
            continue;
        const int32_t id = material->GetInstanceID();
        s_MaterialBeingLinked = material;
        const std::vector<ProceduralTexture*> textures = material->GetTextures();
        // A relinked material still carries the shuffled identifiers of its last run. Outputs,
        // inputs and alphas are put back to their base identifiers before the push, since the
        // collision callback writes replacements into the same fields during it.
        for (ProceduralTexture* texture : textures)
            if (texture)
                texture->SetSubstanceTextureUID(texture->GetBaseOutputID());
        SubstanceArchive* archive = material->GetPackage();
        static const std::vector<uint8_t> kNoPackage;
        const std::vector<uint8_t>& package = archive ? archive->GetPackageData() : kNoPackage;
        std::vector<SubstanceInput>& inputs = material->GetInputs();
        // An identifier of 0 in the first input means the inputs have not been identified yet.
        // Testing one is enough, as IdentifyPackageInputs goes through the whole list.
        if (!inputs.empty() && inputs.front().internalIdentifier == 0 && !IdentifyPackageInputs(*material, package, engineContext))
        {
            ErrorStringObject("Failed to initialize substance linker", id);
            LinkerMarkBroken(*material);
            continue;
        }
        for (SubstanceInput& input : inputs)
            input.currentIdentifier = input.internalIdentifier;
        for (ProceduralTexture* texture : textures)
            if (texture)
                texture->SetCurrentAlphaID(texture->GetBaseAlphaID());

        // A package is pushed once per run, and again for each repeated prototype (a graph linked
        // twice needs its own outputs).
        if (archive == nullptr || !archive->IsPushedInLinkRun() ||
            archive->LinkRunPrototypes().count(material->GetPrototypeName()))
        {
            // A null archive passes the outer condition and fails here, so the lines after this
            // block can use `archive` freely.
            if (archive == nullptr || LinkerHandlePushAssemblyMemory(linker, package.data(), package.size()) != kResultOk)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", id);
                LinkerMarkBroken(*material);
                continue;
            }
            archive->MarkPushedInLinkRun();
        }
        // With materials of one archive and prototypes A, B, A, the first pushes the package, the
        // second finds it pushed and B new, and the third finds A listed and pushes again.
        archive->LinkRunPrototypes().insert(material->GetPrototypeName());
        if (const uint32_t error = ShuffleOutputs(linker, textures, inputs))
        {
            ErrorStringObjectFormat(id, "Failed to pack substance (ShuffleOutputs, %d)", static_cast<int>(error));
            LinkerMarkBroken(*material);
            continue;
        }
        if (material->GetFlags() & ProceduralMaterial::kFlagConstantSizeAndSeed)
            for (const SubstanceInput& input : inputs)
            {
                if (!IsLinkedInAsConstant(input.name))
                    continue;
                int32_t values[4];
                for (int c = 0; c < 4; ++c)
                {
                    // Converting a float outside the int32 range is undefined, hence the clamp,
                    // and NaN, the one value unequal to itself, becomes 0. So 3.9 gives 3, -3.9
                    // gives -3 and 1e12 gives 2147483647.
                    const double scalar = std::trunc(static_cast<double>(input.value.scalar[c]));
                    values[c] = scalar != scalar ? 0 : static_cast<int32_t>(std::clamp(scalar, -2147483648.0, 2147483647.0));
                }
                if (LinkerHandleSetConstantInput(linker, input.currentIdentifier, values) != kResultOk)
                    break;
            }
        linked.push_back(material);
    }
    // The callback returns at once when it finds null, so nothing is renamed on behalf of the last
    // material after the loop.
    s_MaterialBeingLinked = nullptr;

    // The selection is emptied first, then filled output by output below.
    if (!linked.empty() && LinkerHandleSelectOutputs(linker, kLinkerClearSelection, 0) != kResultOk)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        LinkerMarkAllBroken(linked);
        return releaseLinker();
    }
    // Going backwards lets a failing material be erased in place: with three materials and a
    // failure at index 1, index 2 moves down to 1 but was already handled, and the loop goes on
    // with 0. The break is needed because linked[m] no longer names the erased material.
    for (size_t m = linked.size(); m-- > 0;)
        for (ProceduralTexture* texture : linked[m]->GetTextures())
        {
            if (texture == nullptr)
                continue;
            const uint32_t error = LinkerHandleSelectOutputs(linker, kLinkerSelectOne, texture->GetPreShuffleOutputID());
            if (error == kResultOk)
                continue;
            ErrorStringObjectFormat(linked[m]->GetInstanceID(), "Failed to pack substance (Substance_Linker_Select_Select, %d)",
                                    static_cast<int>(error));
            LinkerMarkBroken(*linked[m]);
            linked.erase(linked.begin() + static_cast<std::ptrdiff_t>(m));
            break;
        }
    if (linked.empty())
        return releaseLinker();

    auto* record = new SubstanceLinkedData;
    ProceduralMaterial& first = *linked.front();
    // The archive stores linked data under one prototype name, so a binary holding several
    // materials is neither stored there nor looked up.
    const bool alone = linked.size() == 1 && (first.GetFlags() & ProceduralMaterial::kFlagPackageOwnsLinkedData);
    SubstanceArchive* firstArchive = first.GetPackage();
    const void* binary = nullptr;
    size_t size = 0;
    // The link itself is saved here, but the pushes and shuffles above were still needed: they set
    // the identifiers by which textures and inputs are found in the handle.
    if (alone && firstArchive->HasLinkedData(first.GetPrototypeName()))
    {
        // The archive keeps no size: the linked data's header gives it.
        record->binary = const_cast<void*>(firstArchive->GetLinkedData(first.GetPrototypeName()));
        record->ownsBinary = false;
    }
    else if (LinkerHandleLink(linker, &binary, &size) != kResultOk)
    {
        ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", first.GetInstanceID());
        LinkerMarkAllBroken(linked);
        delete record;
        return releaseLinker();
    }
    else if (alone && firstArchive->SaveLinkedData(first.GetPrototypeName(), binary, size))
    {
        record->binary = const_cast<void*>(firstArchive->GetLinkedData(first.GetPrototypeName()));
        record->ownsBinary = false;
    }
    else
    {
        if (alone)
            WarningStringFormat("Failed to save SBSBIN data for material %s", first.GetName());
        // The linker is released below, so the binary must have moved into the archive or into
        // this copy by then.
        record->binary = CopyLinkedBinary(binary, size);
        if (record->binary == nullptr)
        {
            ErrorString("Could not allocate memory for Substance linked data");
            LinkerMarkAllBroken(linked);
            delete record;
            return releaseLinker();
        }
    }
    releaseLinker();

    // When the archive owns the binary the size passed is 0, and on failure the binary is left
    // alone; the record frees what it copied itself.
    if (HandleInit(&record->handle, engineContext, record->binary, record->ownsBinary ? size : 0, nullptr) != kResultOk)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", first.GetInstanceID());
        LinkerMarkAllBroken(linked);
        if (record->ownsBinary)
            std::free(record->binary);
        delete record;
        return;
    }
    // Each material takes the record unless one of its inputs is missing from the handle; a
    // material that drops the record last releases the handle with it.
    record->userCount = 1; // held here until every material has taken it
    for (ProceduralMaterial* material : linked)
    {
        bool missing = false;
        for (SubstanceInput& input : material->GetInputs())
        {
            // internalIndex changes meaning here, from the package's index to that of the shared
            // handle. The loop does not stop at a missing input, so the others are indexed as
            // well.
            input.internalIndex = FindLinkedInputIndex(record->handle, input.currentIdentifier);
            if (input.internalIndex == UINT32_MAX &&
                !((material->GetFlags() & ProceduralMaterial::kFlagConstantSizeAndSeed) && IsLinkedInAsConstant(input.name)))
                missing = true;
        }
        if (missing)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", material->GetInstanceID());
            LinkerMarkBroken(*material);
            continue;
        }
        material->SetLinkedData(record);
    }
    // Gives up the hold taken above. If no material took the record, the count goes from 1 to 0
    // and the handle and any owned binary end here.
    if (--record->userCount == 0)
    {
        HandleRelease(record->handle);
        if (record->ownsBinary)
            std::free(record->binary);
        delete record;
    }
}
