#include "cli/run_outcome.h"

#include <regex>

#include "core/host.h"

namespace qbviewer::cli {
namespace {

bool ShowsFailure(const std::string& text) {
    return text.find("Abort!!") != std::string::npos ||
           text.find("file error!") != std::string::npos ||
           text.find("Can't open") != std::string::npos;
}

// The e-mail phase closes with "(n) Emails sent ok: s, errors: f".
bool CountsMailErrors(const std::string& text) {
    static const std::regex closing(R"(Emails sent ok: -?\d+, errors: (-?\d+))");
    std::smatch match;
    return std::regex_search(text, match, closing) && std::stol(match[1].str()) != 0;
}

}  // namespace

int ExitStatus(const RunFacts& facts) {
    bool failure = facts.fileNotOpened;
    bool mailErrors = false;
    for (const std::string& text : facts.shownTexts) {
        failure = failure || ShowsFailure(text);
        mailErrors = mailErrors || CountsMailErrors(text);
    }
    if (failure) return kExitFailure;
    if (mailErrors) return kExitMailErrors;
    if (facts.notDriven || (facts.outputExpected && facts.savedFiles == 0)) return kExitNoOutput;
    return kExitOk;
}

SaveCounter::SaveCounter(qbhost::Host& host) : host_(host) {
    self_.name = "qbviewer";
    self_.loaded = true;
    ASCallback callback = host_.callbacks().Create(&self_, reinterpret_cast<ASProc>(&OnSaved));
    host_.notifications().Register(PDDocDidSaveNSEL, &self_, callback, this);
}

SaveCounter::~SaveCounter() {
    host_.notifications().ForgetOwner(&self_);
    host_.callbacks().ForgetOwner(&self_);
}

void SaveCounter::OnSaved(PDDoc, ASErrorCode, void* clientData) {
    ++static_cast<SaveCounter*>(clientData)->count_;
}

}  // namespace qbviewer::cli
