// The real-time battle's body, which arrives at action rate during a fight. Against an encoder
// that is not ours: python3-protobuf, over the same schema, plays the other player on loopback; it
// decodes every Msg.SyncPkFight we encode, each part alone and all five together, encodes it again
// and sends it back, and we read the same values and has-flags from its bytes as from our own. And
// what a decode allocates: the records it holds, nothing per field.

#include "tests/Msg/MsgTestSupport.h"

#include "Game/Msg/Wire/MessageLayout.h"
#include "libtavrec/gc/GarbageCollector.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace msgtests;
namespace MessageCoder = msg::wire::MessageCoder;

namespace
{
// Every field of each part set, the extremes of int32 among them; buffs on a target and on a rune.
const std::pair<std::string, std::string> kParts[] = {
    {"Waralg", "{IdWar=12 FlowId=1 Rounds=3 WarMod=1 WarType=2 Team=1 PosCell=5 GTime=-7 Fury=0 Wardata=["
               "{Team=2 PosCell=1 Hurttype=6 Hurt=-2147483648 Drains=40 Hurtrebound=3 Fury=25 Buffdata=[{PosCell=5 Team=1 BuffNum=102 Id=3001 Buffdata=-15 StruData=3F5F}]},"
               "{Team=2 PosCell=9 Hurttype=7 Hurt=2147483647 Fury=0 Buffdata=[]}]}"},
    {"Rune", "{Id=7 Team=2 PosCell=3 IdWar=13 Skill=[{PosCell=1 Hurt=120 Team=1},{PosCell=4 Hurt=1 Team=1}] "
             "Buffdata=[{PosCell=3 Team=2 BuffNum=201 Id=9 Buffdata=0 StruData=}] Account=2 Serverlr=1}"},
    {"Enddata", "{Team=0 Finish=0 IdWar=44 Hero=[{Team=1 Poscell=1 Hp=500 Fufur=100},{Team=2 Poscell=9 Hp=-3 Fufur=0}]}"},
    {"Frunedata", "{Team=1 PosCell=4 Id=7 Lplayer=2}"},
    {"Boutdata", "{Bout=3 WarId=17 AtId=5 TeamL=1 TeamR=2 LsType=100234 Serverlr=101}"},
};

// The relay's process and our connection to it.
class Relay
{
public:
    Relay()
    {
        std::string command = std::string(OVRIN_SYSTEM_PYTHON) + " " + OVRIN_SYNC_FIGHT_RELAY + " --schema " + OVRIN_MSG_SCHEMA +
                              " --protoc " + OVRIN_PROTOC;
        m_Process = popen(command.c_str(), "r");
        char line[32] = {};
        // The port line arrives once the relay listens.
        if (m_Process == nullptr || std::fgets(line, sizeof line, m_Process) == nullptr)
            return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(std::atoi(line)));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        {
            close(m_Socket);
            m_Socket = -1;
        }
    }
    // Closing the connection ends the relay; its exit status says whether it decoded everything.
    int Close()
    {
        if (m_Socket >= 0)
            close(m_Socket);
        m_Socket = -1;
        int status = m_Process != nullptr ? pclose(m_Process) : -1;
        m_Process = nullptr;
        return status;
    }
    ~Relay() { Close(); }

    bool Connected() const { return m_Socket >= 0; }

