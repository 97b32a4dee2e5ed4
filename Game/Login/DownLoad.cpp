#include "Game/Login/DownLoad.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/Assets/WWW.h"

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
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}
}

void DownLoad::InitPathUrl()
{
    const std::string remote = UrlText(Server_URL) + UrlText(APPMode);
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

float DownLoad::DownDataProgress()
{
    if (!(N_Sun > 0))
        N_Sun = 1;
    float progress = (N_Sun - N_XZ) / N_Sun;
    if (load.Get() != nullptr)
        progress += load->get_progress() / N_Sun;
    return progress;
}

StringRef DownLoad::MinuteAndDayBody(int32_t minute, int32_t dayOfYear)
{
    return Managed(std::to_string(minute) + std::to_string(dayOfYear));
}

StringRef DownLoad::MinuteAndDayNowBody()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return MinuteAndDay(local.tm_min, local.tm_yday + 1);
}

bool DownLoad::IsIntactBody(ArrayRef<uint8_t> bytes, DownResourceXMl entry)
{
    std::string expected = UrlText(entry.SHA256);
    std::transform(expected.begin(), expected.end(), expected.begin(), [](unsigned char c) { return char(std::tolower(c)); });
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
        if (std::strcmp(reinterpret_cast<TavrecObjectHeader*>(wrapper.GetException())->klass->name, "XmlException") != 0)
            throw;
        Debuger::LogWarning(Managed(std::string(what) + " is not well-formed; the next copy is used: " +
                                    UrlText(wrapper.GetException()->message)));
        return nullptr;
    }
}
}

DictionaryOf<TavrecString, TavrecString> DownLoad::DeviceVersionBody(StringRef localText, StringRef shippedText)
{
    const auto read = [](StringRef text) {
        auto record = L_wwwLoad::ReadVersionFile(text);
        return record->ContainsKey(Managed("Version")) ? record : nullptr;
    };
    for (StringRef text : {localText, shippedText})
        if (auto record = ReadOrNull(text, text.Get() == localText.Get() ? "the local Version.xml" : "the shipped Version.xml", read);
            record.Get() != nullptr)
            return record;
    return New<tavrec::vm::corlib::Dictionary<StringRef, StringRef>>();
}

DictionaryOf<TavrecString, DownResourceXMl> DownLoad::DeviceListBody(StringRef localText, StringRef shippedText)
{
    const auto read = [](StringRef text) { return L_wwwLoad::DownVersionFileXML(text); };
    if (auto list = ReadOrNull(localText, "the local ResourceXML.xml", read); list.Get() != nullptr)
        return list;
    if (auto list = ReadOrNull(shippedText, "the shipped ResourceXML.xml", read); list.Get() != nullptr)
        return list;
    return New<tavrec::vm::corlib::Dictionary<StringRef, DownResourceXMl>>();
}

float DownLoad::RetryDelayBody(int32_t failures)
{
    if (failures <= 1)
        return 1;
    return failures >= 7 ? 60.0f : std::min(60.0f, float(1 << (failures - 1)));
}
}
