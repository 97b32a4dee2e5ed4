/*
 * Turns fixed names into CRC-32 IDs and finds humanoid channels by index or by ID. The built-in
 * names are a constant array whose IDs are hashed into a function-local table on the first
 * request. Channel names are assembled from the humanoid name tables into fixed buffers, then
 * hashed into pairs of index and ID that are sorted by ID for bisection. The channel readers make
 * sure of that build before they touch the shared buffers, while the humanoid accessors at the end
 * read their tables directly. Indices are not range-checked, so callers must pass valid ones.
 */
#include "Runtime/Animation/corvalt/Names.h"

#include "Runtime/Animation/StateMachine/NameHashing.h"
#include "Runtime/Animation/corvalt/Human.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace corvalt::animation
{
namespace
{
// Addressed by index: the order is fixed.
const char* const kBuiltinNames[kBuiltinNameCount] = {"T",
                                                      "Q",
                                                      "S",
                                                      "A",
                                                      "B",
                                                      "C",
                                                      "D",
                                                      "E",
                                                      "X",
                                                      "Y",
                                                      "Z",
                                                      "W",
                                                      "Result",
                                                      "Min",
                                                      "Max",
                                                      "Value",
                                                      "MinMin",
                                                      "MinMax",
                                                      "MaxMin",
                                                      "MaxMax",
                                                      "In",
                                                      "Out",
                                                      "RangeA",
                                                      "RangeB",
                                                      "RangeC",
                                                      "RangeD",
                                                      "RangeE",
                                                      "WeightA",
                                                      "WeightB",
                                                      "WeightC",
                                                      "WeightD",
                                                      "WeightE",
                                                      "OutA",
                                                      "OutB",
                                                      "OutC",
                                                      "OutD",
                                                      "OutE",
                                                      "Num",
                                                      "Den",
                                                      "Rem",
                                                      "DampTime",
                                                      "DeltaTime",
                                                      "PreviousValue",
                                                      "GravityWeight",
                                                      "SrcRefX",
                                                      "DstRefX",
                                                      "SrcPivotX",
                                                      "DstPivotX",
                                                      "RefWeight",
                                                      "PivotWeight",
                                                      "XI",
                                                      "XO",
                                                      "Condition",
                                                      "StateTime",
                                                      "StateSpeed",
                                                      "StateExitTime",
                                                      "DoTransition",
                                                      "NextStateStartTime",
                                                      "TransitionDuration",
                                                      "TransitionOffset",
                                                      "TransitionStartTime",
                                                      "StateMachineWeight",
                                                      "TransitionTime",
                                                      "BlendWeight",
                                                      "StateWeight",
                                                      "StabilizeFeet",
                                                      "RootX",
                                                      "LeftFoot.WeightT",
                                                      "LeftFoot.WeightR",
                                                      "RightFoot.WeightT",
                                                      "RightFoot.WeightR",
                                                      "ComputeSource",
                                                      "LookAt",
                                                      "LeftFootX",
                                                      "RightFootX",
                                                      "LeftFootSpeedT",
                                                      "LeftFootSpeedQ",
                                                      "RightFootSpeedT",
                                                      "RightFootSpeedQ",
                                                      "LeftFootStableT",
                                                      "LeftFootStableQ",
                                                      "RightFootStableT",
                                                      "RightFootStableQ",
                                                      "RootSpeedT",
                                                      "RootSpeedQ",
                                                      "RootStableT",
                                                      "RootStableQ",
                                                      "LeftFootProjX",
                                                      "RightFootProjX",
                                                      "PlantFeet",
                                                      "LeftFootSafeX",
                                                      "RightFootSafeX",
                                                      "PositionX",
                                                      "PositionY",
                                                      "PositionZ",
                                                      "QuaternionX",
                                                      "QuaternionY",
                                                      "QuaternionZ",
                                                      "QuaternionW",
                                                      "ScaleX",
                                                      "ScaleY",
                                                      "ScaleZ",
                                                      "DynamicCurve"};

// A row's position here is the channel number. In gChannelIDs the position after sorting is only
// the rank by ID, and m_Index holds the channel number.
char gChannelNames[kChannelCount][kChannelNameCapacity];
ChannelID gChannelIDs[kChannelCount];

// Appends within the buffer; the last character stays zero.
void Append(char* buffer, const char* text)
{
    // The buffer must already hold a terminated string, since its length decides what room is
    // left. With 120 characters in use, at most 127 - 120 = 7 more are copied and the zero lands
    // at index 127, the last byte. Longer text is cut there rather than running into the next
    // channel's row.
    const size_t used = std::strlen(buffer);
    std::strncat(buffer, text, kChannelNameCapacity - 1 - used);
    buffer[kChannelNameCapacity - 1] = 0;
}

// Joins the parts in order into the channel's row; channel must be below kChannelCount.
void Store(uint32_t channel, std::initializer_list<const char*> parts)
{
    char* buffer = gChannelNames[channel];
    // Emptying the row first lets BuildChannelNames run again: without it a second run would
    // append each name to the one left by the first.
    buffer[0] = 0;
    for (const char* part : parts)
        Append(buffer, part);
}
} // namespace

// Feeds the name into a CRC register that starts empty, then turns the register into the final ID.
// The built-in table and the channel table both come through here, so their IDs can be compared
// with NameID of any text.
uint32_t NameID(const char* name)
{
    return PathHashOfRegister(AppendPathHashCRC32(kEmptyPathHashRegister, name));
}

uint32_t GetBuiltinNameID(uint32_t index)
{
    // The constructor runs during the first call and the language makes threads that arrive
    // meanwhile wait for it; later calls are a plain array read.
    static const struct Table
    {
        uint32_t ids[kBuiltinNameCount];
        // Hashes all kBuiltinNameCount slots, so the name list must be exactly that long: a
        // shorter one would still compile, leave null pointers at its end and hand them to NameID.
        Table()
        {
            for (uint32_t i = 0; i < kBuiltinNameCount; ++i)
                ids[i] = NameID(kBuiltinNames[i]);
        }
    } table;
    return table.ids[index];
}

// Does not build the ID table. Index 43, kGravityWeightNameIndex, gives "GravityWeight"; a name
// inserted before it would shift that entry away from its constant.
const char* GetBuiltinName(uint32_t index)
{
    return kBuiltinNames[index];
}

// Lays the channels out in a fixed order: 14 motion and root lanes take 0 to 13, four goals of
// seven lanes take 14 to 41, the body muscles start at 42 and the finger muscles follow. Hashing
// and sorting come last because they read the finished names.
void BuildChannelNames()
{
    static const char* const kMotionAndRoot[14] = {
        "MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w",
        "RootT.x",   "RootT.y",   "RootT.z",   "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w"};
    // One running counter numbers all groups, so adding or dropping a name moves every later
    // channel. The groups together must come to exactly kChannelCount, because Store does not test
    // the row it is given.
    uint32_t channel = 0;
    for (const char* name : kMotionAndRoot)
        Store(channel++, {name});
    // Goal g of this list starts at channel 14 + 7g, with three T lanes before four Q lanes: the
    // right hand, g = 3, has T at 35 to 37 and Q at 38 to 41.
    for (human::HumanBone goalBone :
         {human::kLeftFoot, human::kRightFoot, human::kLeftHand, human::kRightHand})
    {
        const char* bone = human::kHumanBoneNames[goalBone];
        for (const char* lane : {".x", ".y", ".z"})
            Store(channel++, {bone, "T", lane});
        for (const char* lane : {".x", ".y", ".z", ".w"})
            Store(channel++, {bone, "Q", lane});
    }
    for (const char* muscle : human::kBodyMuscleNames)
        Store(channel++, {muscle});
    // The hand varies slowest and the muscle fastest, so the whole left hand precedes the right.
    // The hand strings carry their own dot; the one after the finger is a separate part.
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (const char* finger : human::kFingerNames)
            for (const char* muscle : human::kFingerMuscleNames)
                Store(channel++, {hand, finger, ".", muscle});

    // The channel number is stored with the ID because sorting is about to separate the pair from
    // its position.
    for (uint32_t j = 0; j < kChannelCount; ++j)
        gChannelIDs[j] = {j, NameID(gChannelNames[j])};
    // Must stay the same unsigned order that FindChannelByID bisects with, or lookups would miss.
    std::sort(std::begin(gChannelIDs), std::end(gChannelIDs),
              [](const ChannelID& a, const ChannelID& b) { return a.m_ID < b.m_ID; });
}

namespace
{
// The class initialisation builds the tables; a reader that comes first (a tool, a test) builds
// them once itself rather than reading empty names.
void EnsureChannelNames()
{
    // A local static is initialised once, with other threads waiting until it is done; the comma
    // expression just supplies a value to store. It does not know of a direct BuildChannelNames
    // call, so the first reader after one builds again, to the same contents.
    static const bool built = (BuildChannelNames(), true);
    (void)built;
}
} // namespace

// The result points into the static row, so it stays valid while the program runs and is not the
// caller's to free.
const char* GetChannelName(uint32_t channel)
{
    EnsureChannelNames();
    return gChannelNames[channel];
}

// Entry k is the k-th smallest ID, not channel k; the channel is in its m_Index.
const ChannelID* GetChannelIDTable()
{
    EnsureChannelNames();
    return gChannelIDs;
}

int32_t FindChannelByID(uint32_t id)
{
    EnsureChannelNames();
    // Gives the first entry whose ID is not below id. That can be the end, or an entry with a
    // larger ID, so both are ruled out before the index is returned. With IDs 10, 20 and 30, a
    // search for 25 lands on 30 and gives -1.
    const ChannelID* found =
        std::lower_bound(std::begin(gChannelIDs), std::end(gChannelIDs), id,
                         [](const ChannelID& entry, uint32_t key) { return entry.m_ID < key; });
    return found != std::end(gChannelIDs) && found->m_ID == id ? int32_t(found->m_Index) : -1;
}

// Like the accessors after it, this returns the humanoid table's own entry and needs no channel
// build.
const char* GetFingerName(uint32_t finger)
{
    return human::kFingerNames[finger];
}
const char* GetPhalanxName(uint32_t phalanx)
{
    return human::kPhalanxNames[phalanx];
}
const char* GetFingerMuscleName(uint32_t muscle)
{
    return human::kFingerMuscleNames[muscle];
}
// For the feet and hands this is the text BuildChannelNames puts before "T" or "Q" and the lane.
const char* GetHumanBoneName(uint32_t bone)
{
    return human::kHumanBoneNames[bone];
}
// Covers the body muscles only: index m here is channel 42 + m.
const char* GetMuscleName(uint32_t muscle)
{
    return human::kBodyMuscleNames[muscle];
}
} // namespace corvalt::animation
