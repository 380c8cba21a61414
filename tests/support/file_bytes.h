// Test support: whole-file reads and writes as bytes, for golden-file comparisons.
#pragma once

#include <string>

namespace qbtest {

// The file's bytes; throws std::runtime_error naming the file when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Path of a file under the source tree ($QB_SOURCE_DIR, else the tree this was built from), so
// that a test binary finds its data from any working folder.
std::string SourcePath(const std::string& relative);
// Path of a file under the build tree ($QB_BINARY_DIR, else the tree this was built from), with
// its folder made: where tests keep what they leave for a person to look at (screenshots), so
// that a run from any working folder writes nothing there.
std::string BuildTreePath(const std::string& relative);
// Path of a file under the source tree's tests/data folder.
std::string TestDataPath(const std::string& name);
// A report's text with what changes from run to run masked: dates as MM/DD/YY, times as
// HH:MM:SS, every occurrence of folder as <dir>, and without the spaces that pad a line's end
// (their number follows the folder's length).
std::string MaskedReport(std::string text, const std::string& folder);

}  // namespace qbtest
