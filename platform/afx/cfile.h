// CFile: a file opened with the framework's mode and sharing flags; CFileException: why an
// open or another file operation failed, as a cause code. Used by the waits for files, which
// show the cause code while they wait.
//
// Sharing is a flock(2) lock: an open tests that no other holder's lock conflicts with its
// access (a shared lock to read, an exclusive one to write) and then keeps the lock that its
// sharing flag asks for (shareExclusive: exclusive; shareDenyWrite, shareDenyRead: shared;
// shareDenyNone and shareCompat: none). A conflicting lock is a sharing violation. An existing
// file is emptied by modeCreate (without modeNoTruncate) only after that test passed, so a
// refused open never changes the file. A folder is never opened as a file (access denied).
//
// Cause codes (CFileException::m_cause), from the operating system's error:
//   0 none               no error
//   1 genericException   any other error (m_lOsError holds errno)
//   2 fileNotFound       ENOENT, and the file's folder exists
//   3 badPath            ENOENT or ENOTDIR, and the file's folder does not exist
//   5 accessDenied       EACCES, EPERM, EROFS, EISDIR, or the path is a folder
//  11 sharingViolation   another holder's flock lock on the file conflicts
// (4, 6-10 and 12-14 keep their places in the enumeration but are not produced here.)
#pragma once

#include <string>

#include "afx/cstring.h"
#include "afx/exception.h"

class CFileException : public CException {
  public:
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException() = default;
    CFileException(int cause, LONG osError, const char* fileName)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

    // The cause of errno for path (fileNotFound and badPath need the path's folder).
    static int CauseFromErrno(int osError, const std::string& path);

    std::string ErrorText() const override;

    int m_cause = none;
    LONG m_lOsError = 0;
    CString m_strFileName;
};

class CFile {
  public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };

    CFile() = default;
    ~CFile();  // closes an open file, ignoring errors
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens path; on failure answers FALSE and, when given, fills error (its cause, errno and
    // the file name).
    BOOL Open(LPCSTR path, UINT nOpenFlags, CFileException* error = nullptr);
    // Closes the file; throws a CFileException* when closing fails.
    void Close();
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    unsigned long long GetLength() const;
    CString GetFilePath() const { return m_path; }
    bool IsOpen() const { return m_fd >= 0; }

  private:
    [[noreturn]] void ThrowLastError() const;

    int m_fd = -1;
    CString m_path;
};

// Test support: makes every CFile::Open of path fail with the given errno (before the system
// is asked) until cleared, so causes that the test machine cannot produce can be tested.
namespace afx::testing {
void InjectFileOpenError(const std::string& path, int osError);
void ClearInjectedFileOpenErrors();
}  // namespace afx::testing
