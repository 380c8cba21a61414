// The Windows file calls the plug-in makes, on POSIX: temporary folder, current directory,
// one-level folder creation, file deletion and attributes. 8-bit paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "win/windows_types.h"

inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// The user's private temporary folder (win/temp_folder.h) with its trailing separator. Answers
// its length; when it does not fit the buffer (size counts the NUL), answers the size needed
// and writes nothing; 0 when the user has no private temporary folder.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);

// The process's current directory, same length rules as GetTempPathA; 0 when it is unknown.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);

// Creates one folder (mode 0777 less the umask); FALSE when it exists or cannot be made.
BOOL CreateDirectoryA(LPCSTR lpPathName, void* lpSecurityAttributes);

// Deletes a file. Like its original it deletes no folder and no device: a path that names
// anything but a regular file or a link is refused, so the null device is never removed.
BOOL DeleteFileA(LPCSTR lpFileName);

// True for the Windows name of the null device, "nul" in any case.
bool IsNullDeviceName(LPCSTR path);

// fopen with the Windows device name: "nul" opens the null device, which swallows every write.
std::FILE* OpenCrtFile(LPCSTR path, LPCSTR mode);

// INVALID_FILE_ATTRIBUTES when nothing exists at the path.
DWORD GetFileAttributesA(LPCSTR lpFileName);

// The longest name (one path component, in bytes) that the file system holding `folder` takes,
// as the volume information reports its maximum component length; 255 when the folder cannot be
// asked (it does not exist, or it is a path of another platform's form).
DWORD GetMaximumComponentLength(LPCSTR folder);

// The longest start of `name`, cut on a UTF-8 character boundary, that fits the component limit
// of `folder` with `added` bytes more (a "." before it and a suffix after it, say).
std::string NameFittingFolder(const std::string& folder, const std::string& name,
                              std::size_t added);

namespace win::testing {
// Makes GetCurrentDirectoryA report `folder` (a Windows-form folder in tests of the Windows path
// rules, or an overly long one); an empty text removes the override.
void SetCurrentDirectoryOverride(const char* folder);
}  // namespace win::testing
