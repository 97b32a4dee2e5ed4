/*
 * Keeps typed values in a map as raw bytes and moves the whole map to and from one file. The
 * constructor loads the file, or its backup when the file does not parse, and the flags it sets
 * decide what Synchronize may later do to the disk. Getters and setters touch memory only, under
 * one mutex; a change marks the store dirty, and nothing reaches the file until Synchronize is
 * called.
 */
#include "Platform/System/UserDefaults.h"

#include "Platform/System/CountBound.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/System/SystemFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char kMagic[4] = {'O', 'V', 'U', 'D'};
const uint32_t kVersion = 1;
// Type byte and two length fields, as for an entry whose key and text are both empty: 9 bytes.
const size_t kSmallestEntry = 1 + 4 + 4;
// The store holds small values (the game's dozen keys take a few hundred bytes): a file past this
// is no store of ours, and is never read whole into memory.
const size_t kUserDefaultsFileLimit = 16u << 20;

// Shifting instead of copying memory fixes the order on any host: 0x01020304 goes out as 04 03 02
// 01.
void PutU32(std::string& out, uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        out.push_back(static_cast<char>(value >> (8 * b)));
}

// Reads from a byte range; every length is checked against what remains before it is used.
class Reader
{
public:
    // Holds a view, not a copy, and the views it hands out point into the same bytes, so the
    // file's buffer must outlive them all.
    explicit Reader(std::string_view bytes) : m_Bytes(bytes) {}
    bool U8(uint8_t& value)
    {
        if (m_Bytes.empty())
            return false;
        value = static_cast<uint8_t>(m_Bytes[0]);
        m_Bytes.remove_prefix(1);
        return true;
    }
    bool U32(uint32_t& value)
    {
        if (m_Bytes.size() < 4)
            return false;
        value = 0;
        // The cast to uint8_t comes first because a signed char of 0xFF would widen to 0xFFFFFFFF
        // and overwrite the higher bytes.
        for (int b = 0; b < 4; ++b)
            value |= uint32_t(static_cast<uint8_t>(m_Bytes[b])) << (8 * b);
        m_Bytes.remove_prefix(4);
        return true;
    }
    bool Bytes(size_t length, std::string_view& value)
    {
        if (m_Bytes.size() < length)
            return false;
        value = m_Bytes.substr(0, length);
        m_Bytes.remove_prefix(length);
        return true;
    }
    // On failure the length may already be consumed, so the reader cannot be resumed; the parser
    // gives up at the first false.
    bool Sized(std::string_view& value)
    {
        uint32_t length;
        return U32(length) && Bytes(length, value);
    }
    size_t Remaining() const { return m_Bytes.size(); }

private:
    std::string_view m_Bytes;
};

// The type comes straight from a file byte, so values outside the enum do arrive here and fall
// through to false. The size check for numbers is what lets NumberBits index four bytes unchecked.
bool IsValidValue(UserDefaultType type, size_t size)
{
    switch (type)
    {
    case kUserDefaultInteger:
    case kUserDefaultFloat:
        return size == 4;
    case kUserDefaultText:
        return true;
    }
    return false;
}

std::string NumberBytes(uint32_t bits)
{
    std::string bytes;
    PutU32(bytes, bits);
    return bytes;
}

// Needs at least four bytes; NumberBytes and IsValidValue see to that for the number types.
uint32_t NumberBits(const std::string& bytes)
{
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b)
        bits |= uint32_t(static_cast<uint8_t>(bytes[b])) << (8 * b);
    return bits;
}

// Readers see the old file or the new one, whole. The values are the user's alone: the file and
// the folders made for it are closed to other users.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* reason)
{
    if (MakeFoldersAbove(path, 0700))
        return ReplaceFileContents(path, bytes.data(), bytes.size(), reason, ReplacedFileAccess::OwnerOnly);
    if (reason != nullptr)
        *reason = std::string("mkdir: ") + std::strerror(errno);
    return false;
}
}

