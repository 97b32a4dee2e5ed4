#include "Game/Login/DownLoad.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/Assets/WWW.h"

#include "libtavrec/vm/String.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <cctype>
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
    DownRxmlVersion->ForEach([&](StringRef key, DownResourceXMl remote) {
        DownResourceXMl held{};
        if (!DownDBRxmlVersion->TryGetValue(key, &held) || remote.VerNum > held.VerNum)
            XTDownDBRxmlVersion->Add(remote);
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

float DownLoad::RetryDelayBody(int32_t failures)
{
    if (failures <= 1)
        return 1;
    return failures >= 7 ? 60.0f : std::min(60.0f, float(1 << (failures - 1)));
}
}
