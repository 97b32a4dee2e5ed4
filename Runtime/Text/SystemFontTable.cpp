/*
 * Keeps a process-wide map from font file name to the names and flags of its faces. The builder
 * copies the constant rows into the map, choosing them by the row set that the shell's release
 * flags lead to. The map sits behind one static pointer: it has to be created first, stays empty
 * until a look-up fills it, and is not rebuilt while it holds rows. Before creation and after
 * destruction a look-up simply reports the file as not listed.
 */
#include "Runtime/Text/SystemFontTable.h"

#include <memory>

namespace
{
std::unique_ptr<SystemFontTable> s_SystemFontTable;

struct SystemFontRow
{
    const char* file;
    int face;
    SystemFontFaceRecord record;
};

// Families spread over four single-face files, the same in every release range.
const SystemFontRow kFourFileFamilyRows[] = {
    {"Arial", 0, {"Arial", "Regular", 0, 2137}},
    {"ArialBold", 0, {"Arial", "Bold", 2, 2137}},
    {"ArialItalic", 0, {"Arial", "Italic", 1, 2137}},
    {"ArialBoldItalic", 0, {"Arial", "Bold Italic", 3, 2137}},
    {"CourierNew", 0, {"Courier New", "Regular", 0, 2079}},
    {"CourierNewBold", 0, {"Courier New", "Bold", 2, 2077}},
    {"CourierNewBoldItalic", 0, {"Courier New", "Bold Italic", 3, 2077}},
    {"CourierNewItalic", 0, {"Courier New", "Italic", 1, 2077}},
    {"Georgia", 0, {"Georgia", "Regular", 0, 2073}},
    {"GeorgiaBold", 0, {"Georgia", "Bold", 2, 2073}},
    {"GeorgiaBoldItalic", 0, {"Georgia", "Bold Italic", 3, 2073}},
    {"GeorgiaItalic", 0, {"Georgia", "Italic", 1, 2073}},
    {"TimesNewRoman", 0, {"Times New Roman", "Regular", 0, 2137}},
    {"TimesNewRomanBold", 0, {"Times New Roman", "Bold", 2, 2137}},
    {"TimesNewRomanBoldItalic", 0, {"Times New Roman", "Bold Italic", 3, 2137}},
    {"TimesNewRomanItalic", 0, {"Times New Roman", "Italic", 1, 2137}},
    {"TrebuchetMS", 0, {"Trebuchet MS", "Regular", 0, 2137}},
    {"TrebuchetMSBold", 0, {"Trebuchet MS", "Bold", 2, 2137}},
    {"TrebuchetMSBoldItalic", 0, {"Trebuchet MS", "Bold Italic", 3, 2137}},
    {"TrebuchetMSItalic", 0, {"Trebuchet MS", "Italic", 1, 2137}},
    {"Verdana", 0, {"Verdana", "Regular", 0, 2137}},
    {"VerdanaBold", 0, {"Verdana", "Bold", 2, 2073}},
    {"VerdanaBoldItalic", 0, {"Verdana", "Bold Italic", 3, 2073}},
    {"VerdanaItalic", 0, {"Verdana", "Italic", 1, 2073}},
};

// Order matters here: AddHeitiFaces numbers the faces by their position in these arrays, so
// swapping two names would give each the other's face index.
const char* const kHeitiFamilies[5] = {"Heiti TC", "Heiti SC", ".Heiti GB18030PUA", ".Heiti K", ".Heiti J"};
const char* const kHeitiUIFamilies[5] = {".HeitiUI TC", ".HeitiUI SC", ".HeitiUI GB18030PUA", ".HeitiUI K",
                                         ".HeitiUI J"};

// "Avenir Next" in one file of twelve faces; its style flags do not all follow the style names.
const SystemFontFaceRecord kAvenirNextFaces[12] = {
    {"Avenir Next", "Bold", 2, 2137},
    {"Avenir Next", "Bold Italic", 0, 2137},
    {"Avenir Next", "Demi Bold", 2, 2137},
    {"Avenir Next", "Demi Bold Italic", 3, 2137},
    {"Avenir Next", "Italic", 1, 2137},
    {"Avenir Next", "Medium", 0, 2137},
    {"Avenir Next", "Medium Italic", 1, 2137},
    {"Avenir Next", "Regular", 0, 2137},
    {"Avenir Next", "Heavy", 0, 2137},
    {"Avenir Next", "Heavy Italic", 1, 2137},
    {"Avenir Next", "Ultra Light", 0, 2137},
    {"Avenir Next", "Ultra Light Italic", 0, 2137},
};

// Several families in one collection.
const SystemFontFaceRecord kHelveticaNeueFaces[13] = {
    {"Helvetica Neue", "Regular", 0, 2137},
    {"Helvetica Neue", "Italic", 1, 2137},
    {"Helvetica Neue", "Bold", 2, 2137},
    {"Helvetica Neue", "Bold Italic", 3, 2137},
    {".Helvetica NeueUI", "Regular", 0, 2137},
    {".Helvetica NeueUI", "Bold", 2, 2137},
    {".Helvetica NeueUI", "Italic", 1, 2137},
    {".Helvetica NeueUI", "Bold Italic", 3, 2137},
    {".Helvetica Neue ATV", "Regular", 0, 2137},
    {"Helvetica Neue", "Medium", 0, 2137},
    {"Helvetica Neue", "Medium Italic", 0, 2137},
    {".Helvetica Neue Interface", "Bold", 2, 2137},
    {".Helvetica Neue Interface", "Bold Italic", 3, 2137},
};

// The position in the array becomes the face index, so the order of the arrays is part of their
// data. The count is passed by hand and must match the array: a larger one reads past its end, a
// smaller one drops the last faces.
void AddFaces(SystemFontTable& table, const char* file, const SystemFontFaceRecord* faces, int count)
{
    for (int face = 0; face < count; ++face)
        AddSystemFontFace(table, file, face, faces[face].familyName, faces[face].styleName, faces[face].styleFlags,
                          faces[face].faceFlags);
}

// The Heiti collections: five families, in 7.x after five interface families of their own.
void AddHeitiFaces(SystemFontTable& table, SystemFontRowSet rowSet)
{
    const struct
    {
        const char* file;
        const char* style;
        int styleFlags;
    } files[2] = {{"STHeiti-Light", "Light", 0}, {"STHeiti-Medium", "Medium", 2}};
    for (const auto& file : files)
    {
        // Numbering restarts for each file and runs on over both family lists. In 7.x "Heiti TC"
        // is therefore face 5 of ten; in the other row sets it is face 0 of five.
        int face = 0;
        if (rowSet == SystemFontRowSet::k7_x)
        {
            for (const char* family : kHeitiUIFamilies)
                AddSystemFontFace(table, file.file, face++, family, file.style, file.styleFlags, 2105);
        }
        for (const char* family : kHeitiFamilies)
            AddSystemFontFace(table, file.file, face++, family, file.style, file.styleFlags, 2105);
    }
}
} // namespace

