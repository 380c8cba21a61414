#include "file_bytes.h"

#include <cstdlib>
#include <fstream>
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
    if (!out) throw std::runtime_error("write failed for " + path);
}

std::string TestDataPath(const std::string& name) {
    const char* root = std::getenv("QB_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/data/" + name;
}

}  // namespace qbtest
