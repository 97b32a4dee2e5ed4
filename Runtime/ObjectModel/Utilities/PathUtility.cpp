/*
 * Treats paths purely as text: "." and ".." are never resolved and repeated slashes inside an
 * argument stay as they are. The containment check and the splitter share one walker over
 * non-empty pieces, and the two extension functions share one search for the dot. Results are new
 * strings, so the views passed in need to live only for the call.
 */
#include "Runtime/ObjectModel/Utilities/PathUtility.h"

#include "Runtime/ObjectModel/Utilities/StringUtility.h"

namespace
{
// Calls visit(piece) for each non-empty piece between separators while it answers true; answers
// whether every piece was visited.
template <typename Visit> bool VisitPieces(std::string_view text, char separator, Visit&& visit)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start && !visit(text.substr(start, end - start)))
            return false;
        // Steps over the separator. After the last piece this is one past the text's size, which
        // ends the loop: "a//b" visits "a" at 0, skips the empty piece at 2, visits "b" at 3 and
        // stops with start at 5.
        start = end + 1;
    }
    return true;
}
}

std::string JoinPath(std::string_view a, std::string_view b)
{
    if (b.empty())
        return std::string(a);
    if (a.empty())
        return std::string(b);
    bool aEnds = a.back() == '/';
    bool bStarts = b.front() == '/';
    // "a/" and "/b" become "a/b"; the slash of a is the one kept.
    if (aEnds && bStarts)
        b.remove_prefix(1);
    std::string joined;
    joined.reserve(a.size() + b.size() + 1);
    joined.append(a);
    if (!aEnds && !bStarts)
        joined.push_back('/');
    joined.append(b);
    return joined;
}

bool IsContainedRelativePath(std::string_view relative)
{
    // A NUL is refused because a C-string file call would stop there and use a shorter name than
    // the one checked here. The walk below compares whole components, so "a..b" passes while
    // "a/../b" does not.
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string_view::npos)
        return false;
    // Component by component, without copying them.
    return VisitPieces(relative, '/', [](std::string_view component) { return component != ".."; });
}

bool JoinPathChecked(std::string_view folder, std::string_view relative, std::string& result)
{
    if (!IsContainedRelativePath(relative))
        return false;
    // The join is complete before it is assigned, so folder or relative may view result's own
    // text.
    result = JoinPath(folder, relative);
    return true;
}

std::string PathWithExtension(std::string_view path, std::string_view extension)
{
    if (extension.empty())
        return std::string(path);
    std::string result;
    result.reserve(path.size() + 1 + extension.size());
    result.append(path).append(".").append(extension);
    return result;
}

namespace
{
// The position of the '.' that starts the extension, or npos.
size_t ExtensionDot(std::string_view path)
{
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder name: in "a.b/c" the dot is at 1 and the
    // slash at 3, so there is no extension. A leading dot does count: ".rc" has the extension
    // "rc".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string_view::npos;
    return dot;
}
}

std::string PathExtension(std::string_view path)
{
    size_t dot = ExtensionDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string PathWithoutExtension(std::string_view path)
{
    // Without an extension the length is npos, which substr clamps to the whole path.
    return std::string(path.substr(0, ExtensionDot(path)));
}

std::string PathLastComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string PathParentDirectory(std::string_view path)
{
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

bool PathStartsWithFolder(std::string_view path, std::string_view folder)
{
    if (path.size() < folder.size())
        return false;
    if (CompareStringsCaseInsensitive(path.substr(0, folder.size()), folder) != 0)
        return false;
    // Rejects a mere name prefix: "Assets2/x" is not in "Assets", since '2' follows the match. The
    // order matters: the size test keeps the index in range, and the empty test guards back().
    return path.size() == folder.size() || folder.empty() || path[folder.size()] == '/' ||
           folder.back() == '/';
}

std::vector<std::string> SplitString(std::string_view text, char separator)
{
    // Counted first, so that the pieces are made in place once instead of moved at each growth.
    size_t count = 0;
    VisitPieces(text, separator, [&count](std::string_view) {
        ++count;
        return true;
    });
    std::vector<std::string> pieces;
    pieces.reserve(count);
    VisitPieces(text, separator, [&pieces](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    });
    return pieces;
}
