// A procedural material's inputs: looked up by name, applied with their value rules, sent to the
// kit engine handle as values and hints; "$time" follows the clock; the linked record's release.
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Procedural/SubstanceSystem.h"

#include "Runtime/Image/ImageReference.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int32_t kMaterialInputImage = 5;
// This and the next constant are compared with an input's `type`, the one above with its
// `internalType`. The numberings differ: 8 is a texture as `type`, but a two-component integer as
// `internalType`.
constexpr int32_t kMaterialTypeEnumeration = 7;
constexpr int32_t kMaterialTypeTexture = 8;
constexpr const char* kMaterialOutputSizeInput = "$outputsize";
constexpr const char* kMaterialRandomSeedInput = "$randomseed";
constexpr const char* kMaterialTimeInput = "$time";

// Decides both how a value is rounded when set and whether it is sent to the kit as int32_t or
// float.
bool IsIntegerInputType(int32_t type)
{
    return type == 4 || type == 8 || type == 9 || type == 10;
}

// Truncated toward zero, saturated to the 32-bit range (the default bounds are +-FLT_MAX), NaN 0.
int32_t TruncatedInteger(double value)
{
    if (!(value == value))
        return 0;
    // Both limits are exact in a double, so values beyond them are caught before the cast, which
    // would be undefined for them.
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// (value + 0.5) truncated toward zero: 2.5 gives 3, -2.5 gives -2.
int32_t RoundedInteger(float value)
{
    // The sum is done in double because float would round it: 0.49999997f + 0.5f becomes 1, while
    // the double sum stays below 1 and truncates to 0.
    return TruncatedInteger(static_cast<double>(value) + 0.5);
}

// Names the inputs that are skipped by ApplyInputsToKit while they are linked as constants, and
// that force a new link when changed.
bool IsLinkedConstantName(const std::string& name)
{
    return name == kMaterialOutputSizeInput || name == kMaterialRandomSeedInput;
}
} // namespace

// Gives the number of scalars that are in use for an internal type. Other types, image inputs (5)
// among them, give 0, so loops and comparisons over their scalars do nothing.
uint32_t SubstanceComponentCount(int32_t internalType)
{
    switch (internalType)
    {
    case 0: case 4: return 1;
    case 1: case 8: return 2;
    case 2: case 9: return 3;
    case 3: case 10: return 4;
    default: return 0;
    }
}

// One mutex serves all materials, so holding it for long delays input changes on every one of
// them.
Mutex& ProceduralMaterial::InputMutex()
{
    static Mutex mutex; // engine mutexes are recursive: a set may apply its value at once
    return mutex;
}

// Returns the first match, or null. The pointer leads into m_Inputs, so it is valid only while
// that vector isn't resized, and callers hold InputMutex while using it.
SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

// Passes a new value on, either to the system or straight to ApplyInputValue. Unknown names are
// dropped silently. With a system the input may still hold its old value on return.
void ProceduralMaterial::SetInputValue(const std::string& name, const SubstanceValue& value)
{
    {
        // The lock covers only the name check and is released before the system is called;
        // ApplyInputValue looks the name up again for itself.
        MutexLock lock(InputMutex());
        if (FindInput(name) == nullptr)
            return;
    }
    SubstanceValue scalars;
    std::memcpy(scalars.scalar, value.scalar, sizeof scalars.scalar);
    // The texture system defers a change while the material is queued or linked.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueInputChange(*this, name, scalars);
    else
        ApplyInputValue(name, scalars);
}

