/*
 * Implements CFile on POSIX descriptors and maps errno values to CFileException causes. Open runs
 * its steps in a fixed order: injected test errors, open(2), the folder check, the flock conflict
 * test, the kept sharing lock, then truncation. Each failure after open(2) closes the descriptor
 * and fills the optional exception through Refuse. Once the file is open, Close, Read, Write and
 * GetLength throw a heap-allocated CFileException built from errno.
 */
#include "afx/cfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "win/path_parts.h"

namespace {

// Entries are keyed by the exact path string passed to Open; injecting again for the same path
// replaces the earlier errno.
std::map<std::string, int>& InjectedErrors() {
    static std::map<std::string, int> errors;
    return errors;
}

bool FolderOfPathExists(const std::string& path) {
    const std::string folder = win::paths::FolderOf(path);
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

BOOL Refuse(CFileException* error, int cause, int osError, const char* path) {
    if (error) {
        error->m_cause = cause;
        error->m_lOsError = osError;
        error->m_strFileName = path;
    }
    return FALSE;
}

}  // namespace

int CFileException::CauseFromErrno(int osError, const std::string& path) {
    switch (osError) {
        case 0:
            return none;
        case ENOENT:
            // This test splits ENOENT: for /a/b/c.txt, an existing /a/b gives fileNotFound and a
            // missing one gives badPath.
            return FolderOfPathExists(path) ? fileNotFound : badPath;
        case ENOTDIR:
            return badPath;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return accessDenied;
        case EWOULDBLOCK:
            return sharingViolation;
        default:
            return genericException;
    }
}

std::string CFileException::ErrorText() const {
    const std::string name = m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.str();
    switch (m_cause) {
        case none:
            return "No error occurred.";
        case fileNotFound:
            return name + " was not found.";
        case badPath:
            return "All or part of the path " + name + " is invalid.";
        case accessDenied:
            return "Access to " + name + " was denied.";
        case sharingViolation:
            return "A sharing violation occurred while accessing " + name + ".";
        default:
            return "An error occurred while accessing " + name +
                   (m_lOsError ? std::string(": ") + std::strerror(m_lOsError) : std::string()) +
                   ".";
    }
}

CFile::~CFile() {
    if (m_fd >= 0) ::close(m_fd);
}

BOOL CFile::Open(LPCSTR path, UINT nOpenFlags, CFileException* error) {
    // A second Open on an already open CFile, a null path or an empty path is refused as badPath
    // with ENOENT, and any open file is left untouched.
    if (m_fd >= 0 || !path || !*path)
        return Refuse(error, CFileException::badPath, ENOENT, path ? path : "");
    const std::string target = path;
    if (auto injected = InjectedErrors().find(target); injected != InjectedErrors().end()) {
        return Refuse(error, CFileException::CauseFromErrno(injected->second, target),
                      injected->second, path);
    }
    // The low two bits pick the access; the unused value 3 falls through to O_RDWR, like
    // modeReadWrite.
    const UINT access = nOpenFlags & 0x3;
    int flags = O_CLOEXEC | (access == modeRead    ? O_RDONLY
                             : access == modeWrite ? O_WRONLY
                                                   : O_RDWR);
    if (nOpenFlags & modeCreate) flags |= O_CREAT;
    const int fd = ::open(path, flags, 0666);
    if (fd < 0) {
        const int osError = errno;
        return Refuse(error, CFileException::CauseFromErrno(osError, target), osError, path);
    }
    auto fail = [&](int cause, int osError) {
        ::close(fd);
        return Refuse(error, cause, osError, path);
    };
    struct stat info {};
    if (fstat(fd, &info) != 0) return fail(CFileException::genericException, errno);
    // open(2) can succeed on a folder opened for reading, so folders are refused here as access
    // denied.
    if (S_ISDIR(info.st_mode)) return fail(CFileException::accessDenied, EISDIR);

    // Another holder's lock that conflicts with this access is a sharing violation.
    if (flock(fd, (access == modeRead ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        const int osError = errno;
        return fail(CFileException::CauseFromErrno(osError, target), osError);
    }
    const UINT share = nOpenFlags & 0x70;
    // The share bits are compared as a whole, so 0x30 is shareDenyRead and not shareExclusive plus
    // shareDenyWrite; shareCompat and shareDenyNone give LOCK_UN, which drops the test lock.
    // Example: modeWrite | shareDenyWrite tests LOCK_EX, then keeps LOCK_SH.
    int keep = LOCK_UN;
    if (share == shareExclusive) keep = LOCK_EX;
    if (share == shareDenyWrite || share == shareDenyRead) keep = LOCK_SH;
    if (flock(fd, keep | LOCK_NB) != 0) {
        const int osError = errno;
        return fail(CFileException::CauseFromErrno(osError, target), osError);
    }
    if ((nOpenFlags & modeCreate) && !(nOpenFlags & modeNoTruncate) && ftruncate(fd, 0) != 0) {
        return fail(CFileException::CauseFromErrno(errno, target), errno);
    }
    // The descriptor is stored only on full success, so every refused open leaves the object
    // closed.
    m_fd = fd;
    m_path = path;
    return TRUE;
}

void CFile::ThrowLastError() const {
    // errno is read first, before anything else can overwrite it; the exception is thrown by
    // pointer, so the catcher owns it.
    const int osError = errno;
    throw new CFileException(CFileException::CauseFromErrno(osError, m_path.str()), osError,
                             m_path.GetString());
}

void CFile::Close() {
    if (m_fd < 0) return;
    const int fd = m_fd;
    // m_fd is cleared before close, so a failing close still leaves the object closed and the
    // destructor never closes the descriptor a second time.
    m_fd = -1;
    if (::close(fd) != 0) ThrowLastError();
}

UINT CFile::Read(void* buffer, UINT count) {
    UINT done = 0;
    while (done < count) {
        const ssize_t got = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
        // An interrupted read is retried; end of file stops the loop early, so the returned count
        // can be below count, or 0 when already at the end.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ThrowLastError();
        if (got == 0) break;
        done += static_cast<UINT>(got);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count) {
    UINT done = 0;
    while (done < count) {
        const ssize_t put = ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) ThrowLastError();
        done += static_cast<UINT>(put);
    }
}

unsigned long long CFile::GetLength() const {
    struct stat info {};
    if (m_fd < 0 || fstat(m_fd, &info) != 0) ThrowLastError();
    return static_cast<unsigned long long>(info.st_size);
}

namespace afx::testing {

void InjectFileOpenError(const std::string& path, int osError) { InjectedErrors()[path] = osError; }

void ClearInjectedFileOpenErrors() { InjectedErrors().clear(); }

}  // namespace afx::testing
