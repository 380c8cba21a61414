// File calls, the write-access test and the path forms.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "file_bytes.h"
#include "scratch_dir.h"
#include "win/file_system.h"
#include "win/path_style.h"
#include "win/write_access.h"

namespace {

TEST(FileSystem, TempPathEndsWithSeparatorAndReportsTheSizeItNeeds) {
    qbtest::ScopedEnv tmp("TMPDIR", "/var/tmp");
    char buffer[MAX_PATH];
    EXPECT_EQ(GetTempPathA(MAX_PATH, buffer), 9u);
    EXPECT_STREQ(buffer, "/var/tmp/");
    char small[4] = "abc";
    EXPECT_EQ(GetTempPathA(sizeof small, small), 10u);
    EXPECT_STREQ(small, "abc");
}

TEST(FileSystem, CreateDeleteAndAttributes) {
    qbtest::ScratchDir dir;
    const std::string folder = dir / "one";
    EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(folder.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA((dir / "missing/two").c_str(), nullptr));
    EXPECT_EQ(GetFileAttributesA(folder.c_str()), FILE_ATTRIBUTE_DIRECTORY);

    const std::string file = folder + "/f.txt";
    qbtest::WriteFileBytes(file, "x");
    EXPECT_NE(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(DeleteFileA(folder.c_str()));
    EXPECT_TRUE(DeleteFileA(file.c_str()));
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FileSystem, NeverDeletesTheNullDevice) {
    EXPECT_FALSE(DeleteFileA("/dev/null"));
    struct stat st {};
    EXPECT_EQ(stat("/dev/null", &st), 0);
}

TEST(WriteAccess, WritableFolderMissingFolderFileAndDeniedFolder) {
    qbtest::ScratchDir dir;
    EXPECT_TRUE(HasDirectoryWriteAccess(dir.path().c_str()));
    EXPECT_FALSE(HasDirectoryWriteAccess((dir / "missing").c_str()));
    EXPECT_FALSE(HasDirectoryWriteAccess(""));
    qbtest::WriteFileBytes(dir / "file", "x");
    EXPECT_FALSE(HasDirectoryWriteAccess((dir / "file").c_str()));

    win::testing::SetWriteDenied(dir.path() + "/", true);
    EXPECT_FALSE(HasDirectoryWriteAccess(dir.path().c_str()));
    win::testing::SetWriteDenied(dir.path(), false);
    EXPECT_TRUE(HasDirectoryWriteAccess(dir.path().c_str()));

    qbtest::ScopedEnv deny("QB_DENY_WRITE", "/nowhere:" + dir.path());
    EXPECT_FALSE(HasDirectoryWriteAccess(dir.path().c_str()));
}

TEST(PathStyle, RootsAndNetworkPathsInBothForms) {
    using win::paths::PathStyle;
    {
        win::paths::ScopedStyle windows(PathStyle::Windows);
        EXPECT_EQ(win::paths::Native("\\a\\b"), "\\a\\b");
        EXPECT_EQ(win::paths::RootLength(), 3);
        EXPECT_EQ(win::paths::IndexAfterRoot("D:\\out\\a.txt"), 3);
        EXPECT_EQ(win::paths::IndexAfterRoot("reports\\a.txt"), -1);
        EXPECT_TRUE(win::paths::IsNetworkPath("\\\\srv\\share"));
    }
    EXPECT_EQ(win::paths::Native("\\a\\b"), "/a/b");
    EXPECT_EQ(win::paths::RootLength(), 1);
    EXPECT_EQ(win::paths::IndexAfterRoot("/out/a.txt"), 1);
    EXPECT_EQ(win::paths::IndexAfterRoot("C:/out"), -1);
    EXPECT_FALSE(win::paths::IsNetworkPath("//srv/share"));
}

}  // namespace
