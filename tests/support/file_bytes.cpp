/*
 * Reads and writes whole files as bytes through binary fstreams. Also builds paths under the
 * source or build tree, taken from an environment variable or else the directory compiled in.
 * MaskedReport rewrites report text so that two runs compare equal.
 */
#include "file_bytes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace qbtest {

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << bytes;
    // Checked again after the insertion, because the open can succeed while the write itself
    // fails.
    if (!out) throw std::runtime_error("write failed for " + path);
}

std::string SourcePath(const std::string& relative) {
    const char* root = std::getenv("QB_SOURCE_DIR");
    return std::string(root ? root : QB_TEST_SOURCE_DIR) + "/" + relative;
}

std::string BuildTreePath(const std::string& relative) {
    const char* root = std::getenv("QB_BINARY_DIR");
    const std::filesystem::path path =
        std::filesystem::path(root ? root : QB_TEST_BINARY_DIR) / relative;
    // Makes the parent folders first so the caller can open the path straight away;
    // std::filesystem throws if this fails.
    std::filesystem::create_directories(path.parent_path());
    return path.string();
}

std::string TestDataPath(const std::string& name) { return SourcePath("tests/data/" + name); }

std::string MaskedReport(std::string text, const std::string& folder) {
    // Masked by digit pattern alone: "12/31/99" becomes "MM/DD/YY" and "23:59:59" becomes
    // "HH:MM:SS".
    text = std::regex_replace(text, std::regex("\\d\\d/\\d\\d/\\d\\d"), "MM/DD/YY");
    text = std::regex_replace(text, std::regex("\\d\\d:\\d\\d:\\d\\d"), "HH:MM:SS");
    std::string::size_type at;
    while ((at = text.find(folder)) != std::string::npos) text.replace(at, folder.size(), "<dir>");
    // Only spaces before a CRLF are stripped, so a line ending in a bare newline keeps its
    // padding.
    return std::regex_replace(text, std::regex(" +\r\n"), "\r\n");
}

}  // namespace qbtest
