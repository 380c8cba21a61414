/*
 * Holds one process-wide path style, POSIX until SetStyle changes it; every function reads it to
 * pick the separator, the root form and whether a path is a network path.
 */
#include "win/path_style.h"

#include <algorithm>
#include <vector>

namespace win::paths {
namespace {
PathStyle g_style = PathStyle::Posix;
}

PathStyle CurrentStyle() { return g_style; }

void SetStyle(PathStyle style) { g_style = style; }

char Separator() { return g_style == PathStyle::Windows ? '\\' : '/'; }

std::string Native(std::string_view windowsForm) {
    std::string out(windowsForm);
    // Only POSIX style turns backslashes into slashes; in Windows style the text comes back as
    // given.
    if (g_style == PathStyle::Posix) {
        for (char& c : out)
            if (c == '\\') c = '/';
    }
    return out;
}

int RootLength() { return g_style == PathStyle::Windows ? 3 : 1; }

int IndexAfterRoot(std::string_view path) {
    if (g_style == PathStyle::Windows) {
        const auto colon = path.find(':');
        // In Windows style the root ends one past the character after the colon, so "C:\x" gives
        // 3; with no colon the path counts as unrooted.
        return colon == std::string_view::npos ? -1 : static_cast<int>(colon) + 2;
    }
    return !path.empty() && path.front() == '/' ? 1 : -1;
}

bool IsNetworkPath(std::string_view path) {
    return g_style == PathStyle::Windows && path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

std::string LexicallyResolved(std::string_view path) {
    const char separator = Separator();
    const int afterRoot = IndexAfterRoot(path);
    const std::size_t rootEnd = afterRoot >= 0
                                    ? std::min<std::size_t>(afterRoot, path.size())
                                    : std::min(path.find_first_not_of(separator), path.size());
    std::vector<std::string_view> parts;
    for (std::size_t at = rootEnd; at < path.size();) {
        const std::size_t end = std::min(path.find(separator, at), path.size());
        const std::string_view part = path.substr(at, end - at);
        // A ".." removes the part before it; one with nothing to remove is kept in a relative path
        // and dropped after a root, so "/../a" gives "/a" and "../x/.." gives "..".
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (!(part.empty() || part == "." || (part == ".." && rootEnd > 0)))
            parts.push_back(part);
        at = end + 1;
    }
    std::string resolved(path.substr(0, rootEnd));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) resolved += separator;
        resolved += parts[i];
    }
    return resolved;
}

}  // namespace win::paths
