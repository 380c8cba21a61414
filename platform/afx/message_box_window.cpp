/*
 * Presents a message-box prompt as a QMessageBox and answers with the Windows id of the button
 * used. The MB_* style chooses the icon and button set; each button carries its answer id as its
 * control id, which is also how the answer is read back after the modal run.
 */
#include "afx/message_box_window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "afx/window_host.h"
#include "win/message_box.h"

namespace afx::detail {
namespace {

QMessageBox::Icon IconOf(UINT style) {
    // Style bits outside the icon mask are ignored; an unknown icon value shows none.
    switch (style & MB_ICONMASK) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int id;
};

std::vector<ButtonSpec> ButtonsOf(UINT style) {
    // MB_OK and any other type value fall back to a single OK button.
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNOCANCEL:
            return {{QMessageBox::Yes, IDYES},
                    {QMessageBox::No, IDNO},
                    {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNO:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        default:
            return {{QMessageBox::Ok, IDOK}};
    }
}

}  // namespace

win::automation::PromptAnswer PresentMessageBox(const win::automation::PromptRequest& request) {
    QWidget* owner = FromHandle(request.owner);
    QMessageBox box(IconOf(request.style), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    MarkAutomationWindow(&box, 0);
    const std::vector<ButtonSpec> buttons = ButtonsOf(request.style);
    QAbstractButton* escape = nullptr;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* button = box.addButton(buttons[i].button);
        SetControlId(button, buttons[i].id);
        // MB_DEFBUTTON2 makes the second button the default; on a one-button box with that flag no
        // default is set explicitly.
        if ((request.style & MB_DEFBUTTON2) ? i == 1 : i == 0) box.setDefaultButton(button);
        // Escape maps to Cancel when present, else to a lone button; a Yes/No box has no escape
        // button.
        if (buttons[i].id == IDCANCEL || buttons.size() == 1) escape = button;
    }
    if (escape) box.setEscapeButton(escape);
    // The label is found by Qt's internal object name; if it is absent, the text simply gets no
    // control id.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        SetControlId(label, kMessageBoxTextId);
    }
    box.setWindowModality(Qt::ApplicationModal);
    RunModalWidget(&box);
    QAbstractButton* clicked = box.clickedButton();
    win::automation::PromptAnswer answer;
    // Closing without a click answers as the escape button would, or with the request's default
    // when there is none. Example: a Yes/No box closed from its frame answers
    // request.defaultAnswer.
    answer.answer =
        clicked ? ControlId(clicked) : (escape ? ControlId(escape) : request.defaultAnswer);
    return answer;
}

}  // namespace afx::detail
