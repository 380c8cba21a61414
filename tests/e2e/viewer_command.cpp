/*
 * Runs the viewer through the shell with HOME, the XDG data and config folders and TMPDIR all
 * pointed into the scratch folder. Its stdout and stderr are read merged through a pipe, each
 * whole line is passed to a callback, and the full text is collected. RunViewer is the same run
 * with a callback that ignores every line.
 */
#include "viewer_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace e2e {

ViewerRun RunViewer(const qbtest::ScratchDir& home, const std::string& arguments,
                    const std::string& variables) {
    return RunViewerWatching(home, arguments, variables, [](const std::string&) {});
}

ViewerRun RunViewerWatching(const qbtest::ScratchDir& home, const std::string& arguments,
                            const std::string& variables,
                            const std::function<void(const std::string&)>& onLine) {
    const std::string command = "cd '" + home.path() + "' && HOME='" + home.path() +
                                "' XDG_DATA_HOME='" + home.path() + "/data' XDG_CONFIG_HOME='" +
                                home.path() + "/config' TMPDIR='" + home.path() + "' " + variables +
                                " '" + QB_QBVIEWER + "' " + arguments + " 2>&1";
    ViewerRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::string line;
    // fgets reads at most 4095 bytes at a time, so a long line can arrive in pieces; `line`
    // gathers them until a piece ends in a newline. A last line without a newline stays in
    // `output` but never reaches onLine.
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        run.output += buffer;
        line += buffer;
        if (line.ends_with('\n')) {
            line.pop_back();
            onLine(line);
            line.clear();
        }
    }
    const int raw = pclose(pipe);
    // The status stays -1 when pclose fails or the shell did not exit normally, for example when
    // it was ended by a signal.
    if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    return run;
}

}  // namespace e2e
