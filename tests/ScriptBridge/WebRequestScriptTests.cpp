// Scripts' web requests (WWW) against HTTP servers on loopback started by the tests: what is sent,
// what is read back, the text's charset against Python's codecs, textures, bundles, coroutines and
// the disposed state.

#include "Managed/Engine/Assets/AssetBundle.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Managed/Engine/Assets/WWW.h"
#include "Managed/Engine/Assets/WWWForm.h"
#include "Platform/Application/RunLoop.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/WebRequestHooks.h"
#include "Runtime/ScriptBindings/ScreenReadPermission.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/LoopbackHTTPServer.h"
#include "tests/Support/TestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <algorithm>
#include <functional>

namespace ovrintest
{
namespace
{
using ovrinengine::WWW;
using ovrinengine::WWWForm;
using tavrec::vm::ArrayOf;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

// A null string gets its own text, so a comparison can tell it from an empty one.
std::string Utf8(TavrecString* text)
{
    return text != nullptr ? ScriptingStringToUtf8(text) : "(null)";
}

// Builds the managed string array that InitWWW reads as alternating names and values. It accepts
// an odd count, which one test uses on purpose.
Ref<ArrayOf<StringRef>> Strings(std::initializer_list<const char*> items)
{
    auto array = ArrayOf<StringRef>::New(static_cast<int32_t>(items.size()));
    int32_t at = 0;
    for (const char* item : items)
        array->Data()[at++] = ScriptingStringNew(item);
    return array;
}

// Requests are passed around as raw pointers, so the fixture owns a collector handle for each one
// and releases them all in TearDown. Create requests through Get or Keep to be covered by this.
class WebRequestScriptTest : public BridgeTest
{
protected:
    void TearDown() override
    {
        // Dispose goes through the handle's target, so it must come before the handle is freed. A
        // test may already have disposed its request, as a repeated Dispose does nothing.
        for (uint32_t handle : m_Handles)
        {
            if (auto* request = static_cast<WWW*>(ToManagedObject(ScriptingGCHandleGetTarget(handle))))
                request->Dispose();
            ScriptingGCHandleFree(handle);
        }
        // Drop calls still queued on the run loop once the requests are disposed, so that none of
        // them runs during a later test.
        RunLoopDiscardPendingCalls();
        BridgeTest::TearDown();
    }
    WWW* Get(const std::string& url)
    {
        return Keep(tavrec::vm::New<WWW>(ScriptingStringNew(url.c_str())).Get());
    }
    // Kept alive for the collector, and disposed, after the test.
    WWW* Keep(WWW* request)
    {
        // The handle keeps the object reachable even when a test holds only the returned pointer.
        m_Handles.push_back(ScriptingGCHandleNew(ToScriptingObject(request)));
        return request;
    }
    // Turns the run loop on this thread until the request reports done. A failed request ends the
    // wait too: one answered with 404 also becomes done.
    static void RunUntilDone(WWW* request)
    {
        while (!request->get_isDone())
            RunLoopRunOnce(true);
    }
    // Pass the name in upper case, the form in which the parsed headers are keyed. "(none)" keeps
    // a missing field apart from an empty one. The request must be finished, because
    // get_responseHeaders raises while it runs.
    static std::string Header(WWW* request, const char* name)
    {
        StringRef value = nullptr;
        return request->get_responseHeaders()->TryGetValue(ScriptingStringNew(name), &value) ? Utf8(value.Get()) : "(none)";
    }

