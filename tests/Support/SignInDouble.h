#pragma once
// The loopback server double playing the servers' side of a sign-in (tests/Net), started by the
// test; it prints its ports, then every frame both ways.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ovrintest
{
class SignInDouble
{
public:
    // script: the double's path (tests/Net/game_server_double.py); arguments: its options, a world
    // to serve in place of the sign-in, say (tests/Game/doubles/game_server.py --serve --world …).
    explicit SignInDouble(const std::string& script, const std::string& arguments = "--sign-in")
    {
        m_Output = popen(("/usr/bin/python3 -u '" + script + "' " + arguments).c_str(), "r");
        char line[256] = {};
        if (m_Output == nullptr || std::fgets(line, sizeof(line), m_Output) == nullptr)
            return;
        m_Gate = NumberAfter(line, "gate");
        m_Game = NumberAfter(line, "game");
        m_Control = NumberAfter(line, "control");
    }
    ~SignInDouble() { Finish(); }
    SignInDouble(const SignInDouble&) = delete;
    SignInDouble& operator=(const SignInDouble&) = delete;

    int GatePort() const { return m_Gate; }
    int GamePort() const { return m_Game; }
    // One control command (a JSON line) and the double's answer line; empty when the double is gone.
    std::string Command(const std::string& command)
    {
        const int control = ConnectControl();
        std::string answer;
        const std::string line = command + "\n";
        if (control >= 0 && ::send(control, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size()))
        {
            char buffer[4096];
            for (ssize_t got; answer.find('\n') == std::string::npos && (got = ::recv(control, buffer, sizeof(buffer), 0)) > 0;)
                answer.append(buffer, size_t(got));
        }
        if (control >= 0)
            close(control);
        return answer;
    }

    // Ends the double; the frames it printed.
    std::string Finish()
    {
        if (m_Output == nullptr)
            return m_Printed;
        const int control = ConnectControl();
        if (control >= 0)
        {
            const char quit[] = "{\"cmd\": \"quit\"}\n";
            (void)::send(control, quit, sizeof(quit) - 1, MSG_NOSIGNAL);
        }
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), m_Output)) > 0;)
            m_Printed.append(buffer, got);
        if (control >= 0)
            close(control);
        pclose(m_Output);
        m_Output = nullptr;
        return m_Printed;
    }

private:
    // A connection to the control port, or -1.
    int ConnectControl() const
    {
        if (m_Output == nullptr)
            return -1;
        const int control = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(m_Control));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (control >= 0 && connect(control, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        {
            close(control);
            return -1;
        }
        return control;
    }

    static int NumberAfter(const std::string& text, const std::string& key)
    {
        const size_t at = text.find("\"" + key + "\"");
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + text.find(':', at) + 1);
    }

    FILE* m_Output = nullptr;
    int m_Gate = 0;
    int m_Game = 0;
    int m_Control = 0;
    std::string m_Printed;
};
}
