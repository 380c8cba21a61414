// Folder rules: the VirtualStore twin of a path, the VirtualStore base, folder chains and the
// temporary folder, with the Windows examples as written and their POSIX twins.
#include "engine/folders.h"

#include <gtest/gtest.h>

#include <string>

#include "file_bytes.h"
#include "scratch_dir.h"
#include "store_reset.h"
#include "win/file_system.h"
#include "win/path_style.h"
#include "win/registry.h"
#include "win/write_access.h"

namespace {

using win::paths::PathStyle;
using win::paths::ScopedStyle;

// Each test starts from reset global stores, with the registry kept in a file in its own scratch
// folder. TearDown drops the current directory override and empties g_strVirtualStore, so neither
// carries over into the next test.
class FoldersTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetGlobalStores(); }
    void TearDown() override {
        win::testing::SetCurrentDirectoryOverride(nullptr);
        g_strVirtualStore.Empty();
    }
    qbtest::ScratchDir dir;
    // Registry reads and writes go to this file, so the values a test sets last only as long as
    // its scratch folder.
    qbtest::ScopedEnv registry{"QB_REGISTRY_FILE", dir / "registry"};
    qbtest::ScopedEnv defaults{"QB_REGISTRY_DEFAULTS", std::nullopt};

    // Writes the folder as the REG_SZ value "Local AppData" of the Shell Folders key, the value
    // the VirtualStore base is built from. An ASSERT in this void helper ends only the helper, not
    // the test.
    void SetLocalAppData(const std::string& folder) {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyA(HKEY_CURRENT_USER,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          &key),
            ERROR_SUCCESS);
        // The byte count adds one so that the terminating NUL is stored with the string.
        RegSetValueExA(key, "Local AppData", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>(folder.size() + 1));
        RegCloseKey(key);
    }
};

// currentDirectory is installed before each lookup, and twin is the expected result with the base
// taken off its front.
struct TwinCase {
    const char* currentDirectory;
    const char* path;
    const char* twin;
};

// Traced from the cases, the drive and its colon are dropped, so "D:\out\a.txt" gives base +
// "\out\a.txt". A UNC path is appended whole after a separator, which gives three backslashes. A
// relative path is joined to the current directory without its drive, so a root current directory,
// or a path that starts with a separator, yields a doubled backslash.
TEST_F(FoldersTest, TwinsInTheWindowsForm) {
    ScopedStyle windows(PathStyle::Windows);
    g_strVirtualStore = "C:\\Users\\u\\AppData\\Local\\VirtualStore";
    const std::string base = g_strVirtualStore.str();
    const TwinCase cases[] = {
        {"C:\\Work", "C:\\Program Files\\Kestrova Software\\Quirebreak\\in.pdf_report.txt",
         "\\Program Files\\Kestrova Software\\Quirebreak\\in.pdf_report.txt"},
        {"C:\\Work", "D:\\out\\a.txt", "\\out\\a.txt"},
        {"C:\\Work", "\\\\srv\\share\\a.txt", "\\\\\\srv\\share\\a.txt"},
        {"C:\\Work", "reports\\a.txt", "\\Work\\reports\\a.txt"},
        {"C:\\", "reports\\a.txt", "\\\\reports\\a.txt"},
        {"C:\\Work", "\\data\\a.txt", "\\Work\\\\data\\a.txt"},
    };
    for (const TwinCase& c : cases) {
        win::testing::SetCurrentDirectoryOverride(c.currentDirectory);
        // exists starts at 5, a value the function never gives, so each check proves it was
        // written: -1 means the twin is not on disk.
        int exists = 5;
        EXPECT_EQ(GetVirtualStorePath(c.path, exists).str(), base + c.twin) << c.path;
        EXPECT_EQ(exists, -1) << c.path;
    }
    // A network current directory has no drive: relative paths get no twin.
    win::testing::SetCurrentDirectoryOverride("\\\\srv\\share");
    int exists = 5;
    EXPECT_EQ(GetVirtualStorePath("reports\\a.txt", exists).str(), "");
    EXPECT_EQ(exists, -1);
}

TEST_F(FoldersTest, TwinsInThePosixFormAndTheExistenceTest) {
    g_strVirtualStore = (dir / "VirtualStore").c_str();
    const std::string base = g_strVirtualStore.str();
    const TwinCase cases[] = {
        {"/work", "/opt/Kestrova Software/Quirebreak/in.pdf_report.txt",
         "/opt/Kestrova Software/Quirebreak/in.pdf_report.txt"},
        {"/work", "//srv/share/a.txt", "//srv/share/a.txt"},  // "//" is no network path
        {"/work", "reports/a.txt", "/work/reports/a.txt"},
        {"/", "reports/a.txt", "//reports/a.txt"},
    };
    for (const TwinCase& c : cases) {
        win::testing::SetCurrentDirectoryOverride(c.currentDirectory);
        int exists = 5;
        EXPECT_EQ(GetVirtualStorePath(c.path, exists).str(), base + c.twin) << c.path;
        EXPECT_EQ(exists, -1);
    }
    // Once the twin of /out/a.txt exists, the same lookup reports 0, which shows that -1 means
    // only that the twin is missing.
    CreateFolderChain(base + "/out");
    qbtest::WriteFileBytes(base + "/out/a.txt", "x");
    int exists = 5;
    EXPECT_EQ(GetVirtualStorePath("/out/a.txt", exists).str(), base + "/out/a.txt");
    EXPECT_EQ(exists, 0);
}

