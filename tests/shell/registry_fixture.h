// Test support for the shell: a registry of the test's own (a scratch store file, no supplied
// defaults) and the two entries the main command reads, the plug-in's App Paths value and the
// user's "Local AppData" folder.
#pragma once

#include <string>

#include "scratch_dir.h"

namespace qbtest {

class TestRegistry {
  public:
    TestRegistry();
    ~TestRegistry();
    TestRegistry(const TestRegistry&) = delete;
    TestRegistry& operator=(const TestRegistry&) = delete;

    // Empties the registry.
    void Clear();
    // The first (only) value of the App Paths key.
    void SetAppPath(const std::string& value);
    // The App Paths key with no value in it.
    void CreateEmptyAppPathsKey();
    void SetLocalAppData(const std::string& folder);
    // Another value of the Shell Folders key, before "Local AppData" in the enumeration.
    void SetShellFolder(const std::string& name, const std::string& folder);

  private:
    ScratchDir dir_;
    ScopedEnv file_;
};

}  // namespace qbtest
