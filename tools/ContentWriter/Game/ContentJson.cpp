/*
 * Turns JSON text into a document and lets callers take an object's fields out one by one,
 * checking kind and range on the way. The text is read whole under a size limit, parsed without
 * exceptions, and then wrapped in a JsonFields for each object. The typed reads go through Field,
 * which remembers the values it handed out; Finish compares that memory with the object to find
 * fields nobody asked for. The first fault latches the reader, so callers can chain reads with ||
 * and report a single error.
 */
#include "tools/ContentWriter/Game/ContentJson.h"

#include "Platform/System/ReplaceFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace gamecontent
{
namespace
{
// A JSON pointer token: "~" and "/" escaped.
std::string PointerToken(const std::string& name)
{
    // Both characters are replaced in one pass, so an escape made here is not escaped again:
    // "Config/a~b" gives "Config~1a~0b".
    std::string token;
    for (char c : name)
    {
        if (c == '~')
            token += "~0";
        else if (c == '/')
            token += "~1";
        else
            token += c;
    }
    return token;
}

const char* KindName(const nlohmann::json& value)
{
    return value.type_name();
}
}

bool ParseJson(const std::string& file, const std::string& text, nlohmann::json& document, std::string& error)
{
    // Without exceptions: a parse error gives a discarded value. Comments are not JSON.
    document = nlohmann::json::parse(text, nullptr, false, false);
    if (!document.is_discarded())
        return true;
    // The parser's own message names the position; a second parse with exceptions gets it (a
    // parse error, or a number too large, which is another kind of exception).
    try
    {
        const nlohmann::json reparsed = nlohmann::json::parse(text);
        error = file + (reparsed.is_discarded() ? ": not a JSON document" : ": not a JSON document (parsed only once)");
    }
    catch (const nlohmann::json::exception& failure)
    {
        error = file + ": " + failure.what();
    }
    return false;
}

bool ReadContentSource(const std::string& file, std::string& text, std::string& error)
{
    // The largest source is a screen of about 330 KB: 64 MB is far past any, and stops a device or
    // an endless file from being read forever.
    constexpr size_t kContentSourceLimit = 64u << 20;
    text.clear();
    if (ReadFileContents(file, text, kContentSourceLimit) == FileReadResult::Read)
        return true;
    error = file + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
}

bool ReadJsonFile(const std::string& file, nlohmann::json& document, std::string& error)
{
    std::string text;
    return ReadContentSource(file, text, error) && ParseJson(file, text, document, error);
}

// The file name, the object and the error string are held by reference or pointer and must outlive
// the reader; the path is copied, so a temporary will do. Several readers may share one error
// string, but each has its own failed state, so a nested reader's failure must be passed on by its
// caller.
JsonFields::JsonFields(const std::string& file, const std::string& path, const nlohmann::json& object,
                       std::string& error)
    : m_File(file), m_Path(path), m_Object(&object), m_Error(error)
{
    if (!object.is_object())
    {
        m_Failed = true;
        m_Error = m_File + ": " + (m_Path.empty() ? "/" : m_Path) + ": an object is expected, not " + KindName(object);
    }
}

std::string JsonFields::PathOf(const std::string& name) const
{
    return m_Path + "/" + PointerToken(name);
}

bool JsonFields::Fail(const std::string& name, const std::string& message)
{
    // Later failures keep the first message, which names the real cause. The false result lets a
    // caller write "return Fail(...)".
    if (!m_Failed)
        m_Error = m_File + ": " + PathOf(name) + ": " + message;
    m_Failed = true;
    return false;
}

const nlohmann::json* JsonFields::Field(const std::string& name, bool required)
{
    // This check must come before the lookup: after a failed construction m_Object does not point
    // to an object, and find would have nothing to search.
    if (m_Failed)
        return nullptr;
    auto found = m_Object->find(name);
    if (found == m_Object->end())
    {
        if (required)
            Fail(name, "missing");
        return nullptr;
    }
    // A field read twice is recorded once. Finish compares counts, so with fields "a" and "b",
    // recording "a" twice would give 2 of 2 and hide the unread "b".
    if (std::find(m_Found.begin(), m_Found.end(), &*found) == m_Found.end())
        m_Found.push_back(&*found);
    return &*found;
}

bool JsonFields::Integer(const std::string& name, int64_t& value, bool required, int64_t minimum, int64_t maximum)
{
    const nlohmann::json* field = Field(name, required);
    // A null field means either a failure or an absent optional field; m_Failed tells them apart,
    // and the absent one counts as success. The other typed reads do the same.
    if (field == nullptr)
        return !m_Failed;
    if (!field->is_number_integer())
        return Fail(name, std::string("an integer is expected, not ") + KindName(*field));
    // An unsigned beyond the signed range is out of every range asked for.
    if (field->is_number_unsigned() && field->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        return Fail(name, "out of range");
    // The check above makes this conversion exact: 9223372036854775808 is stored as unsigned and
    // would otherwise turn negative here.
    const int64_t number = field->get<int64_t>();
    if (number < minimum || number > maximum)
        return Fail(name, std::to_string(number) + " is outside " + std::to_string(minimum) + ".." + std::to_string(maximum));
    value = number;
    return true;
}

bool JsonFields::Text(const std::string& name, std::string& value, bool required)
{
    const nlohmann::json* field = Field(name, required);
    if (field == nullptr)
        return !m_Failed;
    if (!field->is_string())
        return Fail(name, std::string("a string is expected, not ") + KindName(*field));
    value = field->get<std::string>();
    return true;
}

bool JsonFields::Boolean(const std::string& name, bool& value, bool required)
{
    const nlohmann::json* field = Field(name, required);
    if (field == nullptr)
        return !m_Failed;
    if (!field->is_boolean())
        return Fail(name, std::string("true or false is expected, not ") + KindName(*field));
    value = field->get<bool>();
    return true;
}

bool JsonFields::Number(const std::string& name, float& value, bool required)
{
    const nlohmann::json* field = Field(name, required);
    if (field == nullptr)
        return !m_Failed;
    if (!field->is_number())
        return Fail(name, std::string("a number is expected, not ") + KindName(*field));
    // The parser holds a double, so a valid JSON number such as 1e39 becomes infinite as a float
    // and is refused below.
    const float number = field->get<float>();
    if (!std::isfinite(number))
        return Fail(name, "a number is out of range");
    value = number;
    return true;
}

bool JsonFields::Numbers(const std::string& name, float* values, size_t count, bool required)
{
    const nlohmann::json* field = Field(name, required);
    if (field == nullptr)
        return !m_Failed;
    if (!field->is_array() || field->size() != count)
        return Fail(name, "an array of " + std::to_string(count) + " numbers is expected");
    // Elements are stored as they are checked, so after a failure the caller's array may hold part
    // of the new numbers.
    for (size_t i = 0; i < count; ++i)
    {
        if (!(*field)[i].is_number())
            return Fail(name, "an array of " + std::to_string(count) + " numbers is expected");
        values[i] = (*field)[i].get<float>();
        if (!std::isfinite(values[i]))
            return Fail(name, "a number is out of range");
    }
    return true;
}

const nlohmann::json* JsonFields::Array(const std::string& name, bool required)
{
    // One shared empty array stands in for an absent optional field, so callers can loop without a
    // special case and treat null purely as failure. It is not recorded in m_Found, which holds
    // the object's own values.
    static const nlohmann::json kEmpty = nlohmann::json::array();
    const nlohmann::json* field = Field(name, required);
    if (field == nullptr)
        return m_Failed ? nullptr : &kEmpty;
    if (!field->is_array())
    {
        Fail(name, std::string("an array is expected, not ") + KindName(*field));
        return nullptr;
    }
    return field;
}

const nlohmann::json* JsonFields::Object(const std::string& name, bool required)
{
    static const nlohmann::json kEmpty = nlohmann::json::object();
    const nlohmann::json* field = Field(name, required);
    if (field == nullptr)
        return m_Failed ? nullptr : &kEmpty;
    if (!field->is_object())
    {
        Fail(name, std::string("an object is expected, not ") + KindName(*field));
        return nullptr;
    }
    return field;
}

bool JsonFields::Finish()
{
    if (m_Failed)
        return false;
    // m_Found holds distinct values of this object, so equal counts mean that all were asked for.
    // The search below runs only when they differ, to name the first stray field.
    if (m_Found.size() == m_Object->size())
        return true;
    for (auto it = m_Object->begin(); it != m_Object->end(); ++it)
        if (std::find(m_Found.begin(), m_Found.end(), &*it) == m_Found.end())
            return Fail(it.key(), "unknown field");
    return true;
}
}
