#pragma once
// A small HTTP server on 127.0.0.1 for tests, on a port the system picks. Each connection gets its
// own thread, reads one request (head and a body of the announced length), records it and hands
// it to the test's handler, which writes whatever bytes it likes (well-formed or not) and may wait
// on the test's events between writes; the connection closes when the handler returns.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ovrintest
{
struct HTTPRequest
{
    std::string method;
    std::string target;
    std::string head; // the request line and header lines as received
    std::string body;
    // The value of the first header of that name (any case), empty when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

class HTTPResponder
{
public:
    explicit HTTPResponder(int socket) : m_Socket(socket) {}
    // False once the peer has gone.
    bool Write(std::string_view bytes);
    // A whole response with Content-Length and "Connection: close".
    bool Respond(int status, std::string_view reason, std::string_view body, std::string_view extraHeaders = "");

private:
    int m_Socket;
};

using HTTPHandler = std::function<void(const HTTPRequest&, HTTPResponder&)>;

class LoopbackHTTPServer
{
public:
    explicit LoopbackHTTPServer(HTTPHandler handler);
    // Stops accepting and waits for every connection's handler to return.
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    int Port() const { return m_Port; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string URL(std::string_view path) const;
    std::vector<HTTPRequest> Requests() const;

private:
    void AcceptLoop();
    void Serve(int socket);

    HTTPHandler m_Handler;
    int m_Listener = -1;
    int m_Port = 0;
    std::thread m_Acceptor;
    mutable std::mutex m_Mutex;
    std::vector<std::thread> m_Connections;
    std::vector<HTTPRequest> m_Requests;
};

// A one-shot event between threads: Wait blocks until Signal was called (before or after).
class TestEvent
{
public:
    void Signal();
    void Wait();
    bool IsSignalled();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Signalled = false;
};
}
