#include "av/alerts.h"

#include "win/message_box.h"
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
    // The queue is shared with the message boxes, whose answers are their button ids: No and
    // Cancel say no here too.
    const int answer = Ask(message, kAlertConfirmStyle, defaultAnswer);
    return answer == 0 || answer == IDNO || answer == IDCANCEL ? 0 : 1;
}

}  // namespace qbhost
