// The user's desktop folder as the desktop names it, and the special-folder call that reports it.
#include "win/user_folders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "file_bytes.h"
#include "scratch_dir.h"
#include "win/file_system.h"

namespace {

TEST(UserFolders, TheDesktopIsTheFolderOfTheUserDirsFileElseDesktopInTheHomeFolder) {
    qbtest::ScratchDir dir;
    qbtest::ScopedEnv home("HOME", dir.path());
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
        DeleteFileA((dir / "config/user-dirs.dirs").c_str());
        if (c.userDirs) qbtest::WriteFileBytes(dir / "config/user-dirs.dirs", *c.userDirs);
        EXPECT_EQ(win::folders::Desktop(), c.desktop) << c.userDirs.value_or("no file");
        char path[MAX_PATH] = {};
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOP, FALSE));
        EXPECT_EQ(std::string(path), c.desktop);
    }
    EXPECT_EQ(GetFileAttributesA((dir / "Desktop").c_str()), INVALID_FILE_ATTRIBUTES)
        << "asking for the folder creates nothing";
}

}  // namespace
