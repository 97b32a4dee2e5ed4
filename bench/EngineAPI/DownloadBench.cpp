// A 100 MB download read through the script's WWW (the request made from a script, waited for,
// its bytes read into a managed array) against the shell's request backend alone (made from C++,
// waited for, its bytes read in place). Both fetch the same body from one loopback server of this
// file, which answers each connection with the bytes from memory.

#include "Managed/Engine/Assets/WWW.h"
#include "Platform/Application/RunLoop.h"
#include "Runtime/IOSPlatform/WWW.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "libtavrec/vm/String.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Support/ScriptingStart.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{
namespace engine = ovrinengine;

// Serves body to every connection on 127.0.0.1 until destroyed; the request text is read and
// ignored.
class BodyServer
{
public:
    explicit BodyServer(std::string body) : m_Body(std::move(body))
    {
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_Listener, 8) != 0 ||
            getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~BodyServer()
    {
        m_Stopping = true;
        shutdown(m_Listener, SHUT_RDWR);
        close(m_Listener);
        if (m_Thread.joinable())
            m_Thread.join();
    }
    std::string URL() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/body"; }

private:
    void Serve()
    {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                 std::to_string(m_Body.size()) + "\r\nConnection: close\r\n\r\n";
        while (!m_Stopping)
        {
            const int connection = accept(m_Listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            // The request ends at its blank line; nothing else is read.
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(got));
            }
            SendAll(connection, head);
            SendAll(connection, m_Body);
            close(connection);
        }
    }
    static void SendAll(int connection, const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();)
        {
            const ssize_t wrote = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                return;
            sent += static_cast<size_t>(wrote);
        }
    }

    std::string m_Body;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_Thread;
};

// No goal: what the script's request adds (its stub, the managed copy of the bytes) shows in the ratio.
void BM_WWWDownload100MB_VsBackend(benchmark::State& state)
{
    // The shell's own requests, whatever another benchmark installed before this one.
    StartScriptingForBench({"OvrinEngine.dll"});
    InstallWebRequestScriptHooks();
    static BodyServer s_Server(std::string(100 << 20, 'x'));
    const std::string url = s_Server.URL();
    SideBySide(
        state, 1, 0,
        [&url] {
            auto request = tavrec::vm::New<engine::WWW>(ScriptingStringNew(url.c_str()));
            while (!request->get_isDone())
                RunLoopRunOnce(true);
            benchmark::DoNotOptimize(request->get_bytes().Get());
            request->Dispose();
        },
        [&url] {
            WWW* request = CreateWWWRequest(url.c_str(), nullptr, 0, {});
            while (!request->IsDone())
                RunLoopRunOnce(true);
            benchmark::DoNotOptimize(request->GetData());
            KeepValue(request->GetSize());
            WWW::Release(request);
        });
}
BENCHMARK(BM_WWWDownload100MB_VsBackend)->Unit(benchmark::kMillisecond)->Iterations(5);
}
