// The version check's file operations of L_wwwLoad: the version file and the resource list read
// from XML and the list written back, the local files written safely, the folders cleared, and
// the rule that keeps a downloaded list's names inside the local folder.

#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Data/TableText.h"
#include "Game/Login/VersionFiles.h"
#include "Managed/ClassLibrary/IO.tav.h"
#include "Managed/ClassLibrary/Xml.h"
#include "Managed/Engine/Application/Debug.h"

#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/utils/Utf8.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <pugixml.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace gamedata
{
namespace
{
namespace fs = std::filesystem;

constexpr const char* kListFile = "ResourceXML.xml";

std::string ListText(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
}

StringRef ListString(const std::string& text)
{
    return String::FromUtf8Length(text.data(), text.size());
}

// The element children of the text's root, in order, each handed to f. Read straight from the
// parser under the document's rules: a list of thousands of entries would cost a managed node for
// each element and attribute that only a few values of are kept from.
template <class F>
void ForEachRecord(StringRef text, F f)
{
    pugi::xml_document document;
    tavrec::vm::corlib::ParseXmlText(text.Get() != nullptr ? text : ListString(""), document);
    for (pugi::xml_node child : document.document_element().children())
        if (child.type() == pugi::node_element)
            f(child);
}

// Names of a few letters compared in place: a call to strcmp for each cost more than the compare.
bool SameName(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// The values of the named attributes, empty when absent, from one walk of the element's.
template <size_t N>
std::array<std::string_view, N> AttributeValues(const pugi::xml_node& element, const std::array<const char*, N>& names)
{
    std::array<std::string_view, N> values;
    values.fill("");
    size_t next = 0; // attributes mostly come in the order asked for
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
    {
        const char* name = attribute.name();
        for (size_t k = 0; k < N; ++k)
        {
            const size_t i = (next + k) % N;
            if (SameName(name, names[i]))
            {
                values[i] = attribute.value();
                next = i + 1;
                break;
            }
        }
    }
    return values;
}

StringRef ValueString(std::string_view value)
{
    return String::FromUtf8Length(value.data(), value.size());
}

// f of a value's units as the string made of it would hold them; a short ASCII value (a number)
// is widened in place.
template <class F>
auto WithUnits(std::string_view value, F f)
{
    char16_t units[24];
    if (value.size() <= std::size(units) && std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    {
        std::copy(value.begin(), value.end(), units);
        return f(std::u16string_view(units, value.size()));
    }
    const std::u16string wide = tavrec::utils::Utf8::ToUtf16(value.data(), value.size());
    return f(std::u16string_view(wide));
}

// f's parse of a value, but a value of one to nine decimal digits, which is every number a list
// holds, read in place: its parse can neither fail nor overflow.
template <class F>
int32_t ListNumber(std::string_view value, F f)
{
    if (!value.empty() && value.size() <= 9)
    {
        uint32_t number = 0;
        bool digits = true;
        for (const char c : value)
        {
            digits &= c >= '0' && c <= '9';
            number = number * 10 + uint32_t(static_cast<unsigned char>(c) - '0');
        }
        if (digits)
            return int32_t(number);
    }
    return WithUnits(value, f);
}

// What the number readers do not parse goes to the tables' debug hook.
void ReportUnparsed(std::u16string_view text)
{
    const std::u16string shown = u"Uint" + std::u16string(text);
    HandToDebugHook(String::NewFromUtf16(shown.data(), int32_t(shown.size())));
}

// intParse of a text's units: empty is 0, what does not parse is 0 and goes to the debug hook.
int32_t ParsedInt(std::u16string_view text)
{
    int32_t value = 0;
    if (text.empty())
        return 0;
    if (!TryParseInt32(text, value))
        ReportUnparsed(text);
    return value;
}

// The float in its shortest round-trip invariant form: "3" for an integral value, "2.5", "1E+20".
std::string InvariantFloat(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    std::string text(buffer, result.ptr);
    const size_t exponent = text.find('e');
    if (exponent == std::string::npos)
        return text;
    // The framework writes "E+20" and "E-05" where C++ writes "e+20" and "e-05".
    std::string digits = text.substr(exponent + 2);
    while (digits.size() < 2)
        digits.insert(digits.begin(), '0');
    return text.substr(0, exponent) + "E" + text[exponent + 1] + digits;
}

[[noreturn]] void ThrowIO(const std::string& message)
{
    Exception::Throw(New<tavrec::vm::corlib::IOException>(ListString(message)));
}

// The attribute value as the document writer escapes it in double quotes: "&", "<" and '"', and
// the control characters as references ("&#09;"); the text ends at a NUL, as a C string does.
void AppendAttribute(std::string& out, std::string& scratch, const char* name, const TavrecString* value)
{
    scratch.clear();
    if (value != nullptr)
        tavrec::utils::Utf8::AppendUtf16(scratch, value->chars, value->length);
    out.append(" ").append(name).append("=\"");
    for (const char c : scratch)
    {
        switch (c)
        {
        case '\0':
            out += '"';
            return;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
            {
                const char reference[] = {'&', '#', char('0' + c / 10), char('0' + c % 10), ';'};
                out.append(reference, sizeof(reference));
            }
            else
                out += c;
        }
    }
    out += '"';
}

void AppendAttribute(std::string& out, const char* name, std::string_view value)
{
    out.append(" ").append(name).append("=\"").append(value).append("\"");
}

// One entry's line as the document writer lays it out with a two-space indent.
void AppendLine(std::string& out, std::string& scratch, const DownResourceXMl& entry)
{
    out += "  <File";
    AppendAttribute(out, "TypeResource", std::to_string(entry.TypeResource));
    AppendAttribute(out, scratch, "ResName", entry.ResName.Get());
    AppendAttribute(out, scratch, "Downpath", entry.Downpath.Get());
    AppendAttribute(out, "VerNum", InvariantFloat(entry.VerNum));
    // What checks a later download of the same file.
    if (entry.Size > 0)
        AppendAttribute(out, "Size", std::to_string(entry.Size));
    if (entry.SHA256.Get() != nullptr && String::GetLength(entry.SHA256.Get()) > 0)
        AppendAttribute(out, scratch, "SHA256", entry.SHA256.Get());
    out += " />\n";
}

// Whether the two entries' lines are the same: the same values and the same string objects (the
// key is not written).
bool SameLine(const DownResourceXMl& a, const DownResourceXMl& b)
{
    return a.TypeResource == b.TypeResource && std::bit_cast<uint32_t>(a.VerNum) == std::bit_cast<uint32_t>(b.VerNum) &&
           a.Size == b.Size && a.ResName.Get() == b.ResName.Get() && a.Downpath.Get() == b.Downpath.Get() &&
           a.SHA256.Get() == b.SHA256.Get();
}

// The resource list's text as last saved, with the entries it was made of: a save formats only
// the entries that changed since and copies the others' lines. The list is saved after every
// downloaded file, and formatting it whole each time grew with the square of the downloads. The
// entries are kept as saved, so a string compared by address is still the one formatted.
class SavedListText
{
public:
    // The whole list's text as the document writer lays it out with a two-space indent.
    const std::string& Update(DictionaryOf<TavrecString, DownResourceXMl> data);
    // The text of the save before the last: what the copy that the last save swapped out holds.
    const std::string& BeforeLast() const { return m_BeforeLast; }

private:
    tavrec::gc::ScannedVector<DownResourceXMl> m_Entries;
    std::vector<size_t> m_Bounds; // where each entry's line begins in m_Text, then where the last ends
    std::string m_Text, m_Last, m_BeforeLast;
};

const std::string& SavedListText::Update(DictionaryOf<TavrecString, DownResourceXMl> data)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VersionNum";
    tavrec::gc::ScannedVector<DownResourceXMl> entries;
    std::vector<size_t> bounds;
    if (data->Count() == 0)
        text += " />\n";
    else
    {
        text.reserve(m_Text.size() + 256);
        entries.reserve(size_t(data->Count()));
        bounds.reserve(size_t(data->Count()) + 1);
        text += ">\n";
        bounds.push_back(text.size());
        // Unchanged lines that follow each other in the last text are copied at once.
        size_t runBegin = 0, runEnd = 0;
        const auto copyRun = [&] {
            text.append(m_Text, runBegin, runEnd - runBegin);
            runBegin = runEnd = 0;
        };
        std::string scratch;
        data->ForEach([&](StringRef, DownResourceXMl entry) {
            const size_t i = entries.size();
            if (i < m_Entries.size() && SameLine(entry, m_Entries[i]))
            {
                if (m_Bounds[i] != runEnd)
                {
                    copyRun();
                    runBegin = m_Bounds[i];
                }
                runEnd = m_Bounds[i + 1];
                bounds.push_back(text.size() + (runEnd - runBegin));
            }
            else
            {
                copyRun();
                AppendLine(text, scratch, entry);
                bounds.push_back(text.size());
            }
            entries.push_back(entry);
        });
        copyRun();
        text += "</VersionNum>\n";
    }
    m_BeforeLast.swap(m_Last);
    m_Last.swap(m_Text);
    m_Text.swap(text);
    m_Entries.swap(entries);
    m_Bounds.swap(bounds);
    return m_Text;
}

// A file descriptor closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_Fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_Fd(std::exchange(other.m_Fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_Fd, other.m_Fd);
        return *this;
    }
    ~Descriptor()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    int Get() const { return m_Fd; }
    explicit operator bool() const { return m_Fd >= 0; }
    // Closes now, reporting whether the kernel took every write.
    bool Close() { return ::close(std::exchange(m_Fd, -1)) == 0; }

private:
    int m_Fd;
};

// A folder inside another, never through a link.
Descriptor OpenFolderIn(int at, const char* name)
{
    return Descriptor(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Moves the file written beside into its place. A file already there is swapped out rather than
// renamed over: a rename over a file makes the file system write the new file's data out at once
// (its guard for writers that never sync), a wait that the list saved after every download would
// pay each time, where a save is all it needs. The copy swapped out is unlinked, or kept beside
// as the next write's spare when it is a file (and described in spare).
bool MoveIntoPlace(int at, const char* partial, const char* file, Spare* spare)
{
    if (::renameat2(at, partial, at, file, RENAME_EXCHANGE) == 0)
    {
        if (spare != nullptr && ::fstatat(at, partial, &spare->file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(spare->file.st_mode))
        {
            spare->known = true;
            return true;
        }
        if (::unlinkat(at, partial, 0) == 0)
            return true;
        // What was there is no file (a folder): back in its place, and the write fails as a
        // rename over it would.
        ::renameat2(at, partial, at, file, RENAME_EXCHANGE);
        return false;
    }
    // Nothing there yet, or a file system that cannot swap.
    return (errno == ENOENT || errno == EINVAL || errno == ENOSYS) && ::renameat(at, partial, at, file) == 0;
}

// The spare a write left beside the file, to be written over in place: only a file of no other
// name, described in found. Anything else in its place is removed (a folder stays, and the write
// fails).
Descriptor OpenSpare(int at, const char* partial, struct stat& found)
{
    Descriptor spare(::openat(at, partial, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (spare && ::fstat(spare.Get(), &found) == 0 && S_ISREG(found.st_mode) && found.st_nlink == 1)
        return spare;
    if (spare || errno != ENOENT)
        ::unlinkat(at, partial, 0);
    return Descriptor();
}

// A new file in the folder with no name yet; invalid where the file system cannot make one.
Descriptor UnnamedFileIn(int at)
{
    return Descriptor(::openat(at, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666));
}

// Gives the unnamed file its name; false when the name is taken.
bool NameIn(int at, const Descriptor& unnamed, const char* name)
{
    char path[32];
    std::snprintf(path, sizeof(path), "/proc/self/fd/%d", unnamed.Get());
    return ::linkat(AT_FDCWD, path, at, name, AT_SYMLINK_FOLLOW) == 0;
}

// Whether the spare is the very file a write left: nothing wrote to it, renamed or replaced it since.
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// How many first bytes a and b have in common.
size_t CommonPrefix(const uint8_t* a, const uint8_t* b, size_t size)
{
    // Whole blocks at memcmp's pace, then the first that differs byte by byte.
    constexpr size_t kBlock = 4096;
    size_t at = 0;
    while (size - at >= kBlock && std::memcmp(a + at, b + at, kBlock) == 0)
        at += kBlock;
    while (at < size && a[at] == b[at])
        ++at;
    return at;
}

// The bytes from offset at on.
bool WriteAt(int fd, const uint8_t* data, size_t size, off_t at)
{
    while (size > 0)
    {
        const ssize_t written = ::pwrite(fd, data, size, at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
        at += written;
    }
    return true;
}
}

// The name as a log line may show it: control characters escaped.
std::string PrintableText(std::string_view text)
{
    std::string shown;
    for (const unsigned char c : text)
    {
        if (c < 0x20 || c == 0x7f)
        {
            char escaped[5];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
            shown += escaped;
        }
        else
            shown += char(c);
    }
    return shown;
}

bool IsSafeListPath(std::string_view resName, std::string_view downpath)
{
    if (resName.empty() || resName.find('/') != std::string::npos)
        return false;
    for (const std::string_view text : {resName, downpath})
    {
        if (!text.empty() && text[0] == '/')
            return false; // absolute
        if (text.size() >= 2 && text[1] == ':')
            return false; // a drive
        for (const unsigned char c : text)
            if (c < 0x20 || c == 0x7f || c == '\\')
                return false;
        // ".." as a whole segment or anywhere: a name is never the parent.
        if (text.find("..") != std::string::npos)
            return false;
    }
    return true;
}

bool LiesUnder(const std::string& folder, const std::string& path)
{
    std::error_code error;
    const fs::path base = fs::weakly_canonical(fs::path(folder), error);
    if (error)
        return false;
    const fs::path target = fs::weakly_canonical(fs::path(path), error);
    if (error)
        return false;
    auto b = base.begin(), t = target.begin();
    for (; b != base.end(); ++b, ++t)
    {
        if (b->empty() && std::next(b) == base.end())
            break; // the trailing separator of "dir/"
        if (t == target.end() || *b != *t)
            return false;
    }
    return t != target.end();
}

DictionaryOf<TavrecString, TavrecString> L_wwwLoad::ReadVersionFileBody(StringRef text)
{
    auto record = New<tavrec::vm::corlib::Dictionary<StringRef, StringRef>>();
    ForEachRecord(text, [&](const pugi::xml_node& element) {
        const auto [num, version, gamepath] = AttributeValues<3>(element, {"Num", "Version", "Gamepath"});
        record->Set(u"Version"_managed, ValueString(num));
        record->Set(u"GameVector"_managed, ValueString(version));
        record->Set(u"Gamepath"_managed, ValueString(gamepath));
    });
    return record;
}

DictionaryOf<TavrecString, DownResourceXMl> L_wwwLoad::DownVersionFileXMLBody(StringRef text)
{
    auto records = New<tavrec::vm::corlib::Dictionary<StringRef, DownResourceXMl>>();
    std::string key, lastFolderText;
    StringRef lastFolder;
    ForEachRecord(text, [&](const pugi::xml_node& element) {
        const auto [type, name, folder, version, size, sha256] =
            AttributeValues<6>(element, {"TypeResource", "ResName", "Downpath", "VerNum", "Size", "SHA256"});
        DownResourceXMl entry{};
        entry.TypeResource = ListNumber(type, ParsedInt);
        entry.VerNum = float(ListNumber(version, ParsedInt));
        entry.Size = ListNumber(size, [](std::u16string_view units) {
            int32_t bytes = 0;
            return TryParseInt32(units, bytes) && bytes > 0 ? bytes : 0;
        });
        if (!IsSafeListPath(name, folder))
        {
            ovrinengine::Debug::LogWarning(ListString("refused list entry \"" + PrintableText(folder) + "/" + PrintableText(name) +
                                                      "\": it would leave the local folder"));
            return;
        }
        key.assign(name).append(folder);
        entry.ObjName = ListString(key);
        entry.ResName = ValueString(name);
        // Entries come in runs of one folder: a run shares its string.
        if (lastFolder.Get() == nullptr || folder != lastFolderText)
        {
            lastFolderText.assign(folder);
            lastFolder = ValueString(folder);
        }
        entry.Downpath = lastFolder;
        entry.SHA256 = ValueString(sha256);
        // A name listed twice keeps the greater VerNum, else the first read; names are mostly new,
        // so each is added with one look-up and compared only when it was there.
        if (!records->TryAdd(entry.ObjName, entry) && entry.VerNum > records->Get(entry.ObjName).VerNum)
            records->Set(entry.ObjName, entry);
    });
    gamelogin::Debuger::Log(ListString("dfdfdf===========" + std::to_string(records->Count())));
    return records;
}

void L_wwwLoad::SaveVersionNumXMLBody(DictionaryOf<TavrecString, DownResourceXMl> data)
{
    LocalFolder local(ListText(GetSavarPath()));
    SaveVersionNumXMLIn(local, data);
}

namespace
{
// One text for every save, one save at a time, and the spare the download's saves keep.
struct ListSaves
{
    std::mutex saving;
    SavedListText text;
    Spare spare;
};

ListSaves& Saves()
{
    // Never destroyed: the text's strings are the collector's, which outlives the statics.
    static auto* saves = new ListSaves();
    return *saves;
}
}

void SaveVersionNumXMLIn(LocalFolder& local, DictionaryOf<TavrecString, DownResourceXMl> data, Displaced displaced)
{
    ListSaves& saves = Saves();
    const std::lock_guard lock(saves.saving);
    const std::string& bytes = saves.text.Update(data);
    // The spare the last save kept holds the text saved before it.
    Spare* spare = displaced == Displaced::KeptAsSpare ? &saves.spare : nullptr;
    if (local.Write("", kListFile, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), spare, saves.text.BeforeLast()) !=
        LocalWrite::Written)
        ThrowIO("Could not write the file \"" + local.Path() + kListFile + "\"");
}

void RemoveListSpare(LocalFolder& local)
{
    ListSaves& saves = Saves();
    const std::lock_guard lock(saves.saving);
    saves.spare.known = false;
    local.RemoveSpare(kListFile);
}

int32_t L_wwwLoad::intParseBody(StringRef str)
{
    return ParsedInt(ViewOf(str));
}

float L_wwwLoad::floatParseBody(StringRef str)
{
    float value = 0;
    if (ViewOf(str).empty())
        return 0;
    if (!TryParseSingle(ViewOf(str), value))
    {
        ReportUnparsed(ViewOf(str));
        return 0;
    }
    return value;
}

void L_wwwLoad::CreateFileOnjectBody(ArrayRef<uint8_t> bytes, StringRef name, int32_t, StringRef folder)
{
    LocalFolder local(ListText(GetSavarPath()));
    CreateFileIn(local, bytes, name, folder);
}

void CreateFileIn(LocalFolder& local, ArrayRef<uint8_t> bytes, StringRef name, StringRef folder)
{
    const std::string fileName = ListText(name);
    const std::string subFolder = ListText(folder);
    if (!L_wwwLoad::IsSafeListEntry(name, folder))
        Exception::Throw(Exception::CreateArgument("name", ("refused file \"" + PrintableText(subFolder) + "/" +
                                                            PrintableText(fileName) + "\": it would leave the local folder").c_str()));
    const std::string path = local.Path() + subFolder + "/" + fileName;
    gamelogin::Debuger::Log(ListString(path));
    switch (local.Write(subFolder, fileName, bytes.Get() != nullptr ? bytes->Data() : nullptr, bytes.Get() != nullptr ? size_t(bytes->Length()) : 0))
    {
    case LocalWrite::Written:
        return;
    case LocalWrite::ThroughLink:
        Exception::Throw(Exception::CreateArgument(
            "name", ("refused file \"" + PrintableText(path) + "\": a link on its way could lead outside the local folder").c_str()));
    case LocalWrite::Failed:
        ThrowIO("Could not write the file \"" + path + "\"");
    }
}

LocalFolder::LocalFolder(std::string path) : m_Path(std::move(path)), m_Fd(-1) {}

LocalFolder::~LocalFolder()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

bool LocalFolder::Open()
{
    if (m_Fd >= 0)
        return true;
    m_Fd = ::open(m_Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_Fd < 0 && errno == ENOENT)
    {
        std::error_code error;
        fs::create_directories(m_Path, error);
        m_Fd = ::open(m_Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return m_Fd >= 0;
}

LocalWrite LocalFolder::Write(std::string_view subFolder, std::string_view name, const uint8_t* data, size_t size,
                              Spare* spare, std::string_view spareHolds)
{
    if (!Open())
        return LocalWrite::Failed;
    // The folders are walked by descriptor, so the file is made, written and renamed where the
    // walk checked, with no look-up of the whole path again.
    Descriptor inside; // the sub-folder reached so far; the local folder itself while none
    const auto at = [&] { return inside ? inside.Get() : m_Fd; };
    for (size_t begin = 0; begin < subFolder.size();)
    {
        const size_t end = std::min(subFolder.find('/', begin), subFolder.size());
        const std::string part(subFolder.substr(begin, end - begin));
        begin = end + 1;
        if (part.empty())
            continue;
        Descriptor inner = OpenFolderIn(at(), part.c_str());
        if (!inner && errno == ENOENT && (::mkdirat(at(), part.c_str(), 0777) == 0 || errno == EEXIST))
            inner = OpenFolderIn(at(), part.c_str());
        if (!inner)
        {
            struct stat found{};
            const bool link = ::fstatat(at(), part.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(found.st_mode);
            return link ? LocalWrite::ThroughLink : LocalWrite::Failed;
        }
        inside = std::move(inner);
    }
    const std::string file(name), partial = file + ".partial";
    // A new file is written with no name and named once whole: a reader, or the next start after
    // a kill, never sees half a file, and nothing is left beside it. Named so, a file costs one
    // name where a file beside renamed costs two.
    if (spare == nullptr)
        if (Descriptor unnamed = UnnamedFileIn(at()))
        {
            if (!WriteAt(unnamed.Get(), data, size, 0))
                return LocalWrite::Failed;
            if (NameIn(at(), unnamed, file.c_str()))
            {
                if (unnamed.Close())
                    return LocalWrite::Written;
                ::unlinkat(at(), file.c_str(), 0);
                return LocalWrite::Failed;
            }
            // The name is taken (an older copy): replaced through a file beside, as below.
        }
    // Beside its place and moved over it. A spare the last write left there is written over in
    // place, from the first byte that differs from what it holds when it is still the file that
    // write left; anything else there is truncated.
    Descriptor written;
    struct stat found{};
    size_t kept = 0;
    if (spare != nullptr)
    {
        written = OpenSpare(at(), partial.c_str(), found);
        if (written && spare->known && SameFile(found, spare->file) && size_t(found.st_size) == spareHolds.size())
            kept = CommonPrefix(data, reinterpret_cast<const uint8_t*>(spareHolds.data()), std::min(size, spareHolds.size()));
        spare->known = false;
    }
    const bool truncated = !written;
    if (!written)
        written = Descriptor(::openat(at(), partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!written)
        return LocalWrite::Failed;
    const bool whole = WriteAt(written.Get(), data + kept, size - kept, off_t(kept)) &&
                       (truncated || found.st_size <= off_t(size) || ::ftruncate(written.Get(), off_t(size)) == 0);
    if (!written.Close() || !whole || !MoveIntoPlace(at(), partial.c_str(), file.c_str(), spare))
    {
        ::unlinkat(at(), partial.c_str(), 0);
        return LocalWrite::Failed;
    }
    return LocalWrite::Written;
}

void LocalFolder::RemoveSpare(std::string_view name)
{
    if (Open())
        ::unlinkat(m_Fd, (std::string(name) + ".partial").c_str(), 0);
}

void L_wwwLoad::DeleteFolderBody(StringRef path)
{
    const fs::path folder(ListText(path));
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return;
    // The folder's files, then each sub-folder that directly holds files, by the same rule.
    std::vector<fs::path> pending{folder};
    while (!pending.empty())
    {
        const fs::path at = pending.back();
        pending.pop_back();
        for (fs::directory_iterator entry(at, error), end; !error && entry != end; entry.increment(error))
        {
            std::error_code entryError;
            if (entry->is_symlink(entryError) || entry->is_regular_file(entryError))
            {
                // A read-only file is made writable first; on failure the next entry is handled.
                fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, entryError);
                fs::remove(entry->path(), entryError);
            }
            else if (entry->is_directory(entryError))
            {
                bool holdsFiles = false;
                for (fs::directory_iterator inner(entry->path(), entryError), innerEnd; !entryError && inner != innerEnd;
                     inner.increment(entryError))
                    holdsFiles = holdsFiles || inner->is_regular_file(entryError);
                if (holdsFiles)
                    pending.push_back(entry->path());
            }
        }
        error.clear();
    }
}

void L_wwwLoad::DeleteDirectoryBody(StringRef path)
{
    const fs::path folder(ListText(path));
    std::error_code error;
    if (fs::is_directory(folder, error))
        fs::remove_all(folder, error);
}

bool L_wwwLoad::IsSafeListEntryBody(StringRef resName, StringRef downpath)
{
    return resName.Get() != nullptr && IsSafeListPath(ListText(resName), ListText(downpath));
}
}
