// The user's desktop folder as the desktop names it, and the special-folder call that reports it.
#include "win/user_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "file_bytes.h"
#include "scratch_dir.h"
#include "win/file_system.h"
#include "win/path_parts.h"

namespace {

// Each case writes or removes user-dirs.dirs, then expects Desktop() and the CSIDL_DESKTOP
// special-folder call to give the same folder: $HOME is expanded, an absolute value is kept, and a
// missing file or one without XDG_DESKTOP_DIR gives Desktop in HOME.
TEST(UserFolders, TheDesktopIsTheFolderOfTheUserDirsFileElseDesktopInTheHomeFolder) {
    qbtest::ScratchDir dir;
    qbtest::ScopedEnv home("HOME", dir.path());
    // Pointing XDG_CONFIG_HOME into the scratch folder keeps the user's own user-dirs.dirs out of
    // the cases.
    qbtest::ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    const struct {
        std::optional<std::string> userDirs;  // the user-dirs.dirs file, or none
        std::string desktop;
    } cases[] = {
        {std::nullopt, dir / "Desktop"},
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", dir / "Schreibtisch"},
        {"# written by "
         "xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"/srv/desk\"\n",
         "/srv/desk"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n", dir / "Desktop"},
    };
    CreateDirectoryA((dir / "config").c_str(), nullptr);
    for (const auto& c : cases) {
        // The previous case's file is deleted first, so a case with no file sees none; the
        // delete's result is not checked, so it may fail when no file exists yet.
        DeleteFileA((dir / "config/user-dirs.dirs").c_str());
        if (c.userDirs) qbtest::WriteFileBytes(dir / "config/user-dirs.dirs", *c.userDirs);
        EXPECT_EQ(win::folders::Desktop(), c.desktop) << c.userDirs.value_or("no file");
        char path[MAX_PATH] = {};
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOP, FALSE));
        EXPECT_EQ(std::string(path), c.desktop);
    }
    // Desktop in HOME is reported in two cases but never made, so its absence shows that neither
    // lookup creates the folder.
    EXPECT_EQ(GetFileAttributesA((dir / "Desktop").c_str()), INVALID_FILE_ATTRIBUTES)
        << "asking for the folder creates nothing";
}

}  // namespace

// Paths split at the last slash: a bare name has folder ".", a name under the root keeps "/" as
// its folder, and a trailing slash leaves an empty name.
TEST(PathParts, TheFolderAndTheNameOfAPath) {
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {{"a/b", "a", "b"},    {"/a/b.pdf", "/a", "b.pdf"},
                 {"/b", "/", "b"},     {"b", ".", "b"},
                 {"a/", "a", ""},      {"/", "/", ""},
                 {"a/b/c", "a/b", "c"}};
    for (const auto& c : cases) {
        EXPECT_EQ(win::paths::FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(win::paths::NameOf(c.path), c.name) << c.path;
    }
}

// The last folder gets the mode asked for, its missing parents 0755 (less the umask); a file in
// the way is no folder.
TEST(UserFolders, EnsureFolderMakesTheMissingParentsAndRefusesAFile) {
    qbtest::ScratchDir dir;
    const std::string leaf = dir / "one/two/three";
    ASSERT_TRUE(win::folders::EnsureFolder(leaf, 0700));
    struct stat info {};
    ASSERT_EQ(stat(leaf.c_str(), &info), 0);
    // Only the permission bits are compared; the leaf must have exactly the 0700 asked for.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((dir / "one").c_str(), &info), 0);
    // Only the owner bits are checked on the parent, since the rest of 0755 depends on the umask.
    EXPECT_EQ(info.st_mode & 0700, 0700u);
    EXPECT_TRUE(win::folders::EnsureFolder(leaf, 0700)) << "an existing folder";

    qbtest::WriteFileBytes(dir / "file", "x");
    EXPECT_FALSE(win::folders::EnsureFolder(dir / "file", 0700));
    // A file in the middle of the path also fails.
    EXPECT_FALSE(win::folders::EnsureFolder(dir / "file/below", 0700));
    EXPECT_TRUE(win::folders::EnsureFolderOf(dir / "four/name.txt", 0700));
    // A bare name has no folder part of its own, yet EnsureFolderOf still succeeds.
    EXPECT_TRUE(win::folders::EnsureFolderOf("name-in-the-current-folder.txt", 0700));
}