    std::vector<uint32_t> m_Handles;
};

TEST_F(WebRequestScriptTest, AGetAndBothFormKindsSendTheFormsBodyAndContentTypeAndAnEmptyBodyGoesAsAGet)
{
    LoopbackHTTPServer server([](const HTTPRequest&, HTTPResponder& out) { out.Respond(200, "OK", "done"); });
    WWW* get = Get(server.URL("/plain"));
    auto encoded = tavrec::vm::New<WWWForm>();
    AddFormField(*encoded, "name", "a b");
    auto multipart = tavrec::vm::New<WWWForm>();
    // This flag alone selects the multipart body; the form filled above leaves it unset and is
    // sent URL-encoded.
    multipart->containsFiles = true;
    // The length is given explicitly because the content starts with a NUL, at which a plain C
    // string would end with nothing in it.
    AddFormField(*multipart, "file", std::string("\0\1\2", 3), "f.bin");
    auto empty = tavrec::vm::New<WWWForm>();
    // All three are started before any is awaited, so they may reach the server in any order.
    WWW* posts[] = {Keep(tavrec::vm::New<WWW>(ScriptingStringNew(server.URL("/encoded").c_str()), encoded).Get()),
                    Keep(tavrec::vm::New<WWW>(ScriptingStringNew(server.URL("/multipart").c_str()), multipart).Get()),
                    Keep(tavrec::vm::New<WWW>(ScriptingStringNew(server.URL("/empty").c_str()), empty).Get())};
    RunUntilDone(get);
    for (WWW* request : posts)
        RunUntilDone(request);
    EXPECT_EQ(Utf8(get->get_text().Get()), "done");
    // Keyed by target because arrival order is not fixed; each path is requested once, so no entry
    // overwrites another.
    std::map<std::string, HTTPRequest> received;
    for (const HTTPRequest& request : server.Requests())
        received[request.target] = request;
    EXPECT_EQ(received["/plain"].method, "GET");
    EXPECT_EQ(received["/encoded"].method, "POST");
    // The form's own data is the expected value, so the check is that the bytes arrive unchanged,
    // not how the form encodes them.
    EXPECT_EQ(received["/encoded"].body, BytesOf(encoded->get_data().Get()));
    EXPECT_EQ(received["/encoded"].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(received["/multipart"].method, "POST");
    EXPECT_EQ(received["/multipart"].body, BytesOf(multipart->get_data().Get()));
    EXPECT_EQ(received["/multipart"].Header("Content-Type"), "multipart/form-data; boundary=\"" + BytesOf(multipart->boundary.Get()) + "\"");
    // A form without fields has no body to post. The request goes out as a GET but still carries
    // the form's content type.
    EXPECT_EQ(received["/empty"].method, "GET");
    EXPECT_EQ(received["/empty"].Header("Content-Type"), "application/x-www-form-urlencoded");
    for (WWW* request : posts)
        EXPECT_EQ(request->get_error().Get(), nullptr);
    // The constructor itself raises, so no request exists that would need Keep.
    EXPECT_EQ(ThrownBy([&] { tavrec::vm::New<WWW>(ScriptingStringNew(server.URL("/").c_str()), Ref<WWWForm>()); }),
              "NullReferenceException");
}

TEST_F(WebRequestScriptTest, TheHeaderArrayIsReadInPairsTheLaterOfARepeatedNameWinsAndOnlyHttpGetsTheVersion)
{
    LoopbackHTTPServer server([](const HTTPRequest&, HTTPResponder& out) { out.Respond(200, "OK", "ok"); });
    const std::string port = std::to_string(server.Port());
    const struct
    {
        std::string url;
        std::string version; // of the header, "" for none
    } cases[] = {
        {"http://127.0.0.1:" + port + "/lower", "4.6.3p4"},
        {"HTTP://127.0.0.1:" + port + "/upper", "mine"}, // the scheme in capitals is not "http"
    };
    // A second InitWWW on a live object cancels and releases the request it replaces, which would
    // otherwise run on unowned.
    static ScriptWebRequest* s_Replaced = nullptr;
    // The replacement hooks below are lambdas without captures, so what they count and forward to
    // has to live in static variables.
    static int s_ReplacedCancels = 0, s_ReplacedReleases = 0;
    WebRequestHooks& hooks = GetWebRequestHooks();
    const WebRequestHooks saved = hooks;
    static WebRequestHooks s_Saved;
    // Assigned on every run instead of in the initialiser, which would execute only once and keep
    // the first run's hooks if the test were repeated.
    s_Saved = saved;
    hooks.cancel = [](ScriptWebRequest* request) {
        // The comparison adds 1 for the watched request and 0 for any other. The call is then
        // forwarded, so the real cancel still happens.
        s_ReplacedCancels += request == s_Replaced;
        s_Saved.cancel(request);
    };
    hooks.release = [](ScriptWebRequest* request) {
        s_ReplacedReleases += request == s_Replaced;
        s_Saved.release(request);
    };
    for (const auto& row : cases)
    {
        WWW* request = Get(server.URL("/replaced"));
        // Read the native pointer before InitWWW replaces it, since afterwards the wrapper refers
        // to the new request.
        s_Replaced = static_cast<ScriptWebRequest*>(request->m_Ptr.Get());
        // Reset for every row, after the first request has started, so that the counts cover only
        // its replacement.
        s_ReplacedCancels = s_ReplacedReleases = 0;
        // Nine strings make four pairs and a lone name. The null body makes this a GET.
        request->InitWWW(ScriptingStringNew(row.url.c_str()), nullptr,
                         Strings({"X-Ovrin-Version", "mine", "Accept", "a", "accept", "b", "Accept", "c", "X-Odd"}));
        EXPECT_EQ(s_ReplacedCancels, 1) << row.url;
        EXPECT_EQ(s_ReplacedReleases, 1) << row.url;
        RunUntilDone(request);
    }
    // Put the hooks back before the ASSERT below, which can leave the test early.
    hooks = saved;
    const std::vector<HTTPRequest> requests = server.Requests();
    for (const auto& row : cases)
    {
        const std::string path = row.url.substr(row.url.rfind('/'));
        // Searches from the newest request backwards and skips those for "/replaced", which the
        // server may have received as well.
        const auto sent = std::find_if(requests.rbegin(), requests.rend(), [&](const HTTPRequest& r) { return r.target == path; });
        ASSERT_NE(sent, requests.rend()) << row.url;
        // For "http" the engine's version replaces the script's "mine". For "HTTP" the script's
        // value goes out untouched.
        EXPECT_EQ(sent->Header("X-Ovrin-Version"), row.version) << row.url;
        // Repeated names are matched by exact case: c replaces a under "Accept", while "accept"
        // with b is a separate header and is sent beside it.
        EXPECT_NE(sent->head.find("Accept: c\r\n"), std::string::npos) << sent->head;
        EXPECT_NE(sent->head.find("accept: b\r\n"), std::string::npos) << sent->head;
        EXPECT_EQ(sent->head.find("Accept: a"), std::string::npos) << sent->head;
        EXPECT_FALSE(sent->HasHeader("X-Odd")) << "an odd last name is ignored";
    }
}

TEST_F(WebRequestScriptTest, AHeaderBlockParsesIntoUpperCasedNamesByTheOrdinalRules)
{
    // A name ends at the first colon followed by a space, so "X-Test:1" is dropped and "X-Two:  1"
    // keeps one leading space in its value. A lone carriage return ends a line too. The status
    // line becomes STATUS only when it comes first; after "Date: x" it is skipped, and "HTTP: y"
    // is an ordinary field.
    const struct
    {
        const char* block;
        std::vector<std::pair<std::string, std::string>> entries; // sorted by key
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=ISO-8859-1\r\ncontent-length: 12\r\n",
         {{"CONTENT-LENGTH", "12"}, {"CONTENT-TYPE", "text/html; charset=ISO-8859-1"}, {"STATUS", "HTTP/1.1 200 OK"}}},
        {"X-Test:1\nX-Two:  1\rY: z", {{"X-TWO", " 1"}, {"Y", "z"}}},
        {"Set-Cookie: a=1\nset-cookie: b=2\n", {{"SET-COOKIE", "b=2"}}},
        {"Date: x\nHTTP/1.1 200 OK\nHTTP: y\n", {{"DATE", "x"}, {"HTTP", "y"}}},
        // Invariant upper case: no culture turns i into a dotted capital.
        {"set-cookie: i\nx-\xc3\xa9t\xc3\xa9: 1\n", {{"SET-COOKIE", "i"}, {"X-\xc3\x89T\xc3\x89", "1"}}},
        {"", {}},
        {"no separator here\n\n\r\n: empty name\n", {{"", "empty name"}}},
    };
    for (const auto& row : cases)
    {
        auto headers = WWW::ParseHTTPHeaderString(ScriptingStringNew(row.block));
        std::vector<std::pair<std::string, std::string>> entries;
        headers->ForEach([&](StringRef key, StringRef value) { entries.emplace_back(Utf8(key.Get()), Utf8(value.Get())); });
        // The dictionary's order is not part of what is tested, so the entries are sorted to match
        // the table.
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, row.entries) << row.block;
    }
    std::string message;
    // Null is refused with an argument error, whereas an empty block is valid and gives no
    // entries.
    EXPECT_EQ(ThrownBy([] { WWW::ParseHTTPHeaderString(nullptr); }, &message), "ArgumentException");
    EXPECT_EQ(message, "input was null to ParseHTTPHeaderString");
}

TEST_F(WebRequestScriptTest, TheTextIsDecodedByTheContentTypesCharsetAsPythonDecodesIt)
{
    // Bytes that differ between the charsets below.
    const std::string body = "caf\xe9 \xa4 \xc0\xff ok";
    // Byte 0xA4 is the currency sign in ISO-8859-1 but the euro sign in ISO-8859-15. As UTF-8 all
    // four high bytes are invalid and become replacement characters, so a wrong fallback is
    // visible. The rows vary letter case, spaces, both kinds of quote and trailing parameters.
    const struct
    {
        const char* contentType; // "" sends none
        const char* pythonCodec; // what the text must equal
        // True only when a charset is named but not accepted. A missing charset or a missing
        // header uses UTF-8 silently.
        bool logsUnsupported;
    } cases[] = {
        {"text/plain; charset=ISO-8859-1", "iso-8859-1", false},
        {"text/plain; Charset = \"windows-1252\"", "cp1252", false},
        {"text/plain; charset='koi8-r'", "koi8_r", false},
        {"text/plain; charset=\"iso-8859-15\"; format=flowed", "iso-8859-15", false}, // cut at ';' first
        {"text/plain; charset=iso-8859-2 ;x=1", "iso-8859-2", false},
        {"text/plain", "utf-8", false},
        {"", "utf-8", false},
        {"text/plain; charset=no-such-charset", "utf-8", true},
        {"text/plain; charset=utf-8//TRANSLIT", "utf-8", true}, // no converter options through a name
    };
    for (const auto& row : cases)
    {
        // An empty type leaves out the whole header line instead of sending it blank. The string
        // is declared before the server because the handler reads it by reference.
        const std::string extra = *row.contentType != 0 ? std::string("Content-Type: ") + row.contentType + "\r\n" : "";
        LoopbackHTTPServer server([&](const HTTPRequest&, HTTPResponder& out) {
            out.Write("HTTP/1.1 200 OK\r\n" + extra + "Content-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        });
        WWW* request = Get(server.URL("/text"));
        // Checked before the run loop is turned for this request: the text raises until the
        // request is done.
        EXPECT_EQ(ThrownBy([&] { request->get_text(); }), "OvrinException") << "while it runs";
        RunUntilDone(request);
        // Opened after the download, so it holds only what decoding the text logs.
        LogCapture log;
        const std::string text = Utf8(request->get_text().Get());
        // Python decodes the same bytes with 'replace', which turns invalid ones into U+FFFD, and
        // writes UTF-8 through the binary stream so that nothing is translated on the way out.
        const std::string expected = RunPython(std::string("import sys\nsys.stdout.buffer.write(open(sys.argv[1], 'rb').read()"
                                                           ".decode('") + row.pythonCodec + "', 'replace').encode('utf-8'))\n",
                                               body);
        EXPECT_EQ(text, expected) << row.contentType;
        EXPECT_EQ(log.HasMessageContaining("Unsupported encoding: '"), row.logsUnsupported) << row.contentType;
    }
}

TEST_F(WebRequestScriptTest, ResponsesGiveFreshCopiesErrorsProgressAndHeadersAndNothingAfterDispose)
{
    TestEvent release;
    LoopbackHTTPServer server([&](const HTTPRequest& in, HTTPResponder& out) {
        if (in.target == "/missing")
            out.Respond(404, "Not Found", "gone");
        else if (in.target == "/slow")
        {
            // Four of the eight announced bytes are sent, which holds progress at one half until
            // the event is signalled.
            out.Write("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\nhalf");
            release.Wait();
            out.Write("done");
        }
        else
            out.Respond(200, "OK", std::string("a\0b", 3), "Set-Cookie: x=1\r\nset-cookie: y=2\r\n");
    });
    WWW* slow = Get(server.URL("/slow"));
    // The loop ends once the first half has arrived. The request cannot finish meanwhile, so the
    // checks below see it reliably in the middle of its transfer.
    while (slow->get_progress() < 0.5f)
        RunLoopRunOnce(true);
    EXPECT_FALSE(slow->get_isDone());
    EXPECT_EQ(slow->get_bytes()->Length(), 0) << "bytes before done is empty, not an error";
    EXPECT_EQ(ThrownBy([&] { slow->get_responseHeaders(); }), "OvrinException");
    // Before completion the members differ: the bytes are empty, the headers raise, the texture is
    // a placeholder 8 wide and the bundle is null.
    Ref<ovrinengine::Texture2D> placeholder = slow->get_texture();
    ASSERT_NE(placeholder.Get(), nullptr);
    EXPECT_EQ(placeholder->get_width(), 8);
    EXPECT_EQ(slow->get_assetBundle().Get(), nullptr);
    release.Signal();
    RunUntilDone(slow);
    EXPECT_EQ(slow->get_progress(), 1.0f);

    WWW* ok = Get(server.URL("/ok"));
    WWW* missing = Get(server.URL("/missing"));
    RunUntilDone(ok);
    RunUntilDone(missing);
    auto first = ok->get_bytes();
    auto second = ok->get_bytes();
    // Each read builds a new array, so a script that changes one does not affect the next read.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(BytesOf(first.Get()), std::string("a\0b", 3));
    EXPECT_EQ(BytesOf(second.Get()), BytesOf(first.Get()));
    EXPECT_EQ(ok->get_text()->length, 3) << "a NUL does not end the text";
    EXPECT_EQ(Header(ok, "SET-COOKIE"), "x=1, y=2") << "the shell joins a repeated field into one line";
    EXPECT_EQ(Header(ok, "STATUS"), "(none)") << "the shell's header text has no status line";
    // The wording differs in case from the "Not Found" the server sent, so the error is not a copy
    // of its reason phrase.
    EXPECT_EQ(Utf8(missing->get_error().Get()), "404: not found");
    EXPECT_TRUE(missing->get_isDone());

    ok->Dispose();
    // A second Dispose must do nothing; the fixture's TearDown will call it yet again.
    ok->Dispose();
    std::string message;
    // After Dispose even get_isDone raises, so RunUntilDone must not be given a disposed request.
    for (auto member : std::initializer_list<std::function<void()>>{
             [&] { ok->get_isDone(); }, [&] { ok->get_progress(); }, [&] { ok->get_error(); },
             [&] { ok->get_bytes(); }, [&] { ok->get_text(); }, [&] { ok->get_responseHeaders(); },
             [&] { ok->get_texture(); }, [&] { ok->get_assetBundle(); }})
    {
        // Cleared for each member, so that the text of the previous exception cannot satisfy the
        // check.
        message.clear();
        EXPECT_EQ(ThrownBy(member, &message), "NullReferenceException");
        EXPECT_EQ(message, "WWW class has already been disposed.");
    }
    ok->FinalizeBody(); // after Dispose: nothing left to release
}

TEST_F(WebRequestScriptTest, ATextureDecodesTheBodyAndADownloadWithoutLeaveForbidsReadingItAndTheScreen)
{
    // Builds a PNG 3 wide and 2 high with 8-bit RGBA pixels, all opaque red. Each row is a filter
    // byte of 0 plus 3 * 4 = 12 bytes, so 26 bytes are compressed. A chunk's checksum covers its
    // kind and data but not its length.
    const std::string png = RunPython(
        "import sys, zlib, struct\n"
        "def chunk(kind, data):\n"
        "    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))\n"
        "rows = b''.join(b'\\x00' + b'\\xff\\x00\\x00\\xff' * 3 for _ in range(2))\n"
        "sys.stdout.buffer.write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 3, 2, 8, 6, 0, 0, 0)) +\n"
        "                        chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))\n",
        "");
    LoopbackHTTPServer server([&](const HTTPRequest&, HTTPResponder& out) { out.Respond(200, "OK", png); });
    WWW* request = Get(server.URL("/red.png"));
    RunUntilDone(request);
    Ref<ovrinengine::Texture2D> texture = request->get_texture();
    ASSERT_NE(texture.Get(), nullptr);
    EXPECT_EQ(texture->get_width(), 3);
    EXPECT_EQ(texture->get_height(), 2);
    EXPECT_NE(request->get_texture().Get(), texture.Get()) << "a new texture each time";
    auto* native = ObjectCast<Texture2D>(ScriptingObjectGetNativePointer(ToScriptingObject(texture.Get())));
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->IsReadAllowed());
    // The starting state, checked because the denied texture below changes this global setting.
    EXPECT_TRUE(IsScreenReadAllowed());

    // A request the cross-domain policy denies: the bytes are refused, the texture is still made.
    WebRequestHooks& hooks = GetWebRequestHooks();
    const WebRequestHooks saved = hooks;
    // Returning 0 denies access for every request while the hook is installed; it stays in place
    // until the table is restored.
    hooks.accessPolicy = [](ScriptWebRequest*) { return 0; };
    std::string message;
    EXPECT_EQ(ThrownBy([&] { request->get_bytes(); }, &message), "SecurityException");
    EXPECT_EQ(message, "No valid crossdomain policy available to allow access");
    // Unlike the bytes, the texture is handed out, but marked unreadable. Making it also turns off
    // screen reading, since drawing it could reveal its pixels. Both effects are checked after the
    // hooks are restored.
    Ref<ovrinengine::Texture2D> denied = request->get_texture();
    // A request the bundle cache served keeps its data for the bundle: logged once per read, and
    // the text (which reads the bytes twice) raises.
    hooks.requestKind = [](ScriptWebRequest*) { return 2; };
    {
        LogCapture log;
        EXPECT_EQ(request->get_bytes().Get(), nullptr);
        EXPECT_EQ(request->get_texture().Get(), nullptr);
        EXPECT_EQ(ThrownBy([&] { request->get_text(); }), "NullReferenceException");
        // One message from get_bytes, one from get_texture and two from get_text make four.
        EXPECT_EQ(log.CountMessagesContaining("WWWCached data can only be accessed using the assetBundle property!"), 4u);
    }
    // Restored before the ASSERT that follows, so that an early exit cannot leave the test hooks
    // installed.
    hooks = saved;
    auto* deniedNative = ObjectCast<Texture2D>(ScriptingObjectGetNativePointer(ToScriptingObject(denied.Get())));
    ASSERT_NE(deniedNative, nullptr);
    EXPECT_FALSE(deniedNative->IsReadAllowed());
    EXPECT_FALSE(IsScreenReadAllowed());
    // The setting outlives this test, so it is switched back on for the ones that follow.
    SetScreenReadAllowed(true);
    for (Object* object : std::initializer_list<Object*>{native, deniedNative})
        Object::DeleteObject(object);
}

TEST_F(WebRequestScriptTest, AYieldedRequestResumesItsCoroutineOnceDoneAndAServedBundleOpens)
{
    TemporaryFolder userData;
    // Points the user data folder at a temporary one before the request starts, and the variable
    // is cleared again at the end.
    setenv("OVRIN_USER_DATA_PATH", userData.Path().c_str(), 1);
    bundlewriter::BundleDirectory directory;
    directory.name = "served";
    const std::vector<uint8_t> stream = bundlewriter::WriteBundleStream("CAB-served", directory, {});
    // The handler waits on this event before it answers, so the request is certain to be running
    // during the first two frames.
    TestEvent release;
    LoopbackHTTPServer server([&](const HTTPRequest&, HTTPResponder& out) {
        release.Wait();
        out.Respond(200, "OK", std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()));
    });
    WWW* request = Get(server.URL("/served.bundle"));
    StartYieldingOnce(request);
    EXPECT_FALSE(HasResumed(Frame()));
    EXPECT_FALSE(HasResumed(Frame())) << "not while the request runs";
    release.Signal();
    // A web stream is done once its worker has read enough of it, which frames then register.
    bool resumedOnce = false;
    // Completion needs both the run loop and game frames, so each pass turns one and then the
    // other.
    while (!request->get_isDone())
    {
        RunLoopRunOnce(false);
        // The frame call comes first on purpose. With resumedOnce on the left, the short circuit
        // would stop running frames after the first resume.
        resumedOnce = HasResumed(Frame()) || resumedOnce;
    }
    // The request may become done after the last frame in the loop; one more frame then resumes
    // the coroutine.
    EXPECT_TRUE(resumedOnce || HasResumed(Frame()));
    Ref<ovrinengine::AssetBundle> bundle = request->get_assetBundle();
    ASSERT_NE(bundle.Get(), nullptr);
    auto* native = ObjectCast<AssetBundle>(ScriptingObjectGetNativePointer(ToScriptingObject(bundle.Get())));
    ASSERT_NE(native, nullptr);
    EXPECT_STREQ(native->GetName(), "served");
    // Repeated reads return the same bundle object, unlike textures, which are made anew each
    // time.
    EXPECT_EQ(request->get_assetBundle().Get(), bundle.Get());
    bundle->Unload(true);
    request->Dispose();
    unsetenv("OVRIN_USER_DATA_PATH");
}
}
}
