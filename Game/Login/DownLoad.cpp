/*
 * Brings the device's resource files up to the server's, then hands over to the login screen.
 * FetchSteps coroutines fetch the version records and lists and report to Arrived, which stores
 * each result and raises a flag. Update drives GAmeUpate, which waits on those flags and moves
 * DownState through DownVling, ResourceXMLing, DownResing and Finish. BundleSteps fetches the
 * queued bundles one at a time and writes Version.xml last, so an interrupted update is compared
 * again on the next start. Failed and Retry share failures and waitingRetry with these loops.
 */
#include "Game/Login/DownLoad.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/LoginManager.tav.h"
#include "Game/Login/VersionFiles.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Assets/WWW.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"

#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <string>

namespace gamelogin
{
namespace
{
using gamedata::DownResourceXMl;
using gamedata::L_wwwLoad;

std::string UrlText(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
}

StringRef Managed(const std::string& text)
{
    // Built from pointer and length, so a zero byte inside the text does not cut it short.
    return String::FromUtf8Length(text.data(), text.size());
}

std::string Sha256Hex(const uint8_t* data, size_t size)
{
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, size, data);
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof(digest), digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const uint8_t byte : digest)
    {
        // High half first: the byte 0xA7 gives "a7". The digits are lower case, so a hash compared
        // with this text must be lowered first.
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}
}

// Needs Server_URL, APPMode and ll to be set already, since their values are copied into the
// addresses here and later changes to them have no effect on these.
void DownLoad::InitPathUrl()
{
    const std::string remote = UrlText(Server_URL) + UrlText(APPMode);
    // The stamp changes with the minute and the day, so a cache keyed by address sees a new
    // address and does not answer with an older copy.
    const std::string stamp = "?tmp=" + UrlText(ll);
    D_url = Managed(remote + "Version.xml" + stamp);
    DownRXML = Managed(remote + "ResourceXML.xml" + stamp);
    const std::string local = UrlText(L_wwwLoad::GetReadPath());
    DB_url = Managed(local + "Version.xml");
    DBResXML = Managed(local + "ResourceXML.xml");
    const std::string shipped = UrlText(L_wwwLoad::GetAssetPath(gamedata::LoadType::None));
    B_url = Managed(shipped + "Version.xml");
    BResXML = Managed(shipped + "ResourceXML.xml");
}

// Queues each server entry that the device lacks or holds at a lower VerNum: server 5 against
// device 4 is fetched, 5 against 5 or 6 is not. Entries known to the device alone are left as they
// are. It appends to the queue without clearing it, so leftovers from an earlier run would be
// fetched as well.
void DownLoad::CreatDownData()
{
    Debuger::Log(Managed("DownRxmlVersion=" + std::to_string(DownRxmlVersion->Count())));
    Debuger::Log(Managed("XTDownDBRxmlVersion=" + std::to_string(XTDownDBRxmlVersion->Count())));
    auto device = DownDBRxmlVersion;
    auto fetch = XTDownDBRxmlVersion;
    DownRxmlVersion->ForEach([&device, &fetch](StringRef key, DownResourceXMl remote) {
        DownResourceXMl held{};
        if (!device->TryGetValue(key, &held) || remote.VerNum > held.VerNum)
            fetch->Add(remote);
    });
}

// N_Sun is the number of bundles at the start and N_XZ the number left, counting the one in
// flight. With 4 in all and 3 left, (4 - 3) / 4 gives 0.25; a current request that is half done
// adds 0.5 / 4, which makes 0.375.
float DownLoad::DownDataProgress()
{
    // An empty queue sets N_Sun to 0. The negated test turns zero, a negative and NaN alike into
    // 1, so the divisions below are defined.
    if (!(N_Sun > 0))
        N_Sun = 1;
    float progress = (N_Sun - N_XZ) / N_Sun;
    // Null before the first request and between two bundles; the finished share alone counts then.
    if (load.Get() != nullptr)
        progress += load->get_progress() / N_Sun;
    return progress;
}

