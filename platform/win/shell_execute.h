// The shell's "open" (ShellExecuteA): opens a document, a folder or a report with the user's
// default program for it. Here that is xdg-open, started directly (posix_spawn, never through a
// shell) and left to run; it is not waited for. A symbolic link is opened as the file it names,
// since the desktop picks the program by the file's name: the help file "Quirebreak.chm" is a
// link to an HTML page, which would otherwise go to a program for compiled help.
//
// In recording mode (tests, the headless command line) nothing is opened: each request is
// recorded, passed to the observer when one is set, and answered as a success. The plug-in's
// "open" calls and the reports' default action (no verb) land here.
//
// One thread: the UI thread of the process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/windows_types.h"

// Values above 32 mean success; the others are these error codes.
inline constexpr int SE_ERR_FNF = 2;        // the file or folder does not exist
inline constexpr int SE_ERR_NOASSOC = 31;   // no program to open it (or an unknown verb)
inline constexpr int SE_ERR_SHELL_OK = 42;  // what a successful call answers

// lpOperation "open" or NULL (the default action); lpParameters and lpDirectory are passed on
// when given (the parameters are not used for documents); nShowCmd is not used here.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, int nShowCmd);

namespace win::shell {

struct OpenRequest {
    std::string verb;  // empty for the default action
    std::string file;
    std::string parameters;
    std::string directory;
    int show = 0;
};

// Recording mode on or off (off at start).
void SetRecording(bool record);
bool Recording();
// Told about every request as it is made, recorded or carried out (an empty function: nobody).
void SetObserver(std::function<void(const OpenRequest&)> observer);

const std::vector<OpenRequest>& RecordedRequests();
void ClearRecordedRequests();

// The program that opens documents ("xdg-open", looked up in PATH; QB_SHELL_OPEN overrides it
// with a program path).
std::string OpenProgram();

}  // namespace win::shell
