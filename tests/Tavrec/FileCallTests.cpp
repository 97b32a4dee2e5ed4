// The file-system internal calls: managed arguments in, the operating-system layer's results and
// error codes out.

#include "libtavrec/icalls/ConsoleCalls.h"
#include "libtavrec/icalls/FileCalls.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/os/Directory.h"
#include "libtavrec/os/ErrorCodes.h"
#include "libtavrec/os/File.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/String.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tavrec::vm;
using namespace tavrec::icalls;
using tavrec::os::FileHandle;
namespace os = tavrec::os;

namespace
{
// Owns a fresh directory for one test and removes it with its contents at the end of the scope.
// Copying is deleted because two owners would both remove the same directory.
class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        std::string pattern = os::Path::GetTempPath() + "/tavrec-filecalls-XXXXXX";
        // mkdtemp writes the final name over the X characters in place, so pattern holds the real
        // path afterwards. On failure the path is left empty, which tells the destructor that
        // there is nothing to remove.
        m_Path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~ScratchDirectory()
    {
        if (!m_Path.empty())
            std::system(("rm -rf '" + m_Path + "'").c_str());
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    // Joins by length, so a zero character inside name is kept; the test of cut paths depends on
    // this.
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

TavrecString* Managed(const std::string& text)
{
    // The length is passed on instead of a C string, so that text after an embedded zero reaches
    // the managed string too.
    return String::FromUtf8Length(text.data(), text.size());
}

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One array element per character, with no terminating zero: Bytes("..hello..") has length 9.
TavrecArray* Bytes(const std::string& text)
{
    TavrecArray* array = Array::AllocateOfElementClass(g_CoreClasses.byteClass, int32_t(text.size()));
    std::memcpy(Array::GetElementAddress(array, 1, 0), text.data(), text.size());
    return array;
}

// The count must not exceed the array's length, as nothing checks it here. Zero bytes are kept in
// the result because the length is given.
std::string TextOf(TavrecArray* array, int32_t count)
{
    return std::string(static_cast<const char*>(Array::GetElementAddress(array, 1, 0)), size_t(count));
}

// The elements are references, so each slot is one pointer wide and is dereferenced to get the
// string.
std::vector<std::string> Texts(TavrecArray* array)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < array->maxLength; ++i)
        texts.push_back(String::ToUtf8(*static_cast<TavrecString**>(Array::GetElementAddress(array, sizeof(void*), size_t(i)))));
    return texts;
}
}

