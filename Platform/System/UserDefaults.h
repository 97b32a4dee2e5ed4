#pragma once
// The application's user defaults: small typed values (integer, float, text) under text keys,
// kept in memory and written to one file through a temporary file, fsync and a rename, so a crash
// during a save leaves the previous file whole; the file a save replaces stays as the last good
// copy. Thread-safe.
//
// File layout (little-endian): "OVUD", version (u32, 1), entry count (u32), then per entry
// type (u8: 1 integer, 2 float, 3 text), key length (u32), key, value length (u32), value.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

enum UserDefaultType : uint8_t
{
    kUserDefaultInteger = 1,
    kUserDefaultFloat = 2,
    kUserDefaultText = 3,
};

struct UserDefaultValue
{
    UserDefaultType type;
    std::string bytes; // 4 little-endian bytes for numbers, the UTF-8 text otherwise
};

using UserDefaultMap = std::map<std::string, UserDefaultValue, std::less<>>;

// Parses a defaults file; false, with values emptied, when it is not one.
bool ParseUserDefaults(std::string_view file, UserDefaultMap& values);
std::string SerializeUserDefaults(const UserDefaultMap& values);

class UserDefaults
{
public:
    // Reads the file at path when there is one. A file that exists but cannot be read (no access,
    // no descriptors left, a folder, one far larger than any store) is never written in this store's life: the values live in memory and
    // TakeLoadProblem names the file. A damaged file is renamed to "<path>.damaged" and
    // the last good copy ("<path>.previous", the file each save replaced) is read instead, or
    // nothing when there is none; TakeLoadProblem then says what happened.
    explicit UserDefaults(std::string path);
    // What went wrong reading the file, once; empty when nothing did.
    std::string TakeLoadProblem();

    // Each getter answers false, leaving value alone, when the key is absent or holds another type.
    bool GetText(std::string_view key, std::string& value) const;
    bool GetInteger(std::string_view key, int32_t& value) const;
    bool GetFloat(std::string_view key, float& value) const;
    void SetText(std::string_view key, std::string_view value);
    void SetInteger(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    bool HasKey(std::string_view key) const;
    void Remove(std::string_view key);

    // Writes the values when they changed since the last save (creating the folder); false when
    // changed values could not be written (or there is no file to write, or it could not be read),
    // with reason (when given) saying why; the previous file is then left as it was. The file is
    // the owner's alone (0600, in folders made 0700).
    bool Synchronize(std::string* reason = nullptr);

    const std::string& Path() const { return m_Path; }

private:
    const UserDefaultValue* Find(std::string_view key, UserDefaultType type) const;
    void Set(std::string_view key, UserDefaultType type, std::string bytes);
    std::string BackupPath() const;

    std::string m_Path;
    mutable std::mutex m_Mutex;
    UserDefaultMap m_Values;
    bool m_Dirty = false;
    bool m_FileIsGood = false;       // the file at m_Path was read or written whole
    bool m_FileIsUnreadable = false; // it exists but could not be read: never overwritten
    std::string m_LoadProblem;
};

// The process's store, at "Preferences/defaults" under the user library folder (in memory only
// when the machine gives no such folder).
UserDefaults& GetStandardUserDefaults();