bool ParseUserDefaults(std::string_view file, UserDefaultMap& values)
{
    values.clear();
    Reader reader(file);
    std::string_view magic;
    uint32_t version = 0, count = 0;
    if (!reader.Bytes(4, magic) || magic != std::string_view(kMagic, 4) || !reader.U32(version) ||
        version != kVersion || !reader.U32(count) || !CountFitsInBytes(count, reader.Remaining(), kSmallestEntry))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t type = 0;
        std::string_view key, value;
        if (!reader.U8(type) || !reader.Sized(key) || !reader.Sized(value) ||
            !IsValidValue(static_cast<UserDefaultType>(type), value.size()))
        {
            values.clear();
            return false;
        }
        // Should a key occur twice, the later entry wins.
        values[std::string(key)] = {static_cast<UserDefaultType>(type), std::string(value)};
    }
    // Bytes left after the last counted entry mean the count and the content disagree, so the
    // whole file is refused.
    if (reader.Remaining() != 0)
    {
        values.clear();
        return false;
    }
    return true;
}

// The map iterates in key order, so equal maps give identical bytes.
std::string SerializeUserDefaults(const UserDefaultMap& values)
{
    std::string out(kMagic, 4);
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(values.size()));
    for (const auto& [key, value] : values)
    {
        out.push_back(static_cast<char>(value.type));
        PutU32(out, static_cast<uint32_t>(key.size()));
        out.append(key);
        PutU32(out, static_cast<uint32_t>(value.bytes.size()));
        out.append(value.bytes);
    }
    return out;
}

UserDefaults::UserDefaults(std::string path) : m_Path(std::move(path))
{
    if (m_Path.empty())
        return;
    std::string bytes;
    const FileReadResult read = ReadFileContents(m_Path, bytes, kUserDefaultsFileLimit);
    if (read == FileReadResult::Missing)
        return; // no file yet
    if (read == FileReadResult::Failed)
    {
        // The file may hold every value the user saved: it is no one's to overwrite in this run.
        m_FileIsUnreadable = true;
        m_LoadProblem = "cannot read " + m_Path + " (" + std::strerror(errno) +
                        "); the values are kept in memory only and the file is left as it is";
        return;
    }
    if (ParseUserDefaults(bytes, m_Values))
    {
        // Not dirty: memory and file agree, and the next save may keep this file as the backup.
        m_FileIsGood = true;
        return;
    }
    // Set aside, never overwritten: the damaged file may still be read by hand.
    const std::string damaged = m_Path + ".damaged";
    std::rename(m_Path.c_str(), damaged.c_str());
    std::string previous;
    if (ReadFileContents(BackupPath(), previous, kUserDefaultsFileLimit) == FileReadResult::Read && ParseUserDefaults(previous, m_Values))
    {
        m_LoadProblem = m_Path + " is damaged (kept as " + damaged + "); the last good copy was read instead";
        // m_FileIsGood stays false, so that save leaves the backup just read in place.
        m_Dirty = true; // written back at the next save
        return;
    }
    m_Values.clear();
    m_LoadProblem = m_Path + " is damaged (kept as " + damaged + "); the defaults are used";
}

std::string UserDefaults::BackupPath() const
{
    return m_Path + ".previous";
}

// The swap empties the member, so a second call answers an empty string.
std::string UserDefaults::TakeLoadProblem()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string problem;
    problem.swap(m_LoadProblem);
    return problem;
}

// The caller must hold m_Mutex and copy what it needs before releasing it: a later Set or Remove
// may change or destroy the value pointed to.
const UserDefaultValue* UserDefaults::Find(std::string_view key, UserDefaultType type) const
{
    auto found = m_Values.find(key);
    return found != m_Values.end() && found->second.type == type ? &found->second : nullptr;
}

