// State packing: the compact view-ID form and the packer's plain and delta forms against a
// reference writer that spells every field out bit by bit, and the observed kinds.
#include "Platform/NetKit/NetKitBitStream.h"
#include "Runtime/Networking/BitstreamPacker.h"
#include "Runtime/Networking/StateSynchronisation.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimationStateNetworkProvider.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
// The conventions written the slow way, as a text of '0' and '1'.
struct ReferenceWriter
{
    // One character per bit, in the order of the stream. Each writing method appends here and
    // returns the writer, so an expected message can be written as a chain.
    std::string bits;

    ReferenceWriter& Bit(bool value)
    {
        bits += value ? '1' : '0';
        return *this;
    }
    // An N-bit field: the low N bits of the value's little-endian bytes, a whole byte at a time.
    ReferenceWriter& Field(uint32_t value, uint32_t bitCount)
    {
        // Takes the lowest byte first, with each byte's bits from the top down; a last partial
        // byte gives its low bits. Field(700, 10), with 700 = 0x2BC, writes 10111100 for 0xBC and
        // then 10 for the two bits left of 0x02.
        for (uint32_t byte = 0; bitCount > 0; ++byte)
        {
            const uint32_t taken = bitCount < 8 ? bitCount : 8;
            const uint32_t part = (value >> (byte * 8)) & 0xFF;
            for (int bit = int(taken) - 1; bit >= 0; --bit)
                Bit((part >> bit) & 1);
            bitCount -= taken;
        }
        return *this;
    }
    // The order for integers and floats: highest bit first over the whole width. It differs from
    // Field beyond eight bits: 7 in 32 bits is 29 zeros and 111 here, while Field would put
    // 00000111 first.
    ReferenceWriter& BigEndian(uint32_t value, int bitCount)
    {
        for (int bit = bitCount - 1; bit >= 0; --bit)
            Bit((value >> bit) & 1);
        return *this;
    }
    // Copies the raw representation instead of converting the value, so the sign of a zero and the
    // bits of a not-a-number are kept.
    ReferenceWriter& Float(float value)
    {
        uint32_t raw = 0;
        std::memcpy(&raw, &value, 4);
        return BigEndian(raw, 32);
    }
    // The first bit tells the short form from a longer one. In the short form the second bit is
    // the type, 0 for scene and 1 for allocated; in the 32-bit form a 0 comes second and the type
    // third. All forms add up to 16 or 32 bits: 2 + 4 + 10, 2 + 14, 3 + 15 + 14 and 3 + 29. It
    // checks no upper limit, so pass it IDs that the compact form can hold.
    ReferenceWriter& ViewID(const NetworkViewID& id)
    {
        if (id.m_Type == NetworkViewID::kSceneID)
        {
            // Both parts must fit. Prefix 16 with ID 5 takes the long form although the ID alone
            // would be short.
            if (id.m_ID < 1024 && id.m_LevelPrefix <= 15)
                return Bit(0).Bit(0).Field(id.m_LevelPrefix, 4).Field(id.m_ID, 10);
            return Bit(1).Bit(0).Bit(0).Field(id.m_LevelPrefix, 15).Field(id.m_ID, 14);
        }
        // An allocated ID has no prefix to carry, so the short form has all 14 bits after its two
        // leading ones for the number: up to 16383.
        if (id.m_ID < 16384)
            return Bit(0).Bit(1).Field(id.m_ID, 14);
        return Bit(1).Bit(0).Bit(1).Field(id.m_ID, 29);
    }
};

// Reads the stored bytes directly, highest bit first, and leaves the stream's read position alone,
// so a stream can still be unpacked after its bits were compared. Just the used bits count;
// whatever follows them in the last byte is ignored.
std::string StreamBits(const NetKitBitStream& stream)
{
    std::string bits;
    for (uint32_t i = 0; i < stream.GetNumberOfBitsUsed(); ++i)
        bits += (stream.GetData()[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return bits;
}

// A stream of exactly these bits.
void LoadBits(NetKitBitStream& stream, const std::string& bits)
{
    stream.Reset();
    for (char bit : bits)
        stream.WriteBit(bit == '1');
}

// The constructor takes the level prefix before the ID, while ToString prints the ID first:
// kScene(2, 41) is "SceneID: 41 Level Prefix: 2".
const NetworkViewID kScene(uint32_t prefix, uint32_t id) { return NetworkViewID(prefix, id, NetworkViewID::kSceneID); }
const NetworkViewID kAllocated(uint32_t id) { return NetworkViewID::Allocated(id); }
} // namespace

// Tries both sides of each limit: the size, the exact bits against the reference writer, and the
// way back through Read.
TEST(NetworkViewIDForm, TakesTheFirstFormThatFits)
{
    struct Case
    {
        NetworkViewID id;
        uint32_t bits;
    };
    // (15, 1023) is the largest short scene ID. (16, 5) outgrows it by the prefix alone and (0,
    // 1024) by the ID alone. (32767, 16383) and 2^29 - 1 fill the long forms completely.
    const Case cases[] = {
        {kScene(15, 1023), 16}, {kScene(0, 0), 16},       {kScene(16, 5), 32},     {kScene(0, 1024), 32},
        {kScene(32767, 16383), 32}, {kAllocated(16383), 16}, {kAllocated(16384), 32}, {kAllocated(0), 16},
        {kAllocated((1u << 29) - 1), 32},
    };
    for (const Case& c : cases)
    {
        NetKitBitStream stream;
        ASSERT_TRUE(c.id.Write(stream)) << c.id.ToString();
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.id.ToString();
        EXPECT_EQ(StreamBits(stream), ReferenceWriter().ViewID(c.id).bits) << c.id.ToString();
        // Starts from values that match no row, so a Read that left the target alone would be
        // noticed.
        NetworkViewID back(9, 9, 9);
        ASSERT_TRUE(back.Read(stream)) << c.id.ToString();
        EXPECT_EQ(back, c.id) << c.id.ToString();
    }
}

// Each ID is one past a limit of the 32-bit form, or far past it: 16384 needs 15 bits where 14 are
// given, prefix 32768 needs 16 where 15 are given, and 1 << 29 needs 30 where 29 are given.
TEST(NetworkViewIDForm, RefusesIDsBeyondTheCompactForm)
{
    for (const NetworkViewID& id : {kScene(0, 16384), kScene(32768, 1), kAllocated(1u << 29), kAllocated(~0u)})
    {
        NetKitBitStream stream;
        EXPECT_FALSE(id.FitsCompactForm()) << id.ToString();
        EXPECT_FALSE(id.Write(stream)) << id.ToString();
        // A refused Write must not leave a partial form behind. The packer writes its replacement
        // to the same stream below, and leftover bits would shift it.
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u) << id.ToString();

        // Through the packer: an error naming the ID, and a zero ID of its type in its place.
        ovrintest::LogCapture log;
        NetworkViewID packed = id;
        BitstreamPacker packer(stream, false);
        packer.Serialize(packed);
        EXPECT_TRUE(log.HasMessageContaining("'" + id.ToString() + "'")) << id.ToString();
        NetworkViewID back;
        ASSERT_TRUE(back.Read(stream));
        // The replacement keeps the type and is itself a readable ID, so values packed after it
        // would still line up for the receiver.
        EXPECT_EQ(back, NetworkViewID(0, 0, id.m_Type)) << id.ToString();
    }
}

