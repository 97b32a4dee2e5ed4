// WriteSampleSerializedFiles <folder>: writes small serialized files of every layout the reader
// accepts, each holding sample objects written by the engine's own transfers.

#include "tools/ContentWriter/SampleTypes.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: WriteSampleSerializedFiles <folder>\n");
        return 2;
    }
    struct Sample
    {
        const char* name;
        SerializedFileLayout layout;
    };
    // An entry sets only the layout fields it names, and the rest keep SerializedFileLayout's own
    // defaults, so the first sample is the plain default layout.
    const Sample samples[] = {
        {"version9.assets", {}},
        {"version9-big-endian.assets", {.bigEndian = true}},
        {"version7-long-ids.assets", {.version = 7, .longIDs = true}},
        {"version8.assets", {.version = 8}},
        {"version5.assets", {.version = 5}},
        {"version0.assets", {.version = 0}},
    };
    for (const Sample& sample : samples)
    {
        // The layout is fixed when the writer is constructed, so each sample gets a new writer.
        // All the files hold the same two objects and the same external reference, and differ only
        // in layout.
        SerializedFileWriter writer(sample.layout);
        samplecontent::EveryKind every;
        samplecontent::Vector3 point{1, 2, 3};
        writer.AddObject(1, 1, every);
        writer.AddObject(2, 4, point);
        writer.AddExternal({"library/shared.assets", 0, {1, 2, 3, 4}});
        const std::string path = std::string(argv[1]) + "/" + sample.name;
        // The first failure ends the run with exit code 1; files written before it stay in the
        // folder.
        if (!writer.WriteToFile(path))
        {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
