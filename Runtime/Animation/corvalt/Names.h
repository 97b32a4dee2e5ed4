#pragma once
// The runtime's constant names: the built-in name table addressed by index, the 134 channels of a
// humanoid muscle clip with their IDs sorted for lookup, and the humanoid name accessors. Every ID
// is the CRC-32 of the name's bytes.

#include <cstdint>

namespace corvalt::animation
{
constexpr uint32_t kBuiltinNameCount = 103;
constexpr uint32_t kGravityWeightNameIndex = 43; // the only entry the runtime asks for
constexpr uint32_t kChannelCount = 134;
constexpr uint32_t kChannelNameCapacity = 128;

struct ChannelID
{
    uint32_t m_Index;
    uint32_t m_ID;
};

uint32_t NameID(const char* name);

// Builds the whole table on the first call, from any thread.
uint32_t GetBuiltinNameID(uint32_t index);
const char* GetBuiltinName(uint32_t index);

// Fills the channel names and the ID table; the Animator class initialisation calls it once,
// before any Animator exists (the readers below also build them on their first call).
void BuildChannelNames();
const char* GetChannelName(uint32_t channel);
// The 134 pairs in ascending unsigned ID order.
const ChannelID* GetChannelIDTable();
// The channel of an ID by bisection; −1 when no channel has it.
int32_t FindChannelByID(uint32_t id);

const char* GetFingerName(uint32_t finger);
const char* GetPhalanxName(uint32_t phalanx);
const char* GetFingerMuscleName(uint32_t muscle);
const char* GetHumanBoneName(uint32_t bone);
const char* GetMuscleName(uint32_t muscle);
} // namespace corvalt::animation
