// The player's command line from arbitrary arguments (the input split at zero bytes): the parser
// either accepts with values in range or refuses with a reason, never both and never a crash.

#include "Classes/PlayerOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments{"OvrinPlayer"};
    std::string current;
    for (size_t i = 0; i < size && arguments.size() < 64; ++i)
    {
        if (data[i] == 0)
        {
            arguments.push_back(current);
            current.clear();
        }
        else
            current.push_back(static_cast<char>(data[i]));
    }
    arguments.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    PlayerOptions options;
    std::string error;
    const bool ok = ParsePlayerOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    if (ok != error.empty())
        std::abort();
    if (ok && (options.frames < 0 || options.width < 1 || options.width > 16384 || options.height < 1 || options.height > 16384 ||
               options.seed < -1 || options.seed > 2147483647))
        std::abort();
    return 0;
}
