#pragma once
// A file or folder a benchmark or fuzz target made, removed when the process ends. Kept as a
// function-local static beside the path it removes: an atexit handler registered while that
// path's own static is being made would run after the path is gone.

#include <filesystem>
#include <string>
#include <system_error>

struct RemovedAtExit
{
    std::string path;
    ~RemovedAtExit()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