// Corrects the value by the input's rules, stores it and flags the input for the next generation.
// `value` is corrected in place, so the caller sees the enumeration fallback, rounding and
// clamping.
void ProceduralMaterial::ApplyInputValue(const std::string& name, SubstanceValue& value)
{
    MutexLock lock(InputMutex());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    const uint32_t count = SubstanceComponentCount(input->internalType);
    if (input->type == kMaterialTypeEnumeration && !input->enumValues.empty())
    {
        // The lookup uses the truncated number, so 2.7 matches item 2. A number not in the list
        // falls back to the first item.
        const int32_t chosen = TruncatedInteger(value.scalar[0]);
        bool allowed = false;
        for (const SubstanceEnumItem& item : input->enumValues)
            allowed = allowed || item.value == chosen;
        if (!allowed)
            value.scalar[0] = static_cast<float>(input->enumValues.front().value);
    }
    else if (IsIntegerInputType(input->internalType))
    {
        const bool clamp = (input->flags & SubstanceInput::kFlagClamp) != 0;
        const int32_t low = TruncatedInteger(input->minimum);
        const int32_t high = TruncatedInteger(input->maximum);
        for (uint32_t c = 0; c < count; ++c)
        {
            // Rounding comes before clamping: with bounds 0 and 10, 10.6 rounds to 11 and is then
            // held at 10. Without the clamp flag it stays 11.
            int32_t whole = RoundedInteger(value.scalar[c]);
            if (clamp)
                whole = whole < low ? low : (whole > high ? high : whole);
            value.scalar[c] = static_cast<float>(whole);
        }
    }
    else if (input->flags & SubstanceInput::kFlagClamp)
    {
        for (uint32_t c = 0; c < count; ++c)
            if (value.scalar[c] < input->minimum)
                value.scalar[c] = input->minimum;
            else if (value.scalar[c] > input->maximum)
                value.scalar[c] = input->maximum;
    }

    bool changed = false;
    if (input->type == kMaterialTypeTexture)
    {
        if (value.texture != input->value.texture)
            input->value.texture = value.texture;
        changed = true; // a texture reference counts as changed even when it is the same
    }
    else if (std::memcmp(value.scalar, input->value.scalar, count * sizeof(float)) != 0)
    {
        // Only the components in use are compared and copied. The comparison is by bytes, so 0.0
        // and -0.0 count as different, while setting an identical value again triggers nothing.
        std::memcpy(input->value.scalar, value.scalar, count * sizeof(float));
        changed = true;
    }
    if (changed)
    {
        // ApplyInputsToKit reads this flag in both passes and clears it in the second.
        input->flags |= SubstanceInput::kFlagChanged;
        if (m_LoadingBehavior == kBehaviorCachedQueued || m_LoadingBehavior == kBehaviorCachedNotQueued)
            m_Flags |= kFlagInputChangedSinceLoad;
    }
    // A size or seed linked in as a constant can only change by linking again, now without
    // constants: the material drops its handle and its next generation links it alone.
    if ((m_Flags & kFlagConstantSizeAndSeed) && IsLinkedConstantName(input->name))
    {
        // With the flag cleared, ApplyInputsToKit no longer skips size and seed. Releasing the
        // handle marks all inputs for resending, so the next handle receives them along with the
        // rest.
        m_Flags &= ~kFlagConstantSizeAndSeed;
        ReleaseSubstanceHandle();
    }
}

// Sets "$time" and asks for a regeneration once more than the update period, in milliseconds, has
// passed. A rate below 1 turns this off.
void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate < 1)
        return;
    const float next = m_LastAnimationTime + static_cast<float>(m_AnimationUpdateRate) / 1000.0f;
    // With a rate of 100 and a last time of 2.0, a time of 2.05 is skipped and 2.15 is used. A
    // time of 0.5 is used at once, so a clock that jumps back doesn't stall the animation.
    if (!(m_LastAnimationTime > time || time > next))
        return;
    m_LastAnimationTime = time;
    SubstanceValue value;
    value.scalar[0] = time;
    SetInputValue(kMaterialTimeInput, value);
    RequestRegeneration();
}

// A material that must clone its textures first is not queued here. One whose results are baked
// and its generator discarded is not queued while the world plays.
void ProceduralMaterial::RequestRegeneration()
{
    if (m_Flags & kFlagCloneTexturesFirst)
        InstantiateTextures();
    else if (!(IsWorldPlaying() && m_LoadingBehavior == kBehaviorBakedAndDiscarded))
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->QueueForProcessing(*this);
}

