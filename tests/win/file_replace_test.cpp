// The file replacing helper's two rules: a new file gets the mode of any new file, the user's
// file keeps its mode, its symbolic link and its hard link; temporary names never collide, and
// a failed write leaves the old file whole with no temporary file behind.
#include "win/file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "scratch_dir.h"

namespace {

using win::files::FileRule;
using win::files::ReplaceFile;
using win::files::ReplaceRules;

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string WriteText(const std::string& path, FileRule rule, const std::string& text) {
    return ReplaceFile(path, ReplaceRules{.rule = rule},
                       [&](int fd) { return win::files::WriteAllBytes(fd, text); })
        .problem;
}

class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }

  private:
    mode_t old_;
};

enum class Before { Nothing, FileOf0640, LinkToFileOf0640, SecondHardLink };

struct Case {
    const char* name;
    FileRule rule;
    Before before;
    mode_t mode;  // of the file that holds the new text
};

TEST(FileReplace, EachRuleKeepsOrMakesWhatItSays) {
    const ScopedUmask mask(022);
    const Case cases[] = {
        {"a new file where there was none", FileRule::NewFile, Before::Nothing, 0644},
        {"a new file over an old one", FileRule::NewFile, Before::FileOf0640, 0644},
        {"the user's new file is private", FileRule::UsersFile, Before::Nothing, 0600},
        {"the user's file keeps its mode", FileRule::UsersFile, Before::FileOf0640, 0640},
        {"the user's link keeps pointing", FileRule::UsersFile, Before::LinkToFileOf0640, 0640},
        {"the user's hard link shares", FileRule::UsersFile, Before::SecondHardLink, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qbtest::ScratchDir dir;
        const std::string file = dir / "file.txt";
        const std::string other = dir / "other.txt";
        std::string target = file;
        if (c.before != Before::Nothing) {
            qbtest::WriteFileBytes(file, "old text");
            ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        }
        if (c.before == Before::LinkToFileOf0640) {
            ASSERT_EQ(symlink("file.txt", other.c_str()), 0);
            target = other;
        }
        if (c.before == Before::SecondHardLink) {
            ASSERT_EQ(link(file.c_str(), other.c_str()), 0);
        }

        ASSERT_EQ(WriteText(target, c.rule, "new text"), "");

        EXPECT_EQ(qbtest::ReadFileBytes(file), "new text");
        EXPECT_EQ(ModeOf(file), c.mode);
        if (c.before == Before::LinkToFileOf0640) {
            EXPECT_TRUE(std::filesystem::is_symlink(other));
        }
        if (c.before == Before::SecondHardLink) {
            EXPECT_EQ(qbtest::ReadFileBytes(other), "new text");
        }
        const std::size_t names =
            c.before == Before::LinkToFileOf0640 || c.before == Before::SecondHardLink ? 2 : 1;
        EXPECT_EQ(FolderEntries(dir.path()).size(), names) << "no temporary file is left";
    }
}

// Two replacements of one file at the same time write to two temporary files.
TEST(FileReplace, TemporaryNamesAreUnique) {
    qbtest::ScratchDir dir;
    const std::string target = dir / "out.txt";
    std::vector<std::string> temps;
    const auto recordTemp = [&](int fd) {
        temps.push_back(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)));
        return std::string();
    };
    const std::string outer = ReplaceFile(target, ReplaceRules{}, [&](int fd) {
                                  recordTemp(fd);
                                  return ReplaceFile(target, ReplaceRules{}, recordTemp).problem;
                              }).problem;
    ASSERT_EQ(outer, "");
    ASSERT_EQ(temps.size(), 2u);
    EXPECT_NE(temps[0], temps[1]);
    for (const std::string& temp : temps) {
        EXPECT_EQ(std::filesystem::path(temp).parent_path(), dir.path());
        EXPECT_EQ(std::filesystem::path(temp).filename().string().rfind(".out.txt.", 0), 0u)
            << temp;
    }
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"out.txt"});
}

int OpenDescriptors() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                          std::filesystem::directory_iterator()));
}

// A writer that fails or throws, under either rule and also where the user's file is written in
// place (through its link): the old content stays, and no file or descriptor is left behind.
TEST(FileReplace, AFailedWriteLeavesTheOldFileWholeAndNothingBehind) {
    for (FileRule rule : {FileRule::NewFile, FileRule::UsersFile}) {
        for (bool linked : {false, true}) {
            for (bool throws : {false, true}) {
                if (linked && rule == FileRule::NewFile) continue;
                SCOPED_TRACE(std::string(rule == FileRule::NewFile ? "new file" : "user's file") +
                             (linked ? ", linked" : "") + (throws ? ", throws" : ", fails"));
                qbtest::ScratchDir dir;
                const std::string file = dir / "out.txt";
                qbtest::WriteFileBytes(file, "old text");
                const std::string target = linked ? dir / "link.txt" : file;
                if (linked) std::filesystem::create_symlink(file, target);
                const int descriptors = OpenDescriptors();
                std::string failure;
                try {
                    failure = ReplaceFile(target, ReplaceRules{.rule = rule}, [&](int fd) {
                                  // A part written in place would stay: only a temporary file takes
                                  // one.
                                  if (!linked) (void)!write(fd, "part", 4);
                                  if (throws) throw std::runtime_error("the writer failed");
                                  return std::string("the disk is full");
                              }).problem;
                } catch (const std::runtime_error& error) {
                    failure = error.what();
                }
                EXPECT_EQ(failure, throws ? "the writer failed" : "the disk is full");
                EXPECT_EQ(qbtest::ReadFileBytes(file), "old text");
                EXPECT_EQ(FolderEntries(dir.path()).size(), linked ? 2u : 1u);
                EXPECT_EQ(OpenDescriptors(), descriptors);
            }
        }
    }
}

// A write to a descriptor that takes no bytes is reported, not taken for success.
TEST(FileReplace, WriteAllBytesReportsAFailedWrite) {
    qbtest::ScratchDir dir;
    qbtest::WriteFileBytes(dir / "read-only.txt", "");
    const int fd = open((dir / "read-only.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_NE(win::files::WriteAllBytes(fd, "text"), "");
    close(fd);
}

}  // namespace
