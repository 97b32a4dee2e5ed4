// The socket client's ring, frame reader and send path: tables without a network, and framing
// against the loopback server double.

#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "tests/Net/NetTestSupport.tav.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace tavrec::vm;
using gamenet::NetworkMgr;
using pelloran::wexa::PacketProc;
using pelloran::wexa::Sockbuff;
using pelloran::wexa::WexaSocket;

namespace
{
// Copies the values into a managed array whose length equals the vector's, so an empty list gives
// an array of length 0, not null.
Ref<ArrayOf<uint8_t>> Bytes(std::vector<uint8_t> values)
{
    auto array = ArrayOf<uint8_t>::New(int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array->Data()[i] = values[i];
    return array;
}

// Head must sit the stored byte count past tail, modulo the capacity. An empty ring and a full one
// both have head equal to tail, so only the use count tells them apart: at capacity 8 with tail 3,
// head is 3 for 0 bytes and for 8.
void ExpectInvariant(Ref<Sockbuff> ring, int32_t capacity)
{
    EXPECT_EQ(ring->get_Head(), (ring->get_Tail() + ring->GetUseBufSize()) % capacity);
}

std::string Hex(const uint8_t* data, int32_t count)
{
    std::string text;
    // Two digits and the terminator that snprintf writes.
    char hex[3];
    for (int32_t i = 0; i < count; ++i)
    {
        std::snprintf(hex, sizeof(hex), "%02x", data[i]);
        text += hex;
    }
    return text;
}

// Write leaves the stream's position at its end, and the tests pass it to Send without seeking
// back.
Ref<corlib::MemoryStream> Body(std::vector<uint8_t> values)
{
    auto stream = New<corlib::MemoryStream>();
    auto bytes = Bytes(values);
    stream->Write(bytes, 0, bytes->Length());
    return stream;
}

// The tests share the one socket in NetworkMgr, so it is reset first; otherwise bytes queued by an
// earlier test would count in GetSendBufSize. Tests that check a static stays unchanged set it
// themselves afterwards.
Ref<WexaSocket> Socket()
{
    Ref<WexaSocket> sock = NetworkMgr::sock;
    sock->Reset();
    return sock;
}
}

TEST(NetSockbuff, WrapExactEndAndPeekKeepTheInvariant)
{
    constexpr int32_t kCapacity = 8;
    auto ring = New<Sockbuff>(kCapacity);
    auto out = ArrayOf<uint8_t>::New(8);
    struct Step
    {
        const char* what;
        bool put;
        int32_t size;
        bool virtualPop;
        bool expected;
        int32_t use;
        int32_t head;
    };
    // The steps run in order on one ring, so each row's expectation rests on the rows before it.
    // After put 5 and pop 3, tail is 3; the next put fills indexes 5 to 7 and head becomes (3 + 5)
    // % 8 = 0; the one after fills 0 to 2 and head meets tail at 3 with all 8 bytes in use. A
    // refused step must leave use and head as they were.
    const Step steps[] = {
        {"put 5", true, 5, false, true, 5, 5},
        {"put 4 (more than free)", true, 4, false, false, 5, 5},
        {"peek 3 changes nothing", false, 3, true, true, 5, 5},
        {"pop 3", false, 3, false, true, 2, 5},
        {"put 3 ends exactly at the end", true, 3, false, true, 5, 0},
        {"put 3 wraps to the start", true, 3, false, true, 8, 3},
        {"pop 0 is refused", false, 0, false, false, 8, 3},
        {"pop 9 (more than stored) is refused", false, 9, false, false, 8, 3},
        {"pop 8 across the wrap", false, 8, false, true, 0, 3},
        {"put -1 is refused", true, -1, false, false, 0, 3},
    };
    auto data = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        const bool done = step.put ? ring->Put(data, step.size) : ring->Pop(out, step.size, step.virtualPop);
        EXPECT_EQ(done, step.expected);
        EXPECT_EQ(ring->GetUseBufSize(), step.use);
        EXPECT_EQ(ring->get_Head(), step.head);
        ExpectInvariant(ring, kCapacity);
    }
}

TEST(NetSockbuff, BytesComeOutInTheOrderTheyWentInAcrossTheWrap)
{
    auto ring = New<Sockbuff>(5);
    auto out = ArrayOf<uint8_t>::New(4);
    ASSERT_TRUE(ring->Put(Bytes({1, 2, 3}), 3));
    ASSERT_TRUE(ring->Pop(out, 2, false));
    // Tail is 2 and head 3 here, so the four bytes go to indexes 3, 4, 0 and 1 and fill the ring.
    ASSERT_TRUE(ring->Put(Bytes({4, 5, 6, 7}), 4));
    ASSERT_TRUE(ring->Pop(out, 4, true));
    EXPECT_EQ(Hex(out->Data(), 4), "03040506");
    // The peek before this left tail in place, so the real pop returns the same four bytes and
    // leaves only the 7.
    ASSERT_TRUE(ring->Pop(out, 4, false));
    EXPECT_EQ(Hex(out->Data(), 4), "03040506");
    EXPECT_EQ(ring->GetUseBufSize(), 1);
}

