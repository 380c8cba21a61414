// Where the dialog tests save their screenshots: tests/dialogs/ in the build tree.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qbtest {

inline std::string DialogScreenshotPath(const std::string& name) {
    const char* binary = std::getenv("QB_BINARY_DIR");
    const auto folder = std::filesystem::path(binary ? binary : ".") / "tests" / "dialogs";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

}  // namespace qbtest
