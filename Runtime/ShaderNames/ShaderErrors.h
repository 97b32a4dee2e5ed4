#pragma once
// The errors and warnings of one shader text's scan, parse and conversion, or of one GPU program's
// creation: an ordered set, every entry once, errors before warnings, then by group, line, number
// and message. Never printed by the loader, which only asks whether it holds an error.

#include <string>
#include <vector>

namespace Fragmora
{
struct ShaderError
{
    std::string message;
    std::string detail;  // left empty by every producer; not part of the order
    std::string group;   // left empty by every producer
    int auxNumber = -1;
    int line = 0;        // 0 or -1 where no line applies
    bool warning = false;
    bool persistent = false;

    // Whether this entry comes before the other; entries neither before the other are the same.
    bool operator<(const ShaderError& other) const;
};

class ShaderErrors
{
public:
    // Records an entry; one equal to an entry already present is dropped (the earlier one stays).
    void AddError(const std::string& message, int line, bool warning, bool persistent = false);
    // True when any entry is an error; warnings alone are not.
    bool HasErrors() const;
    void ClearNonPersistent();
    void Assign(const ShaderErrors& other);

    // The entries in their order.
    const std::vector<ShaderError>& GetErrors() const { return m_Errors; }
    bool IsEmpty() const { return m_Errors.empty(); }

private:
    // Kept sorted: lists are short, and the order is what their readers walk.
    std::vector<ShaderError> m_Errors;
};
}
