// Shader error lists.

#include "Runtime/ShaderNames/ShaderErrors.h"

#include <algorithm>
#include <tuple>

namespace Fragmora
{
// The comparison behind both the sort order and the duplicate test. As false sorts before true,
// errors (warning false) come first. Neither detail nor persistent is compared, so entries that
// differ only there count as the same.
bool ShaderError::operator<(const ShaderError& other) const
{
    return std::forward_as_tuple(warning, group, line, auxNumber, message) <
           std::forward_as_tuple(other.warning, other.group, other.line, other.auxNumber, other.message);
}

void ShaderErrors::AddError(const std::string& message, int line, bool warning, bool persistent)
{
    ShaderError entry;
    entry.message = message;
    entry.line = line;
    entry.warning = warning;
    entry.persistent = persistent;
    const auto position = std::lower_bound(m_Errors.begin(), m_Errors.end(), entry);
    // The search stops at the first entry not before the new one, so if the new one is not before
    // it either, the two are equal. The stored entry keeps its own persistent flag.
    if (position != m_Errors.end() && !(entry < *position))
        return;
    m_Errors.insert(position, std::move(entry));
}

bool ShaderErrors::HasErrors() const
{
    // Errors sort first.
    return !m_Errors.empty() && !m_Errors.front().warning;
}

void ShaderErrors::ClearNonPersistent()
{
    // The entries left keep their relative order, so the list is still sorted.
    m_Errors.erase(std::remove_if(m_Errors.begin(), m_Errors.end(),
                                  [](const ShaderError& entry) { return !entry.persistent; }),
                   m_Errors.end());
}

void ShaderErrors::Assign(const ShaderErrors& other)
{
    if (this != &other)
        m_Errors = other.m_Errors;
}
}
