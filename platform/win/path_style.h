// The path rules the system is written with, in the form of the platform it runs on.
//
// The plug-in's path rules were made for Windows paths (drive letters, backslashes, network
// paths). On this platform they take their POSIX meaning: "/" is the separator and the root "/"
// plays the drive root "C:\". The Windows form stays selectable so the rules can be checked
// against Windows examples as written. Callers: the plug-in's folder and VirtualStore rules,
// the default-file path, the folder picker.
#pragma once

#include <string>
#include <string_view>

namespace win::paths {

enum class PathStyle { Posix, Windows };

// Posix unless a test selected Windows.
PathStyle CurrentStyle();
void SetStyle(PathStyle style);

// RAII selection of a style for one scope (tests).
class ScopedStyle {
public:
    explicit ScopedStyle(PathStyle style) : previous_(CurrentStyle()) { SetStyle(style); }
    ~ScopedStyle() { SetStyle(previous_); }
    ScopedStyle(const ScopedStyle&) = delete;
    ScopedStyle& operator=(const ScopedStyle&) = delete;

private:
    PathStyle previous_;
};

// "\" or "/".
char Separator();
// Path text with every "\" written as the current separator: the system's literal paths
// ("\\Quirebreak.ini", "\\Program Files\\...") are written once, in their Windows form.
std::string Native(std::string_view windowsForm);

// Length of the root that a folder chain never creates: 3 for "C:\", 1 for "/".
int RootLength();

// Index of the first character after the root of an absolute path, or -1 for a path that is not
// absolute in this form. Windows: the first colon anywhere, plus two (the drive letter, the colon
// and the root backslash are dropped). POSIX: 1 when the path starts with "/".
int IndexAfterRoot(std::string_view path);

// A network path: two leading backslashes in the Windows form; POSIX has none ("//" is not one).
bool IsNetworkPath(std::string_view path);

// The path that the file system resolves `path` to when none of its folders is a symbolic link:
// its root as written (see IndexAfterRoot; the leading separators of a path without one), then
// its parts without the empty ones (separators in a row or at the end) and ".", each ".." taking
// the part before it away (at the root, nothing). "/out/a//./b/../c/" gives "/out/a/c".
std::string LexicallyResolved(std::string_view path);

}  // namespace win::paths