// Bytes a receive wrote into the ring's own array: the free span ends at the array's end or at
// the tail; written at the head they are taken in place, and after the ring was emptied meanwhile
// they move to the new head.
TEST(NetSockbuff, BytesWrittenInPlaceAreStoredInOrder)
{
    constexpr int32_t kCapacity = 6;
    auto ring = New<Sockbuff>(kCapacity);
    auto out = ArrayOf<uint8_t>::New(6);
    EXPECT_EQ(ring->GetFreeSpan(), 6);
    ASSERT_TRUE(ring->Put(Bytes({1, 2, 3, 4}), 4));
    ASSERT_TRUE(ring->Pop(out, 3, false));
    // Five bytes are free in total, but only indexes 4 and 5 are contiguous from head; the other
    // three lie before tail.
    EXPECT_EQ(ring->GetFreeSpan(), 2) << "up to the array's end";
    ring->m_buff->Data()[4] = 5;
    ring->m_buff->Data()[5] = 6;
    ASSERT_TRUE(ring->PutWritten(4, 2));
    EXPECT_EQ(ring->get_Head(), 0);
    EXPECT_EQ(ring->GetFreeSpan(), 3) << "up to the tail";
    ExpectInvariant(ring, kCapacity);
    EXPECT_FALSE(ring->PutWritten(0, 4)) << "more than is free";
    EXPECT_FALSE(ring->PutWritten(5, 2)) << "past the array";
    EXPECT_FALSE(ring->PutWritten(0, -1));
    ASSERT_TRUE(ring->Pop(out, 3, false));
    EXPECT_EQ(Hex(out->Data(), 3), "040506");

    ASSERT_TRUE(ring->Put(Bytes({7, 8}), 2));
    // The offset is taken before Free, as for a receive already under way, so PutWritten gets the
    // position where the byte was written even if head has moved since.
    const int32_t offset = ring->get_Head();
    ring->m_buff->Data()[offset] = 9;
    ring->Free();
    ASSERT_TRUE(ring->PutWritten(offset, 1));
    EXPECT_EQ(ring->GetUseBufSize(), 1);
    ExpectInvariant(ring, kCapacity);
    ASSERT_TRUE(ring->Pop(out, 1, false));
    EXPECT_EQ(Hex(out->Data(), 1), "09");
    // Head meets tail again once six bytes are in, so the free span has to come from the use
    // count, not from the two positions.
    ring->Put(Bytes({1, 2, 3, 4, 5, 6}), 6);
    EXPECT_EQ(ring->GetFreeSpan(), 0) << "a full ring";
}

TEST(NetSendHandler, HeartbeatQueuesFourBytesAndRecordsNothing)
{
    Ref<WexaSocket> sock = Socket();
    // Values a send of id 1 with an empty body would not produce, so any recording shows. The four
    // bytes queued are the length and the id alone.
    NetworkMgr::msgId = 44;
    NetworkMgr::bodyLen = 7;
    gameui::UIGlobal::isReconnect = false;
    ASSERT_TRUE(networksendhandler::SendHandler::Send(1, Body({})));
    EXPECT_EQ(sock->GetSendBufSize(), 4);
    EXPECT_EQ(int32_t(NetworkMgr::msgId), 44);
    EXPECT_EQ(int32_t(NetworkMgr::bodyLen), 7);
    EXPECT_FALSE(gameui::UIGlobal::isReconnect);
}

TEST(NetSendHandler, ThreeBytesBecomeFourBase64CharactersAfterLengthAndId)
{
    Ref<WexaSocket> sock = Socket();
    ASSERT_TRUE(networksendhandler::SendHandler::Send(9, Body({0xFB, 0xFF, 0x00})));
    EXPECT_EQ(sock->GetSendBufSize(), 8);
    EXPECT_EQ(int32_t(NetworkMgr::recMsgId), 9);
    EXPECT_EQ(int32_t(NetworkMgr::bodyLen), 4);
    Ref<ArrayOf<uint8_t>> kept = NetworkMgr::bsout.Get();
    // The length field counts the Base64 text only, 4 here, and not the id. FB FF 00 splits into
    // the six-bit values 62, 63, 60 and 0, which also pins the standard alphabet with + and /.
    EXPECT_EQ(Hex(kept->Data(), 8), "00040009" + Hex(reinterpret_cast<const uint8_t*>("+/8A"), 4));
    EXPECT_TRUE(gameui::UIGlobal::isReconnect);
}

