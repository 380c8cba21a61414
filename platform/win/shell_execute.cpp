/*
 * Carries out the shell's open. ShellExecuteA builds an OpenRequest and tells the observer. In
 * recording mode it stores the request and answers success. Otherwise it checks the verb and the
 * file, resolves a symbolic link, finds the open program and starts it through Launch, whose child
 * a detached thread reaps. The recording flag, the observer and the recorded list live in one
 * function-local State.
 */
#include "win/shell_execute.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "win/signal_stack.h"

extern char** environ;

namespace win::shell {
namespace {

struct State {
    bool recording = false;
    std::function<void(const OpenRequest&)> observer;
    std::vector<OpenRequest> recorded;
};

State& state() {
    static State s;
    return s;
}

// The code travels as the handle's value, as the Windows call returns it.
HINSTANCE Answer(int code) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code)); }

// Folders are refused even when they have the execute bit.
bool IsExecutable(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// Starts the open program on the request's file; false when it cannot be started.
bool Launch(const std::string& program, const OpenRequest& request) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!request.directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, request.directory.c_str());
    }
    // A name that starts with '-' would be read as an option of the program.
    std::string file = request.file.starts_with("-") ? "./" + request.file : request.file;
    // Only the program and the file are passed; the request's parameters are not.
    char* argv[] = {const_cast<char*>(program.c_str()), file.data(), nullptr};
    pid_t pid = 0;
    int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "ShellExecuteA: cannot start %s for %s: %s\n", program.c_str(),
                     request.file.c_str(), std::strerror(error));
        return false;
    }
    // Reaped in the background: the program may run as long as the user keeps it open.
    StartThread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

void SetRecording(bool record) { state().recording = record; }
bool Recording() { return state().recording; }

void SetObserver(std::function<void(const OpenRequest&)> observer) {
    state().observer = std::move(observer);
}

const std::vector<OpenRequest>& RecordedRequests() { return state().recorded; }
void ClearRecordedRequests() { state().recorded.clear(); }

std::string OpenProgram() {
    if (const char* chosen = std::getenv("QB_SHELL_OPEN"); chosen != nullptr && *chosen != '\0') {
        // A QB_SHELL_OPEN that is set but not executable gives no program, with no fallback to
        // PATH.
        return IsExecutable(chosen) ? chosen : std::string();
    }
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty PATH entry is skipped rather than taken as the current folder.
        if (folder.empty()) continue;
        std::string candidate = folder + "/xdg-open";
        if (IsExecutable(candidate)) return candidate;
    }
    return {};
}

}  // namespace win::shell

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, int nShowCmd) {
    using namespace win::shell;
    OpenRequest request{lpOperation != nullptr ? lpOperation : "", lpFile != nullptr ? lpFile : "",
                        lpParameters != nullptr ? lpParameters : "",
                        lpDirectory != nullptr ? lpDirectory : "", nShowCmd};
    State& s = state();
    if (s.observer) s.observer(request);
    // Recording answers success before the verb or the file is checked.
    if (s.recording) {
        s.recorded.push_back(request);
        return Answer(SE_ERR_SHELL_OK);
    }
    if (!request.verb.empty() && request.verb != "open") return Answer(SE_ERR_NOASSOC);
    struct stat info;
    // stat follows links, so a link to nothing counts as a missing file.
    if (request.file.empty() || stat(request.file.c_str(), &info) != 0) return Answer(SE_ERR_FNF);
    if (lstat(request.file.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // When the link cannot be resolved, the name is kept as given.
        if (char* target = realpath(request.file.c_str(), nullptr)) {
            request.file = target;
            std::free(target);
        }
    }
    std::string program = OpenProgram();
    if (program.empty()) {
        std::fprintf(stderr, "ShellExecuteA: no program to open %s (xdg-open not found)\n",
                     request.file.c_str());
        return Answer(SE_ERR_NOASSOC);
    }
    return Answer(Launch(program, request) ? SE_ERR_SHELL_OK : SE_ERR_NOASSOC);
}
