#pragma once
// A file or folder a benchmark or fuzz target made, removed when the process ends. Kept as a
// function-local static beside the path it removes: an atexit handler registered while that
// path's own static is being made would run after the path is gone.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

struct RemovedAtExit
{
    std::string path;
    ~RemovedAtExit()
    {
        if (path.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// A fresh folder named `prefix` and six random characters, removed with this object; its path is
// empty when none could be made, so a fallback the caller picks is never the one removed.
struct TemporaryFolder
{
    explicit TemporaryFolder(std::string prefix)
    {
        prefix += "XXXXXX";
        if (mkdtemp(prefix.data()) != nullptr)
            removal.path = prefix;
    }
    const std::string& Path() const { return removal.path; }

    RemovedAtExit removal;
};
