#pragma once
// The content sources' JSON front: a document parsed whole, and objects read field by field where
// every field the object has must be one the reader asks for, of the kind it asks for. Every error
// names the file and the JSON path ("/newerOnServer/Config~1config.assetbundle").

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gamecontent
{
// A source file's text (a table, a screen, a level, a character); false with "<file>: cannot be read
// (<reason>)" when it cannot be read or is larger than any source can honestly be.
bool ReadContentSource(const std::string& file, std::string& text, std::string& error);
// False with the error when the text is not one JSON document.
bool ParseJson(const std::string& file, const std::string& text, nlohmann::json& document, std::string& error);
// The file read and parsed; false with the error when it cannot be read or is not JSON.
bool ReadJsonFile(const std::string& file, nlohmann::json& document, std::string& error);

class JsonFields
{
public:
    // The value at path must be an object; else the first read fails with that error.
    JsonFields(const std::string& file, const std::string& path, const nlohmann::json& object, std::string& error);

    // Each read fails on a missing required field, a value of another kind or (integers) out of
    // range, and leaves the value as it was for a missing optional one. Later reads after a failure
    // do nothing and fail.
    bool Integer(const std::string& name, int64_t& value, bool required, int64_t minimum, int64_t maximum);
    bool Text(const std::string& name, std::string& value, bool required);
    bool Boolean(const std::string& name, bool& value, bool required);
    // A finite number that fits a float.
    bool Number(const std::string& name, float& value, bool required);
    // An array of exactly count numbers.
    bool Numbers(const std::string& name, float* values, size_t count, bool required);
    // An array field (empty when missing and optional); null when the read failed.
    const nlohmann::json* Array(const std::string& name, bool required);
    // An object field (empty when missing and optional); null when the read failed.
    const nlohmann::json* Object(const std::string& name, bool required);
    // Fails on the first field of the object that no read asked for.
    bool Finish();

    // "<file>: <path>/<name>: <message>"; records the first error only.
    bool Fail(const std::string& name, const std::string& message);
    std::string PathOf(const std::string& name) const;

private:
    const nlohmann::json* Field(const std::string& name, bool required);

    const std::string& m_File;
    std::string m_Path;
    const nlohmann::json* m_Object;
    std::string& m_Error;
    // The fields asked for that the object has, as their values: a set of the names asked for
    // cost an allocation for each field of each object read.
    std::vector<const nlohmann::json*> m_Found;
    bool m_Failed = false;
};
}