// A failed Read resets the target to a default ID and consumes nothing; a successful one moves
// past exactly the bits it used.
TEST(NetworkViewIDForm, ReadsFailOnShortStreamsAndTheWidestFormReadsItsTypeAlone)
{
    struct Case
    {
        const char* name;
        std::string bits;
        bool ok;
        NetworkViewID read;
        uint32_t consumed;
    };
    // Each failing row is one bit short: 15 of 16, 2 + 29 = 31 of 32, and 2 + 61 = 63 of 64. For
    // the full 64-bit forms Read gives a zero ID of the type named by the third bit and moves 3
    // bits on; the other 61 stay unread.
    const Case cases[] = {
        {"15 bits", std::string(15, '0'), false, NetworkViewID(), 0},
        {"a 32-bit form with 29 further bits", "10" + std::string(29, '1'), false, NetworkViewID(), 0},
        {"a 64-bit form with 61 further bits", "11" + std::string(61, '0'), false, NetworkViewID(), 0},
        {"a 64-bit allocated form", "111" + std::string(61, '1'), true, NetworkViewID(0, 0, NetworkViewID::kAllocatedID), 3},
        {"a 64-bit scene form", "110" + std::string(61, '1'), true, NetworkViewID(0, 0, NetworkViewID::kSceneID), 3},
        {"the short scene form", ReferenceWriter().ViewID(kScene(3, 700)).bits, true, kScene(3, 700), 16},
    };
    for (const Case& c : cases)
    {
        NetKitBitStream stream;
    LoadBits(stream, c.bits);
        // Neither a default nor a value of any row, so the failing rows prove that the target is
        // reset and not just left as it was.
        NetworkViewID id(5, 5, 5);
        EXPECT_EQ(id.Read(stream), c.ok) << c.name;
        EXPECT_EQ(id, c.read) << c.name;
        EXPECT_EQ(stream.GetReadOffset(), c.consumed) << c.name;
    }
    EXPECT_EQ(kScene(2, 41).ToString(), "SceneID: 41 Level Prefix: 2");
    EXPECT_EQ(kAllocated(150).ToString(), "AllocatedID: 150");
    // Scene(id) is the ID without a level prefix.
    EXPECT_EQ(NetworkViewID::Scene(1), kScene(0, 1));
}

namespace
{
// One value of each kind, packed as a pass; the same order unpacks it.
struct PassValues
{
    // The defaults are all zero, the same values that a missing baseline stands for. Several tests
    // rely on that to get a value that counts as unchanged.
    bool flag = false;
    char byte = 0;
    int32_t number = 0;
    float real = 0;
    NetworkViewID view;

    // The order of these calls is the message format and also the order of the recorded state. The
    // same method packs and unpacks, since the packer takes its direction from its constructor;
    // change the order here and Stored, as well as the expected bit strings, must follow.
    void Serialize(BitstreamPacker& packer)
    {
        packer.Serialize(flag);
        packer.Serialize(byte);
        packer.Serialize(number);
        packer.Serialize(real, kNetworkPositionThreshold);
        packer.Serialize(view);
    }
    // Spells out the state a delta pass should record: the values in the order of Serialize,
    // without padding. The offsets are 0, 1, 2, 6 and 10, for 22 bytes in all. A view ID takes its
    // full 12 bytes here even when 16 bits were enough in the stream.
    std::vector<uint8_t> Stored() const
    {
        std::vector<uint8_t> bytes(1 + 1 + 4 + 4 + 12);
        bytes[0] = flag ? 1 : 0;
        bytes[1] = uint8_t(byte);
        // The integer starts at offset 2, which is not aligned for it, so its bytes are copied
        // instead of being written through a pointer.
        std::memcpy(&bytes[2], &number, 4);
        std::memcpy(&bytes[6], &real, 4);
        std::memcpy(&bytes[10], &view.m_LevelPrefix, 4);
        std::memcpy(&bytes[14], &view.m_ID, 4);
        std::memcpy(&bytes[18], &view.m_Type, 4);
        return bytes;
    }
};
} // namespace

