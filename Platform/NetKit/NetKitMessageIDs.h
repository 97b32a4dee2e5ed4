#pragma once
// The kit's message ids that reach the application as the first byte of a packet, and its
// reliabilities and priorities, by the kit's numbers.

#include <cstdint>

enum NetKitMessageID : uint8_t
{
    kNetKitConnectedPong = 1,
    kNetKitRemoteProcedureCall = 11,
    kNetKitConnectionRequestAccepted = 14,
    kNetKitConnectionAttemptFailed = 15,
    kNetKitAlreadyConnected = 16,
    kNetKitNewIncomingConnection = 17,
    kNetKitNoFreeIncomingConnections = 18,
    kNetKitDisconnectionNotification = 19,
    kNetKitConnectionLost = 20,
    // Never produced: the kit has no encryption.
    kNetKitPublicKeyMismatch = 21,
    // Never produced: the kit keeps no ban list.
    kNetKitConnectionBanned = 22,
    kNetKitInvalidPassword = 23,
    // Never produced: the kit has no encryption.
    kNetKitModifiedPacket = 26,
    // A timestamped message: this byte, the sender's 64-bit time in ms, then the message's id.
    kNetKitTimestamp = 27,
    kNetKitPong = 28,
    // NAT punch-through (NetKitNatPunchthrough.h): a client's request to its facilitator, the
    // facilitator's introduction of the two sides, and the outcomes the application sees.
    kNetKitNatPunchthroughRequest = 67,
    kNetKitNatIntroduction = 68,
    kNetKitNatTargetNotConnected = 69,
    kNetKitNatTargetUnresponsive = 70,
    kNetKitNatConnectionToTargetLost = 71,
    kNetKitNatPunchthroughFailed = 73,
    kNetKitNatPunchthroughSucceeded = 74,
    // NAT type detection (NetKitNatTypeDetection.h): the request to a tester, its answer.
    kNetKitNatTypeDetectionRequest = 107,
    kNetKitNatTypeDetectionResult = 108,
    // The table client's requests and a table server's answers (NetKitDatabase.h).
    kNetKitDatabaseQueryRequest = 75,
    kNetKitDatabaseUpdateRow = 76,
    kNetKitDatabaseRemoveRow = 77,
    kNetKitDatabaseQueryReply = 78,
    kNetKitDatabaseUnknownTable = 79,
    kNetKitDatabaseIncorrectPassword = 80,
};

enum NetKitReliability : uint8_t
{
    kNetKitUnreliable = 0,
    kNetKitUnreliableSequenced = 1,
    kNetKitReliable = 2,
    kNetKitReliableOrdered = 3,
    kNetKitReliableSequenced = 4,
};

// ENet has no send priorities: the kit takes them and sends every message in order of sending.
enum NetKitPriority : uint8_t
{
    kNetKitSystemPriority = 0,
    kNetKitHighPriority = 1,
    kNetKitMediumPriority = 2,
    kNetKitLowPriority = 3,
};

// Ordering channels 0 to 31.
constexpr uint8_t kNetKitOrderingChannels = 32;
