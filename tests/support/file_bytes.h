// Test support: whole-file reads and writes as bytes, for golden-file comparisons.
#pragma once

#include <string>

namespace qbtest {

// The file's bytes; throws std::runtime_error naming the file when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Path of a file under the source tree's tests/data folder.
std::string TestDataPath(const std::string& name);

}  // namespace qbtest
