// The PDF files of a folder, for the bench tools' re-read of a split's outputs.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace qbbench {

// The paths of the folder's files whose names end in ".pdf", sorted.
inline std::vector<std::string> pdfFilesIn(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".pdf") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace qbbench