    // Sends one body and returns the body that comes back (empty and false when the relay is gone).
    bool RoundTrip(const std::string& body, std::string& answer)
    {
        uint32_t length = htonl(static_cast<uint32_t>(body.size()));
        std::string frame(reinterpret_cast<const char*>(&length), 4);
        frame += body;
        if (!WriteAll(frame))
            return false;
        std::string head;
        if (!ReadExactly(4, head))
            return false;
        std::memcpy(&length, head.data(), 4);
        return ReadExactly(ntohl(length), answer);
    }

private:
    bool WriteAll(const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();)
        {
            ssize_t n = send(m_Socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    bool ReadExactly(size_t count, std::string& out)
    {
        out.resize(count);
        for (size_t got = 0; got < count;)
        {
            ssize_t n = recv(m_Socket, out.data() + got, count - got, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }

    FILE* m_Process = nullptr;
    int m_Socket = -1;
};

std::string Encoded(const std::vector<std::pair<std::string, std::string>>& parts)
{
    const auto& layout = LayoutOf("Msg.SyncPkFight");
    auto* bytes = static_cast<ArrayOf<uint8_t>*>(MessageCoder::EncodeToBytes(Build(layout, parts), layout));
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

std::string Decoded(const std::string& body)
{
    const auto& layout = LayoutOf("Msg.SyncPkFight");
    TavrecObjectHeader* instance = layout.create();
    MessageCoder::DecodeBuffer(ManagedBytes(std::vector<uint8_t>(body.begin(), body.end())), instance, layout);
    return Values(instance, layout);
}
}

TEST(MsgRelay, TheOtherPlayersEncoderReturnsEverySyncPkFightWeSend)
{
    std::vector<std::vector<std::pair<std::string, std::string>>> messages;
    for (const auto& part : kParts)
        messages.push_back({part});
    messages.emplace_back(std::begin(kParts), std::end(kParts));

    Relay relay;
    ASSERT_TRUE(relay.Connected());
    for (const auto& message : messages)
    {
        std::string ours = Encoded(message);
        std::string theirs;
        ASSERT_TRUE(relay.RoundTrip(ours, theirs)) << message.size() << " parts from " << message.front().first;
        std::string values = Decoded(ours);
        EXPECT_EQ(Decoded(theirs), values);
        // Only the parts sent are flagged.
        for (const auto& part : kParts)
            EXPECT_EQ(values.find(part.first + "={") != std::string::npos,
                      std::find(message.begin(), message.end(), part) != message.end()) << part.first;
    }
    EXPECT_EQ(relay.Close(), 0);
}

namespace
{
// Managed allocations of one decode, counted by the collector's stress hook with an interval too
// long to collect.
uint32_t AllocationsOfDecode(const std::string& body)
{
    const auto& layout = LayoutOf("Msg.SyncPkFight");
    Ref<ArrayOf<uint8_t>> bytes = ManagedBytes(std::vector<uint8_t>(body.begin(), body.end()));
    int32_t stress = tavrec::gc::GetCollectorStress();
    tavrec::gc::SetCollectorStress(INT32_MAX);
    uint32_t before = tavrec::gc::GetStressedAllocationCount();
    TavrecObjectHeader* instance = layout.create();
    MessageCoder::DecodeBuffer(bytes, instance, layout);
    uint32_t count = tavrec::gc::GetStressedAllocationCount() - before;
    tavrec::gc::SetCollectorStress(stress);
    return count;
}
}

TEST(MsgSyncPkFight, ADecodeAllocatesTheRecordsItHoldsAndNothingPerField)
{
    // The same records with every number set and with none: 14 messages, 6 lists of which 5 hold
    // elements (one block each), and the two buff texts; the bytes are read in place, no stream
    // is made over them.
    std::string full = Encoded({std::begin(kParts), std::end(kParts)});
    std::string bare = "0a 0c 52 08 42 06 32 04 33 46 35 46 52 00 12 08 2a 00 2a 00 32 02 32 00 1a 04 22 00 22 00 22 00 2a 00";
    std::vector<uint8_t> bareBytes = FromHex(bare);
    uint32_t withValues = AllocationsOfDecode(full);
    uint32_t withoutValues = AllocationsOfDecode(std::string(bareBytes.begin(), bareBytes.end()));
    EXPECT_EQ(withValues, withoutValues);
    EXPECT_EQ(withValues, 14u + 6u + 5u + 2u);
    EXPECT_EQ(AllocationsOfDecode(""), 1u);
}