// Changes one value at a time against a fixed baseline and checks four things: the bits sent, the
// changed flag, the recorded state, and that a receiver with the same baseline arrives at the same
// result.
TEST(BitstreamPacker, DeltaBitsPerValueAgainstTheBaseline)
{
    PassValues baseline;
    baseline.flag = true;
    baseline.byte = 'a';
    baseline.number = 1000;
    baseline.real = 1.0f;
    baseline.view = kAllocated(77);
    const std::vector<uint8_t> stored = baseline.Stored();

    struct Case
    {
        const char* name;
        // Plain function pointers, so the lambdas in the table cannot capture anything. A row that
        // needs the changed value, such as the view IDs, gets it as the argument.
        void (*change)(PassValues&);
        std::string (*expected)(const PassValues&);
        bool changed;
    };
    // A bool is written as itself, since a change bit would cost as much as the value. Every other
    // kind has a change bit first and its value just when that bit is 1. The changed int gives 1
    // for the flag, 0 for the byte, 1 and 32 bits for the int, then 0 and 0: 37 bits, against 5
    // when nothing changed.
    const Case cases[] = {
        {"nothing changed: a bool costs one bit, each other value one bit", [](PassValues&) {},
         [](const PassValues&) { return std::string("1") + "0" + "0" + "0" + "0"; }, false},
        {"a changed bool costs one bit and marks the change", [](PassValues& v) { v.flag = false; },
         [](const PassValues&) { return std::string("0") + "0" + "0" + "0" + "0"; }, true},
        {"a changed byte costs 1 + 8", [](PassValues& v) { v.byte = 'b'; },
         [](const PassValues&) { return "1" + ("1" + ReferenceWriter().Field('b', 8).bits) + "000"; }, true},
        {"a changed int costs 1 + 32", [](PassValues& v) { v.number = -2; },
         [](const PassValues&) { return "10" + ("1" + ReferenceWriter().BigEndian(uint32_t(-2), 32).bits) + "00"; }, true},
        {"a changed short view ID costs 1 + 16", [](PassValues& v) { v.view = kScene(15, 1023); },
         [](const PassValues& v) { return "1000" + ("1" + ReferenceWriter().ViewID(v.view).bits); }, true},
        {"a changed long view ID costs 1 + 32", [](PassValues& v) { v.view = kAllocated(16384); },
         [](const PassValues& v) { return "1000" + ("1" + ReferenceWriter().ViewID(v.view).bits); }, true},
        {"a float moved by 0.000009 stays below the threshold", [](PassValues& v) { v.real = 1.000009f; },
         [](const PassValues&) { return std::string("10000"); }, false},
        {"a float moved by 0.00002 costs 1 + 32", [](PassValues& v) { v.real = 1.00002f; },
         [](const PassValues&) { return "100" + ("1" + ReferenceWriter().Float(1.00002f).bits) + "0"; }, true},
    };
    for (const Case& c : cases)
    {
        PassValues values = baseline;
        c.change(values);
        NetKitBitStream stream;
        std::vector<uint8_t> newState;
        // The packer takes its values by reference, so it works on a copy, and the expected bits
        // come from values it has not touched.
        PassValues packedValues = values;
        {
            BitstreamPacker packer(stream, &newState, stored.data(), uint32_t(stored.size()), false);
            packedValues.Serialize(packer);
            EXPECT_EQ(packer.HasChanged(), c.changed) << c.name;
        }
        EXPECT_EQ(StreamBits(stream), c.expected(values)) << c.name;
        // The new state records what was sent, and the baseline's value for what was not.
        PassValues recorded = values;
        // Matters for the float that moved by 0.000009: it was not sent, so the record must keep
        // the baseline's 1.0 and not 1.000009. Otherwise small steps could add up without being
        // sent. In the row without a change this assigns an equal value.
        if (!c.changed)
            recorded.real = baseline.real;
        EXPECT_EQ(newState, recorded.Stored()) << c.name;

        // The receiver, from the same baseline, ends with the same values and the same new state.
        PassValues received;
        std::vector<uint8_t> receivedState;
        {
            BitstreamPacker unpacker(stream, &receivedState, stored.data(), uint32_t(stored.size()), true);
            received.Serialize(unpacker);
            EXPECT_TRUE(unpacker.IsOk()) << c.name;
        }
        EXPECT_EQ(receivedState, newState) << c.name;
        // The receiver holds what was recorded, not what the sender had: 1.0 for the float that
        // stayed below the threshold.
        EXPECT_EQ(received.Stored(), recorded.Stored()) << c.name;
    }
}

// Plain mode has no change bits. The message is 1 + 8 + 32 + 32 + 32 = 105 bits, as prefix 16
// pushes the view ID into its long form.
TEST(BitstreamPacker, PlainModeWritesEveryValueWhole)
{
    PassValues values;
    values.flag = true;
    values.byte = 'z';
    values.number = 123456;
    values.real = -0.5f;
    values.view = kScene(16, 5);
    NetKitBitStream stream;
    {
        BitstreamPacker packer(stream, false);
        values.Serialize(packer);
        // There is no baseline to compare with here, and the pass is reported as changed.
        EXPECT_TRUE(packer.HasChanged());
        EXPECT_FALSE(packer.IsDeltaMode());
    }
    const std::string expected = ReferenceWriter()
                                     .Bit(1)
                                     .Field('z', 8)
                                     .BigEndian(123456, 32)
                                     .Float(-0.5f)
                                     .ViewID(kScene(16, 5))
                                     .bits;
    EXPECT_EQ(StreamBits(stream), expected);
    PassValues back;
    BitstreamPacker unpacker(stream, true);
    back.Serialize(unpacker);
    EXPECT_TRUE(unpacker.IsOk());
    EXPECT_EQ(back.Stored(), values.Stored());
}

// A baseline may be shorter than the pass, for example when it was recorded with fewer values.
// Values it does not cover are compared with zero, so a zero value still costs one bit and any
// other is sent whole.
TEST(BitstreamPacker, ShortAndEmptyBaselinesReadZeros)
{
    PassValues values;
    values.flag = true;
    values.byte = 0;
    values.number = 7;
    values.real = 0.0f;
    values.view = NetworkViewID();
    // Differs from the values packed in the byte, 4 against 0. The byte is therefore sent when the
    // baseline reaches it, but not when the baseline is empty, where 0 meets 0.
    const PassValues baseline = [] {
        PassValues v;
        v.flag = true;
        v.byte = 4;
        return v;
    }();
    const std::vector<uint8_t> storedBaseline = baseline.Stored();
    const std::vector<uint8_t> shortBaseline(storedBaseline.begin(), storedBaseline.begin() + 2);
    struct Case
    {
        const char* name;
        const uint8_t* baseline;
        uint32_t size;
        std::string expected;
    };
    const std::string changedInt = "1" + ReferenceWriter().BigEndian(7, 32).bits;
    const std::string changedByte = "1" + ReferenceWriter().Field(0, 8).bits;
    // With two bytes the message is 1 for the flag, 9 bits for the byte, 33 for the int and one
    // each for the float and view ID: 45 bits. Four bytes hold half of the int, and it is again
    // sent whole.
    const Case cases[] = {
        // Flag and byte against the two bytes there are; the int, float and view ID against zero.
        {"a short baseline", shortBaseline.data(), uint32_t(shortBaseline.size()), "1" + changedByte + changedInt + "00"},
        {"an empty baseline", nullptr, 0, "1" + std::string("0") + changedInt + "00"},
        {"a baseline cut inside the int", storedBaseline.data(), 4, "1" + changedByte + changedInt + "00"},
    };
    for (const Case& c : cases)
    {
        // A buffer of exactly the stated size. For the baseline cut inside the int, the bytes that
        // follow in storedBaseline are then not within reach behind the end.
        const std::vector<uint8_t> copy = c.baseline != nullptr ? std::vector<uint8_t>(c.baseline, c.baseline + c.size) : std::vector<uint8_t>();
        NetKitBitStream stream;
        std::vector<uint8_t> newState;
        PassValues packed = values;
        {
            BitstreamPacker packer(stream, &newState, copy.empty() ? nullptr : copy.data(), uint32_t(copy.size()), false);
            packed.Serialize(packer);
        }
        EXPECT_EQ(StreamBits(stream), c.expected) << c.name;
        // The new state is complete whatever the length of the baseline, so the next pass has a
        // full one to compare with.
        EXPECT_EQ(newState, values.Stored()) << c.name;
    }
}

