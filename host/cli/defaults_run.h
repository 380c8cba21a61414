// A run that starts from the plug-in's first-start settings (--defaults): the plug-in is
// registered into a private folder of the run's own (in the user's temporary folder) with a
// registry store of its own, whose App Paths value names that folder as the install folder and
// whose "Local AppData" value is that folder too. So the main dialog finds no default parameter
// file and no VirtualStore copy of one, and what Process and Cancel save goes there; the
// user's Quirebreak.ini, registry and VirtualStore are neither read nor written. The folder is
// removed when the run ends.
// Used by qbviewer's main program before the host starts; relies on QB_REGISTRY_FILE
// (win/registry.h) and the registration (cli/registration.h).
#pragma once

#include <string>

namespace qbviewer::cli {

class DefaultsRun {
  public:
    DefaultsRun() = default;
    ~DefaultsRun();
    DefaultsRun(const DefaultsRun&) = delete;
    DefaultsRun& operator=(const DefaultsRun&) = delete;

    // Makes the folder, points the registry at it and registers `module` there. Answers "" on
    // success, else what failed.
    std::string Start(const std::string& module);

  private:
    std::string folder_;
};

}  // namespace qbviewer::cli
