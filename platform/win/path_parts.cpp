/*
 * Splits POSIX paths with std::filesystem, replacing a bare name's empty parent with ".".
 */
#include "win/path_parts.h"

#include <filesystem>

namespace win::paths {

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder;
}

std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename(); }

}  // namespace win::paths
