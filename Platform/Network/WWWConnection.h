#pragma once
// One HTTP request of the engine over libcurl's multi interface. Transfers run on one worker
// thread of the process; every event reaches the owner on the main run loop (RunLoopPerformLater),
// between turns, through the owner's callback table. The layer never interprets the body.
//
// A running connection ends in exactly one of: finished, failed, or cancelled (a status outside
// 200..299, an abort seen at the next arriving chunk, or OvrinWWWConnectionDestroy). Once cancelled
// or destroyed, no callback reaches the owner. A callback may destroy its own connection.
//
// Credentials in the address are never sent over plain HTTP: they answer one challenge of an HTTPS
// server. The address kept (and reported by OvrinWWWConnectionURL) is the one without them.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct WWWConnectionCallbacks
{
    // A response with a status outside 200..299; the reason is the status's phrase.
    void (*statusError)(void* owner, int32_t status, const char* reason);
    // Every final response; header text is null for a response that was not HTTP (a file address).
    void (*receivedResponse)(void* owner, int32_t status, uint32_t expectedLength, const char* headerText);
    void (*receivedData)(void* owner, uint32_t received, uint32_t expectedLength);
    void (*failed)(void* owner, const char* error);
    void (*finished)(void* owner);
    void (*sentBodyData)(void* owner, uint32_t written, uint32_t expectedToWrite);
};

// Header names to values, sent in this order.
using WWWHeaderList = std::vector<std::pair<std::string, std::string>>;

class OvrinWWWConnectionDelegate;

// Start a GET or a POST; the caller owns the returned connection. The body is copied; its
// "Content-Length" goes in place of one the caller gave. The caller's "Host", "Content-Length",
// "Transfer-Encoding" and "Connection" are dropped; a header whose name is no token, or whose
// value holds CR, LF or NUL, fails the request. A file address may reach only the data,
// persistent, cache and temporary folders (links and ".." resolved first).
OvrinWWWConnectionDelegate* OvrinWWWConnectionGet(void* owner, const WWWConnectionCallbacks* callbacks,
                                                  const WWWHeaderList& headers, const char* url);
OvrinWWWConnectionDelegate* OvrinWWWConnectionPost(void* owner, const WWWConnectionCallbacks* callbacks,
                                                   const WWWHeaderList& headers, const char* url,
                                                   const void* body, int32_t length);
// Cancels a running transfer, then frees the connection. Main thread only: the connection's events
// are delivered there, and a release on another thread (a finalizer's) hands it to the main thread.
void OvrinWWWConnectionDestroy(OvrinWWWConnectionDelegate* connection);
// The body received so far: null and 0 before the first byte.
const uint8_t* OvrinWWWConnectionBytes(const OvrinWWWConnectionDelegate* connection);
uint32_t OvrinWWWConnectionLength(const OvrinWWWConnectionDelegate* connection);
// The address without user name and password (its query and fragment kept).
const char* OvrinWWWConnectionURL(const OvrinWWWConnectionDelegate* connection);
// Bytes the body buffer holds room for (diagnostics: the reservation stays capped).
size_t OvrinWWWConnectionReservedBytes(const OvrinWWWConnectionDelegate* connection);
// Stops the transfer at the next chunk that arrives.
void OvrinWWWConnectionAbort(OvrinWWWConnectionDelegate* connection);

// The platform's phrase for an HTTP status, lower case ("not found"); "server error" or
// "client error"-style class phrases for codes it does not name.
const char* HTTPStatusReasonPhrase(int32_t status);

// Settings of the layer (main thread, before requests start).
struct WWWConnectionSettings
{
    // Certificate authorities to trust in place of the system's; empty: the system's.
    std::string certificateAuthorityFile;
    // Response headers beyond this many bytes fail the request.
    size_t maxHeaderBytes = 256 * 1024;
    // The most the body buffer reserves ahead of the data, whatever length the server announces.
    size_t maxBodyReservation = 8 * 1024 * 1024;
    // Seconds a connection, its TLS handshake included, may take to open.
    long connectTimeoutSeconds = 30;
    // A transfer that moves fewer than lowSpeedBytesPerSecond for lowSpeedSeconds on end fails:
    // a server that goes silent, before its response or in its middle, does not hold it for ever.
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 60;
};
WWWConnectionSettings& GetWWWConnectionSettings();

// Collects the header lines of the responses of one transfer as curl hands them over; a status
// line starts a new response (after a redirect or an interim answer). Lines without a colon are
// skipped; a repeated name joins its values with ", ", as a dictionary of fields would.
class HTTPResponseHeaderReader
{
public:
    explicit HTTPResponseHeaderReader(size_t maxBytes) : m_MaxBytes(maxBytes) {}
    // False once the transfer's header lines together exceed the limit.
    bool AddLine(std::string_view line);
    // "Name: value\n" per field, in arrival order.
    std::string Text() const;
    bool IsTooLarge() const { return m_TooLarge; }

private:
    std::vector<std::pair<std::string, std::string>> m_Fields;
    size_t m_MaxBytes;
    size_t m_Bytes = 0;
    bool m_TooLarge = false;
};

// The address split into the address to request and the credentials it carried; false for text
// that is no address. The rebuilt address keeps scheme, host, port, path, query and fragment.
bool SplitCredentialsFromURL(const std::string& url, std::string& withoutCredentials, std::string& user,
                             std::string& password);
