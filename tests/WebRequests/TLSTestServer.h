#pragma once
// The HTTPS server of tls_http_server.py as a child process, with a certificate made for it; the
// requests it saw are read from its output in order.

#include <string>

namespace ovrintest
{
class TemporaryFolder;

class TLSTestServer
{
public:
    // Fails the test (and leaves Port() at 0) when the server does not start.
    explicit TLSTestServer(const TemporaryFolder& folder);
    ~TLSTestServer();
    TLSTestServer(const TLSTestServer&) = delete;
    TLSTestServer& operator=(const TLSTestServer&) = delete;

    int Port() const { return m_Port; }
    const std::string& CertificateFile() const { return m_Certificate; }
    // The next request's record (a JSON line), waiting for it; empty when the server ended.
    std::string NextRequest();

private:
    int m_Pid = -1;
    int m_Output = -1;
    int m_Port = 0;
    std::string m_Certificate;
    std::string m_Buffer;
};
}