// The full delta is 1 bit for the flag, 1 for the unchanged byte, 33 for the int, 33 for the float
// and 1 for the view ID. The cut keeps 45 bits, so the float's change bit and nine of its value
// bits arrive: the receiver knows that it changed but cannot read it.
TEST(BitstreamPacker, AStreamThatEndsEarlyKeepsTheBaselineForTheRest)
{
    PassValues baseline;
    baseline.number = 50;
    baseline.real = 2.5f;
    baseline.view = kAllocated(9);
    const std::vector<uint8_t> stored = baseline.Stored();
    PassValues values = baseline;
    values.flag = true;
    values.number = 51;
    values.real = 3.5f;
    NetKitBitStream full;
    {
        PassValues copy = values;
        std::vector<uint8_t> state;
        BitstreamPacker delta(full, &state, stored.data(), uint32_t(stored.size()), false);
        copy.Serialize(delta);
    }
    // Cut the message inside the float: flag, byte and int arrive, the float and view ID do not.
    const std::string cut = StreamBits(full).substr(0, 1 + 1 + 33 + 10);
    NetKitBitStream stream;
    LoadBits(stream, cut);
    stream.SetReadOffset(0);
    PassValues received;
    // This and the view ID below differ from the baseline as well as from the sent values, so the
    // checks can tell a fall back to the baseline from a value left alone.
    received.real = 99.0f;
    received.view = kScene(1, 1);
    std::vector<uint8_t> receivedState;
    BitstreamPacker unpacker(stream, &receivedState, stored.data(), uint32_t(stored.size()), true);
    received.Serialize(unpacker);
    // The failure stays visible at the end of the pass, though the first three values were read
    // without trouble. A caller has to ask after unpacking, as Serialize itself reports nothing
    // here.
    EXPECT_FALSE(unpacker.IsOk());
    EXPECT_TRUE(received.flag);
    EXPECT_EQ(received.number, 51);
    EXPECT_EQ(received.real, 2.5f);
    EXPECT_EQ(received.view, kAllocated(9));

    // Plain mode leaves the values it could not read as they were.
    NetKitBitStream shortPlain;
    LoadBits(shortPlain, "1");
    PassValues plain;
    // One bit is enough for the flag and nothing else. Without a baseline to fall back to, the -9
    // has to survive.
    plain.number = -9;
    BitstreamPacker plainUnpacker(shortPlain, true);
    plain.Serialize(plainUnpacker);
    EXPECT_FALSE(plainUnpacker.IsOk());
    EXPECT_TRUE(plain.flag);
    EXPECT_EQ(plain.number, -9);
}

// Lets values creep by steps around the threshold for many passes, where some are sent and others
// held back. The received value must stay close to the sent one throughout, and both ends must
// keep identical states.
TEST(BitstreamPacker, SeededValuesRoundTripWithTheBaselineInItsOwnBuffer)
{
    // A fixed seed repeats the same run, so a failure can be reproduced.
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> drift(-0.00003f, 0.00003f);
    std::vector<uint8_t> senderState;
    std::vector<uint8_t> receiverState;
    std::vector<float> sent(40, 0.0f);
    for (int pass = 0; pass < 30; ++pass)
    {
        for (float& value : sent)
            value += drift(random);
        NetKitBitStream stream;
        {
            // The baseline and the new state are one buffer, as a view keeps them.
            BitstreamPacker packer(stream, &senderState, senderState.data(), uint32_t(senderState.size()), false);
            // The packer works on a copy, so sent keeps the true values from which the error is
            // measured and to which the next drift is added.
            std::vector<float> packed = sent;
            for (float& value : packed)
                packer.Serialize(value, kNetworkPositionThreshold);
        }
        // Far from any value that the small drifts can reach, so an entry the unpacker skipped
        // would fail the comparison.
        std::vector<float> received(sent.size(), -1.0f);
        {
            BitstreamPacker unpacker(stream, &receiverState, receiverState.data(), uint32_t(receiverState.size()), true);
            for (float& value : received)
                unpacker.Serialize(value, kNetworkPositionThreshold);
            ASSERT_TRUE(unpacker.IsOk());
        }
        // Each delta is read against the state of the pass before it. If the two states differed
        // once, later unchanged bits would stand for different values at the two ends.
        ASSERT_EQ(receiverState, senderState) << pass;
        // The error does not grow with the passes, because a held-back value is compared with what
        // was last recorded and not with its own last position.
        for (size_t i = 0; i < sent.size(); ++i)
            ASSERT_LT(std::fabs(received[i] - sent[i]), kNetworkPositionThreshold) << pass << " " << i;
    }
}

// Serialize with a pointer and a count is checked against the same floats packed singly. The
// single calls are the reference, so a change to the run's path must leave the stream, the values,
// the changed flag and the recorded state identical.
TEST(BitstreamPacker, AFloatRunPacksAsOneValueAtATime)
{
    // Runs of 1 to 40 floats (past one write's 16) at every bit offset, against full, short, empty
    // and absent baselines, in their own buffer or the new state's: the same bits, values and state.
    std::mt19937 random(99);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::uniform_int_distribution<int> kind(0, 3);
    for (uint32_t count : {1u, 3u, 10u, 16u, 17u, 40u})
    {
        // As many floats as the run, half of them or none. For an odd count the half rounds down:
        // 17 floats are packed against 8, and the other nine against zero.
        for (uint32_t baselineFloats : {count, count / 2, 0u})
        {
            for (bool shared : {false, true})
            {
                // Some leading bits move the run off a byte boundary. Ten floats over a baseline
                // of five start after 15 % 8 = 7 bits.
                const uint32_t lead = (count + baselineFloats) % 8;
                std::vector<float> baseline(baselineFloats), values(count), thresholds(count);
                for (float& b : baseline)
                    b = value(random);
                for (uint32_t i = 0; i < count; ++i)
                {
                    const float base = i < baselineFloats ? baseline[i] : 0.0f;
                    // Unchanged, below the threshold, at it, or moved well past it.
                    const float moves[4] = {0.0f, 0.00004f, 0.0001f, value(random)};
                    // Mixed thresholds show that each float is tested against its own. The move of
                    // 0.00004 is held back at index 0, with the wider rotation threshold, and sent
                    // at index 1, with the position threshold.
                    thresholds[i] = i % 3 == 0 ? kNetworkRotationThreshold : kNetworkPositionThreshold;
                    values[i] = base + moves[kind(random)];
                }
                const std::vector<uint8_t> baselineBytes(reinterpret_cast<const uint8_t*>(baseline.data()),
                                                         reinterpret_cast<const uint8_t*>(baseline.data() + baselineFloats));
                // Packs the same values by either path and returns the bits with the changed flag.
                // The packed values and the state come back through the references, so the caller
                // can compare everything the packer may have written.
                const auto pack = [&](bool asRun, std::vector<float>& packed, std::vector<uint8_t>& state) {
                    NetKitBitStream stream;
                    for (uint32_t i = 0; i < lead; ++i)
                        stream.WriteBit(true);
                    std::vector<uint8_t> separate = baselineBytes;
                    // When shared, the state starts as the baseline, and the pointer handed to the
                    // packer leads into the vector it records to. The packer then has to read each
                    // old value before it writes over it.
                    state = shared ? baselineBytes : std::vector<uint8_t>();
                    const std::vector<uint8_t>& base = shared ? state : separate;
                    // An odd count with no baseline passes a null pointer instead of the data of
                    // an empty vector; both must act as zeros.
                    const bool absent = baselineFloats == 0 && count % 2 == 1;
                    bool changed = false;
                    {
                        BitstreamPacker packer(stream, &state, absent ? nullptr : base.data(), uint32_t(base.size()), false);
                        packed = values;
                        if (asRun)
                            packer.Serialize(packed.data(), thresholds.data(), count);
                        else
                            for (uint32_t i = 0; i < count; ++i)
                                packer.Serialize(packed[i], thresholds[i]);
                        changed = packer.HasChanged();
                    }
                    return std::pair(StreamBits(stream), changed);
                };
                std::vector<float> oneByOne, run;
                std::vector<uint8_t> oneByOneState, runState;
                const auto expected = pack(false, oneByOne, oneByOneState);
                const auto actual = pack(true, run, runState);
                const std::string label = "count " + std::to_string(count) + " baseline " + std::to_string(baselineFloats) +
                                          (shared ? " shared" : " own");
                EXPECT_EQ(actual, expected) << label;
                // Compares the values after packing as well, since the packer holds them by
                // reference and both paths must leave them alike.
                EXPECT_EQ(run, oneByOne) << label;
                EXPECT_EQ(runState, oneByOneState) << label;
            }
        }
    }
}

