// Peak memory of one side of the file-loading benchmark, measured in a process of its own so that
// neither side reuses memory the other (or the writing of the file) freed:
//   LoadPeakMemory ours|peer <file> <game objects> tree|one-parent
// prints the growth of the peak resident size over the resident size before the load, in bytes.
// Ours reads the whole file through the persistent manager and integrates it; the peer reads the
// bytes and constructs the same objects on glibc memory. Both keep their objects until measured.

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Preload/LoadPeer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
// The named field of /proc/self/status ("VmRSS", "VmHWM"), in bytes; -1 when absent.
long long StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::atoll(line.c_str() + length + 1) * 1024;
    return -1;
}

// The peak resident size starts again from the current one.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}
}

int main(int argc, char** argv)
{
    if (argc != 5 || (std::strcmp(argv[1], "ours") != 0 && std::strcmp(argv[1], "peer") != 0) ||
        (std::strcmp(argv[4], "tree") != 0 && std::strcmp(argv[4], "one-parent") != 0) || std::atoi(argv[3]) <= 0)
    {
        std::fprintf(stderr, "usage: %s ours|peer <file> <game objects> tree|one-parent\n", argv[0]);
        return 2;
    }
    const bool ours = std::strcmp(argv[1], "ours") == 0;
    const std::string path = argv[2];
    const int count = std::atoi(argv[3]);
    const LoadShape shape = std::strcmp(argv[4], "tree") == 0 ? kTreeShape : kOneParentShape;
    InitEngineRuntimeOnce();
    InitializeEngine();
    CreatePersistentManager();
    // The peer's arrays of pointers are the benchmark's bookkeeping, made before the measure.
    GlibcPeerObjects peer(ours ? 0 : count);
    const long long before = StatusBytes("VmRSS");
    if (before < 0 || !ResetPeak())
    {
        std::fprintf(stderr, "the resident size cannot be read\n");
        return 1;
    }
    bool loaded = true;
    if (ours)
    {
        PersistentManager& manager = *GetPersistentManager();
        manager.LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, nullptr);
        manager.IntegrateAllQueuedObjects();
        loaded = Object::FindByInstanceIDUnlocked(manager.InstanceIDFromPathAndLocalID(path, 1)) != nullptr;
    }
    else
        loaded = peer.ReadAndConstruct(path, shape);
    const long long peak = StatusBytes("VmHWM");
    if (!loaded || peak < 0)
    {
        std::fprintf(stderr, "%s\n", loaded ? "the peak resident size cannot be read" : "the file did not load");
        return 1;
    }
    std::printf("%lld\n", peak - before);
    // The objects go with the process: quitting is measured elsewhere.
    std::fflush(stdout);
    std::_Exit(0);
}
