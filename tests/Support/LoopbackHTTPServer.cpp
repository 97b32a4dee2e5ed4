/*
 * Serves one HTTP request per connection over plain sockets and lets the test's handler write the
 * reply. The constructor binds a loopback port and starts the accepting thread, which starts a
 * thread per connection; that thread reads the request, records it and then calls the handler. One
 * mutex guards the recorded requests and the list of threads, but handlers run outside it, so they
 * can overlap and must guard what they share.
 */
#include "tests/Support/LoopbackHTTPServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ovrintest
{
namespace
{
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

// Reads until the head is complete and the announced body is there; false when the peer left.
bool ReadRequest(int socket, HTTPRequest& request)
{
    std::string received;
    char buffer[65536];
    size_t headEnd = std::string::npos;
    size_t bodyLength = 0;
    for (;;)
    {
        // The body's length is known only once the head is complete. With the blank line found at
        // 100 and a Content-Length of 20, reading goes on until 100 + 4 + 20 = 124 bytes are
        // there.
        if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos)
        {
            // Keeps the last header's own line break, so that line ends like the others when
            // Header walks them.
            request.head = received.substr(0, headEnd + 2);
            const std::string length = request.Header("Content-Length");
            bodyLength = length.empty() ? 0 : std::strtoul(length.c_str(), nullptr, 10);
        }
        if (headEnd != std::string::npos && received.size() >= headEnd + 4 + bodyLength)
            break;
        const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        received.append(buffer, static_cast<size_t>(got));
    }
    // Bytes past the announced length are dropped. For "GET /a HTTP/1.1" the spaces are at 3 and
    // 6, so the target is the 2 characters from 4.
    request.body = received.substr(headEnd + 4, bodyLength);
    const size_t space = request.head.find(' ');
    const size_t second = request.head.find(' ', space + 1);
    request.method = request.head.substr(0, space);
    request.target = request.head.substr(space + 1, second - space - 1);
    return true;
}
}

std::string HTTPRequest::Header(std::string_view name) const
{
    // Starting at the first line break skips the request line; from then on, line is the break in
    // front of the next header.
    size_t line = head.find("\r\n");
    while (line != std::string::npos && line + 2 < head.size())
    {
        const size_t start = line + 2;
        const size_t end = head.find("\r\n", start);
        std::string_view text(head.data() + start, (end == std::string::npos ? head.size() : end) - start);
        const size_t colon = text.find(':');
        // The colon must stand right after the name's length, so "Content" does not match
        // "Content-Length:".
        if (colon == name.size() && strncasecmp(text.data(), name.data(), name.size()) == 0)
            return std::string(Trimmed(text.substr(colon + 1)));
        line = end;
    }
    return "";
}

bool HTTPRequest::HasHeader(std::string_view name) const
{
    // The line break in front and the colon behind make this match whole names at the start of a
    // line only.
    const std::string needle = "\r\n" + std::string(name) + ":";
    std::string lowered = head, loweredNeedle = needle;
    for (char& c : lowered)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    for (char& c : loweredNeedle)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lowered.find(loweredNeedle) != std::string::npos;
}

bool HTTPResponder::Write(std::string_view bytes)
{
    while (!bytes.empty())
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would
        // end the test program. A send may take only part of the bytes, hence the loop.
        const ssize_t sent = send(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool HTTPResponder::Respond(int status, std::string_view reason, std::string_view body, std::string_view extraHeaders)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
    // Each extra header must bring its own "\r\n", since the blank line that ends the head follows
    // directly.
    head += extraHeaders;
    head += "\r\n";
    return Write(head) && Write(body);
}

LoopbackHTTPServer::LoopbackHTTPServer(HTTPHandler handler) : m_Handler(std::move(handler))
{
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(m_Listener, 64);
    // Port 0 let the system choose, so the real port is read back. The socket already listens
    // here, so a client can connect as soon as the constructor returns.
    socklen_t length = sizeof(address);
    getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    m_Acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackHTTPServer::~LoopbackHTTPServer()
{
    // Shutting the listener down wakes the blocked accept4 with an error, which ends AcceptLoop.
    // The descriptor is closed only after the join, so the loop cannot accept on a reused number.
    shutdown(m_Listener, SHUT_RDWR);
    m_Acceptor.join();
    close(m_Listener);
    // Joined outside the lock, because a connection still reading its request needs the mutex to
    // record it.
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        connections.swap(m_Connections);
    }
    for (std::thread& connection : connections)
        connection.join();
}

std::string LoopbackHTTPServer::URL(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + std::string(path);
}

std::vector<HTTPRequest> LoopbackHTTPServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

void LoopbackHTTPServer::AcceptLoop()
{
    for (;;)
    {
        const int socket = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0 && errno == EINTR)
            continue;
        if (socket < 0)
            return;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Connections.emplace_back([this, socket] { Serve(socket); });
    }
}

void LoopbackHTTPServer::Serve(int socket)
{
    HTTPRequest request;
    if (ReadRequest(socket, request))
    {
        {
            // Recorded before the handler runs, so a test that has received a reply finds its
            // request in Requests.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
        HTTPResponder responder(socket);
        m_Handler(request, responder);
    }
    shutdown(socket, SHUT_WR);
    close(socket);
}

void TestEvent::Signal()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Signalled = true;
    m_Changed.notify_all();
}

void TestEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The flag covers a Signal that came before the Wait, and wake-ups without a signal.
    m_Changed.wait(lock, [this] { return m_Signalled; });
}

bool TestEvent::IsSignalled()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Signalled;
}
}
