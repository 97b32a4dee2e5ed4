// What scripts read of a finished download, against what C++ holding the same bytes would write:
// WWW.text of a 10 MB UTF-8 body against iconv converting the bytes to UTF-16 (the managed string's
// units), and the response header block parsed into its dictionary against a plain split into a
// std::map with upper-cased names. The request is a stand-in behind the web-request hooks, serving
// the bytes from memory, so only the reading is measured.

#include "Managed/Engine/Assets/WWW.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/WebRequestHooks.h"
#include "libtavrec/vm/String.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "bench/Support/ScriptingStart.h"
#include "tests/Support/FinishedWebRequests.h"

#include <iconv.h>

#include <cctype>
#include <map>
#include <string>

namespace
{
namespace engine = ovrinengine;

using ovrintest::FinishedWebRequest;

// The stand-in behind the hooks for one benchmark; whatever hooks were installed before come back
// after it, so a benchmark of the shell's real requests runs after this one in any order.
class StandInRequests
{
public:
    StandInRequests() : m_Saved(GetWebRequestHooks())
    {
        StartScriptingForBench({"OvrinEngine.dll"});
        FinishedWebRequest::Install(GetWebRequestHooks());
    }
    ~StandInRequests() { GetWebRequestHooks() = m_Saved; }
    StandInRequests(const StandInRequests&) = delete;
    StandInRequests& operator=(const StandInRequests&) = delete;

private:
    const WebRequestHooks m_Saved;
};

// Mostly ASCII text with a two-byte and a three-byte letter in every line, as a page of mixed text.
std::string Utf8Text(size_t bytes)
{
    const std::string line = "Heroes of the realm gather at dawn: \xC3\xA9p\xC3\xA9\x65, \xE4\xB8\xAD\xE6\x96\x87 and more.\n";
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

void BM_WWWText10MB_VsIconv(benchmark::State& state)
{
    const StandInRequests standIn;
    FinishedWebRequest::Headers() = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n";
    std::string& body = FinishedWebRequest::Body();
    body = Utf8Text(10 << 20);
    static int s_Request = 0;
    auto request = tavrec::vm::New<engine::WWW>();
    request->m_Ptr = &s_Request;
    iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
    std::u16string units(body.size(), u'\0');
    SideBySide(
        state, 1, 1.0, [&request] { benchmark::DoNotOptimize(request->get_text().Get()); },
        [&] {
            char* in = body.data();
            size_t inLeft = body.size();
            char* out = reinterpret_cast<char*>(units.data());
            size_t outLeft = units.size() * sizeof(char16_t);
            iconv(converter, &in, &inLeft, &out, &outLeft);
            benchmark::DoNotOptimize(units.data());
        });
    iconv_close(converter);
    request->m_Ptr = nullptr;
}
BENCHMARK(BM_WWWText10MB_VsIconv)->Unit(benchmark::kMillisecond);

std::string HeaderBlock(int lines)
{
    std::string block = "HTTP/1.1 200 OK\r\n";
    for (int i = 1; i < lines; ++i)
        block += "X-Header-" + std::to_string(i) + ": value number " + std::to_string(i * 7919) + "\r\n";
    return block;
}

// The split a C++ user writes: lines at CR LF, the status line kept, names upper-cased.
[[gnu::noinline]] GlibcMap<GlibcString, GlibcString> SplitHeaders(const GlibcString& text)
{
    GlibcMap<GlibcString, GlibcString> headers;
    size_t start = 0;
    bool first = true;
    while (start < text.size())
    {
        size_t end = text.find("\r\n", start);
        if (end == GlibcString::npos)
            end = text.size();
        const GlibcString line = text.substr(start, end - start);
        start = end + 2;
        if (first && line.compare(0, 4, "HTTP") == 0)
        {
            headers["STATUS"] = line;
            first = false;
            continue;
        }
        first = false;
        const size_t separator = line.find(": ");
        if (separator == GlibcString::npos)
            continue;
        GlibcString name = line.substr(0, separator);
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        headers[name] = line.substr(separator + 2);
    }
    return headers;
}

// No goal: the managed dictionary and strings against std::map and std::string.
void BM_ParseHTTPHeaderString50Lines_VsSplit(benchmark::State& state)
{
    const StandInRequests standIn;
    const std::string block = HeaderBlock(50);
    tavrec::vm::Ref<TavrecString> managed = ScriptingStringNew(block.c_str());
    const GlibcString peerBlock(block.c_str());
    SideBySide(
        state, 100, 0, [&managed] { benchmark::DoNotOptimize(engine::WWW::ParseHTTPHeaderString(managed).Get()); },
        [&peerBlock] { benchmark::DoNotOptimize(SplitHeaders(peerBlock)); });
}
BENCHMARK(BM_ParseHTTPHeaderString50Lines_VsSplit);
}
