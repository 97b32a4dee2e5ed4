// ovrin-stream-writer: writes a stream file from files on disk, or a bare LZMA body.
//   ovrin-stream-writer [--raw] [--unknown-size] -o <out> <file>...   a stream with these inner files
//   ovrin-stream-writer --lzma [--unknown-size] <in> <out>             an LZMA body of one file

#include "Platform/System/ReplaceFile.h"
#include "tools/StreamWriter/StreamWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
bool ReadFile(const std::string& path, streamwriter::Bytes& out)
{
    std::string bytes;
    const FileReadResult read = ReadFileContents(path, bytes);
    if (read != FileReadResult::Read)
    {
        // errno is read only for failures other than a missing file, and before any other call
        // here could change it.
        std::fprintf(stderr, "cannot read %s (%s)\n", path.c_str(),
                     read == FileReadResult::Missing ? "no such file" : std::strerror(errno));
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool WriteFile(const std::string& path, const streamwriter::Bytes& bytes)
{
    std::string reason;
    if (ReplaceFileContents(path, bytes.data(), bytes.size(), &reason))
        return true;
    std::fprintf(stderr, "cannot write %s (%s)\n", path.c_str(), reason.c_str());
    return false;
}

int Usage()
{
    std::fprintf(stderr, "usage: ovrin-stream-writer [--raw] [--unknown-size] -o <out> <file>...\n"
                         "       ovrin-stream-writer --lzma [--unknown-size] <in> <out>\n");
    return 2;
}
}

int main(int argc, char** argv)
{
    streamwriter::StreamOptions options;
    bool lzmaOnly = false;
    std::string output;
    std::vector<std::string> inputs;
    // Options and file names may come in any order, and a repeated -o replaces the earlier output.
    // An -o with nothing after it fails its own test, falls through to the leading-dash test and
    // ends in the usage text.
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--raw")
            options.compressed = false;
        else if (argument == "--unknown-size")
            options.lzma.sizeForm = streamwriter::LzmaSizeForm::UnknownWithEndMarker;
        else if (argument == "--lzma")
            lzmaOnly = true;
        else if (argument == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (!argument.empty() && argument[0] == '-')
            return Usage();
        else
            inputs.push_back(argument);
    }
    if (lzmaOnly)
    {
        // Here the two plain arguments are the input and then the output; -o and --raw play no
        // part in this mode.
        if (inputs.size() != 2)
            return Usage();
        streamwriter::Bytes data;
        if (!ReadFile(inputs[0], data))
            return 1;
        return WriteFile(inputs[1], streamwriter::LzmaCompress(data, options.lzma)) ? 0 : 1;
    }
    if (output.empty() || inputs.empty())
        return Usage();
    std::vector<streamwriter::InnerFile> files;
    for (const std::string& path : inputs)
    {
        streamwriter::InnerFile file;
        // Only the part after the last slash is stored, so "data/a.bin" becomes "a.bin". Without a
        // slash find_last_of gives npos, and adding 1 wraps it to 0, which keeps the whole name.
        file.name = path.substr(path.find_last_of('/') + 1);
        // Every input is read before the output is touched, so an unreadable one leaves an
        // existing output file as it was.
        if (!ReadFile(path, file.bytes))
            return 1;
        files.push_back(std::move(file));
    }
    // Inner files keep their command-line order. The exit code is 0 when written, 1 when reading
    // or writing fails, and 2 for wrong usage.
    return WriteFile(output, streamwriter::WriteStream(files, options)) ? 0 : 1;
}