// Replaces a value of another type under the same key, and marks the store dirty even when nothing
// differs.
void UserDefaults::Set(std::string_view key, UserDefaultType type, std::string bytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Values[std::string(key)] = {type, std::move(bytes)};
    m_Dirty = true;
}

bool UserDefaults::GetText(std::string_view key, std::string& value) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const UserDefaultValue* found = Find(key, kUserDefaultText);
    if (found != nullptr)
        value = found->bytes;
    return found != nullptr;
}

bool UserDefaults::GetInteger(std::string_view key, int32_t& value) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const UserDefaultValue* found = Find(key, kUserDefaultInteger);
    if (found != nullptr)
        value = static_cast<int32_t>(NumberBits(found->bytes));
    return found != nullptr;
}

bool UserDefaults::GetFloat(std::string_view key, float& value) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const UserDefaultValue* found = Find(key, kUserDefaultFloat);
    if (found != nullptr)
    {
        // The bit pattern is copied, not converted: 1.0f is kept as 0x3F800000, stored as 00 00 80
        // 3F.
        uint32_t bits = NumberBits(found->bytes);
        std::memcpy(&value, &bits, sizeof(value));
    }
    return found != nullptr;
}

void UserDefaults::SetText(std::string_view key, std::string_view value)
{
    Set(key, kUserDefaultText, std::string(value));
}

void UserDefaults::SetInteger(std::string_view key, int32_t value)
{
    // Negative numbers survive the unsigned trip: -1 is stored as 0xFFFFFFFF and read back as -1.
    Set(key, kUserDefaultInteger, NumberBytes(static_cast<uint32_t>(value)));
}

void UserDefaults::SetFloat(std::string_view key, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    Set(key, kUserDefaultFloat, NumberBytes(bits));
}

// Ignores the type, so a getter may still answer false for a key reported here.
bool UserDefaults::HasKey(std::string_view key) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Values.find(key) != m_Values.end();
}

void UserDefaults::Remove(std::string_view key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Values.find(key);
    if (found == m_Values.end())
        return;
    m_Values.erase(found);
    m_Dirty = true;
}

// The lock is held through the disk work, so the other threads' reads and changes wait until the
// save ends.
bool UserDefaults::Synchronize(std::string* reason)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Dirty)
        return true;
    if (m_Path.empty() || m_FileIsUnreadable)
    {
        if (reason != nullptr)
            *reason = m_Path.empty() ? "no folder for the file" : m_Path + " could not be read: it is left as it is";
        return false;
    }
    // The file being replaced was good: it becomes the last good copy, switched in whole. The
    // link name goes in every case: a rename between two names of one file (the copy already is
    // the file, after a failed save) succeeds and leaves both.
    const std::string linkName = BackupPath() + ".link";
    unlink(linkName.c_str());
    // A hard link gives the old content a second name without moving it, so m_Path exists
    // throughout; the replacement then takes over m_Path and the old content lives on as the
    // backup. A failure here costs only the fresh backup, and the save goes on.
    if (m_FileIsGood && link(m_Path.c_str(), linkName.c_str()) == 0)
    {
        if (std::rename(linkName.c_str(), BackupPath().c_str()) == 0)
            chmod(BackupPath().c_str(), S_IRUSR | S_IWUSR);
        unlink(linkName.c_str());
    }
    // The store stays dirty on failure, so the next call tries again.
    if (!ReplaceFile(m_Path, SerializeUserDefaults(m_Values), reason))
        return false;
    m_Dirty = false;
    m_FileIsGood = true;
    return true;
}

// The static is built once, on the first call, even when threads race to it. An empty library path
// is passed on as it is, since appending to it would name a folder at the filesystem root.
UserDefaults& GetStandardUserDefaults()
{
    static UserDefaults standard(
        []
        {
            std::string library = GetLibraryDirectory();
            return library.empty() ? library : library + "/Preferences/defaults";
        }());
    return standard;
}