TEST(FileCalls, OpenReadWriteThroughByteArrays)
{
    const ScratchDirectory dir;
    // Starts at a value other than 0, so that the 0 expected below proves that Open wrote it.
    int32_t error = -1;
    FileHandle* file = FileCalls::Open(Managed(dir / "f.bin"), os::kFileModeCreate, os::kFileAccessRead | os::kFileAccessWrite,
                                       os::kFileShareNone, 0, &error);
    ASSERT_NE(file, os::File::InvalidHandle());
    EXPECT_EQ(error, 0);
    // Offset 2 and count 5 select "hello" out of the nine bytes, so the dots must not reach the
    // file.
    EXPECT_EQ(FileCalls::Write(file, Bytes("..hello.."), 2, 5, &error), 5);
    EXPECT_EQ(FileCalls::GetLength(file, &error), 5);
    EXPECT_EQ(FileCalls::GetFileType(file, &error), os::kFileTypeDisk);
    // The write left the position at 5, the end of the file; without the seek the later read would
    // find nothing.
    EXPECT_EQ(FileCalls::Seek(file, 0, 0, &error), 0);
    TavrecArray* buffer = Bytes(std::string(15, '-'));
    // A range beyond the array reads nothing and is no error.
    error = -1;
    EXPECT_EQ(FileCalls::Read(file, buffer, 10, 10, &error), 0);
    EXPECT_EQ(error, 0);
    // Added in 32 bits, this offset and count wrap round to -2, which a simple comparison of the
    // sum with the array's length would let through.
    EXPECT_EQ(FileCalls::Read(file, buffer, 0x7fffffff, 0x7fffffff, &error), 0);
    EXPECT_EQ(FileCalls::Write(file, buffer, -1, 2, &error), 0);
    EXPECT_EQ(FileCalls::Read(file, buffer, 5, -1, &error), 0);
    EXPECT_EQ(FileCalls::Read(file, nullptr, 0, 1, &error), 0);
    // None of the refused calls may have touched the buffer. The read after this one also shows
    // that they left the file position at 0.
    EXPECT_EQ(TextOf(buffer, 15), std::string(15, '-'));
    // Offset 10 plus count 5 is exactly the length of 15, the largest range that still fits.
    EXPECT_EQ(FileCalls::Read(file, buffer, 10, 5, &error), 5);
    EXPECT_EQ(TextOf(buffer, 15), "----------hello");
    FileCalls::Lock(file, 0, 5, &error);
    EXPECT_EQ(error, 0);
    FileCalls::Unlock(file, 0, 5, &error);
    EXPECT_TRUE(FileCalls::SetLength(file, 2, &error));
    EXPECT_TRUE(FileCalls::Flush(file, &error));
    EXPECT_TRUE(FileCalls::SetFileTime(file, -1, -1, os::kFileTimeOf1970, &error));
    // A second open of the unshared file is refused with the sharing error.
    EXPECT_EQ(FileCalls::Open(Managed(dir / "f.bin"), os::kFileModeCreate, os::kFileAccessWrite, 3, 0, &error),
              os::File::InvalidHandle());
    EXPECT_EQ(error, os::kErrorSharingViolation);
    EXPECT_TRUE(FileCalls::Close(file, &error));
    // SetLength cut "hello" down to two bytes. The refused second open asked for create mode, yet
    // it must not have emptied the file.
    EXPECT_EQ(ReadText(dir / "f.bin"), "he");
}

// The length of 11 given for the name counts 6 characters, the zero and 4 more; without it the
// string would end at the zero. Each call has to refuse the path before the operating system sees
// it.
TEST(FileCalls, PathsWithAZeroUnitAreRefused)
{
    const ScratchDirectory dir;
    std::ofstream(dir / "victim") << "data";
    // The managed caller checked "victim\0.txt"; the platform would see "victim".
    TavrecString* cut = Managed(dir / std::string("victim\0.txt", 11));
    int32_t error = 0;
    EXPECT_EQ(FileCalls::Open(cut, os::kFileModeCreate, os::kFileAccessWrite, 0, 0, &error), os::File::InvalidHandle());
    EXPECT_EQ(error, os::kErrorInvalidName);
    EXPECT_FALSE(FileCalls::DeleteFile(cut, &error));
    EXPECT_EQ(FileCalls::GetFileAttributes(cut, &error), os::kInvalidFileAttributes);
    EXPECT_FALSE(FileCalls::CopyFile(Managed(dir / "victim"), cut, true, &error));
    EXPECT_FALSE(FileCalls::MoveFile(cut, Managed(dir / "other"), &error));
    EXPECT_FALSE(FileCalls::ReplaceFile(Managed(dir / "other"), cut, nullptr, false, &error));
    EXPECT_FALSE(FileCalls::SetCurrentDirectory(cut, &error));
    EXPECT_EQ(error, os::kErrorInvalidName);
    // A refused listing still returns an array, an empty one, so its length can be read without a
    // null check.
    EXPECT_EQ(FileCalls::GetFileSystemEntries(nullptr, cut, 0, 0, &error)->maxLength, 0);
    // The create-mode open, the delete, the copy and the move would each have changed or removed
    // this file if the path had been cut at the zero.
    EXPECT_EQ(ReadText(dir / "victim"), "data");
    EXPECT_EQ(FileCalls::Open(nullptr, os::kFileModeOpen, os::kFileAccessRead, 0, 0, &error), os::File::InvalidHandle());
    EXPECT_EQ(error, os::kErrorInvalidName);
}

