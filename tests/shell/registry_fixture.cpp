/*
 * Gives each test a registry kept in a file of its own. The constructor builds file_ from the
 * setting name QB_REGISTRY_FILE and a "registry" path under dir_, then turns the registry defaults
 * off; the destructor turns them back on. Clear deletes that file, so the next write starts from
 * an empty registry. The setters write string values through the registry calls, under the App
 * Paths key for the module or the current user's Shell Folders key.
 */
#include "registry_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "win/registry.h"

namespace qbtest {
namespace {

constexpr const char* kAppPathsKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quirebreak.api";
constexpr const char* kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Creates the key if needed and stores the data as a REG_SZ whose size counts the terminating
// zero. An ASSERT inside a void helper only returns from the helper, but the test is still marked
// failed.
void SetValue(HKEY hive, const char* keyPath, const char* name, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(hive, keyPath, &key), ERROR_SUCCESS) << keyPath;
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>(data.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace

TestRegistry::TestRegistry() : file_("QB_REGISTRY_FILE", dir_ / "registry") {
    win::testing::SetRegistryDefaults(false);
}

TestRegistry::~TestRegistry() { win::testing::SetRegistryDefaults(true); }

// The result of std::remove is ignored, so clearing an already empty registry does no harm.
void TestRegistry::Clear() { std::remove((dir_ / "registry").c_str()); }

void TestRegistry::SetAppPath(const std::string& value) {
    // The empty value name writes the key's default value, which is where the App Paths path is
    // read from.
    SetValue(HKEY_LOCAL_MACHINE, kAppPathsKey, "", value);
}

// Leaves the key with no default value, so a read finds the key but no value in it.
void TestRegistry::CreateEmptyAppPathsKey() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kAppPathsKey, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

void TestRegistry::SetLocalAppData(const std::string& folder) {
    SetValue(HKEY_CURRENT_USER, kShellFoldersKey, "Local AppData", folder);
}

void TestRegistry::SetShellFolder(const std::string& name, const std::string& folder) {
    SetValue(HKEY_CURRENT_USER, kShellFoldersKey, name.c_str(), folder);
}

}  // namespace qbtest