// With an empty base no path is formed and exists becomes -99, a value apart from the -1 of a
// missing twin.
TEST_F(FoldersTest, NoBaseMeansNoTwinAndNoTest) {
    int exists = 5;
    EXPECT_EQ(GetVirtualStorePath("/out/a.txt", exists).str(), "");
    EXPECT_EQ(exists, -99);
}

// InitVirtualStoreBase keeps a base it already has while the current directory is writable. With
// write denied, it rebuilds the base from Local AppData plus "/VirtualStore".
TEST_F(FoldersTest, BaseIsRecomputedOnlyWhenTheCurrentDirectoryIsNotWritable) {
    qbtest::ScratchDir work;
    win::testing::SetCurrentDirectoryOverride(work.path().c_str());
    SetLocalAppData("/data/u");
    g_strVirtualStore = "/kept";
    InitVirtualStoreBase();
    EXPECT_EQ(g_strVirtualStore.str(), "/kept");

    win::testing::SetWriteDenied(work.path(), true);
    InitVirtualStoreBase();
    // Write access is restored right after the call, before any check can end the test.
    win::testing::SetWriteDenied(work.path(), false);
    EXPECT_EQ(g_strVirtualStore.str(), "/data/u/VirtualStore");

    // A current directory longer than the 255 characters it is read into counts as unknown and
    // so as not writable.
    g_strVirtualStore = "/kept";
    // A single name of 300 characters pushes the path past 255.
    const std::string longFolder = work.path() + "/" + std::string(300, 'd');
    win::testing::SetCurrentDirectoryOverride(longFolder.c_str());
    InitVirtualStoreBase();
    EXPECT_EQ(g_strVirtualStore.str(), "/data/u/VirtualStore");
}

// The base is the Local AppData value plus a separator and "VirtualStore", and a trailing
// separator in the value is not merged, so it doubles. With the registry empty and defaults off
// (QB_REGISTRY_DEFAULTS "0"), only the separator and "VirtualStore" remain. In POSIX form, an
// empty registry with defaults on falls back to XDG_DATA_HOME.
TEST_F(FoldersTest, BaseFromTheRegistryInBothForms) {
    {
        ScopedStyle windows(PathStyle::Windows);
        SetLocalAppData("C:\\Users\\u\\AppData\\Local");
        EXPECT_EQ(VirtualStoreBaseFromRegistry().str(),
                  "C:\\Users\\u\\AppData\\Local\\VirtualStore");
        SetLocalAppData("C:\\Users\\u\\AppData\\Local\\");
        EXPECT_EQ(VirtualStoreBaseFromRegistry().str(),
                  "C:\\Users\\u\\AppData\\Local\\\\VirtualStore");
        qbtest::ScopedEnv off("QB_REGISTRY_DEFAULTS", "0");
        // Nothing writes to this registry file, so Local AppData has no value.
        qbtest::ScopedEnv empty("QB_REGISTRY_FILE", dir / "empty-registry");
        EXPECT_EQ(VirtualStoreBaseFromRegistry().str(), "\\VirtualStore");
    }
    {
        qbtest::ScopedEnv empty("QB_REGISTRY_FILE", dir / "empty-registry");
        qbtest::ScopedEnv data("XDG_DATA_HOME", dir / "data");
        EXPECT_EQ(VirtualStoreBaseFromRegistry().str(), dir / "data/VirtualStore");
        qbtest::ScopedEnv off("QB_REGISTRY_DEFAULTS", "0");
        EXPECT_EQ(VirtualStoreBaseFromRegistry().str(), "/VirtualStore");
    }
}

// Each ancestor below the root is listed, shortest first. A trailing separator adds no empty
// entry, and a bare root gives none.
TEST_F(FoldersTest, FolderChainsSkipTheRoot) {
    {
        ScopedStyle windows(PathStyle::Windows);
        const std::vector<std::string> chain = {"C:\\a", "C:\\a\\b"};
        EXPECT_EQ(FolderChainOf("C:\\a\\b"), chain);
        EXPECT_EQ(FolderChainOf("C:\\a\\b\\"), chain);
        EXPECT_TRUE(FolderChainOf("C:\\").empty());
    }
    EXPECT_TRUE(FolderChainOf("/").empty());
    EXPECT_EQ(FolderChainOf("/a/b/"), (std::vector<std::string>{"/a", "/a/b"}));

    // CreateFolderChain makes every missing level, three here, one of them with a space in its
    // name.
    CreateFolderChain((dir / "x/y z/w").c_str());
    EXPECT_EQ(GetFileAttributesA((dir / "x/y z/w").c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

// TMPDIR is returned with a "/" appended. With TMPDIR unset, the folder comes from XDG_CACHE_HOME,
// here over 300 bytes long, and a path that does not fit yields an empty string rather than a cut
// one.
TEST_F(FoldersTest, TemporaryFolderKeepsItsSeparatorAndIsEmptyWhenItDoesNotFit) {
    {
        qbtest::ScopedEnv tmp("TMPDIR", dir.path());
        EXPECT_EQ(GetTempFolder().str(), dir.path() + "/");
    }
    // The user's own temporary folder, in a cache folder whose path does not fit.
    qbtest::ScopedEnv tmp("TMPDIR", std::nullopt);
    qbtest::ScopedEnv cache("XDG_CACHE_HOME",
                            dir / (std::string(150, 'c') + "/" + std::string(150, 'c')));
    EXPECT_EQ(GetTempFolder().str(), "");
}

}  // namespace
