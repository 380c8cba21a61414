/*
 * ScratchDir creates a uniquely named folder with mkdtemp under a parent, by default the system
 * temporary folder, and removes it recursively when destroyed. ScopedEnv records a variable's old
 * value, then sets or unsets the variable. On destruction it restores the old value, or unsets the
 * variable if it had none.
 */
#include "scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace qbtest {

ScratchDir::ScratchDir() : ScratchDir(std::filesystem::temp_directory_path().string()) {}

ScratchDir::ScratchDir(const std::string& parent) {
    std::string pattern = (std::filesystem::path(parent) / "qbtest-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which is why it gets the pattern's own buffer.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create scratch folder " + pattern);
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // Owner rights are added back first, so a folder a test made unwritable can still be removed;
    // errors are ignored here.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::operator/(const std::string& name) const { return path_ + "/" + name; }

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value)
        setenv(name_.c_str(), value->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

}  // namespace qbtest