TEST(BitstreamPacker, AFloatRunOfEdgeValuesPacksAsOneValueAtATime)
{
    // Not-a-number, infinities, signed zeros, subnormals and differences right at the threshold,
    // as values and as baselines, in runs that take the four-wide, pair and single steps.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float sub = std::numeric_limits<float>::denorm_min();
    // Sixteen values, so that a pair of them can be numbered from 0 to 255 by the shift below.
    // They include neighbours of 1.0 at one threshold and at half of one.
    const float edges[] = {nan, -nan, inf, -inf, 0.0f, -0.0f, sub, -sub, kNetworkPositionThreshold, -kNetworkPositionThreshold,
                           1.0f, 1.0f + kNetworkPositionThreshold, 1.0f - kNetworkPositionThreshold / 2, 3e38f, -3e38f, 1e-30f};
    constexpr uint32_t kEdges = sizeof edges / sizeof edges[0];
    // Bytes are compared here instead of floats: a not-a-number is unequal to itself, and 0.0
    // equals -0.0, so comparing floats would fail on equal data and miss a lost sign.
    const auto bytesOf = [](const std::vector<float>& floats) {
        return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(floats.data()),
                                    reinterpret_cast<const uint8_t*>(floats.data() + floats.size()));
    };
    for (uint32_t count : {2u, 3u, 4u, 6u, 7u, 10u})
    {
        // Every pair of edge values meets in the first lane.
        for (uint32_t shift = 0; shift < kEdges * kEdges; ++shift)
        {
            for (bool shared : {false, true})
            {
                std::vector<float> baseline(count), values(count), thresholds(count, kNetworkPositionThreshold);
                for (uint32_t i = 0; i < count; ++i)
                {
                    // For the first float the baseline follows the low part of shift and the value
                    // the high part, which covers all 256 pairs. Shift 37 gives baseline edges[5],
                    // -0.0, and value edges[2], infinity.
                    baseline[i] = edges[(i + shift) % kEdges];
                    // The value's index moves by 5 per float while the baseline's moves by 1, so
                    // the floats of one run meet in different pairs. As 5 and 16 share no factor,
                    // the index does not repeat within a run.
                    values[i] = edges[(i * 5 + shift / kEdges) % kEdges];
                }
                const std::vector<uint8_t> baselineBytes = bytesOf(baseline);
                // The same comparison as in the preceding test, with a baseline as long as the
                // run. The lead comes from the shift, so all eight bit offsets occur.
                const auto pack = [&](bool asRun, std::vector<float>& packed, std::vector<uint8_t>& state) {
                    NetKitBitStream stream;
                    for (uint32_t i = 0; i < shift % 8; ++i)
                        stream.WriteBit(true);
                    std::vector<uint8_t> separate = baselineBytes;
                    state = shared ? baselineBytes : std::vector<uint8_t>();
                    const std::vector<uint8_t>& base = shared ? state : separate;
                    BitstreamPacker packer(stream, &state, base.data(), uint32_t(base.size()), false);
                    packed = values;
                    if (asRun)
                        packer.Serialize(packed.data(), thresholds.data(), count);
                    else
                        for (uint32_t i = 0; i < count; ++i)
                            packer.Serialize(packed[i], thresholds[i]);
                    return std::pair(StreamBits(stream), packer.HasChanged());
                };
                std::vector<float> oneByOne, run;
                std::vector<uint8_t> oneByOneState, runState;
                const auto expected = pack(false, oneByOne, oneByOneState);
                const auto actual = pack(true, run, runState);
                const std::string label = "count " + std::to_string(count) + " shift " + std::to_string(shift) + (shared ? " shared" : " own");
                EXPECT_EQ(actual, expected) << label;
                // A plain comparison of the vectors would fail wherever a not-a-number was packed,
                // even if both paths left the same bits.
                EXPECT_EQ(bytesOf(run), bytesOf(oneByOne)) << label;
                EXPECT_EQ(runState, oneByOneState) << label;
            }
        }
    }
}

namespace
{
// The engine has to be started before a game object can be made, so SetUp does that for every
// test. Objects come from the sweeper, which is a member and so belongs to one test.
class NetworkedTransformTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    // Each call makes a new object, so two calls give a sender and a receiver that share nothing.
    // The result is dereferenced unchecked: it relies on a new object having a Transform.
    Transform& MakeTransform() { return *m_Sweeper.MakeGameObject("Networked").QueryComponent<Transform>(); }
    ovrintest::ObjectSweeper m_Sweeper;
};
} // namespace

// Two steps that are each too small to send must be sent once their sum passes the threshold. That
// works because an unsent value leaves the baseline where it was.
TEST_F(NetworkedTransformTest, APositionDriftIsSentOnceItReachesTheThreshold)
{
    Transform& transform = MakeTransform();
    std::vector<uint8_t> baseline;
    // Each call is one pass: it moves x, packs against the state of the pass before and records
    // into the same buffer. The calls therefore depend on their order.
    const auto pack = [&](float x) {
        transform.SetLocalPosition(Vector3f(x, 2.0f, 3.0f));
        NetKitBitStream stream;
        BitstreamPacker packer(stream, &baseline, baseline.data(), uint32_t(baseline.size()), false);
        PackTransformState(transform, packer);
        return StreamBits(stream);
    };
    // Fills the baseline from an empty one; the bits of this pass do not matter.
    pack(1.0f);
    // 0.000009: bit 0 for x and the baseline keeps 1.0; unmoved y, z, rotation and scale cost a bit each.
    EXPECT_EQ(pack(1.000009f), std::string(10, '0'));
    // x is the first value packed, so it takes the first four bytes of the record.
    float recordedX = 0;
    std::memcpy(&recordedX, baseline.data(), 4);
    EXPECT_EQ(recordedX, 1.0f);
    // 0.000002 more in the same direction: 0.000011 from the baseline, so it is sent.
    EXPECT_EQ(pack(1.000011f), "1" + ReferenceWriter().Float(1.000011f).bits + std::string(9, '0'));
}

