// Runs the built qbviewer program for the command line's tests: in a user of its own (HOME and
// the XDG folders inside the test's scratch folder; no TMPDIR, no XDG_RUNTIME_DIR), offscreen, with
// the test plug-in folder, within a ceiling of minutes that only a hung run reaches; answers the
// exit status and what it printed.
#pragma once

#include <string>
#include <vector>

namespace qbtest {

struct QbviewerRun {
    int status = -1;
    std::string out;
    std::string err;
    // The lines of err that start with prefix ("alert: ", "open: ", "progress: ").
    std::vector<std::string> Lines(const std::string& prefix) const;
};

// home: the user's HOME (config in home/.config, data in home/.local/share).
QbviewerRun RunQbviewer(const std::string& home, const std::vector<std::string>& args,
                        int timeoutSeconds = 600);

}  // namespace qbtest
