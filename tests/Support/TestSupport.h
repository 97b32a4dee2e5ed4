#pragma once
// Shared helpers for the test executables.

#include <string>

namespace ovrintest
{
// A fresh, empty folder under the system's temporary directory, removed by the destructor.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// The repository root, for tests that read fixtures checked into the tree.
std::string SourceDir();

// Runs a shell command and answers what it wrote to standard output and standard error;
// exitStatus (when given) gets its exit status, -1 when it could not run.
std::string RunCommandOutput(const std::string& command, int* exitStatus = nullptr);
}
