#pragma once
// The names and flags of the font files the device ships, per range of iOS releases, so that the OS
// font index takes them from here instead of opening every listed file.

#include <map>
#include <string>

// One face as FreeType reports it; the texts are constants, never copied or freed.
struct SystemFontFaceRecord
{
    const char* familyName = "";
    const char* styleName = "";
    int styleFlags = 0;
    int faceFlags = 0;
};

// File name (no folder, no extension; case-sensitive) to its faces by index.
using SystemFontTable = std::map<std::string, std::map<int, SystemFontFaceRecord>>;

// The shell's release flags: each set when the running release is at least that one.
struct IOSReleaseFlags
{
    bool systemAtLeast6_0 = false;
    bool systemAtLeast7_0 = false;
    bool systemAtLeast8_0 = false;
    bool systemAtLeast8_1 = false;
    bool systemAtLeast8_2 = false;
};

// The release ranges with a row set of their own.
enum class SystemFontRowSet
{
    kBelow6_0,
    k6_x,
    k7_x,
    k8_0,
    k8_1,
    k8_2AndLater,
};

// The first range whose test matches, from the newest flag down.
SystemFontRowSet ChooseSystemFontRowSet(const IOSReleaseFlags& flags);
// The flags the shell gives now (all clear until the shell installs its hook).
IOSReleaseFlags GetShellIOSReleaseFlags();

// Sets the row of that file and face, adding the file when needed; an existing row is overwritten.
void AddSystemFontFace(SystemFontTable& table, const std::string& fileName, int faceIndex, const char* familyName,
                       const char* styleName, int styleFlags, int faceFlags);
// Fills an empty table with the rows of a row set, in row-set order; a table with rows stays.
void BuildSystemFontTable(SystemFontTable& table, SystemFontRowSet rowSet);
// The same with the row set of the running release.
void BuildSystemFontTable(SystemFontTable& table);

// Fills the process table on first use. False, outputs untouched, when the table does not list the
// file; else faceCount is the file's largest listed face index plus one and, when the face is listed,
// the names and flags are copied and faceFound is set (cleared otherwise).
bool LookUpSystemFontTable(const std::string& fileName, int faceIndex, std::string& familyName,
                           std::string& styleName, int& styleFlags, int& faceFlags, int& faceCount, bool& faceFound);

// The process table: created empty at font start-up, destroyed at clean-up; null outside.
SystemFontTable* GetSystemFontTable();
void CreateSystemFontTable();
void DestroySystemFontTable();
