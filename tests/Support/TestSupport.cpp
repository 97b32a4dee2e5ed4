#include "tests/Support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace ovrintest
{
TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ovrin-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed for " + pattern);
    m_Path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

std::string SourceDir()
{
    const char* dir = std::getenv("OVRIN_SOURCE_DIR");
    return dir != nullptr ? dir : OVRIN_SOURCE_DIR_FALLBACK;
}
}
