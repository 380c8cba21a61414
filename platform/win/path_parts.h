// The parts of a POSIX path that the platform's and the plug-in's file code take apart: the
// folder a file is in and its name, on std::filesystem. For the system's own path rules in their
// Windows or POSIX form see path_style.h.
#pragma once

#include <string>

namespace win::paths {

// The folder of the last part of `path`: "a" for "a/b", "/" for "/b", "." for a bare "b".
std::string FolderOf(const std::string& path);

// The last part of `path`: "b" for "a/b" and for "b"; empty for "a/" and for "/".
std::string NameOf(const std::string& path);

}  // namespace win::paths
