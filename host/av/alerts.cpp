#include "av/alerts.h"

#include "win/ui_automation.h"

namespace qbhost {
namespace {

int Ask(const std::string& message, unsigned style, int defaultAnswer) {
    win::automation::PromptRequest request;
    request.kind = win::automation::PromptKind::HostAlert;
    request.text = message;
    request.caption = kAlertCaption;
    request.style = style;
    request.defaultAnswer = defaultAnswer;
    return win::automation::Prompt(request).answer;
}

}  // namespace

void AlertNote(const std::string& message) { Ask(message, kAlertNoteStyle, 1); }

int AlertConfirm(const std::string& message, int defaultAnswer) {
    return Ask(message, kAlertConfirmStyle, defaultAnswer);
}

}  // namespace qbhost
