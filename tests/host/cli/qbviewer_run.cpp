/*
 * Starts the qbviewer program as a child process, then waits for it to exit or for the deadline to
 * pass, and reads what it wrote back into a QbviewerRun. The child gets a scrubbed environment and
 * the plug-in folder option, runs in home as its working folder, and writes its output and error
 * streams to two files in home. Lines then filters the captured error text by a prefix.
 */
#include "qbviewer_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "file_bytes.h"

extern char** environ;

namespace qbtest {

std::vector<std::string> QbviewerRun::Lines(const std::string& prefix) const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    // Each line is tested on its own, and a matching prefix is cut off: with prefix "alert: " the
    // line "alert: cancelled" gives "cancelled". A last line without a newline still counts,
    // because getline returns it.
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(prefix)) lines.push_back(line.substr(prefix.size()));
    }
    return lines;
}

QbviewerRun RunQbviewer(const std::string& home, const std::vector<std::string>& args,
                        int timeoutSeconds) {
    std::vector<std::string> env;
    // Entries for the user folders, the registry and plug-in settings and the Qt platform are
    // dropped, so nothing of the calling user's setup reaches the child. HOME, the two XDG folders
    // and the platform are set anew below, while XDG_CACHE_HOME, XDG_RUNTIME_DIR, TMPDIR and the
    // other QB_ variables stay unset.
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        for (const char* drop : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "QB_REGISTRY_FILE=",
                                 "QB_PLUGIN_DIR=", "QT_QPA_PLATFORM=", "QB_REGISTRY_DEFAULTS=",
                                 "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=", "TMPDIR="}) {
            // Matching includes the '=', so "HOME=" drops HOME but not a variable such as
            // HOMEPATH.
            if (entry.starts_with(drop)) entry.clear();
        }
        if (!entry.empty()) env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    env.push_back("QT_QPA_PLATFORM=offscreen");

    std::vector<std::string> argv = {QB_QBVIEWER, "--plugins", QB_CLI_PLUGIN_DIR};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp, envp;
    // argp and envp point into the strings held by argv and env, so those strings must stay alive
    // and unchanged until posix_spawn returns.
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string outPath = home + "/qbviewer.out", errPath = home + "/qbviewer.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
    pid_t pid = 0;
    // posix_spawn, unlike posix_spawnp, does not search PATH, so the program path is used exactly
    // as given.
    int error = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + argv[0]);

    QbviewerRun run;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // waitpid with WNOHANG returns 0 while the child still runs, and polling every 10 ms lets the
    // deadline be checked. On timeout the child is killed and reaped before the throw, and the
    // exception carries its error output so far.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            throw std::runtime_error("qbviewer ran longer than " + std::to_string(timeoutSeconds) +
                                     " s: " + ReadFileBytes(errPath));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal gets 128 plus the signal number, as shells report it: SIGKILL (9)
    // gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    return run;
}

}  // namespace qbtest