// Pass 0 sends the values of changed or resent inputs and collects the textures they alter. Pass 1
// sends hints without values, reports the change and clears the flags. Generate calls it under
// InputMutex and only with a handle.
void ProceduralMaterial::ApplyInputsToKit(int pass, bool& changed, std::set<uint32_t>& altered)
{
    using namespace ProceduralKit;
    Handle* handle = GetSubstanceHandle();
    const int32_t id = GetInstanceID();
    uint32_t imageSlot = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        const bool isImage = input.internalType == kMaterialInputImage;
        if ((m_Flags & kFlagConstantSizeAndSeed) && IsLinkedConstantName(input.name))
        {
            // A skipped input must still advance the slot count, or later images would be paired
            // with the wrong record.
            imageSlot += isImage;
            continue;
        }
        if (pass == 1)
        {
            if (input.flags & (SubstanceInput::kFlagChanged | SubstanceInput::kFlagHintPending))
            {
                // kFlagNeverHint suppresses only the call to the kit; the input still counts as
                // changed. kFlagHintPending is not cleared here.
                if ((input.flags & SubstanceInput::kFlagNeverHint) == 0 &&
                    HandleSetInput(handle, kFlagHint, input.internalIndex, static_cast<uint32_t>(input.internalType),
                                   nullptr, nullptr) != kResultOk)
                    ErrorStringObject("Failed to apply substance input as hint", id);
                changed = true;
                input.flags &= ~SubstanceInput::kFlagChanged;
            }
            if (input.flags & SubstanceInput::kFlagResend)
            {
                changed = true;
                input.flags &= ~SubstanceInput::kFlagResend;
            }
        }
        else if (input.flags & (SubstanceInput::kFlagChanged | SubstanceInput::kFlagResend))
        {
            Result result = kResultOk;
            const uint32_t type = static_cast<uint32_t>(input.internalType);
            if (input.internalType >= 0 && input.internalType <= 3)
                result = HandleSetInput(handle, 0, input.internalIndex, type, input.value.scalar, nullptr);
            else if (IsIntegerInputType(input.internalType))
            {
                // Stored scalars are floats, so integer types need a converted array. All four are
                // converted whatever the type's component count.
                int32_t wholes[4];
                for (int c = 0; c < 4; ++c)
                    wholes[c] = TruncatedInteger(input.value.scalar[c]);
                result = HandleSetInput(handle, 0, input.internalIndex, type, wholes, nullptr);
            }
            else if (isImage)
            {
                // The kit is given the slot's record, not the input's own value. Its size, format
                // and pixels are set in ApplyTextureInput.
                if (imageSlot < m_TextureInputs.size())
                    result = HandleSetInput(handle, 0, input.internalIndex, type, &m_TextureInputs[imageSlot]->record,
                                            nullptr);
                else
                    ErrorStringObject("failed to apply substance input image", id);
            }
            else
                ErrorStringObject("unsupported substance input type", id);
            if (result != kResultOk)
                ErrorStringObject("Failed to apply substance input", id);
            altered.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
        }
        imageSlot += isImage;
    }
}

// Joins the material to a linked record that several materials may share, raising its user count.
// Null only detaches. The previous record is let go first, which also flags every input for
// resending.
void ProceduralMaterial::SetLinkedData(SubstanceLinkedData* linked)
{
    if (m_LinkedData)
        ReleaseSubstanceHandle();
    m_LinkedData = linked;
    if (linked)
        ++linked->userCount;
}

// Leaves the linked record; the last user releases the kit handle, then the binary if the record
// owns it, then the record itself. Other users only lower the count and the handle lives on.
void ProceduralMaterial::ReleaseSubstanceHandle()
{
    if (SubstanceLinkedData* linked = m_LinkedData)
    {
        if (linked->userCount <= 1)
        {
            ProceduralKit::HandleRelease(linked->handle);
            // Who owns the binary is the record's: a material linked alone whose archive could
            // not keep the binary holds a copy of its own even with kFlagPackageOwnsLinkedData.
            if (linked->ownsBinary)
                std::free(linked->binary);
            delete linked;
        }
        else
            --linked->userCount;
    }
    m_LinkedData = nullptr;
    // A handle linked later has not been given this material's values, so each input must be sent
    // again even if it hasn't changed. This happens even when there was no record to release.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kFlagResend;
}