TEST(FileCalls, FileSystemByPath)
{
    const ScratchDirectory dir;
    int32_t error;
    EXPECT_TRUE(FileCalls::CreateDirectory(Managed(dir / "d"), &error));
    // Each file holds its own name, which gives it length 1 and lets the later steps tell by
    // content which file ended up where. The files are made in the order b, a, C but must be
    // listed as C, a, b: upper case sorts before lower case.
    for (const char* name : {"b", "a", "C"})
        std::ofstream(dir / ("d/" + std::string(name))) << name;
    EXPECT_EQ(Texts(FileCalls::GetFileSystemEntries(Managed(dir.Path()), Managed(dir / "d/*"), 0, 0, &error)),
              (std::vector<std::string>{dir / "d/C", dir / "d/a", dir / "d/b"}));
    EXPECT_STREQ(FileCalls::GetFileSystemEntries(nullptr, Managed(dir / "d/*"), 0, 0, &error)->klass->name, "String[]");

    FileCalls::MonoIOStat stat{};
    ASSERT_TRUE(FileCalls::GetFileStat(Managed(dir / "d/a"), &stat, &error));
    EXPECT_EQ(String::ToUtf8(stat.name), "a");
    EXPECT_EQ(stat.attributes, os::kFileAttributeNormal);
    EXPECT_EQ(stat.length, 1);
    EXPECT_GT(stat.lastWriteTime, os::kFileTimeOf1970);
    // A failure leaves the record as it was.
    FileCalls::MonoIOStat untouched{};
    untouched.length = 77;
    EXPECT_FALSE(FileCalls::GetFileStat(Managed(dir / "d/none"), &untouched, &error));
    EXPECT_EQ(error, os::kErrorFileNotFound);
    EXPECT_EQ(untouched.length, 77);
    EXPECT_EQ(untouched.name, nullptr);

    EXPECT_TRUE(FileCalls::SetFileAttributes(Managed(dir / "d/a"), os::kFileAttributeReadOnly, &error));
    // The read-only attribute stands alone here: the normal attribute seen above is reported only
    // when no other applies.
    EXPECT_EQ(FileCalls::GetFileAttributes(Managed(dir / "d/a"), &error), os::kFileAttributeReadOnly);
    // The content "b" travels from d/b to d/b2, then to b3, and finally replaces the "C" inside
    // d/C, so the reads below show which step failed.
    EXPECT_TRUE(FileCalls::CopyFile(Managed(dir / "d/b"), Managed(dir / "d/b2"), false, &error));
    EXPECT_TRUE(FileCalls::MoveFile(Managed(dir / "d/b2"), Managed(dir / "b3"), &error));
    EXPECT_EQ(ReadText(dir / "b3"), "b");
    EXPECT_TRUE(FileCalls::ReplaceFile(Managed(dir / "b3"), Managed(dir / "d/C"), nullptr, false, &error));
    EXPECT_EQ(ReadText(dir / "d/C"), "b");
    EXPECT_TRUE(FileCalls::DeleteFile(Managed(dir / "d/C"), &error));
    // The files a and b are still inside, so the directory must not be removed.
    EXPECT_FALSE(FileCalls::RemoveDirectory(Managed(dir / "d"), &error));
    EXPECT_EQ(error, os::kErrorDirNotEmpty);

    // The current directory belongs to the whole process. It is put back at the end, before the
    // scratch directory is deleted and other tests run.
    TavrecString* saved = FileCalls::GetCurrentDirectory(&error);
    EXPECT_TRUE(FileCalls::SetCurrentDirectory(Managed(dir / "d"), &error));
    EXPECT_NE(String::ToUtf8(FileCalls::GetCurrentDirectory(&error)).find("/d"), std::string::npos);
    EXPECT_TRUE(FileCalls::SetCurrentDirectory(saved, &error));
}