TEST(NetSendHandler, A765ByteBodyFitsAnd766IsRefusedBeforeAnythingIsRecorded)
{
    Ref<WexaSocket> sock = Socket();
    // 765 bytes make 255 groups of three, so 1020 characters, and 1024 with the four header bytes.
    // One byte more starts another group and gives 1028.
    ASSERT_TRUE(networksendhandler::SendHandler::Send(9, Body(std::vector<uint8_t>(765, 7))));
    EXPECT_EQ(int32_t(NetworkMgr::bodyLen), 1020);
    EXPECT_EQ(sock->GetSendBufSize(), 1024);
    NetworkMgr::msgId = 3;
    EXPECT_THROW(networksendhandler::SendHandler::Send(10, Body(std::vector<uint8_t>(766, 7))), TavrecExceptionWrapper);
    EXPECT_EQ(int32_t(NetworkMgr::msgId), 3);
    EXPECT_EQ(sock->GetSendBufSize(), 1024);
}

TEST(NetSendHandler, KeptFrameFollowsTheNoRecordAndNoAnswerLists)
{
    struct Row
    {
        int32_t id;
        bool kept;
        bool waits;
    };
    // Keeping a frame and waiting for an answer are independent: 2 and 8 wait without being kept,
    // 82 is kept without waiting, 9 does both. msgId is recorded in all four cases.
    const Row rows[] = {{2, false, true}, {8, false, true}, {82, true, false}, {9, true, true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.id);
        Socket();
        // Cleared for each row, so that recMsgId equals the row's id only if this send kept its
        // frame.
        NetworkMgr::recMsgId = 0;
        gameui::UIGlobal::isReconnect = false;
        ASSERT_TRUE(networksendhandler::SendHandler::Send(row.id, Body({1})));
        EXPECT_EQ(int32_t(NetworkMgr::recMsgId) == row.id, row.kept);
        EXPECT_EQ(bool(gameui::UIGlobal::isReconnect), row.waits);
        EXPECT_EQ(int32_t(NetworkMgr::msgId), row.id);
    }
}

TEST(NetSendHandler, AFullSendBufferRecordsNothing)
{
    Ref<WexaSocket> sock = Socket();
    // Leaves two bytes free, while the frame below needs eight: four of header and four of Base64.
    // Send reports this by returning false, whereas an oversized body throws.
    auto filler = ArrayOf<uint8_t>::New(WexaSocket::kRingSize - 2);
    ASSERT_EQ(sock->AddSendData(filler, filler->Length()), filler->Length());
    NetworkMgr::msgId = 3;
    gameui::UIGlobal::isReconnect = false;
    EXPECT_FALSE(networksendhandler::SendHandler::Send(9, Body({1, 2, 3})));
    EXPECT_EQ(int32_t(NetworkMgr::msgId), 3);
    EXPECT_FALSE(gameui::UIGlobal::isReconnect);
    // Empties the shared socket, which would otherwise stay almost full.
    sock->Reset();
}

// A ring makes its array when bytes first go in: a socket that never connects (the network
// manager's, made by every level that carries it) holds no 8 MiB rings, and a ring whose first
// bytes a transfer wrote off its head still moves them through the array.
TEST(NetSockbuff, ARingHoldsItsArrayOnlyOnceBytesGoIn)
{
    auto unused = New<Sockbuff>();
    auto out = ArrayOf<uint8_t>::New(2);
    EXPECT_EQ(unused->GetFreeSpan(), WexaSocket::kRingSize);
    EXPECT_FALSE(unused->Pop(out, 1, true));
    EXPECT_TRUE(unused->Skip(0));
    EXPECT_EQ(unused->m_buff.Get(), nullptr);

    auto ring = New<Sockbuff>(6);
    // Storage makes the array, and the byte goes to index 3 while head is still 0. PutWritten has
    // to move it to index 0, so that the 8 lands at index 1 and the pop reads 07 08.
    ring->Storage()->Data()[3] = 7;
    EXPECT_EQ(ring->Storage()->Length(), 6);
    ASSERT_TRUE(ring->PutWritten(3, 1));
    ASSERT_TRUE(ring->Put(Bytes({8}), 1));
    ASSERT_TRUE(ring->Pop(out, 2, false));
    EXPECT_EQ(Hex(out->Data(), 2), "0708");
    ExpectInvariant(ring, 6);
}
