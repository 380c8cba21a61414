/*
 * Makes an unattended command-line run answer everything on its own. The message-box and
 * host-alert presenters of the prompt queue print each prompt and answer it from g_yes. A
 * self-requeueing window action answers modal windows: it handles the e-mail list by the policy
 * and cancels any other window. InstallAnswerPolicy sets all of this up, and RemoveAnswerPolicy
 * clears the presenters, the window actions and the installed flag, which makes any stale action
 * do nothing.
 */
#include "cli/answer_policy.h"

#include <cstdio>
#include <memory>

#include "afx/automation.h"
#include "afx/controls.h"
#include "afx/cwnd.h"
#include "av/alerts.h"
#include "win/message_box.h"
#include "win/ui_automation.h"

namespace qbviewer::cli {
namespace {

using win::automation::PromptAnswer;
using win::automation::PromptKind;
using win::automation::PromptRequest;

// g_installed keeps repeated installs from queueing a second chain of window actions. It also lets
// an action still queued after Remove return at once.
bool g_installed = false;
bool g_yes = false;

void Print(const std::string& text) {
    std::fprintf(stderr, "%s\n", AlertLine(text).c_str());
    std::fflush(stderr);
}

// The e-mail list's rows, one line each after a line of its column headings, the cells
// separated by tabs: what a person would confirm.
void PrintListRows(HWND window) {
    CWnd* dialog = CWnd::FromHandle(window);
    // Without a dialog or the list control, nothing is printed. The control with this id is taken
    // to be a CListCtrl.
    auto* list = dialog ? static_cast<CListCtrl*>(dialog->GetDlgItem(kEmailListControl)) : nullptr;
    if (!list) return;
    // `cell` maps a column to its text. The same line builder serves both the headings and each
    // row, and every cell is flattened with OneLine.
    auto line = [&](auto cell) {
        std::string text;
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            if (column) text += '\t';
            text += OneLine(cell(column).str());
        }
        std::fprintf(stderr, "list: %s\n", text.c_str());
    };
    line([&](int column) { return list->GetColumnHeading(column); });
    for (int row = 0; row < list->GetItemCount(); ++row)
        line([&](int column) { return list->GetItemText(row, column); });
    std::fflush(stderr);
}

// Answers one modal window, then waits for the next one.
void AnswerModalWindow(HWND window) {
    if (!g_installed) return;
    if (window == afx::automation::FindWindowByTemplate(kEmailListTemplate)) {
        Print(afx::automation::WindowCaption(window));
        PrintListRows(window);
        afx::automation::PressButton(window, g_yes ? IDOK : IDCANCEL);
    } else {
        std::fprintf(stderr,
                     "qbviewer: cancelling the window \"%s\": nobody is there to answer it\n",
                     afx::automation::WindowCaption(window).c_str());
        // When pressing Cancel does not succeed, Escape is sent instead.
        if (!afx::automation::PressButton(window, IDCANCEL)) {
            afx::automation::SendKey(window, VK_ESCAPE);
        }
    }
    // Each action queues the next one, so every modal window that opens during the run is
    // answered.
    afx::automation::QueueWindowAction(&AnswerModalWindow);
}

}  // namespace

std::string OneLine(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CR LF becomes one space, but other breaks each count: "a\r\nb" gives "a b", while
        // "a\n\nb" gives "a  b" with two spaces.
        if (text[i] == '\r' || text[i] == '\n') {
            line += ' ';
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += text[i];
        }
    }
    return line;
}

std::string AlertLine(const std::string& text) { return "alert: " + OneLine(text); }

int MessageBoxAnswer(UINT style, bool yes) {
    // Only the button set bits of the style are looked at. MB_YESNO and MB_YESNOCANCEL map to
    // IDYES or IDNO, MB_OKCANCEL maps to IDOK or IDCANCEL, and any other set, such as MB_OK or
    // MB_RETRYCANCEL, gets IDOK whatever the policy says.
    switch (style & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return yes ? IDYES : IDNO;
        case MB_OKCANCEL:
            return yes ? IDOK : IDCANCEL;
        default:
            return IDOK;
    }
}

void InstallAnswerPolicy(bool yes) {
    g_yes = yes;
    win::automation::SetPresenter(PromptKind::MessageBox, [](const PromptRequest& request) {
        Print(request.text);
        return PromptAnswer{MessageBoxAnswer(request.style, g_yes), {}};
    });
    win::automation::SetPresenter(PromptKind::HostAlert, [](const PromptRequest& request) {
        Print(request.text);
        bool question = request.style == qbhost::kAlertConfirmStyle;
        // A confirmation answers 1 or 0 by the policy. A note always answers 1.
        return PromptAnswer{question ? (g_yes ? 1 : 0) : 1, {}};
    });
    // The window action is queued only on the first install; a later install just replaces the
    // presenters and g_yes.
    if (!g_installed) afx::automation::QueueWindowAction(&AnswerModalWindow);
    g_installed = true;
}

void RemoveAnswerPolicy() {
    win::automation::SetPresenter(PromptKind::MessageBox, {});
    win::automation::SetPresenter(PromptKind::HostAlert, {});
    afx::automation::ClearWindowActions();
    g_installed = false;
}

}  // namespace qbviewer::cli