TEST(FileCalls, PipesConsoleSeparatorsAndTemporaryPath)
{
    FileHandle* readEnd = nullptr;
    FileHandle* writeEnd = nullptr;
    ASSERT_TRUE(FileCalls::CreatePipe(&readEnd, &writeEnd));
    EXPECT_NE(readEnd, writeEnd);
    int32_t error;
    EXPECT_EQ(FileCalls::GetFileType(readEnd, &error), os::kFileTypePipe);
    EXPECT_EQ(FileCalls::GetFileType(writeEnd, &error), os::kFileTypePipe);
    FileCalls::Close(readEnd, &error);
    FileCalls::Close(writeEnd, &error);
    // A value to recognise: the refused call must leave its output argument alone.
    intptr_t target = 1234;
    EXPECT_FALSE(FileCalls::DuplicateHandle(0, 1, 0, &target, 0, 0, 0));
    EXPECT_EQ(target, 1234);
    EXPECT_EQ(FileCalls::GetConsoleInput()->descriptor, 0);
    EXPECT_EQ(FileCalls::GetConsoleOutput()->descriptor, 1);
    EXPECT_EQ(FileCalls::GetConsoleError()->descriptor, 2);
    EXPECT_EQ(FileCalls::GetDirectorySeparatorChar(), u'/');
    EXPECT_EQ(FileCalls::GetPathSeparator(), u':');

    const char* saved = getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer that getenv returned; after that, saved is
    // only compared with null, to tell an unset variable from an empty one.
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("TMPDIR", "/tmp/x", 1);
    TavrecString* path = nullptr;
    // The result is the number of characters in the path: "/tmp/x" has 6.
    EXPECT_EQ(FileCalls::GetTempPath(&path), 6);
    EXPECT_EQ(String::ToUtf8(path), "/tmp/x");
    EXPECT_EQ(String::ToUtf8(FileCalls::GetTempPathString()), "/tmp/x");
    if (saved != nullptr)
        setenv("TMPDIR", savedValue.c_str(), 1);
    else
        unsetenv("TMPDIR");

    EXPECT_EQ(String::ToUtf8(FileCalls::W32ErrorMessage(10061)), "Connection refused");
    EXPECT_EQ(String::ToUtf8(FileCalls::W32ErrorMessage(12345)),
              "Win32 Error message: 12345 (message string not found in the message table)");
}

TEST(FileCalls, NamesResolve)
{
    // The lookup key is the complete managed signature, so a change to one parameter type in the
    // text makes it miss.
    for (const char* name : {
             "System.IO.MonoIO::Open(System.String,System.IO.FileMode,System.IO.FileAccess,System.IO.FileShare,System.IO.FileOptions,System.IO.MonoIOError&)",
             "System.IO.MonoIO::GetFileSystemEntries(System.String,System.String,System.Int32,System.Int32,System.IO.MonoIOError&)",
             "System.IO.MonoIO::get_VolumeSeparatorChar()",
             "System.IO.Path::get_temp_path()",
             "System.ComponentModel.Win32Exception::W32ErrorMessage(System.Int32)",
             "System.ConsoleDriver::TtySetup(System.String,System.String,System.Byte[]&,System.Int32*&)",
             "System.ConsoleDriver::Isatty(System.IntPtr)",
         })
        EXPECT_NE(FindImplementedCall(name), nullptr) << name;
}

TEST(ConsoleCalls, OutsideATerminal)
{
    // Standard input is a pipe for the duration, whatever the test runner gave.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Keeps a second descriptor for the real standard input, from which it is restored at the end.
    const int savedInput = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    TavrecArray* controls = nullptr;
    int32_t* windowSize = nullptr;
    // Setup succeeds without a terminal too: it still hands out the control character array, with
    // all 17 entries zero, and a window size pointer.
    EXPECT_TRUE(ConsoleCalls::TtySetup(nullptr, Managed("bye"), &controls, &windowSize));
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->maxLength, 17);
    EXPECT_EQ(TextOf(controls, 17), std::string(17, '\0'));
    EXPECT_NE(windowSize, nullptr);
    EXPECT_FALSE(ConsoleCalls::Isatty(tavrec::os::File::GetStdInput()));
    EXPECT_FALSE(ConsoleCalls::SetEcho(true));
    EXPECT_FALSE(ConsoleCalls::SetBreak(true));
    // Nothing has been written to the pipe yet, so no input is available; the three bytes written
    // next are then counted.
    EXPECT_EQ(ConsoleCalls::InternalKeyAvailable(0), 0);
    ASSERT_EQ(write(ends[1], "xyz", 3), 3);
    EXPECT_EQ(ConsoleCalls::InternalKeyAvailable(-1), 3);
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    close(ends[0]);
    close(ends[1]);
}