// Any four floats can arrive, but a transform needs a unit rotation. Unpacking divides by the
// length, and a rotation of length zero, which has no direction to keep, becomes the identity.
TEST_F(NetworkedTransformTest, UnpackedRotationsAreNormalisedAndAllZeroIsTheIdentity)
{
    struct Case
    {
        Quaternionf sent;
        Quaternionf applied;
    };
    // (0, 3, 0, 4) has length 5 and gives (0, 0.6, 0, 0.8). (0, 0, 0, 2) shows that a scaled
    // identity is brought back to length 1.
    const Case cases[] = {
        {Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 1)},
        {Quaternionf(0, 0, 0, 2), Quaternionf(0, 0, 0, 1)},
        {Quaternionf(0, 3, 0, 4), Quaternionf(0, 0.6f, 0, 0.8f)},
    };
    for (const Case& c : cases)
    {
        NetKitBitStream stream;
        {
            BitstreamPacker packer(stream, false);
            // Writes the three parts by hand in the order in which a transform is unpacked, so the
            // rotation reaches the stream exactly as given and does not pass through a Transform
            // first.
            Vector3f position(1, 2, 3), scale(1, 1, 1);
            Quaternionf rotation = c.sent;
            packer.Serialize(position, kNetworkPositionThreshold);
            packer.Serialize(rotation, kNetworkRotationThreshold);
            packer.Serialize(scale, kNetworkPositionThreshold);
        }
        Transform& transform = MakeTransform();
        BitstreamPacker unpacker(stream, true);
        UnpackTransformState(transform, unpacker);
        EXPECT_TRUE(unpacker.IsOk());
        const Quaternionf& applied = transform.GetLocalRotation();
        EXPECT_NEAR(applied.x, c.applied.x, 1e-6f);
        EXPECT_NEAR(applied.y, c.applied.y, 1e-6f);
        EXPECT_NEAR(applied.z, c.applied.z, 1e-6f);
        EXPECT_NEAR(applied.w, c.applied.w, 1e-6f);
        // The position was read in step with the rotation; a wrong order or size would show here
        // too.
        EXPECT_EQ(transform.GetLocalPosition().y, 2.0f);
    }
}

TEST_F(NetworkedTransformTest, ATransformPacksAsItsTenFloatsOneAtATime)
{
    // The transform's own packing against its position, rotation and scale packed a float at a
    // time: plain, and as deltas over full, short, empty and absent baselines, shared with the new
    // state (at its start or a float into it) or apart, at every bit offset, with the stream's stale
    // bytes past its end.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float pt = kNetworkPositionThreshold, rt = kNetworkRotationThreshold;
    // A moving transform's baseline, and one of zeros (but the rotation's w) where a difference can
    // be exactly a threshold.
    const float moving[10] = {1, 2, 3, 0, 0, 0, 1, 1, 1, 1};
    // Against zero the difference is the value itself, so pt differs by exactly one threshold.
    // Against 1.0, adding and subtracting pt would round, and the case right at the limit would be
    // lost.
    const float zeros[10] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    struct Case
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
        const float* baseline;
    };
    const Case cases[] = {
        {Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1), moving},
        {Vector3f(1.000004f, 2.5f, -3), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f(1, 2, 3), moving},
        {Vector3f(-0.0f, 0.0f, 1e-30f), Quaternionf(0, 0.70710677f, 0, 0.70710677f), Vector3f(0.5f, 1.00002f, 1), moving},
        {Vector3f(nan, 1e30f, -1e30f), Quaternionf(0, 0, 0, 1), Vector3f(-1, 1, nan), moving},
        // Every value moved, then only the last one.
        {Vector3f(-1, -2, -3), Quaternionf(0.1f, 0.2f, 0.3f, 0.9f), Vector3f(2, 2, 2), moving},
        {Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1.5f), moving},
        {Vector3f(inf, -inf, 3), Quaternionf(-0.0f, nan, 0, -1), Vector3f(1, inf, 1), moving},
        // Half a threshold (kept) and exactly one (sent) in each group of four; the rotation's
        // threshold is ten times the position's, and this rotation stays as it is when normalised.
        {Vector3f(pt / 2, pt, -pt), Quaternionf(rt, -rt / 2, rt, 1), Vector3f(pt, -pt / 2, pt), zeros},
        {Vector3f(pt, -pt / 2, pt / 2), Quaternionf(-rt / 2, rt, -rt / 2, 1), Vector3f(-pt / 2, pt, -pt / 2), zeros},
    };
    Transform& transform = MakeTransform();
    // Takes a pointer and a count, so it can also cut a baseline short or turn a single float into
    // bytes.
    const auto bytesOf = [](const float* floats, size_t count) {
        return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(floats), reinterpret_cast<const uint8_t*>(floats + count));
    };
    // Where the baseline lives: nowhere, in a buffer apart from the new state, in the state's own
    // buffer, or in that buffer four bytes from its start. The last two make the packer write over
    // memory it also reads, so the order of its reads and writes matters.
    enum class Baseline
    {
        kPlain,
        kOwn,
        kShared,
        kSharedAfterAFloat
    };
    for (Baseline kind : {Baseline::kPlain, Baseline::kOwn, Baseline::kShared, Baseline::kSharedAfterAFloat})
    {
        // 40 bytes are all ten floats. 24 bytes are six, which cuts the baseline inside the
        // rotation: x, y and z of it are covered, while w and the scale are compared with zero.
        for (size_t baselineSize : {size_t(40), size_t(24), size_t(0)})
        {
            if (kind == Baseline::kPlain && baselineSize != 40)
                continue; // no baseline is read
            for (uint32_t lead = 0; lead < 8; ++lead)
            {
                for (const Case& c : cases)
                {
                    transform.SetLocalTRS(c.position, c.rotation, c.scale);
                    // The rows at exactly one threshold hold only if the transform stores the
                    // rotation unchanged. Comparing the 16 bytes also catches a changed sign of
                    // zero, which a float comparison would miss.
                    if (c.baseline == zeros)
                        ASSERT_EQ(std::memcmp(transform.GetLocalRotation().GetPtr(), c.rotation.GetPtr(), 16), 0);
                    const std::vector<uint8_t> baselineBytes = bytesOf(c.baseline, baselineSize / 4);
                    // With own set it runs PackTransformState, otherwise it packs the ten floats
                    // singly as the reference. Everything before that choice is the same for both,
                    // so a difference can come from the packing alone.
                    const auto pack = [&](bool own, std::vector<uint8_t>& state) {
                        NetKitBitStream stream;
                        // Puts 160 bytes of a pattern in the stream before Reset. The longest
                        // message here is 7 + 10 * 33 = 337 bits, so all of it lands on old bytes,
                        // and a writer that counted on finding zeros would give other bits.
                        for (int i = 0; i < 40; ++i)
                            stream.Write(uint32_t(0xA5C3F00F));
                        stream.Reset();
                        for (uint32_t i = 0; i < lead; ++i)
                            stream.WriteBit(true);
                        std::vector<uint8_t> separate = baselineBytes;
                        const uint8_t* base = separate.data();
                        if (kind == Baseline::kShared)
                        {
                            // The state has to be filled before its address is taken, since the
                            // assignment may move the vector's memory.
                            state = baselineBytes;
                            base = state.data();
                        }
                        else if (kind == Baseline::kSharedAfterAFloat)
                        {
                            // The records start a float before the baseline they are read against.
                            state = bytesOf(&nan, 1);
                            // The insertion may move the memory as well, so base is taken after
                            // it. The leading not-a-number is not part of the baseline.
                            state.insert(state.end(), baselineBytes.begin(), baselineBytes.end());
                            base = state.data() + 4;
                        }
                        else
                        {
                            state.clear();
                        }
                        // With an empty baseline the odd leads pass null and the even ones a
                        // pointer with size 0; neither may be read.
                        if (baselineSize == 0 && lead % 2 == 1)
                            base = nullptr;
                        BitstreamPacker packer = kind == Baseline::kPlain ? BitstreamPacker(stream, false)
                                                                          : BitstreamPacker(stream, &state, base, uint32_t(baselineSize), false);
                        if (own)
                        {
                            // The returned flag is compared with HasChanged of the reference, so
                            // both have to agree on whether anything was sent.
                            const bool changed = PackTransformState(transform, packer);
                            return std::pair(StreamBits(stream), changed);
                        }
                        float values[10];
                        // Lays the parts out as they are packed: position at 0 to 2, rotation at 3
                        // to 6, scale at 7 to 9. The choice of threshold in the loop follows from
                        // these positions.
                        std::memcpy(values, transform.GetLocalPosition().GetPtr(), 12);
                        std::memcpy(values + 3, transform.GetLocalRotation().GetPtr(), 16);
                        std::memcpy(values + 7, transform.GetLocalScale().GetPtr(), 12);
                        for (int i = 0; i < 10; ++i)
                            packer.Serialize(values[i], i >= 3 && i < 7 ? kNetworkRotationThreshold : kNetworkPositionThreshold);
                        return std::pair(StreamBits(stream), packer.HasChanged());
                    };
                    std::vector<uint8_t> expectedState, actualState;
                    const auto expected = pack(false, expectedState);
                    const auto actual = pack(true, actualState);
                    // The case number is the distance of c from the start of the array, which
                    // works because c is a reference into it and not a copy.
                    const std::string label = "baseline kind " + std::to_string(int(kind)) + " size " + std::to_string(baselineSize) +
                                              " lead " + std::to_string(lead) + " case " + std::to_string(&c - cases);
                    EXPECT_EQ(actual, expected) << label;
                    EXPECT_EQ(actualState, expectedState) << label;
                }
            }
        }
    }
}

