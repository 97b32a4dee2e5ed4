#pragma once
// The loopback double of the resource server (tests/Game/doubles/http_server.py), started by the
// test or benchmark on a folder, with its control connection: faults on command and the request log.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ovrintest
{
class ResourceServerDouble
{
public:
    // script: the double's path; folder: what it serves.
    ResourceServerDouble(const std::string& script, const std::string& folder)
    {
        m_Process = popen(("/usr/bin/python3 '" + script + "' '" + folder + "'").c_str(), "r");
        char line[256] = {};
        if (m_Process == nullptr || std::fgets(line, sizeof(line), m_Process) == nullptr)
            return;
        m_Port = PortAfter(line, "http");
        m_Control = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(PortAfter(line, "control")));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_Control, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        {
            close(m_Control);
            m_Control = -1;
        }
    }
    ~ResourceServerDouble()
    {
        Command(R"({"cmd": "quit"})", false);
        if (m_Control >= 0)
            close(m_Control);
        if (m_Process != nullptr)
            pclose(m_Process);
    }
    ResourceServerDouble(const ResourceServerDouble&) = delete;
    ResourceServerDouble& operator=(const ResourceServerDouble&) = delete;

    // Whether it serves and answers its control connection.
    bool Started() const { return m_Port > 0 && m_Control >= 0; }
    std::string URL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }
    // Sends one JSON command line; its one-line answer (nothing when not answered).
    std::string Command(const std::string& json, bool answered = true)
    {
        const std::string line = json + "\n";
        if (m_Control < 0 || ::send(m_Control, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size()) || !answered)
            return {};
        std::string answer;
        char c = 0;
        while (recv(m_Control, &c, 1, 0) == 1 && c != '\n')
            answer += c;
        return answer;
    }
    // The paths of the requests so far, in order.
    std::vector<std::string> Paths()
    {
        std::vector<std::string> paths;
        const std::string answer = Command(R"({"cmd": "requests"})");
        for (size_t at = answer.find("\"path\": \""); at != std::string::npos; at = answer.find("\"path\": \"", at + 1))
        {
            const size_t start = at + 9;
            paths.push_back(answer.substr(start, answer.find('"', start) - start));
        }
        return paths;
    }

private:
    static int PortAfter(const std::string& line, const std::string& key)
    {
        const size_t at = line.find("\"" + key + "\": ");
        return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + key.size() + 4);
    }

    FILE* m_Process = nullptr;
    int m_Control = -1;
    int m_Port = 0;
};
}
