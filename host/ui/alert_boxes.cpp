/*
 * Shows host alerts as Qt message boxes by registering a presenter for `HostAlert` prompts. A
 * confirm-style request becomes a Yes/No question whose default button follows `defaultAnswer`;
 * any other style is an OK note.
 */
#include "ui/alert_boxes.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "av/alerts.h"
#include "win/ui_automation.h"

namespace qbviewer {
namespace {

using win::automation::PromptAnswer;
using win::automation::PromptKind;
using win::automation::PromptRequest;

PromptAnswer ShowAlertBox(QWidget* parent, const PromptRequest& request) {
    bool question = request.style == qbhost::kAlertConfirmStyle;
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Information,
                    QString::fromStdString(request.caption), QString::fromStdString(request.text),
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    box.setDefaultButton(question
                             ? (request.defaultAnswer != 0 ? QMessageBox::Yes : QMessageBox::No)
                             : QMessageBox::Ok);
    int pressed = box.exec();
    // A note has only OK, so it always answers 1; a question answers 1 for Yes, and 0 for No or a
    // box closed otherwise.
    if (!question) return {1, {}};
    return {pressed == QMessageBox::Yes ? 1 : 0, {}};
}

}  // namespace

void InstallAlertBoxes(QWidget* parent) {
    // The guarded pointer turns null if the parent widget is destroyed, and later boxes then open
    // without a parent.
    QPointer<QWidget> owner(parent);
    win::automation::SetPresenter(PromptKind::HostAlert, [owner](const PromptRequest& request) {
        return ShowAlertBox(owner.data(), request);
    });
}

// An empty function clears the presenter.
void RemoveAlertBoxes() { win::automation::SetPresenter(PromptKind::HostAlert, {}); }

}  // namespace qbviewer
