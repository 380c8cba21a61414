/*
 * Sets up a private settings folder for the run inside the private temporary folder, points the
 * registry store at a file in it and registers the plug-in there; the destructor removes it.
 */
#include "cli/defaults_run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cli/registration.h"
#include "win/temp_folder.h"

namespace qbviewer::cli {

DefaultsRun::~DefaultsRun() {
    // Empty when Start never created a folder.
    if (folder_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string DefaultsRun::Start(const std::string& module) {
    const std::string temporary = win::folders::PrivateTemporaryFolder();
    if (temporary.empty()) {
        return "--defaults: cannot make the private temporary folder " +
               win::folders::CacheTemporaryFolder() +
               " (and TMPDIR names no folder of the user's own that only the user may enter)";
    }
    std::string pattern = temporary + "qbviewer-defaults-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern then names the new folder.
    if (mkdtemp(pattern.data()) == nullptr) {
        return "--defaults: cannot create a folder in " + temporary + ": " + std::strerror(errno);
    }
    folder_ = pattern;
    setenv("QB_REGISTRY_FILE", (folder_ + "/registry").c_str(), 1);
    return RegisterPlugin(module, folder_ + "/quirebreak", folder_);
}

}  // namespace qbviewer::cli
