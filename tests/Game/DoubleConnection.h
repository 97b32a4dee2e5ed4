#pragma once
// A connection to one of the game-server double's servers, speaking the game's frames: requests as
// Base64 text, answers as raw bodies. The double's world tests speak for each player through one;
// a screen test speaks so for the other players of a room beside its own client.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace gametest
{
class Connection
{
public:
    explicit Connection(int port)
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval wait{10, 0};
        setsockopt(m_Socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        EXPECT_EQ(connect(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    ~Connection() { close(m_Socket); }

    void Request(int id, const std::string& body)
    {
        const std::string text = Base64(body);
        std::string frame = {char(text.size() >> 8), char(text.size() & 0xff), char(id >> 8),
                             char(id & 0xff)};
        frame += text;
        ASSERT_EQ(::send(m_Socket, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
    }
    // The next answer's id and body; id -1 when none comes within ten seconds.
    std::pair<int, std::string> Answer()
    {
        std::string header = Read(4);
        if (header.size() < 4)
            return {-1, {}};
        const int length = (uint8_t(header[0]) << 8) | uint8_t(header[1]);
        const int id = (uint8_t(header[2]) << 8) | uint8_t(header[3]);
        return {id, Read(size_t(length - 2))};
    }

private:
    static std::string Base64(const std::string& bytes)
    {
        static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text;
        for (size_t i = 0; i < bytes.size(); i += 3)
        {
            const uint32_t group = (uint8_t(bytes[i]) << 16) |
                                   (i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) << 8 : 0) |
                                   (i + 2 < bytes.size() ? uint8_t(bytes[i + 2]) : 0);
            text += kDigits[group >> 18];
            text += kDigits[(group >> 12) & 63];
            text += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
            text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
        }
        return text;
    }
    std::string Read(size_t count)
    {
        std::string out;
        char buffer[4096];
        while (out.size() < count)
        {
            const ssize_t got = recv(m_Socket, buffer, std::min(sizeof(buffer), count - out.size()), 0);
            if (got <= 0)
                break;
            out.append(buffer, size_t(got));
        }
        return out;
    }
    int m_Socket = -1;
};
}
