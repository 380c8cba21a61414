// The file-backed registry: values survive in the store's file, enumeration follows the
// Windows buffer rules, and the Shell Folders key offers the user's data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "scratch_dir.h"
#include "win/registry.h"

namespace {

// Key path under the user hive that the store offers by default with a Local AppData value, unless
// defaults are turned off or the store holds the key itself.
constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Each test points the store at a file in its own scratch folder, puts XDG_DATA_HOME in that
// folder too, and unsets QB_REGISTRY_DEFAULTS. The offered Shell Folders key therefore names the
// scratch data folder.
class RegistryTest : public ::testing::Test {
protected:
    qbtest::ScratchDir dir;
    qbtest::ScopedEnv file{"QB_REGISTRY_FILE", dir / "registry"};
    qbtest::ScopedEnv data{"XDG_DATA_HOME", dir / "data"};
    qbtest::ScopedEnv defaults{"QB_REGISTRY_DEFAULTS", std::nullopt};
};

// Expects the query to succeed and answers the data up to its first null byte; the buffer starts
// zeroed, so short text comes back whole.
std::string Query(HKEY key, const char* name) {
    char data[256] = {};
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    return data;
}

TEST_F(RegistryTest, ValuesWrittenByOneKeyAreSeenByTheNextOpenCaseInsensitively) {
    HKEY key = nullptr;
    // Creating the key also creates its parents. The value set is the key's default (empty name),
    // and it holds a newline and quotes that must come back unchanged from the store.
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\App Paths\\X.api", &key), ERROR_SUCCESS);
    const std::string value = "/opt/x/X.api\nsecond \"line\"";
    // The size counts the terminating null byte.
    ASSERT_EQ(RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);

    HKEY again = nullptr;
    // A fresh handle opens the same key with every part of the path in a different case.
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "software\\test\\APP PATHS\\x.api", &again), ERROR_SUCCESS);
    EXPECT_EQ(Query(again, nullptr), value);
    RegCloseKey(again);

    HKEY other = nullptr;
    // The same path under the user hive is a different key; a failed open leaves the handle null.
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Test\\App Paths\\X.api", &other), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(other, nullptr);
}

// SetValues makes the keys it names and sets their values, under either hive, in one write; no
// values write nothing.
TEST_F(RegistryTest, SetValuesMakesTheKeysItNamesAndWritesNothingForNoValues) {
    // An empty list succeeds and does not create the store's file.
    ASSERT_EQ(win::registry::SetValues({}), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(dir / "registry"));

    // The last two entries name one value in different case, so the later one, "/home/y", is the
    // value that stays.
    ASSERT_EQ(win::registry::SetValues({{HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\X.api", "", "/opt/x"},
                                        {HKEY_CURRENT_USER, "Software\\Test", "Path", "/home/x"},
                                        {HKEY_CURRENT_USER, "software\\test", "path", "/home/y"}}),
              ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "software\\test\\x.api", &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, ""), "/opt/x");
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Test", &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "Path"), "/home/y");
    RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationEndsWithNoMoreItemsAndRefusesValuesThatDoNotFit) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Enum", &key), ERROR_SUCCESS);
    const std::string longData(300, 'x');
    // "ab" is 3 bytes with its null; the long value is 301 bytes, more than the 255-byte data
    // buffer below.
    RegSetValueExA(key, "short", 0, REG_SZ, reinterpret_cast<const BYTE*>("ab"), 3);
    RegSetValueExA(key, "long", 0, REG_SZ, reinterpret_cast<const BYTE*>(longData.c_str()), 301);

    char name[255];
    BYTE data[255];
    DWORD nameSize = sizeof name, dataSize = sizeof data;
    // The answered name size is 5, the length of "short" without its null, while the data size of
    // 3 includes the null.
    ASSERT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, data, &dataSize), ERROR_SUCCESS);
    EXPECT_STREQ(name, "short");
    EXPECT_EQ(nameSize, 5u);
    EXPECT_EQ(dataSize, 3u);
    // Each call writes the sizes back, so they are reset to the buffer sizes before every call.
    nameSize = sizeof name, dataSize = sizeof data;
    // The 301-byte value does not fit the 255-byte buffer, so it is refused rather than cut short.
    EXPECT_EQ(RegEnumValueA(key, 1, name, &nameSize, nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
    nameSize = sizeof name, dataSize = sizeof data;
    // Index 2 is past the two values.
    EXPECT_EQ(RegEnumValueA(key, 2, name, &nameSize, nullptr, nullptr, data, &dataSize), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ShellFoldersOffersTheUserDataFolderUnlessTheStoreHasOneOrDefaultsAreOff) {
    HKEY key = nullptr;
    // The store has no such key, so the offered one names XDG_DATA_HOME.
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, kShellFolders, &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "Local AppData"), dir / "data");
    RegCloseKey(key);

    {
        // A QB_REGISTRY_DEFAULTS value of "0" withdraws the offered key.
        qbtest::ScopedEnv off("QB_REGISTRY_DEFAULTS", "0");
        EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, kShellFolders, &key), ERROR_FILE_NOT_FOUND);
    }

    // A value written to the store wins over the offered one; "/elsewhere" is 11 bytes with its
    // null.
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kShellFolders, &key), ERROR_SUCCESS);
    RegSetValueExA(key, "Local AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>("/elsewhere"), 11);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, kShellFolders, &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "Local AppData"), "/elsewhere");
    RegCloseKey(key);
}

TEST_F(RegistryTest, AStoreWithJunkLinesKeepsItsValidEntries) {
    // Junk lines come before a well-formed key section and its value, and the open and query must
    // still find that value.
    qbtest::WriteFileBytes(dir / "registry",
                           std::string("garbage\n\x01\x02[broken\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"1\"\nno=quote\n", 48));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "K", &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "a"), "1");
    RegCloseKey(key);
}

}  // namespace
