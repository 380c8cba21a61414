#include "win/path_style.h"

namespace win::paths {
namespace {
PathStyle g_style = PathStyle::Posix;
}

PathStyle CurrentStyle() { return g_style; }

void SetStyle(PathStyle style) { g_style = style; }

char Separator() { return g_style == PathStyle::Windows ? '\\' : '/'; }

std::string Native(std::string_view windowsForm) {
    std::string out(windowsForm);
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
        return colon == std::string_view::npos ? -1 : static_cast<int>(colon) + 2;
    }
    return !path.empty() && path.front() == '/' ? 1 : -1;
}

bool IsNetworkPath(std::string_view path) {
    return g_style == PathStyle::Windows && path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

}  // namespace win::paths
