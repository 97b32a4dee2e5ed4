// SerializedFileDump <file>: prints the header, engine version, target platform, object table and
// external references of a serialized file as the engine reads them. Exit code 1 when the file
// cannot be read, or when it lists but the engine would refuse it (its engine version).

#include "Runtime/AssetFiles/Serialize/SerializedFile.h"

#include <cinttypes>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: SerializedFileDump <serialized file>\n");
        return 2;
    }
    SerializedFile file;
    // Hiding loaded objects skips the engine-version check, so files of other versions still list.
    const bool opened = file.InitFromFile(argv[1], nullptr, kSerializedFileBlockSize, 16, kTransferHideLoadedObjects, 0);
    const SerializedFileHeader& header = file.GetHeader();
    std::printf("header: metadata size %" PRIu32 ", file size %" PRIu32 ", version %" PRIu32 ", data offset %" PRIu32
                ", endianness %u\n",
                header.metadataSize, header.fileSize, header.version, header.dataOffset, unsigned(header.endianness));
    if (!opened)
    {
        std::fprintf(stderr, "%s: not a readable serialized file\n", argv[1]);
        return 1;
    }
    std::printf("engine version: %s\n", file.GetEngineVersion().c_str());
    std::printf("target platform: %d\n", int(file.GetTargetPlatform()));
    std::printf("objects: %zu\n", file.GetObjects().size());
    for (const SerializedObjectEntry& entry : file.GetObjects())
        std::printf("  path %d start %" PRIu32 " size %" PRIu32 " type %d class %d destroyed %u\n", int(entry.pathID),
                    entry.byteStart, entry.byteSize, int(entry.typeID), int(entry.classID), unsigned(entry.isDestroyed));
    std::printf("externals: %zu\n", file.GetExternals().size());
    for (const SerializedFileExternal& external : file.GetExternals())
        std::printf("  path \"%s\" type %d guid %08x%08x%08x%08x\n", external.pathName.c_str(), int(external.type),
                    external.guid[0], external.guid[1], external.guid[2], external.guid[3]);
    // Opened again as the engine opens it, with every check: its own error says why it refuses.
    SerializedFile asTheEngineReadsIt;
    if (!asTheEngineReadsIt.InitFromFile(argv[1], nullptr, kSerializedFileBlockSize, 16, 0, 0))
    {
        std::fprintf(stderr, "%s: listed, but the engine refuses to load it\n", argv[1]);
        return 1;
    }
    return 0;
}