// Carries a moving transform through whole and delta messages by turns and checks after each frame
// that the receiver is within the thresholds.
TEST_F(NetworkedTransformTest, SeededTransformsRoundTripPlainAndAsDeltas)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-100.0f, 100.0f);
    std::uniform_real_distribution<float> step(-0.01f, 0.01f);
    Transform& sender = MakeTransform();
    Transform& receiver = MakeTransform();
    std::vector<uint8_t> sendBaseline, receiveBaseline;
    // The seed fixes the sequence of numbers, but the order in which the arguments draw from it is
    // left to the compiler. The checks therefore use no particular values.
    Vector3f position(place(random), place(random), place(random));
    for (int frame = 0; frame < 20; ++frame)
    {
        position = position + Vector3f(step(random), step(random), step(random));
        const Quaternionf rotation = NormalizeSafe(Quaternionf(place(random), place(random), place(random), place(random)));
        sender.SetLocalTRS(position, rotation, Vector3f(1, 2, 3));
        // Frames 0, 4, 8, 12 and 16 go plain, the others as deltas. A plain pass touches neither
        // baseline, so the delta of frame 5 is taken against the record of frame 3, on both sides
        // alike.
        const bool delta = frame % 4 != 0;
        NetKitBitStream stream;
        if (delta)
        {
            BitstreamPacker packer(stream, &sendBaseline, sendBaseline.data(), uint32_t(sendBaseline.size()), false);
            PackTransformState(sender, packer);
            BitstreamPacker unpacker(stream, &receiveBaseline, receiveBaseline.data(), uint32_t(receiveBaseline.size()), true);
            UnpackTransformState(receiver, unpacker);
            ASSERT_TRUE(unpacker.IsOk());
        }
        else
        {
            BitstreamPacker packer(stream, false);
            PackTransformState(sender, packer);
            BitstreamPacker unpacker(stream, true);
            UnpackTransformState(receiver, unpacker);
            ASSERT_TRUE(unpacker.IsOk());
        }
        for (int axis = 0; axis < 3; ++axis)
            ASSERT_LT(std::fabs(receiver.GetLocalPosition()[axis] - sender.GetLocalPosition()[axis]), kNetworkPositionThreshold) << frame;
        const Quaternionf a = receiver.GetLocalRotation(), b = sender.GetLocalRotation();
        // Allows each of the four components just under one threshold of held-back change, and a
        // little more for the rounding when the received rotation is normalised again.
        ASSERT_LT(std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w), 4 * kNetworkRotationThreshold + 1e-5f) << frame;
    }
}

namespace
{
// Stands in for the animation system on either side: the sender's states are read for packing, the
// receiver's are replaced after unpacking. The object passed in is ignored.
struct RecordingAnimationProvider : IAnimationStateNetworkProvider
{
    std::vector<AnimationNetworkState> states;
    int GetStateCount(Object&) override { return int(states.size()); }
    // Copies without checking the length, so count must not exceed the number of states, which is
    // what GetStateCount reports.
    void ReadStates(Object&, AnimationNetworkState* records, int count) override
    {
        for (int i = 0; i < count; ++i)
            records[i] = states[size_t(i)];
    }
    // Replaces the whole list, so afterwards it holds exactly the records that were delivered.
    void WriteStates(Object&, const AnimationNetworkState* records, int count) override
    {
        states.assign(records, records + count);
    }
};

// Keeps a single state whatever object is named. One instance is the source and another the
// target, and the test swaps them between packing and unpacking.
struct RecordingPhysics : IPhysics
{
    RigidbodyState state{};
    void SetRigidbodyState(Object&, const RigidbodyState& s) override { state = s; }
    void GetRigidbodyState(Object&, RigidbodyState& s) override { s = state; }
};
} // namespace

