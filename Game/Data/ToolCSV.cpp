#include "Game/Data/ToolCSV.tav.h"

#include "Game/Data/TableText.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/ClassLibrary/IO.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Platform/System/ReplaceFile.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace gamedata
{
using tavrec::vm::corlib::Concat;
using tavrec::vm::corlib::List;
using tavrec::vm::corlib::ThrowIOException;

namespace
{
using Rows = Ref<List<Ref<ArrayOf<StringRef>>>>;

Rows SplitLines(StringRef fileText, char16_t cellSeparator)
{
    Rows rows = New<List<Ref<ArrayOf<StringRef>>>>();
    Ref<ArrayOf<StringRef>> lines = SplitText(fileText, {u'\n'});
    for (int32_t i = 0; i < lines->Length(); i++)
    {
        StringRef line = lines->Get(i);
        if (line->length < 2)
            continue;
        rows->Add(SplitText(line, {cellSeparator, u'\r'}));
    }
    return rows;
}

// A local table is one the game saved or downloaded: the largest shipped one is about 30 KB, so
// 16 MB is far past any honest table and stops a device or an endless file from being read forever.
constexpr size_t kLocalTableLimit = 16u << 20;

std::string PathOf(StringRef path)
{
    return String::ToUtf8(NotNull(path.Get()));
}

void Write(StringRef filePathName, bool append, const std::string& bytes)
{
    ToolCSV::Statics()->filePathName = filePathName;
    std::ofstream file(PathOf(filePathName), std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!file)
        ThrowIOException(u"The file could not be opened for writing.");
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.flush();
    if (!file)
        ThrowIOException(u"The file could not be written.");
}
}

Rows ToolCSV::ReadTXTBody(StringRef fileText)
{
    return SplitLines(fileText, u',');
}

Rows ToolCSV::ReadReceiveBody(StringRef fileText)
{
    return SplitLines(fileText, u':');
}

Ref<ArrayOf<StringRef>> ToolCSV::ReadTXTmaohaoBody(StringRef fileText)
{
    Ref<ArrayOf<StringRef>> halves = ArrayOf<StringRef>::New(2);
    Ref<ArrayOf<StringRef>> pieces = SplitText(fileText, {u':'});
    for (int32_t i = 0; i < pieces->Length(); i++)
        halves->Set(i, pieces->Get(i));
    return halves;
}

Rows ToolCSV::ReadTXTAtLocalBody(StringRef filePathName)
{
    Statics()->filePathName = filePathName;
    Rows rows = New<List<Ref<ArrayOf<StringRef>>>>();
    const std::string path = PathOf(filePathName);
    std::string bytes;
    const FileReadResult read = ReadFileContents(path, bytes, kLocalTableLimit);
    if (read == FileReadResult::Missing)
        return rows;
    if (read == FileReadResult::Failed)
    {
        const std::string message = path + ": cannot be read (" + std::strerror(errno) + ")";
        Exception::Throw(New<tavrec::vm::corlib::IOException>(String::New(message.c_str())));
    }
    size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size())
    {
        size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = bytes.size();
        if (end > at)
            rows->Add(SplitText(String::New(bytes.substr(at, end - at).c_str()), {u','}));
        at = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return rows;
}

StringRef ToolCSV::ReadTXTAllBody(StringRef filePathName)
{
    Ref<ovrinengine::TextAsset> asset = As<ovrinengine::TextAsset>(
        ovrinengine::Resources::Load(filePathName, ovrinengine::TypeObjectOf<ovrinengine::TextAsset>()).Get());
    if (asset == nullptr)
    {
        // Its callers are debug screens: a missing asset shows as an empty text, not a stopped screen.
        gamelogin::Debuger::Log(Concat(u"ReadTXTAll: no text asset at "_managed, filePathName));
        return u""_managed;
    }
    return asset->get_text();
}

void ToolCSV::WriteCSVBody(StringRef filePathName, Ref<List<Ref<ArrayOf<StringRef>>>> ls)
{
    WriteCSV(filePathName, false, ls);
}

void ToolCSV::WriteCSVBody(StringRef filePathName, bool append, Ref<List<Ref<ArrayOf<StringRef>>>> ls)
{
    std::string text;
    for (int32_t i = 0; i < NotNull(ls.Get())->Count(); i++)
    {
        Ref<ArrayOf<StringRef>> cells = ls->Get(i);
        for (int32_t j = 0; j < NotNull(cells.Get())->Length(); j++)
        {
            if (j > 0)
                text += ',';
            if (cells->Get(j) != nullptr)
                text += String::ToUtf8(cells->Get(j).Get());
        }
        text += '\n';
    }
    Write(filePathName, append, text);
}

void ToolCSV::WriteCSVBody(StringRef filePathName, StringRef str)
{
    Write(filePathName, true, str != nullptr ? String::ToUtf8(str.Get()) : std::string());
}
}
