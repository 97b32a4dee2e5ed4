// The version check's comparison of two 5,000-entry resource lists (every tenth entry newer on the
// server, every twentieth new): DownVersionFileXML on both texts and CreatDownData, against what a
// user would write with pugixml directly: both documents parsed, the device's entries in an
// std::unordered_map by name and folder, the remote ones walked in order into a vector of the
// entries to fetch. Goal: at most 2 times the peer.

#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/DownLoad.tav.h"
#include "bench/Game/GameRuntimeStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

using namespace tavrec::vm;

namespace
{
constexpr int kEntries = 5000;

std::string ListText(bool remote)
{
    std::string list = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VersionNum>\n";
    for (int i = 0; i < kEntries; ++i)
    {
        if (!remote && i % 20 == 19)
            continue; // new on the server
        const int version = remote && i % 10 == 0 ? 3 : 2;
        list += "  <File TypeResource=\"1\" ResName=\"bundle" + std::to_string(i) + ".assetbundle\" Downpath=\"Texture/Hero\" VerNum=\"" +
                std::to_string(version) + "\" Size=\"" + std::to_string(1000 + i) +
                "\" SHA256=\"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\" />\n";
    }
    return list + "</VersionNum>\n";
}

struct PlainEntry
{
    int type;
    GlibcString name, folder, sha256;
    float version;
    long long size;
};

[[gnu::noinline]] size_t PlainToFetch(const std::string& remoteText, const std::string& deviceText)
{
    pugi::xml_document remote, device;
    remote.load_buffer(remoteText.data(), remoteText.size());
    device.load_buffer(deviceText.data(), deviceText.size());
    GlibcUnorderedMap<GlibcString, float, GlibcStringHash> held;
    for (pugi::xml_node file : device.document_element().children())
        held[GlibcString(file.attribute("ResName").value()) + file.attribute("Downpath").value()] = float(file.attribute("VerNum").as_int());
    GlibcVector<PlainEntry> fetch;
    for (pugi::xml_node file : remote.document_element().children())
    {
        PlainEntry entry{file.attribute("TypeResource").as_int(), file.attribute("ResName").value(), file.attribute("Downpath").value(),
                         file.attribute("SHA256").value(), float(file.attribute("VerNum").as_int()), file.attribute("Size").as_llong()};
        const auto found = held.find(entry.name + entry.folder);
        if (found == held.end() || entry.version > found->second)
            fetch.push_back(std::move(entry));
    }
    return fetch.size();
}

void VersionListComparison(benchmark::State& state)
{
    const gamebench::GameRuntimeStandIns standIns;
    const std::string remoteText = ListText(true), deviceText = ListText(false);
    StringRef remote = String::FromUtf8Length(remoteText.data(), remoteText.size());
    StringRef device = String::FromUtf8Length(deviceText.data(), deviceText.size());
    size_t ours = 0, peer = 0;
    SideBySide(state, 1, 2.0,
               [&] {
                   Ref<gamelogin::DownLoad> download = New<gamelogin::DownLoad>();
                   download->DownRxmlVersion = gamedata::L_wwwLoad::DownVersionFileXML(remote);
                   download->DownDBRxmlVersion = gamedata::L_wwwLoad::DownVersionFileXML(device);
                   download->CreatDownData();
                   ours = size_t(download->XTDownDBRxmlVersion->Count());
               },
               [&] { peer = PlainToFetch(remoteText, deviceText); });
    // Both pick every tenth entry (newer) and every twentieth's last (new).
    if (ours != peer || ours != size_t(kEntries / 10 + kEntries / 20))
        state.SkipWithError("the two sides disagree on what to fetch");
}
BENCHMARK(VersionListComparison)->Unit(benchmark::kMillisecond);
}
