// WriteProceduralPackage <description file> <package file>: writes the package the description gives.
#include "Platform/System/ReplaceFile.h"
#include "tools/ProceduralPackage/PackageDescription.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// A description is a few lines of text: 1 MB is far past any, and stops an endless file.
constexpr size_t kDescriptionLimit = 1u << 20;
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: WriteProceduralPackage <description file> <package file>\n");
        return 2;
    }
    std::string text;
    if (ReadFileContents(argv[1], text, kDescriptionLimit) != FileReadResult::Read)
    {
        std::fprintf(stderr, "cannot read %s (%s)\n", argv[1], std::strerror(errno));
        return 1;
    }
    ProceduralKit::Package package;
    std::string error;
    if (!ProceduralPackage::ParseDescription(text, package, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = ProceduralKit::WritePackage(package);
    // Replaced whole: a failed write keeps the package that was there.
    std::string reason;
    if (!ReplaceFileContents(argv[2], bytes.data(), bytes.size(), &reason))
    {
        std::fprintf(stderr, "cannot write %s (%s)\n", argv[2], reason.c_str());
        return 1;
    }
    return 0;
}
