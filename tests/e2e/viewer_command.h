// Runs the built qbviewer for the end-to-end tests, as a user would from a shell: in `home` as
// the working folder and HOME (data, configuration and temporary folder inside it), with the real
// plug-in module beside the program. Answers the exit status and everything it printed.
#pragma once

#include <functional>
#include <string>

#include "scratch_dir.h"

namespace e2e {

struct ViewerRun {
    int status = -1;     // the exit status, -1 when the program did not exit
    std::string output;  // stdout and stderr
};

// `arguments` and `variables` (NAME='value' pairs, may be empty) are quoted for the shell already.
ViewerRun RunViewer(const qbtest::ScratchDir& home, const std::string& arguments,
                    const std::string& variables = "");

// As RunViewer, with `onLine` called with each line of output (without its line end) as the
// program prints it, while it runs.
ViewerRun RunViewerWatching(const qbtest::ScratchDir& home, const std::string& arguments,
                            const std::string& variables,
                            const std::function<void(const std::string&)>& onLine);

}  // namespace e2e
