#pragma once
// Scanning and parsing Fragmora texts in tests: a published string pool and error list, and the
// tokens of a text written out one per entry.

#include "Runtime/ObjectModel/Memory/StackAllocator.h"
#include "Runtime/Shaders/Fragmora/ParseContext.h"
#include "Runtime/Shaders/Fragmora/Scanner.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ovrintest
{
// The errors of a list as "line: message", warnings marked.
inline std::vector<std::string> ErrorLines(const Fragmora::ShaderErrors& errors)
{
    std::vector<std::string> lines;
    for (const Fragmora::ShaderError& error : errors.GetErrors())
        lines.push_back(std::to_string(error.line) + (error.warning ? ": warning: " : ": ") + error.message);
    return lines;
}

// Publishes a pool and an error list for the scanner alone, as the parse driver does.
class ScannerSession
{
public:
    ScannerSession() : m_Strings(32768, "ALLOC_TEMP_STRINGS")
    {
        Fragmora::CurrentParseContext().strings = &m_Strings;
        Fragmora::CurrentParseContext().errors = &m_Errors;
    }
    ~ScannerSession()
    {
        Fragmora::Scanner::ReleaseBuffer();
        Fragmora::CurrentParseContext().strings = nullptr;
        Fragmora::CurrentParseContext().errors = nullptr;
    }

    struct Result
    {
        std::vector<std::string> tokens;
        Fragmora::ScannerMode mode;
        int line;
    };

    // Every token up to the end: a name, then its value in parentheses where it has one.
    Result ScanAll(const std::string& text)
    {
        using namespace Fragmora;
        Scanner::BeginFromMemory(text.data(), text.size());
        Result result;
        while (true)
        {
            const int token = Scanner::NextToken();
            if (token <= 0)
            {
                if (token < 0)
                    result.tokens.push_back("negative");
                break;
            }
            // Single characters by themselves: the grammar knows only some of them.
            std::string written = token < 256 ? std::string("'") + static_cast<char>(token) + "'" : TokenName(token);
            const TokenValue& value = Scanner::Value();
            if (written == "Identifier" || written == "QuotedString" || written == "PropertyReference")
            {
                written += "(" + std::string(value.text) + ")";
                ReleaseTokenText(value.text);
            }
            else if (written == "Number")
            {
                char number[32];
                std::snprintf(number, sizeof number, "%g", value.number);
                written += std::string("(") + number + ")";
            }
            else if (written.size() > 5 && written.compare(written.size() - 5, 5, "Value") == 0)
                written += "(" + std::to_string(value.integer) + ")";
            result.tokens.push_back(written);
        }
        result.mode = Scanner::CurrentMode();
        result.line = Scanner::CurrentLine();
        return result;
    }

    Fragmora::ShaderErrors m_Errors;

private:
    StackAllocator m_Strings;
};
}