TEST_F(NetworkedTransformTest, AnimationStatesNeedAProviderAndRoundTrip)
{
    Object& animation = *m_Sweeper.MakeGameObject("Animated").QueryComponent<Transform>();
    // The provider is global to the process, so the one found here is put back at the end.
    IAnimationStateNetworkProvider* previous = GetIAnimationStateNetworkProvider();
    SetIAnimationStateNetworkProvider(nullptr);
    {
        NetKitBitStream stream;
        BitstreamPacker packer(stream, false);
        // Without a provider the call reports false and must not write anything, not even a count.
        EXPECT_FALSE(SerializeAnimationState(animation, packer));
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    }
    for (size_t count : {size_t(3), size_t(200)}) // 200 records take the heap block
    {
        RecordingAnimationProvider sender, receiver;
        for (size_t i = 0; i < count; ++i)
            sender.states.push_back({i % 2 == 0, float(i) * 0.1f, float(i) * 0.5f});
        // The count is not part of the message, so the receiver has to know it beforehand:
        // unpacking asks its own provider, and an empty list would leave nothing to read.
        receiver.states.resize(count);
        NetKitBitStream stream;
        SetIAnimationStateNetworkProvider(&sender);
        {
            BitstreamPacker packer(stream, false);
            EXPECT_TRUE(SerializeAnimationState(animation, packer));
        }
        // One bit for enabled and 32 each for the two floats make 65. The 200 records are 13000
        // bits, with no room for a count.
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), count * 65);
        // From here on the same function works on the receiver. Leaving the sender in place would
        // write the states back to where they came from.
        SetIAnimationStateNetworkProvider(&receiver);
        {
            BitstreamPacker unpacker(stream, true);
            SerializeAnimationState(animation, unpacker);
            EXPECT_TRUE(unpacker.IsOk());
        }
        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(receiver.states[i].enabled, sender.states[i].enabled) << i;
            EXPECT_EQ(receiver.states[i].weight, sender.states[i].weight) << i;
            EXPECT_EQ(receiver.states[i].time, sender.states[i].time) << i;
        }
    }
    // The global still points at the receiver of the last round, which no longer exists after the
    // loop.
    SetIAnimationStateNetworkProvider(previous);
}

// Sends a body's state ten times as deltas, each side with a baseline of its own, and requires the
// two records to stay equal byte for byte.
TEST_F(NetworkedTransformTest, RigidBodiesRoundTripAsDeltas)
{
    Object& body = *m_Sweeper.MakeGameObject("Body").QueryComponent<Transform>();
    IPhysics* previous = GetIPhysics();
    RecordingPhysics sender, receiver;
    std::vector<uint8_t> sendBaseline, receiveBaseline;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-5.0f, 5.0f);
    for (int frame = 0; frame < 10; ++frame)
    {
        // The angular velocity is zero in even frames and random in odd ones, so a change back to
        // zero has to be sent like any other. The components fixed at zero stay unchanged against
        // the zeros of the first, empty baseline.
        sender.state = {Vector3f(value(random), value(random), value(random)),
                        NormalizeSafe(Quaternionf(value(random), value(random), value(random), value(random))),
                        Vector3f(value(random), 0, 0), Vector3f(0, frame % 2 ? value(random) : 0.0f, 0)};
        NetKitBitStream stream;
        SetIPhysics(&sender);
        {
            BitstreamPacker packer(stream, &sendBaseline, sendBaseline.data(), uint32_t(sendBaseline.size()), false);
            SerializeRigidbodyState(body, packer);
        }
        // SerializeRigidbodyState works on the global physics object, so it has to be exchanged
        // before the direction changes.
        SetIPhysics(&receiver);
        {
            BitstreamPacker unpacker(stream, &receiveBaseline, receiveBaseline.data(), uint32_t(receiveBaseline.size()), true);
            SerializeRigidbodyState(body, unpacker);
            ASSERT_TRUE(unpacker.IsOk());
        }
        EXPECT_EQ(receiveBaseline, sendBaseline) << frame;
        // A held-back component leaves the receiver at the last recorded value, which is why the
        // limit is the threshold and not equality.
        EXPECT_LT(std::fabs(receiver.state.position.x - sender.state.position.x), kNetworkPositionThreshold);
        EXPECT_LT(std::fabs(receiver.state.angularVelocity.y - sender.state.angularVelocity.y), kNetworkPositionThreshold);
        EXPECT_LT(std::fabs(receiver.state.rotation.w - sender.state.rotation.w), kNetworkRotationThreshold);
    }
    SetIPhysics(previous);
}

// A block of raw characters is written whole, without a change bit and without a comparison,
// whether or not there is a baseline.
TEST(BitstreamPacker, ByteBlocksGoWholeInBothModes)
{
    const std::vector<uint8_t> baseline(8, 0xAB);
    for (bool delta : {false, true})
    {
        NetKitBitStream stream;
        std::vector<uint8_t> newState;
        char block[3] = {'x', 'y', 'z'};
        {
            // The pointer to the new state selects the mode: without one the pass is plain, even
            // though a baseline is passed along.
            BitstreamPacker packer(stream, delta ? &newState : nullptr, baseline.data(), uint32_t(baseline.size()), false);
            bool flag = true;
            packer.Serialize(flag);
            packer.Serialize(block, 3);
            // In the delta pass the flag equals the baseline, so the change must come from the
            // block, which counts as changed whenever it is packed.
            EXPECT_TRUE(packer.HasChanged()) << delta;
        }
        // The flag is one bit either way (the baseline's byte is 0xAB, so true is no change there).
        EXPECT_EQ(StreamBits(stream), "1" + ReferenceWriter().Field('x', 8).Field('y', 8).Field('z', 8).bits) << delta;
        // The block is no part of the recorded state.
        EXPECT_EQ(newState.size(), delta ? 1u : 0u);

        char back[3] = {};
        bool flag = false;
        // One plain unpacker can read both messages, because a bool and a block have the same form
        // in either mode: 1 + 24 = 25 bits.
        BitstreamPacker unpacker(stream, true);
        unpacker.Serialize(flag);
        unpacker.Serialize(back, 3);
        EXPECT_TRUE(unpacker.IsOk());
        EXPECT_EQ(std::string(back, 3), "xyz");
        // The message is used up by now. The read has to fail and leave the character as it was.
        char more[1] = {'q'};
        unpacker.Serialize(more, 1);
        EXPECT_FALSE(unpacker.IsOk());
        EXPECT_EQ(more[0], 'q');
    }
}
