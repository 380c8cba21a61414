// File calls, the write-access test and the path forms.
#include "win/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "file_bytes.h"
#include "scratch_dir.h"
#include "win/path_style.h"
#include "win/temp_folder.h"
#include "win/user_folders.h"
#include "win/write_access.h"

namespace {

// The temporary folder is the user's own: $TMPDIR only when no one else may read, write or enter
// it, else a 0700 folder in the user's cache folder.
TEST(TempFolder, TmpdirWhenPrivateElseAFolderOfTheUsersOwn) {
    qbtest::ScratchDir dir;
    qbtest::ScopedEnv cache("XDG_CACHE_HOME", dir / "cache");
    // This is the fallback folder under XDG_CACHE_HOME, with the trailing separator that
    // PrivateTemporaryFolder answers.
    const std::string own = dir / "cache/quirebreak/tmp/";
    const std::string mine = dir / "mine", open = dir / "open", readable = dir / "readable",
                      enterable = dir / "enterable", sticky = dir / "sticky";
    ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    // Each folder is made 0700 and then chmod'ed, because mkdir's mode is reduced by the umask and
    // chmod's is not.
    ASSERT_EQ(chmod(open.c_str(), 0775), 0);
    ASSERT_EQ(mkdir(readable.c_str(), 0700), 0);
    ASSERT_EQ(chmod(readable.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(enterable.c_str(), 0700), 0);
    ASSERT_EQ(chmod(enterable.c_str(), 0710), 0);
    ASSERT_EQ(mkdir(sticky.c_str(), 0700), 0);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    qbtest::WriteFileBytes(dir / "file", "x");
    // Only a folder of mode 0700 qualifies, with or without a trailing slash. Every other case
    // falls back to the cache folder: a group or other bit (even execute alone), /tmp, a missing
    // path, a regular file, a relative path, or no TMPDIR.
    const struct {
        std::optional<std::string> tmpdir;
        std::string folder;
    } cases[] = {
        {mine, mine + "/"}, {mine + "/", mine + "/"}, {open, own},
        {readable, own},    {enterable, own},         {sticky, own},
        {"/tmp", own},      {dir / "missing", own},   {dir / "file", own},
        {"relative", own},  {std::nullopt, own},
    };
    for (const auto& c : cases) {
        // TMPDIR is set or unset for one iteration only.
        qbtest::ScopedEnv tmp("TMPDIR", c.tmpdir);
        EXPECT_EQ(win::folders::PrivateTemporaryFolder(), c.folder) << c.tmpdir.value_or("unset");
    }
    // The fallback folder made by the calls above must have mode 0700.
    struct stat info {};
    ASSERT_EQ(stat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder of another user is not private to this one, even when closed to the rest.
    if (geteuid() == 0) {
        // Only root may chown; owner 65534 differs from root's own, so the folder no longer
        // belongs to this user.
        ASSERT_EQ(chown(mine.c_str(), 65534, 65534), 0);
        qbtest::ScopedEnv tmp("TMPDIR", mine);
        EXPECT_EQ(win::folders::PrivateTemporaryFolder(), own);
    }
}

TEST(TempFolder, TheOwnFolderIsTightenedAndNeverTakenFromALink) {
    qbtest::ScratchDir dir;
    qbtest::ScopedEnv tmp("TMPDIR", std::nullopt);
    qbtest::ScopedEnv cache("XDG_CACHE_HOME", dir / "cache");
    const std::string own = dir / "cache/quirebreak/tmp";
    // EnsureFolder and the chmod leave the folder at 0777; the next call must narrow it back to
    // 0700.
    ASSERT_TRUE(win::folders::EnsureFolder(own, 0777));
    chmod(own.c_str(), 0777);
    EXPECT_EQ(win::folders::PrivateTemporaryFolder(), own + "/");
    struct stat info {};
    ASSERT_EQ(stat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ASSERT_EQ(rmdir(own.c_str()), 0);
    // Once the folder is replaced by a symbolic link, PrivateTemporaryFolder answers empty, and
    // GetTempPathA then answers 0.
    ASSERT_EQ(symlink(dir.path().c_str(), own.c_str()), 0);
    EXPECT_EQ(win::folders::PrivateTemporaryFolder(), "");
    char buffer[MAX_PATH] = "unchanged";
    EXPECT_EQ(GetTempPathA(MAX_PATH, buffer), 0u);
}

TEST(FileSystem, TempPathEndsWithSeparatorAndReportsTheSizeItNeeds) {
    qbtest::ScratchDir dir;
    qbtest::ScopedEnv tmp("TMPDIR", dir.path());
    const std::string folder = dir.path() + "/";
    char buffer[MAX_PATH];
    // On success it answers the length without the null. With a 4-byte buffer it answers the size
    // needed including the null and leaves the buffer as it was: a 19-character folder gives 19,
    // then 20.
    EXPECT_EQ(GetTempPathA(MAX_PATH, buffer), folder.size());
    EXPECT_EQ(buffer, folder);
    char small[4] = "abc";
    EXPECT_EQ(GetTempPathA(sizeof small, small), folder.size() + 1);
    EXPECT_STREQ(small, "abc");
}

TEST(FileSystem, CreateDeleteAndAttributes) {
    qbtest::ScratchDir dir;
    const std::string folder = dir / "one";
    EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    // Creating an existing folder fails, and so does creating one whose parent is missing, since
    // no parents are made.
    EXPECT_FALSE(CreateDirectoryA(folder.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA((dir / "missing/two").c_str(), nullptr));
    // A plain folder's attributes are exactly FILE_ATTRIBUTE_DIRECTORY, with no other bits.
    EXPECT_EQ(GetFileAttributesA(folder.c_str()), FILE_ATTRIBUTE_DIRECTORY);

    const std::string file = folder + "/f.txt";
    qbtest::WriteFileBytes(file, "x");
    EXPECT_NE(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    // DeleteFileA refuses to delete a folder.
    EXPECT_FALSE(DeleteFileA(folder.c_str()));
    EXPECT_TRUE(DeleteFileA(file.c_str()));
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FileSystem, NeverDeletesTheNullDevice) {
    // The stat afterwards shows the null device is still there.
    EXPECT_FALSE(DeleteFileA("/dev/null"));
    struct stat st {};
    EXPECT_EQ(stat("/dev/null", &st), 0);
}

TEST(WriteAccess, WritableFolderMissingFolderFileAndDeniedFolder) {
    qbtest::ScratchDir dir;
    // A missing path, an empty string and a regular file all answer false.
    EXPECT_TRUE(HasDirectoryWriteAccess(dir.path().c_str()));
    EXPECT_FALSE(HasDirectoryWriteAccess((dir / "missing").c_str()));
    EXPECT_FALSE(HasDirectoryWriteAccess(""));
    qbtest::WriteFileBytes(dir / "file", "x");
    EXPECT_FALSE(HasDirectoryWriteAccess((dir / "file").c_str()));

    // A denial set with a trailing slash applies to the path without one, and clearing it without
    // the slash lifts it.
    win::testing::SetWriteDenied(dir.path() + "/", true);
    EXPECT_FALSE(HasDirectoryWriteAccess(dir.path().c_str()));
    win::testing::SetWriteDenied(dir.path(), false);
    EXPECT_TRUE(HasDirectoryWriteAccess(dir.path().c_str()));

    // QB_DENY_WRITE holds a colon-separated list; the matching second entry is enough to deny the
    // folder.
    qbtest::ScopedEnv deny("QB_DENY_WRITE", "/nowhere:" + dir.path());
    EXPECT_FALSE(HasDirectoryWriteAccess(dir.path().c_str()));
}

TEST(PathStyle, RootsAndNetworkPathsInBothForms) {
    using win::paths::PathStyle;
    {
        // In the Windows style the root is a drive plus a separator, three characters as in "D:\";
        // a relative path answers -1.
        win::paths::ScopedStyle windows(PathStyle::Windows);
        EXPECT_EQ(win::paths::Native("\\a\\b"), "\\a\\b");
        EXPECT_EQ(win::paths::RootLength(), 3);
        EXPECT_EQ(win::paths::IndexAfterRoot("D:\\out\\a.txt"), 3);
        EXPECT_EQ(win::paths::IndexAfterRoot("reports\\a.txt"), -1);
        EXPECT_TRUE(win::paths::IsNetworkPath("\\\\srv\\share"));
    }
    // Back outside the scope, backslashes become slashes, the root is the single "/", a drive
    // letter is no root, and a doubled slash is no network path.
    EXPECT_EQ(win::paths::Native("\\a\\b"), "/a/b");
    EXPECT_EQ(win::paths::RootLength(), 1);
    EXPECT_EQ(win::paths::IndexAfterRoot("/out/a.txt"), 1);
    EXPECT_EQ(win::paths::IndexAfterRoot("C:/out"), -1);
    EXPECT_FALSE(win::paths::IsNetworkPath("//srv/share"));
}

TEST(PathStyle, LexicallyResolvedPaths) {
    using win::paths::LexicallyResolved;
    // Empty parts and "." drop out, and ".." removes the part before it. At the root ".." stays
    // there: "/a/../.." gives "/". A relative path keeps its leading "..": "a/../../b" gives
    // "../b". The trailing separator goes, except on the root itself.
    const struct {
        const char* path;
        const char* resolved;
    } cases[] = {
        {"/out/a//./b/../c/", "/out/a/c"}, {"/out/Acme", "/out/Acme"}, {"//out///Acme//", "/out/Acme"},
        {"/..", "/"},   {"/a/../..", "/"}, {"a/../../b", "../b"},    {"./a/.", "a"},
        {"", ""},       {"/", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(LexicallyResolved(c.path), c.resolved) << c.path;
    // In the Windows style a drive root absorbs ".." the same way, and a network path keeps its
    // leading double backslash while inner doubles collapse.
    win::paths::ScopedStyle windows(win::paths::PathStyle::Windows);
    EXPECT_EQ(LexicallyResolved("c:\\splitoutput\\Acme\\.\\"), "c:\\splitoutput\\Acme");
    EXPECT_EQ(LexicallyResolved("c:\\..\\x"), "c:\\x");
    EXPECT_EQ(LexicallyResolved("\\\\srv\\share\\\\a"), "\\\\srv\\share\\a");
}

}  // namespace