// Walks from the oldest flag up and stops at the first one that is clear, so a newer flag counts
// only when all older ones are set. With 6.0, 7.0 and 8.0 set and 8.1 clear the result is k8_0;
// with no flag set it is kBelow6_0.
SystemFontRowSet ChooseSystemFontRowSet(const IOSReleaseFlags& flags)
{
    if (!flags.systemAtLeast6_0)
        return SystemFontRowSet::kBelow6_0;
    if (!flags.systemAtLeast7_0)
        return SystemFontRowSet::k6_x;
    if (!flags.systemAtLeast8_0)
        return SystemFontRowSet::k7_x;
    if (!flags.systemAtLeast8_1)
        return SystemFontRowSet::k8_0;
    if (!flags.systemAtLeast8_2)
        return SystemFontRowSet::k8_1;
    return SystemFontRowSet::k8_2AndLater;
}

void AddSystemFontFace(SystemFontTable& table, const std::string& fileName, int faceIndex, const char* familyName,
                       const char* styleName, int styleFlags, int faceFlags)
{
    // The file name is copied into the map key, but the record keeps the two name pointers as
    // given, so they must outlive the table, as string literals do.
    table[fileName][faceIndex] = SystemFontFaceRecord{familyName, styleName, styleFlags, faceFlags};
}

