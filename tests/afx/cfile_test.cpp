// CFile: the cause codes of failed opens (bad path checked through the parent folder, access
// denied through an injected error since the tests run as root, a sharing violation through
// another process's flock lock), and that a refused open never changes the file.
#include "afx/cfile.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "file_bytes.h"
#include "scratch_dir.h"

namespace {

// Read-only open that lets any other opener in; serves as the probe for read sharing.
constexpr UINT kReadShared = CFile::modeRead | CFile::shareDenyNone;
// Create-for-write open; once it succeeds it empties an existing file, as the last sharing test
// shows.
constexpr UINT kCreateForWrite = CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone;

// Returns CFileException::none when Open succeeds, else the cause Open filled in, and checks on
// failure that the exception names the path asked for.
int OpenCause(const std::string& path, UINT flags) {
    CFile file;
    CFileException error;
    if (file.Open(path.c_str(), flags, &error)) return CFileException::none;
    EXPECT_EQ(error.m_strFileName, path.c_str());
    return error.m_cause;
}

// Another process that holds a flock lock on a file until released.
class LockHolder {
  public:
    // Forks a child that opens path read-write, takes flock `lock` on it, reports 'y' or 'n'
    // through the ready pipe and then blocks on the release pipe. The constructor waits for that
    // report, so when it returns the lock is held or known to have failed.
    LockHolder(const std::string& path, int lock) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(path.c_str(), O_RDWR);
            char byte = fd >= 0 && flock(fd, lock) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &byte, 1);
            (void)!read(release[0], &byte, 1);
            // _exit ends the child without running the test process's exit handlers or flushing
            // its copied output buffers.
            _exit(0);
        }
        // With the parent's copy of the write end closed, a child that dies before writing gives
        // end-of-file: the byte stays 'n' and locked_ is false.
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char byte = 'n';
        (void)!read(ready[0], &byte, 1);
        close(ready[0]);
        locked_ = byte == 'y';
    }
    ~LockHolder() { Release(); }
    bool locked() const { return locked_; }
    // Writing to the release pipe wakes the child, and waitpid returns only after it has exited,
    // so its lock is gone. Setting pid_ to -1 makes later calls, the destructor's included, do
    // nothing.
    void Release() {
        if (pid_ <= 0) return;
        (void)!write(release_, "x", 1);
        close(release_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

// A missing file in an existing folder is fileNotFound. A missing folder, or a file used as a
// folder, is badPath. A folder opened as a file is accessDenied.
TEST(CFileCause, PathErrorsByWhetherTheFolderExists) {
    qbtest::ScratchDir scratch;
    qbtest::WriteFileBytes(scratch / "plain.txt", "x");
    std::filesystem::create_directories(scratch / "folder");
    struct Case {
        std::string path;
        UINT flags;
        int cause;
    } cases[] = {
        {scratch / "missing.pdf", kReadShared, CFileException::fileNotFound},
        {scratch / "no/such/folder/out.pdf", kCreateForWrite, CFileException::badPath},
        {scratch / "no/out.pdf", kReadShared, CFileException::badPath},
        {scratch / "plain.txt/out.pdf", kCreateForWrite, CFileException::badPath},
        {scratch / "folder", kReadShared, CFileException::accessDenied},
        {scratch / "folder", kCreateForWrite, CFileException::accessDenied},
        {scratch / "plain.txt", kReadShared, CFileException::none},
        {scratch / "new.pdf", kCreateForWrite, CFileException::none},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenCause(c.path, c.flags), c.cause) << c.path;
}

TEST(CFileCause, AccessDeniedAndOtherErrorsFromTheSystem) {
    qbtest::ScratchDir scratch;
    const std::string path = scratch / "out.pdf";
    struct Case {
        int osError;
        int cause;
    } cases[] = {
        {EACCES, CFileException::accessDenied},     {EPERM, CFileException::accessDenied},
        {EROFS, CFileException::accessDenied},      {EIO, CFileException::genericException},
        {EMFILE, CFileException::genericException},
    };
    // Each injected errno makes Open of path fail. EACCES, EPERM and EROFS map to accessDenied,
    // EIO and EMFILE map to genericException, and m_lOsError keeps the errno itself.
    for (const Case& c : cases) {
        afx::testing::InjectFileOpenError(path, c.osError);
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(path.c_str(), kCreateForWrite, &error));
        EXPECT_EQ(error.m_cause, c.cause) << c.osError;
        EXPECT_EQ(error.m_lOsError, c.osError);
    }
    afx::testing::ClearInjectedFileOpenErrors();
    EXPECT_FALSE(std::filesystem::exists(path)) << "an injected failure touches nothing";
    EXPECT_EQ(OpenCause(path, kCreateForWrite), CFileException::none);
}

TEST(CFileSharing, AnotherProcessSLockIsASharingViolationUntilReleased) {
    qbtest::ScratchDir scratch;
    const std::string path = scratch / "held.pdf";
    qbtest::WriteFileBytes(path, "old pages");
    {
        // An exclusive lock refuses both the shared read and the create-for-write.
        LockHolder holder(path, LOCK_EX);
        ASSERT_TRUE(holder.locked());
        EXPECT_EQ(OpenCause(path, kReadShared), CFileException::sharingViolation);
        EXPECT_EQ(OpenCause(path, kCreateForWrite), CFileException::sharingViolation);
        EXPECT_EQ(qbtest::ReadFileBytes(path), "old pages") << "a refused open empties nothing";
        holder.Release();
        EXPECT_EQ(OpenCause(path, kReadShared), CFileException::none);
    }
    {
        // A shared lock still lets a shared read in but refuses the writer.
        LockHolder reader(path, LOCK_SH);
        ASSERT_TRUE(reader.locked());
        EXPECT_EQ(OpenCause(path, kReadShared), CFileException::none) << "readers share";
        EXPECT_EQ(OpenCause(path, kCreateForWrite), CFileException::sharingViolation);
    }
    // The reader's scope has ended and its destructor released the lock, so this open succeeds and
    // modeCreate truncates.
    EXPECT_EQ(OpenCause(path, kCreateForWrite), CFileException::none);
    EXPECT_EQ(qbtest::ReadFileBytes(path), "") << "modeCreate empties the file once it opens";
}

TEST(CFileSharing, ShareFlagsKeepTheirLockWhileOpen) {
    qbtest::ScratchDir scratch;
    const std::string path = scratch / "mine.pdf";
    qbtest::WriteFileBytes(path, "x");
    CFile exclusive;
    // CFile's own share flags keep a lock while the file is open: shareExclusive refuses a later
    // read, and shareDenyWrite lets readers in but refuses writers.
    ASSERT_TRUE(exclusive.Open(path.c_str(), CFile::modeReadWrite | CFile::shareExclusive));
    EXPECT_EQ(OpenCause(path, kReadShared), CFileException::sharingViolation);
    exclusive.Close();
    CFile denyWrite;
    ASSERT_TRUE(denyWrite.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    EXPECT_EQ(OpenCause(path, kReadShared), CFileException::none);
    EXPECT_EQ(OpenCause(path, kCreateForWrite), CFileException::sharingViolation);
}

TEST(CFileData, WritesReadsAndKeepsContentWithNoTruncate) {
    qbtest::ScratchDir scratch;
    const std::string path = scratch / "data.bin";
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        file.Write("abcdef", 6);
        EXPECT_EQ(file.GetLength(), 6u);
        file.Close();
        EXPECT_FALSE(file.IsOpen());
    }
    CFile keep;
    // modeNoTruncate with modeCreate opens the existing file without emptying it, so all six bytes
    // are still there.
    ASSERT_TRUE(
        keep.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    // Eight zeroed bytes with only six read keep a terminating NUL for EXPECT_STREQ.
    char buffer[8] = {};
    EXPECT_EQ(keep.Read(buffer, sizeof(buffer)), 6u);
    EXPECT_STREQ(buffer, "abcdef");
}

TEST(CFileExceptionText, NamesTheFileAndTheCause) {
    EXPECT_EQ(
        CFileException(CFileException::sharingViolation, EWOULDBLOCK, "/out/a.pdf").ErrorText(),
        "A sharing violation occurred while accessing /out/a.pdf.");
    EXPECT_EQ(CFileException(CFileException::badPath, ENOENT, "/no/a.pdf").ErrorText(),
              "All or part of the path /no/a.pdf is invalid.");
    // Twelve bytes hold eleven characters and the NUL, so the message is cut to "Access to /".
    char shortBuffer[12];
    CFileException(CFileException::accessDenied, EACCES, "/out/a.pdf")
        .GetErrorMessage(shortBuffer, sizeof(shortBuffer));
    EXPECT_STREQ(shortBuffer, "Access to /");
}

}  // namespace
