#include "tests/WebRequests/TLSTestServer.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ovrintest
{
TLSTestServer::TLSTestServer(const TemporaryFolder& folder)
{
    m_Certificate = folder.File("cert.pem");
    const std::string key = folder.File("key.pem");
    int status = -1;
    const std::string output = RunCommandOutput("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                                "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + m_Certificate,
                                                &status);
    if (status != 0)
    {
        ADD_FAILURE() << "openssl: " << output;
        return;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string script = SourceDir() + "/tests/WebRequests/tls_http_server.py";
    const char* argv[] = {"python3", script.c_str(), m_Certificate.c_str(), key.c_str(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    m_Output = pipeEnds[0];
    if (spawned != 0)
    {
        ADD_FAILURE() << "python3 does not start";
        return;
    }
    m_Pid = pid;
    const std::string first = NextRequest();
    if (first.rfind("PORT ", 0) == 0)
        m_Port = std::stoi(first.substr(5));
    else
        ADD_FAILURE() << "the HTTPS server did not start: " << first;
}

TLSTestServer::~TLSTestServer()
{
    if (m_Pid > 0)
    {
        kill(m_Pid, SIGTERM);
        int status;
        while (waitpid(m_Pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    if (m_Output >= 0)
        close(m_Output);
}

std::string TLSTestServer::NextRequest()
{
    for (;;)
    {
        const size_t newline = m_Buffer.find('\n');
        if (newline != std::string::npos)
        {
            std::string line = m_Buffer.substr(0, newline);
            m_Buffer.erase(0, newline + 1);
            return line;
        }
        char chunk[4096];
        const ssize_t got = read(m_Output, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return "";
        m_Buffer.append(chunk, static_cast<size_t>(got));
    }
}
}
