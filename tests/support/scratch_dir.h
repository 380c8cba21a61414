// Test support: a scratch folder removed with everything in it when the test ends, and a
// scoped environment variable that restores the old value.
#pragma once

#include <optional>
#include <string>

namespace qbtest {

class ScratchDir {
  public:
    ScratchDir();
    // A scratch folder inside `parent` instead of the temporary folder of the moment.
    explicit ScratchDir(const std::string& parent);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string operator/(const std::string& name) const;

  private:
    std::string path_;
};

class ScopedEnv {
  public:
    // value == nullopt unsets the variable for the scope.
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace qbtest