// The row sets hold the files whose rows are known here; files left out are read with FreeType.
void BuildSystemFontTable(SystemFontTable& table, SystemFontRowSet rowSet)
{
    // One row is enough to skip the whole fill, so rows added by hand before the first look-up
    // would keep the built-in ones out.
    if (!table.empty())
        return;
    for (const SystemFontRow& row : kFourFileFamilyRows)
        AddSystemFontFace(table, row.file, row.face, row.record.familyName, row.record.styleName,
                          row.record.styleFlags, row.record.faceFlags);
    AddHeitiFaces(table, rowSet);
    // The same twelve faces are listed under a different file name from 8.2 on, and below 6.0 they
    // are not listed at all.
    if (rowSet == SystemFontRowSet::k6_x || rowSet == SystemFontRowSet::k7_x || rowSet == SystemFontRowSet::k8_0 ||
        rowSet == SystemFontRowSet::k8_1)
        AddFaces(table, "_H_AvenirNext", kAvenirNextFaces, 12);
    if (rowSet == SystemFontRowSet::k8_2AndLater)
    {
        AddFaces(table, "AvenirNext", kAvenirNextFaces, 12);
        AddFaces(table, "HelveticaNeue", kHelveticaNeueFaces, 13);
        AddSystemFontFace(table, "SanFranciscoText-Bold", 0, ".San Francisco Text", "Bold", 0, 537);
    }
}

void BuildSystemFontTable(SystemFontTable& table)
{
    // Testing here as well spares later look-ups the call for the shell's flags. The four-file
    // rows go into every row set, so a filled table is never empty and the release seen at the
    // first fill stays in force.
    if (table.empty())
        BuildSystemFontTable(table, ChooseSystemFontRowSet(GetShellIOSReleaseFlags()));
}

bool LookUpSystemFontTable(const std::string& fileName, int faceIndex, std::string& familyName,
                           std::string& styleName, int& styleFlags, int& faceFlags, int& faceCount, bool& faceFound)
{
    if (s_SystemFontTable == nullptr)
        return false;
    BuildSystemFontTable(*s_SystemFontTable);
    auto file = s_SystemFontTable->find(fileName);
    // A file entry without faces counts as not listed; this also guarantees that rbegin below has
    // an element to read.
    if (file == s_SystemFontTable->end() || file->second.empty())
        return false;
    // The inner map is sorted by face index, so its last key is the largest: 9 for "STHeiti-Light"
    // in 7.x, which gives 10.
    faceCount = file->second.rbegin()->first + 1;
    auto face = file->second.find(faceIndex);
    faceFound = face != file->second.end();
    // An unlisted face of a listed file still returns true with the names and flags untouched, so
    // callers have to test faceFound before using them.
    if (faceFound)
    {
        familyName = face->second.familyName;
        styleName = face->second.styleName;
        styleFlags = face->second.styleFlags;
        faceFlags = face->second.faceFlags;
    }
    return true;
}

// The pointer is borrowed: destroying the table, or creating it again, frees what it points to.
SystemFontTable* GetSystemFontTable()
{
    return s_SystemFontTable.get();
}

void CreateSystemFontTable()
{
    // A second call drops the old table with its rows, and the next look-up fills the new one.
    s_SystemFontTable = std::make_unique<SystemFontTable>();
}

void DestroySystemFontTable()
{
    s_SystemFontTable.reset();
}
