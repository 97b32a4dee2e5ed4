#pragma once
// A program of the tests beside their executable (a peer harness, a server double), started with
// pipes on its standard input and output and driven line by line: each answer ends with "ok", or
// "error <why>", which fails the test. Every wait has a deadline; a program that does not leave
// when told is ended.

#include "Platform/NetKit/NetKitAddress.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

extern char** environ;

namespace ovrintest
{
inline std::string NetTestProgram(const char* name)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string path(self, length > 0 ? size_t(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

class NetTestProcess
{
public:
    // extraVariable ("NAME=value"): one more variable in the program's environment; argument: the
    // program's one argument, when not empty.
    explicit NetTestProcess(const char* programName, const char* extraVariable = nullptr,
                            const std::string& argument = "")
    {
        int toPeer[2] = {-1, -1};
        int fromPeer[2] = {-1, -1};
        if (pipe(toPeer) != 0 || pipe(fromPeer) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, toPeer[1]);
        posix_spawn_file_actions_addclose(&actions, fromPeer[0]);
        const std::string program = NetTestProgram(programName);
        char* arguments[] = {const_cast<char*>(program.c_str()),
                             argument.empty() ? nullptr : const_cast<char*>(argument.c_str()), nullptr};
        std::vector<char*> environment;
        for (char** variable = environ; *variable != nullptr; ++variable)
            environment.push_back(*variable);
        if (extraVariable != nullptr)
            environment.push_back(const_cast<char*>(extraVariable));
        environment.push_back(nullptr);
        if (posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, arguments, environment.data()) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(toPeer[0]);
        close(fromPeer[1]);
        m_In = toPeer[1];
        m_Out = fromPeer[0];
    }
    ~NetTestProcess()
    {
        if (m_In >= 0)
        {
            Command("quit", 0);
            close(m_In);
        }
        if (m_Out >= 0)
            close(m_Out);
        if (m_Pid > 0)
        {
            // Bounded: a peer that does not leave by itself is ended.
            for (int i = 0; i < 300 && waitpid(m_Pid, nullptr, WNOHANG) == 0; ++i)
                usleep(10000);
            if (waitpid(m_Pid, nullptr, WNOHANG) == 0)
            {
                kill(m_Pid, SIGKILL);
                waitpid(m_Pid, nullptr, 0);
            }
        }
    }
    bool Started() const { return m_Pid > 0; }

    // The lines before the next "ok" (the greeting a program prints at start, when nothing was
    // sent); an "error" line, or none within the deadline, fails.
    std::vector<std::string> Answer(const std::string& what, int deadlineMs = 15000)
    {
        std::vector<std::string> lines;
        for (int waited = 0; waited < deadlineMs;)
        {
            const size_t end = m_Buffer.find('\n');
            if (end != std::string::npos)
            {
                const std::string answer = m_Buffer.substr(0, end);
                m_Buffer.erase(0, end + 1);
                if (answer == "ok")
                    return lines;
                if (answer.rfind("error", 0) == 0)
                {
                    ADD_FAILURE() << what << ": " << answer;
                    return lines;
                }
                lines.push_back(answer);
                continue;
            }
            pollfd output{m_Out, POLLIN, 0};
            if (poll(&output, 1, 10) <= 0)
            {
                waited += 10;
                continue;
            }
            char bytes[4096];
            const ssize_t got = read(m_Out, bytes, sizeof(bytes));
            if (got <= 0)
                break;
            m_Buffer.append(bytes, size_t(got));
        }
        ADD_FAILURE() << what << ": no answer";
        return lines;
    }

    // The answer's lines before its "ok"; an "error" line, or none within the deadline, fails.
    std::vector<std::string> Command(const std::string& command, int deadlineMs = 15000)
    {
        const std::string line = command + "\n";
        if (write(m_In, line.data(), line.size()) != ssize_t(line.size()) || deadlineMs == 0)
            return {};
        return Answer(command, deadlineMs);
    }

private:
    pid_t m_Pid = -1;
    int m_In = -1;
    int m_Out = -1;
    std::string m_Buffer;
};

// A server double's address: 127.0.0.1 and the port of its greeting "port <n>"; the unassigned
// address (and a failure) when it printed none.
inline NetKitSystemAddress LoopbackDoubleAddress(NetTestProcess& server)
{
    const std::vector<std::string> greeting = server.Answer("start");
    NetKitSystemAddress address;
    if (greeting.size() != 1 || greeting[0].rfind("port ", 0) != 0)
    {
        ADD_FAILURE() << "no port from the double";
        return address;
    }
    NetKitSystemAddress::FromHost("127.0.0.1", uint16_t(std::stoi(greeting[0].substr(5))), address);
    return address;
}
} // namespace ovrintest
