/*
 * Turns what a run showed into an exit status by scanning every shown text for failure markers,
 * mail error counts and the refused-message prefix. It also counts completed saves through a
 * save-notification callback registered under an extension record of the program's own, and the
 * destructor forgets both the notification and the callback by that record.
 */
#include "cli/run_outcome.h"

#include <cstdlib>
#include <string_view>

#include "core/host.h"
#include "mailkit/outlook_application.h"

namespace qbviewer::cli {
namespace {

bool ShowsFailure(const std::string& text) {
    return text.find("Abort!!") != std::string::npos ||
           text.find("file error!") != std::string::npos ||
           text.find("Can't open") != std::string::npos;
}

// The e-mail phase closes with "(n) Emails sent ok: s, errors: f".
bool CountsMailErrors(const std::string& text) {
    constexpr std::string_view kSent = "Emails sent ok: ", kErrors = ", errors: ";
    // Each occurrence of the sent marker is tried in turn. For "(2) Emails sent ok: 3, errors: 1"
    // the first strtol reads 3 and stops right at ", errors: ", the second reads 1, so the answer
    // is true. An occurrence with "errors: 0", or without a number after either marker, is
    // skipped.
    for (std::size_t at = text.find(kSent); at != std::string::npos;
         at = text.find(kSent, at + 1)) {
        const char* rest = text.c_str() + at + kSent.size();
        char* end = nullptr;
        std::strtol(rest, &end, 10);
        // The sent count only has to be a number; its value plays no part.
        if (end == rest || std::string_view(end).substr(0, kErrors.size()) != kErrors) continue;
        const char* errors = end + kErrors.size();
        long failed = std::strtol(errors, &end, 10);
        if (end != errors && failed != 0) return true;
    }
    return false;
}

// The text of the dispatch error that a refused message raises; it ends the e-mail phase.
bool EndsMailPhase(const std::string& text) {
    return text.starts_with(qb::outlook::kNotSentPrefix);
}

}  // namespace

int ExitStatus(const RunFacts& facts) {
    bool failure = facts.fileNotOpened;
    bool mailErrors = facts.mailPhaseCutShort;
    for (const std::string& text : facts.shownTexts) {
        failure = failure || ShowsFailure(text);
        mailErrors = mailErrors || CountsMailErrors(text) || EndsMailPhase(text);
    }
    // Failure outranks mail errors, which outrank missing output, so a single "Abort!!" text gives
    // 2 even when the mail phase also counted errors.
    if (failure) return kExitFailure;
    if (mailErrors) return kExitMailErrors;
    if (facts.notDriven || (facts.outputExpected && facts.savedFiles == 0)) return kExitNoOutput;
    return kExitOk;
}

SaveCounter::SaveCounter(qbhost::Host& host) : host_(host) {
    self_.name = "qbviewer";
    self_.loaded = true;
    // The callback is made with self_ as its owner so that ForgetOwner in the destructor finds it;
    // `this` goes as the client data through which OnSaved reaches count_.
    ASCallback callback = host_.callbacks().Create(&self_, reinterpret_cast<ASProc>(&OnSaved));
    host_.notifications().Register(PDDocDidSaveNSEL, &self_, callback, this);
}

// Both the registration and the callback are dropped by the owner self_, so the host must still be
// alive here.
SaveCounter::~SaveCounter() {
    host_.notifications().ForgetOwner(&self_);
    host_.callbacks().ForgetOwner(&self_);
}

void SaveCounter::OnSaved(PDDoc, ASErrorCode, void* clientData) {
    ++static_cast<SaveCounter*>(clientData)->count_;
}

}  // namespace qbviewer::cli