StringRef DownLoad::MinuteAndDayBody(int32_t minute, int32_t dayOfYear)
{
    // Joined without padding or separator: minute 5 of day 32 gives "532". The text serves as a
    // stamp and cannot be split back into its parts.
    return Managed(std::to_string(minute) + std::to_string(dayOfYear));
}

StringRef DownLoad::MinuteAndDayNowBody()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_yday counts from 0, so adding 1 makes the first of January day 1.
    return MinuteAndDay(local.tm_min, local.tm_yday + 1);
}

bool DownLoad::IsIntactBody(ArrayRef<uint8_t> bytes, DownResourceXMl entry)
{
    std::string expected = UrlText(entry.SHA256);
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 may have.
    std::transform(expected.begin(), expected.end(), expected.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // These checks keep a null array away from the hashing below and spare the work when the size
    // is already wrong. The hash text must have 64 characters, two for each of the 32 digest
    // bytes, so an entry without a hash is refused, not accepted unchecked.
    if (bytes.Get() == nullptr || expected.size() != 2 * SHA256_DIGEST_SIZE || entry.Size != bytes->Length())
        return false;
    return Sha256Hex(bytes->Data(), size_t(bytes->Length())) == expected;
}

namespace
{
// The reader's result, or null (logged) when the text is not there or not a well-formed document.
template <class Read>
auto ReadOrNull(StringRef text, const char* what, Read read) -> decltype(read(text))
{
    if (text.Get() == nullptr)
        return nullptr;
    try
    {
        return read(text);
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        // The wrapper is one C++ type whatever managed exception it carries, so the class name
        // tells them apart. Only malformed XML counts as an absent document; other exceptions go
        // on to the caller.
        if (std::strcmp(reinterpret_cast<TavrecObjectHeader*>(wrapper.GetException())->klass->name, "XmlException") != 0)
            throw;
        Debuger::LogWarning(Managed(std::string(what) + " is not well-formed: " +
                                    UrlText(wrapper.GetException()->message)));
        return nullptr;
    }
}
}

// Returns the first of the two records, local before shipped, that can be read and has a Version
// key. The result is not null even when neither serves: an empty dictionary comes back, and
// callers test it with ContainsKey.
DictionaryOf<TavrecString, TavrecString> DownLoad::DeviceVersionBody(StringRef localText, StringRef shippedText)
{
    const auto read = [](StringRef text) {
        auto record = L_wwwLoad::ReadVersionFile(text);
        // A well-formed file without a Version key is treated like an unreadable one, so the loop
        // goes on to the next text.
        return record->ContainsKey(Managed("Version")) ? record : nullptr;
    };
    for (StringRef text : {localText, shippedText})
        if (auto record = ReadOrNull(text, text.Get() == localText.Get() ? "the local Version.xml" : "the shipped Version.xml", read);
            record.Get() != nullptr)
            return record;
    return New<tavrec::vm::corlib::Dictionary<StringRef, StringRef>>();
}

// Uses the same order as DeviceVersionBody. When neither text can be read the list is empty, and
// CreatDownData then queues everything the server lists.
DictionaryOf<TavrecString, DownResourceXMl> DownLoad::DeviceListBody(StringRef localText, StringRef shippedText)
{
    const auto read = [](StringRef text) { return L_wwwLoad::DownVersionFileXML(text); };
    if (auto list = ReadOrNull(localText, "the local ResourceXML.xml", read); list.Get() != nullptr)
        return list;
    if (auto list = ReadOrNull(shippedText, "the shipped ResourceXML.xml", read); list.Get() != nullptr)
        return list;
    return New<tavrec::vm::corlib::Dictionary<StringRef, DownResourceXMl>>();
}

// Doubles with each failure in a row, up to 60 seconds: 1 gives 1, 2 gives 2, 3 gives 4 and 6
// gives 32. The seventh would give 64, so the cap applies from there on, which also keeps the
// shift small for large counts.
float DownLoad::RetryDelayBody(int32_t failures)
{
    if (failures <= 1)
        return 1;
    return failures >= 7 ? 60.0f : std::min(60.0f, float(1 << (failures - 1)));
}

namespace
{
// The response's text, null when the request failed or holds no text.
StringRef ResponseText(Ref<ovrinengine::WWW> request)
{
    if (request.Get() == nullptr || request->get_error().Get() != nullptr)
        return nullptr;
    return request->get_text();
}

Ref<LoginManager> Screen()
{
    return LoginManager::Statics()->instance;
}

// The tables' loading run, on the tables' component of the scene.
void LoadTables()
{
    if (Ref<gamedata::ConfigsData> tables = gamedata::ConfigsData::Statics()->instance; tables.Get() != nullptr)
        tables->StartCoroutine(tables->initCsv());
}

constexpr int32_t kEditorPlatform = 7;
}

void DownLoad::Start()
{
    current = Ref<DownLoad>(this);
    // The player's -resources setting takes the place of the level's server (a double's, a real one's).
    if (const std::string resources = GetFirstCommandLineValue("resources"); !resources.empty())
        Server_URL = Managed(resources.back() == '/' ? resources : resources + "/");
    // The length test keeps an empty path from reaching DeleteFolder.
    if (StringRef cache = ovrinengine::Application::get_temporaryCachePath(); cache.Get() != nullptr && String::GetLength(cache.Get()) > 0)
        L_wwwLoad::DeleteFolder(cache);
    // The stamp and the mode come before InitPathUrl, which builds both into the addresses.
    ll = MinuteAndDayNow();
    DownState = LoadState::DownVling;
    APPMode = L_wwwLoad::GetAppMode();
    BD_version = false;
    BB_version = false;
    InitPathUrl();
    // On this platform nothing is compared or fetched: the state goes straight to Finish and the
    // tables are loaded from what is there.
    if (static_cast<int32_t>(ovrinengine::Application::get_platform()) == kEditorPlatform)
    {
        if (Ref<LoginManager> screen = Screen(); screen.Get() != nullptr)
            screen->InitServer();
        DownState = LoadState::Finish;
        LoadTables();
    }
    else
    {
        // Both records are requested at once and may arrive in either order; GAmeUpate waits for
        // both flags.
        StartCoroutine(GetDVersion(D_url));
        StartCoroutine(GetDBVersion(DB_url));
    }
    InitSDK();
}

void DownLoad::Update()
{
    GAmeUpate();
}

// One step of the state machine, run from each Update. A state returns early until its flags are
// up, then makes its transition once.
void DownLoad::GAmeUpate()
{
    // Each call into the screen may run handlers that end this sequence: the screen is looked up
    // again for each.
    const auto screen = [] { return Screen(); };
    switch (DownState)
    {
    case LoadState::DownVling: {
        if (!BB_version || !BD_version)
            return;
        // Both versions are compared as floats, not part by part. Equal or lower on the server
        // means nothing is fetched.
        const float remote = L_wwwLoad::floatParse(D_Ver->ContainsKey(u"Version"_managed) ? D_Ver->Get(u"Version"_managed) : StringRef());
        const float device = L_wwwLoad::floatParse(B_Ver->ContainsKey(u"Version"_managed) ? B_Ver->Get(u"Version"_managed) : StringRef());
        if (remote > device)
        {
            // The state changes before the coroutines and the screen's handlers run, so a call
            // that comes back in here does not repeat the transition.
            DownState = LoadState::ResourceXMLing;
            StartCoroutine(DDonwResourceXML(DownRXML));
            StartCoroutine(DBDonwResourceXML(DBResXML));
        }
        else
        {
            DownState = LoadState::Finish;
            if (Ref<LoginManager> login = screen(); login.Get() != nullptr)
                login->InitServer();
            LoadTables();
        }
        return;
    }
    case LoadState::ResourceXMLing:
        if (!B_DResXML || !B_BResXML)
            return;
        // The queue must be filled before the bundle coroutine starts, because its first step
        // takes the queue's length as the total for the progress.
        CreatDownData();
        DownState = LoadState::DownResing;
        StartCoroutine(AsyncObjectLoadCoroutine());
        if (Ref<LoginManager> login = screen(); login.Get() != nullptr)
            login->ShowUpdata(true);
        return;
    case LoadState::DownResing: {
        // Shown before the flag is tested, so the screen also gets the value of the last frame of
        // fetching.
        const float progress = DownDataProgress();
        if (Ref<LoginManager> login = screen(); login.Get() != nullptr)
            login->ShowPrgress(progress);
        // Raised by BundleSteps when the queue is empty and the attempt to write Version.xml is
        // over.
        if (!B_DownASSave)
            return;
        DownState = LoadState::Finish;
        if (Ref<LoginManager> login = screen(); login.Get() != nullptr)
            login->ShowUpdata(false);
        if (Ref<LoginManager> login = screen(); login.Get() != nullptr)
            login->InitServer();
        LoadTables();
        if (Ref<LoginManager> login = screen(); login.Get() != nullptr)
            login->CreatAutoLogin(true);
        return;
    }
    case LoadState::Finish:
        // Waits until the tables report init_ok, then runs a single time. LcheckUpdate does not
        // reset OneLoad, so a repeated check does not come through here again.
        if (!gamedata::ConfigsData::Statics()->init_ok || OneLoad)
            return;
        OneLoad = true;
        if (Ref<LoginManager> login = screen(); login.Get() != nullptr)
            login->InitServer();
        if (Ref<LoginManager> login = screen(); login.Get() != nullptr)
            login->ShowUpdata(false);
        if (Ref<LoginManager> login = screen(); login.Get() != nullptr)
            login->CreatAutoLogin(true);
        return;
    default:
        return;
    }
}

Ref<corlib::IEnumerator> DownLoad::GetDVersion(StringRef url)
{
    // Creates the steps without running them; the request is made once StartCoroutine drives them.
    // The five methods after this one differ in the kind passed on.
    return New<FetchSteps>(Ref<DownLoad>(this), Fetched::RemoteVersion, url);
}

Ref<corlib::IEnumerator> DownLoad::GetDBVersion(StringRef url)
{
    return New<FetchSteps>(Ref<DownLoad>(this), Fetched::LocalVersion, url);
}

Ref<corlib::IEnumerator> DownLoad::GetBVersion(StringRef url)
{
    return New<FetchSteps>(Ref<DownLoad>(this), Fetched::ShippedVersion, url);
}

Ref<corlib::IEnumerator> DownLoad::DDonwResourceXML(StringRef url)
{
    return New<FetchSteps>(Ref<DownLoad>(this), Fetched::RemoteList, url);
}

Ref<corlib::IEnumerator> DownLoad::DBDonwResourceXML(StringRef url)
{
    return New<FetchSteps>(Ref<DownLoad>(this), Fetched::LocalList, url);
}

Ref<corlib::IEnumerator> DownLoad::BDonwResourceXML(StringRef url)
{
    return New<FetchSteps>(Ref<DownLoad>(this), Fetched::ShippedList, url);
}

// Reached by name: Arrived hands the text "RGetDVersion" to Failed, which gives it to Invoke.
// Renaming the method without that text breaks the retry.
void DownLoad::RGetDVersion()
{
    StartCoroutine(GetDVersion(D_url));
}

// Also reached by name, as the retry for the server's list.
void DownLoad::RDonwResourceXML()
{
    StartCoroutine(DDonwResourceXML(DownRXML));
}

// Invoked by name from Arrived when the local list is missing or does not read.
void DownLoad::RBDonwResourceXML()
{
    StartCoroutine(BDonwResourceXML(BResXML));
}

Ref<corlib::IEnumerator> DownLoad::AsyncObjectLoadCoroutine()
{
    return New<BundleSteps>(Ref<DownLoad>(this));
}

// Resumes after Failed has shown the error. With no stored name there is nothing to resume and the
// call has no effect.
void DownLoad::Retry()
{
    StringRef waiting = waitingRetry;
    if (waiting.Get() == nullptr || String::GetLength(waiting.Get()) == 0)
        return;
    // Clearing the text is what wakes BundleSteps, which idles as long as it is not empty. The
    // name lives on in the local reference for the Invoke below.
    waitingRetry = u""_managed;
    // Starting from zero grants another full run of kFailuresBeforeError attempts and returns the
    // delay to one second.
    failures = 0;
    if (Ref<LoginManager> login = Screen(); login.Get() != nullptr)
        login->ShowsdErr(false);
    // The bundle loop waits for the flag itself; a delayed call is made again.
    if (UrlText(waiting) != "AsyncObjectLoadCoroutine")
        Invoke(waiting, 0);
}

// Counts a failure in a row and decides what follows. Below kFailuresBeforeError the named method
// is called again after RetryDelay; from that count on, the name is kept in waitingRetry, the
// error is shown, and the work rests until Retry. An arrival that succeeds sets the count back to
// zero.
void DownLoad::Failed(StringRef retryCall, StringRef what)
{
    failures = failures + 1;
    Debuger::LogWarning(Managed(UrlText(what) + " failed (" + std::to_string(failures) + " in a row)"));
    if (failures >= kFailuresBeforeError)
    {
        waitingRetry = retryCall;
        if (Ref<LoginManager> login = Screen(); login.Get() != nullptr)
            login->ShowsdErr(true);
        return;
    }
    // The bundle coroutine is still running and yields its own wait, so it is not invoked from
    // here.
    if (UrlText(retryCall) != "AsyncObjectLoadCoroutine")
        Invoke(retryCall, RetryDelay(failures));
}

void DownLoad::Arrived(Fetched kind, Ref<ovrinengine::WWW> request, bool timedOut)
{
    // A request that timed out is treated like one with no text, so both take the same path in
    // each case below.
    StringRef text = timedOut ? StringRef() : ResponseText(request);
    switch (kind)
    {
    case Fetched::RemoteVersion: {
        auto record = ReadOrNull(text, "the server's Version.xml", [](StringRef t) { return L_wwwLoad::ReadVersionFile(t); });
        // A document that parses but has no Version key counts as a failure and is asked for
        // again.
        if (record.Get() == nullptr || !record->ContainsKey(u"Version"_managed))
        {
            Failed(u"RGetDVersion"_managed, timedOut ? u"Version.xml (timed out)"_managed : u"Version.xml"_managed);
            return;
        }
        failures = 0;
        // The raw bytes are kept because BundleSteps later writes them unchanged as the local
        // Version.xml.
        D_verData = request->get_bytes();
        D_Ver = record;
        BD_version = true;
        return;
    }
    case Fetched::LocalVersion:
    case Fetched::ShippedVersion: {
        const bool local = kind == Fetched::LocalVersion;
        // The text is passed in its own position, with null for the other, so a warning names the
        // right file and an empty record means that this very copy did not serve.
        auto record = DeviceVersion(local ? text : StringRef(), local ? StringRef() : text);
        // A local copy that does not serve leads to a request for the shipped one. A shipped copy
        // that does not serve is logged and leaves BB_version unset.
        if (record->ContainsKey(u"Version"_managed))
        {
            B_Ver = record;
            BB_version = true;
        }
        else if (kind == Fetched::LocalVersion)
            StartCoroutine(GetBVersion(B_url));
        else
            Debuger::LogError(u"the shipped Version.xml cannot be read"_managed);
        return;
    }
    case Fetched::RemoteList: {
        if (text.Get() != nullptr)
            Debuger::Log(text);
        auto list = ReadOrNull(text, "the server's ResourceXML.xml", [](StringRef t) { return L_wwwLoad::DownVersionFileXML(t); });
        if (list.Get() == nullptr)
        {
            Failed(u"RDonwResourceXML"_managed, timedOut ? u"ResourceXML.xml (timed out)"_managed : u"ResourceXML.xml"_managed);
            return;
        }
        failures = 0;
        // The list is in place before the flag goes up, since GAmeUpate reads it as soon as both
        // list flags are set.
        DownRxmlVersion = list;
        B_DResXML = true;
        return;
    }
    case Fetched::LocalList:
        if (text.Get() != nullptr)
        {
            // A local list that does not read counts as absent: the shipped one is read.
            auto list = ReadOrNull(text, "the local ResourceXML.xml", [](StringRef t) { return L_wwwLoad::DownVersionFileXML(t); });
            if (list.Get() != nullptr)
            {
                DownDBRxmlVersion = list;
                B_BResXML = true;
                return;
            }
        }
        Invoke(u"RBDonwResourceXML"_managed, 1.0f);
        return;
    case Fetched::ShippedList:
        // The flag goes up even when the shipped list cannot be read: DeviceList then gives an
        // empty list and all of the server's entries are queued.
        DownDBRxmlVersion = DeviceList(StringRef(), text);
        B_BResXML = true;
        return;
    }
}

void DownLoad::AndroidUpdataGame()
{
    (void)ovrinengine::Application::get_platform();
}

void DownLoad::InitAndroid() {}

float DownLoad::GetAndroidprogress()
{
    return 0;
}

Ref<corlib::IEnumerator> DownLoad::GetAndroidVersion()
{
    return New<AndroidSteps>();
}

void DownLoad::DownLoadGame() {}

bool DownLoad::IsForce()
{
    return false;
}

// Starts the comparison again from the first state. CancelInvoke drops retries still pending from
// the earlier run, and the flags are lowered because GAmeUpate would otherwise move on with the
// old records. The addresses are used as Start built them, stamp included.
void DownLoad::LcheckUpdate()
{
    CancelInvoke();
    failures = 0;
    waitingRetry = u""_managed;
    DownState = LoadState::DownVling;
    BD_version = false;
    BB_version = false;
    B_DResXML = false;
    B_BResXML = false;
    B_DownASSave = false;
    // Entries left from an unfinished run would otherwise be queued a second time by
    // CreatDownData.
    XTDownDBRxmlVersion->Clear();
    StartCoroutine(GetDVersion(D_url));
    StartCoroutine(GetDBVersion(DB_url));
}

void DownLoad::TimedRequest::CtorBody(StringRef url, float timeout)
{
    www = New<ovrinengine::WWW>(url);
    // Real time, so a changed or stopped game time scale does not stretch the time-out.
    m_Started = ovrinengine::Time::get_realtimeSinceStartup();
    m_Timeout = timeout;
}

int32_t DownLoad::TimedRequest::Poll()
{
    if (www.Get() == nullptr)
        return 2;
    // Tested before the clock, so a request that is finished when its time runs out still counts
    // as done.
    if (www->get_isDone())
        return 1;
    if (ovrinengine::Time::get_realtimeSinceStartup() - m_Started < m_Timeout)
        return 0;
    Release();
    return 2;
}

void DownLoad::TimedRequest::Release()
{
    // The field is cleared before Dispose, so a second Release finds null and does nothing.
    // FetchSteps relies on this after a time-out, when Poll has already released.
    Ref<ovrinengine::WWW> request = www;
    www = nullptr;
    if (request.Get() != nullptr)
        request->Dispose();
}

void DownLoad::FetchSteps::CtorBody(Ref<DownLoad> owner, Fetched kind, StringRef url)
{
    m_Owner = owner;
    m_Kind = kind;
    m_Url = url;
}

// The first call creates the request, later calls poll it, and the last one delivers it to Arrived
// and ends the coroutine. A retry is a new FetchSteps, not a restart of this one.
bool DownLoad::FetchSteps::MoveNextBody()
{
    // Local and shipped copies are files: the time-out is for the server.
    if (m_Request.Get() == nullptr)
    {
        const bool remote = m_Kind == Fetched::RemoteVersion || m_Kind == Fetched::RemoteList;
        // 1e9 seconds is more than 31 years, which amounts to no time-out for a file.
        m_Request = New<TimedRequest>(m_Url, remote ? m_Owner->requestTimeout : 1e9f);
        return true;
    }
    const int32_t state = m_Request->Poll();
    if (state == 0)
        return true;
    Ref<TimedRequest> request = m_Request;
    // Arrived reads text and bytes from the request, so the release has to come after it.
    m_Owner->Arrived(m_Kind, request->www, state == 2);
    request->Release();
    return false;
}

ObjectRef DownLoad::FetchSteps::get_CurrentBody()
{
    return nullptr;
}

void DownLoad::FetchSteps::ResetBody() {}

void DownLoad::BundleSteps::CtorBody(Ref<DownLoad> owner)
{
    m_Owner = owner;
}

// Works from the front of the queue: request entry 0, poll it, check and write the file, record
// it, then remove it. An entry that fails stays in front and is tried again, so the coroutine
// finishes only with an empty queue.
bool DownLoad::BundleSteps::MoveNextBody()
{
    Ref<DownLoad> owner = m_Owner;
    // Reset at each step, so the wait set after a failure holds for one step alone.
    m_Current = nullptr;
    if (!m_Started)
    {
        m_Started = true;
        Debuger::Log(Managed("to fetch: " + std::to_string(owner->XTDownDBRxmlVersion->Count())));
        // Taken once, so the total stays fixed while the queue shrinks.
        owner->N_Sun = float(owner->XTDownDBRxmlVersion->Count());
    }
    // After the error, nothing until the player asks again.
    if (owner->waitingRetry.Get() != nullptr && String::GetLength(owner->waitingRetry.Get()) > 0)
        return true;
    auto fetch = owner->XTDownDBRxmlVersion;
    if (fetch->Count() == 0)
    {
        // All bundles are in, so the device may now carry the server's version. Written any
        // earlier, it would make the next start find equal versions and skip the bundles still
        // missing.
        Ref<ArrayOf<uint8_t>> version = owner->D_verData;
        try
        {
            L_wwwLoad::CreateFileOnject(version, u"Version.xml"_managed, version.Get() != nullptr ? version->Length() : 0, u""_managed);
        }
        catch (const TavrecExceptionWrapper&)
        {
            // The next start compares again and finds nothing more to fetch.
            Debuger::LogError(u"Version.xml could not be written"_managed);
        }
        gamedata::LocalFolder local(UrlText(L_wwwLoad::GetSavarPath()));
        gamedata::RemoveListSpare(local);
        owner->B_DownASSave = true;
        return false;
    }
    // A copy of the entry, which stays usable after RemoveAt(0) below.
    DownResourceXMl entry = fetch->Get(0);
    if (m_Request.Get() == nullptr)
    {
        owner->N_XZ = float(fetch->Count());
        // A slash is added between Downpath and ResName alone; Server_URL and APPMode must bring
        // their own. "S/", "M/", "a" and "b" give "S/M/a/b?tmp=" and the stamp.
        const std::string url = UrlText(owner->Server_URL) + UrlText(owner->APPMode) + UrlText(entry.Downpath) + "/" +
                                UrlText(entry.ResName) + "?tmp=" + UrlText(owner->ll);
        m_Request = New<TimedRequest>(Managed(url), owner->requestTimeout);
        // Shared with DownDataProgress, which adds the progress of this request.
        owner->load = m_Request->www;
        return true;
    }
    const int32_t state = m_Request->Poll();
    if (state == 0)
        return true;
    Ref<TimedRequest> request = m_Request;
    // Cleared whatever the outcome, so the next step that gets this far makes a new request. The
    // local reference serves the rest of this step.
    m_Request = nullptr;
    // An empty text means no fault so far, and each later check runs only while it is. After a
    // time-out www is null, so this order also keeps it from being read.
    std::string fault = state == 2 ? "timed out" : "";
    if (fault.empty() && request->www->get_error().Get() != nullptr)
        fault = UrlText(request->www->get_error());
    // The bundle and then the list are written in the local folder opened once.
    gamedata::LocalFolder local(UrlText(L_wwwLoad::GetSavarPath()));
    if (fault.empty())
    {
        Ref<ArrayOf<uint8_t>> bytes = request->www->get_bytes();
        // Checked before writing, so a damaged download does not replace the file on the device.
        if (!IsIntact(bytes, entry))
            fault = "its size or SHA-256 differs from the list's";
        else
        {
            try
            {
                gamedata::CreateFileIn(local, bytes, entry.ResName, entry.Downpath);
            }
            catch (const TavrecExceptionWrapper& wrapper)
            {
                // A failed write becomes a fault like the others and takes the same retry path.
                Ref<TavrecException> error = wrapper.GetException();
                fault = "it could not be written: " + (error.Get() != nullptr ? UrlText(error->message) : std::string());
            }
        }
    }
    request->Release();
    // The request is disposed by now, so DownDataProgress must not find it here.
    owner->load = nullptr;
    if (!fault.empty())
    {
        Debuger::LogError(Managed("出错 " + UrlText(entry.Downpath) + "/" + UrlText(entry.ResName) + ": " + fault));
        owner->Failed(u"AsyncObjectLoadCoroutine"_managed, entry.ResName);
        // Below the limit the loop yields RetryDelay itself. Once Failed has set waitingRetry no
        // wait is needed, because the check at the top idles until Retry clears it.
        if (owner->waitingRetry.Get() == nullptr || String::GetLength(owner->waitingRetry.Get()) == 0)
            m_Current = New<ovrinengine::WaitForSeconds>(RetryDelay(owner->failures));
        return true;
    }
    owner->failures = 0;
    // The device's list is changed and saved after each bundle, not at the end. If 4 of 10 are
    // recorded when the program stops, the next start queues the other 6.
    owner->DownDBRxmlVersion->Set(entry.ObjName, entry);
    fetch->RemoveAt(0);
    Debuger::Log(Managed("下载好==============" + UrlText(entry.ResName)));
    try
    {
        gamedata::SaveVersionNumXMLIn(local, owner->DownDBRxmlVersion, gamedata::Displaced::KeptAsSpare);
    }
    catch (const TavrecExceptionWrapper&)
    {
        // The file is in; unrecorded, it is fetched again on the next start.
        Debuger::LogError(u"ResourceXML.xml could not be written"_managed);
    }
    return true;
}

ObjectRef DownLoad::BundleSteps::get_CurrentBody()
{
    return ObjectRef(m_Current);
}

void DownLoad::BundleSteps::ResetBody() {}

bool DownLoad::AndroidSteps::MoveNextBody()
{
    // True on the first call alone. m_Step is then 1, for which get_CurrentBody gives a wait of
    // 0.1 seconds; the second call ends the coroutine.
    return m_Step++ == 0;
}

ObjectRef DownLoad::AndroidSteps::get_CurrentBody()
{
    return m_Step == 1 ? ObjectRef(New<ovrinengine::WaitForSeconds>(0.1f)) : ObjectRef();
}

void DownLoad::AndroidSteps::ResetBody() {}
}
