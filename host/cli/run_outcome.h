// What a command-line run ends with: the exit status from what the run showed and saved, and
// the count of the host's completed saves (the PDDocDidSave notification, heard by a
// subscription of the program's own).
// Used by qbviewer's main program.
#pragma once

#include <string>
#include <vector>

#include "acro/as_types.h"
#include "core/plugin_loader.h"

namespace qbhost {
class Host;
}

namespace qbviewer::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitNoOutput = 1;
inline constexpr int kExitFailure = 2;
inline constexpr int kExitUsage = 3;
inline constexpr int kExitMailErrors = 4;
// 5, a crash, is cli/crash_status.h's.

// The e-mail status window (template 140), which a phase that ends early leaves on screen.
inline constexpr unsigned kEmailStatusTemplate = 140;

struct RunFacts {
    std::vector<std::string> shownTexts;  // every message box and alert, in order
    bool fileNotOpened = false;           // a FILE of the command line could not be opened
    bool outputExpected = false;          // --process: saving nothing is a failure
    bool notDriven = false;               // the main dialog could not be run
    int savedFiles = 0;
    bool mailPhaseCutShort = false;  // the e-mail status window was left on screen
};

// The first that applies: 2 a text with "Abort!!", "file error!" or "Can't open" was shown
// (or a FILE did not open); 4 the e-mail phase's closing
// message counted errors, or the phase ended early (its window was left on screen, or the mail
// program refused a message: "The message was not sent: ...", which ends the phase of an automation
// run too); 1 nothing was saved where output was expected, or the dialog could not be run; 0
// otherwise. (3, the usage error, is decided before anything runs.)
int ExitStatus(const RunFacts& facts);

// Counts the host's completed saves while it lives; it must go before the host.
class SaveCounter {
  public:
    explicit SaveCounter(qbhost::Host& host);
    ~SaveCounter();
    SaveCounter(const SaveCounter&) = delete;
    SaveCounter& operator=(const SaveCounter&) = delete;

    int count() const { return count_; }

  private:
    static void OnSaved(PDDoc doc, ASErrorCode error, void* clientData);

    qbhost::Host& host_;
    ASExtensionRec self_;
    int count_ = 0;
};

}  // namespace qbviewer::cli
