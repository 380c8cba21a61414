/*
 * Implements the automation interface over the framework's Qt widgets, turning handles into
 * widgets with detail::FromHandle and ToHandle and checking that a widget is a live top-level
 * framework window before using it. Changes go through the same Qt calls that user input makes
 * (click, the activated signal, text changes), so the notifications connected by the control
 * factory fire as they would for a person. Window actions wait in one process-wide deque, and
 * RunNextWindowAction, called from the modal loops, takes them one per window.
 */
#include "afx/automation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <deque>

#include "afx/automation_hooks.h"
#include "afx/control_table.h"
#include "afx/safety_net.h"
#include "afx/window_host.h"
#include "win/message_box.h"
#include "win/ui_automation.h"

namespace afx::automation {
namespace {

using detail::FromHandle;
using detail::ToHandle;

// The queue is a function-local static, so it exists on first use; QueueWindowAction appends to it
// and RunNextWindowAction takes from the front.
std::deque<std::function<void(HWND)>>& Actions() {
    static std::deque<std::function<void(HWND)>> actions;
    return actions;
}

// True while widget is a top-level framework window that still exists.
bool IsLiveWindow(const QWidget* widget) {
    // Widgets reached through a handle are checked here before they are touched; a marked widget
    // that is not top-level fails isWindow.
    if (!widget || !detail::HaveWidgets() || !detail::IsMarkedWindow(widget)) return false;
    return widget->isWindow();
}

// A stale window and an unknown id both give null, so each control operation below needs only one
// check.
QWidget* Control(HWND window, int controlId) {
    QWidget* top = FromHandle(window);
    return IsLiveWindow(top) ? detail::FindControl(top, controlId) : nullptr;
}

// Visibility is judged relative to the control's own window, so a control on a window not yet
// shown still counts, but one hidden inside its window does not.
bool Usable(const QWidget* control) {
    return control && control->isEnabled() && control->isVisibleTo(control->window());
}

int QtKey(WPARAM virtualKey) {
    // F1 to F24 run contiguously in both key sets: VK_F1 + 4 (F5) gives Qt::Key_F1 + 4, which is
    // Qt::Key_F5.
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24) {
        return Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1);
    }
    switch (virtualKey) {
        case VK_RETURN:
            return Qt::Key_Return;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_SPACE:
            return Qt::Key_Space;
        default:
            return static_cast<int>(virtualKey);  // letters and digits share their codes
    }
}

}  // namespace

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> windows;
    if (!detail::HaveWidgets()) return windows;
    for (QWidget* widget : detail::MarkedWindows()) {
        if (widget->isWindow() && widget->isVisible()) windows.push_back(ToHandle(widget));
    }
    return windows;
}

HWND FindWindowByCaption(const std::string& caption) {
    for (HWND window : TopLevelWindows()) {
        // The comparison is exact and case-sensitive on the UTF-8 title, and the first match in
        // TopLevelWindows order wins.
        if (FromHandle(window)->windowTitle().toStdString() == caption) return window;
    }
    return nullptr;
}

HWND FindWindowByTemplate(UINT templateId) {
    if (!detail::HaveWidgets()) return nullptr;
    for (QWidget* widget : detail::MarkedWindows()) {
        // Hidden marked windows are walked too, but IsWindowOfTemplate rejects them, so a hidden
        // window is never answered.
        if (IsWindowOfTemplate(ToHandle(widget), templateId)) return ToHandle(widget);
    }
    return nullptr;
}

bool IsWindowOfTemplate(HWND window, UINT templateId) {
    QWidget* widget = FromHandle(window);
    if (!IsLiveWindow(widget) || !widget->isVisible()) return false;
    auto* host = dynamic_cast<detail::WindowHost*>(widget);
    return host && host->templateId == templateId;
}

unsigned long long TextRevision(HWND window) {
    QWidget* widget = FromHandle(window);
    auto* host = IsLiveWindow(widget) ? dynamic_cast<detail::WindowHost*>(widget) : nullptr;
    return host ? host->textRevision : 0;
}

unsigned long long LatestTextRevision() { return detail::LatestTextRevision(); }

std::string WindowCaption(HWND window) {
    QWidget* widget = FromHandle(window);
    return IsLiveWindow(widget) ? widget->windowTitle().toStdString() : std::string();
}

std::optional<std::string> GetControlText(HWND window, int controlId) {
    QWidget* control = Control(window, controlId);
    if (!control) return std::nullopt;
    return detail::ControlText(control);
}

bool SetControlText(HWND window, int controlId, const std::string& text) {
    QWidget* control = Control(window, controlId);
    // A hidden or disabled control refuses before anything changes, so no EN_CHANGE is sent.
    if (!Usable(control)) return false;
    detail::SetControlText(control, text);
    return true;
}

std::optional<int> GetCheck(HWND window, int controlId) {
    auto* box = qobject_cast<QAbstractButton*>(Control(window, controlId));
    if (!box || !box->isCheckable()) return std::nullopt;
    return box->isChecked() ? 1 : 0;
}

bool SetCheck(HWND window, int controlId, bool checked) {
    auto* box = qobject_cast<QAbstractButton*>(Control(window, controlId));
    if (!Usable(box) || !box->isCheckable()) return false;
    // click() toggles the box and emits clicked, which becomes BN_CLICKED; a box already in the
    // wanted state gets no click and no notification, but the call still answers true.
    if (box->isChecked() != checked) box->click();
    return true;
}

bool SelectComboItem(HWND window, int controlId, const std::string& itemText) {
    auto* combo = qobject_cast<QComboBox*>(Control(window, controlId));
    if (!Usable(combo)) return false;
    const int index = combo->findText(QString::fromStdString(itemText), Qt::MatchExactly);
    if (index < 0) return false;
    // setCurrentIndex does not emit activated, so the edit text is set and activated is emitted by
    // hand. That is the signal a user's pick sends and the one mapped to CBN_SELCHANGE, and it
    // fires even when the item was already current.
    combo->setCurrentIndex(index);
    combo->setEditText(combo->itemText(index));
    emit combo->activated(index);
    return true;
}

bool PressButton(HWND window, int controlId) {
    auto* button = qobject_cast<QAbstractButton*>(Control(window, controlId));
    if (!Usable(button)) return false;
    button->click();
    return true;
}

bool IsControlEnabled(HWND window, int controlId) {
    QWidget* control = Control(window, controlId);
    return control && control->isEnabled();
}

bool IsControlVisible(HWND window, int controlId) {
    QWidget* control = Control(window, controlId);
    return control && control->isVisibleTo(control->window());
}

std::optional<int> FocusedControl(HWND window) {
    QWidget* top = FromHandle(window);
    if (!IsLiveWindow(top) || !top->focusWidget()) return std::nullopt;
    // A combo box's edit field belongs to the combo box.
    for (QWidget* widget = top->focusWidget(); widget && widget != top;
         widget = widget->parentWidget()) {
        // The walk answers the nearest ancestor whose entry is a control and never goes past top.
        const detail::ControlEntry* entry = detail::FindEntry(widget);
        if (entry && entry->isControl) return entry->id;
    }
    return std::nullopt;
}

bool SendKey(HWND window, WPARAM virtualKey) {
    QWidget* top = FromHandle(window);
    if (!IsLiveWindow(top)) return false;
    top->winId();  // makes the native window that takes key events
    // Key events go to the QWindow rather than the widget, so Qt routes them to the focus widget
    // as it routes real keys, through any event filters on the way.
    QObject* receiver = top->windowHandle();
    if (!receiver) return false;
    // The press may destroy the window, as Escape closing a dialog can; the release is then
    // skipped, and the key still counts as sent.
    QPointer<QObject> alive(receiver);
    const int key = QtKey(virtualKey);
    // Letters and digits type their character (lower case, as without Shift).
    QString typed;
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9') ||
        virtualKey == VK_SPACE) {
        // Example: 'A' (0x41) types "a", '7' types "7" and VK_SPACE types a space; every other key
        // sends no text.
        typed = QChar(static_cast<char16_t>(virtualKey)).toLower();
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QCoreApplication::sendEvent(receiver, &press);
    if (!alive) return true;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    QCoreApplication::sendEvent(receiver, &release);
    return true;
}

void QueueWindowAction(std::function<void(HWND)> action) { Actions().push_back(std::move(action)); }

void ClearWindowActions() { Actions().clear(); }

std::size_t QueuedWindowActionCount() { return Actions().size(); }

void QueueMessageBoxAnswer(int answer) { win::automation::QueueAnswer(answer); }

void QueueFileDialogAnswer(const std::string& path) {
    // An empty path queues IDCANCEL and any other path queues IDOK, with the path alongside; the
    // folder browser answer below does the same.
    win::automation::QueueAnswer(path.empty() ? IDCANCEL : IDOK, path);
}

void QueueFolderBrowserAnswer(const std::string& path) {
    win::automation::QueueAnswer(path.empty() ? IDCANCEL : IDOK, path);
}

bool GrabWindowToPng(HWND window, const std::string& path) {
    QWidget* widget = FromHandle(window);
    if (!IsLiveWindow(widget)) return false;
    const bool painted = widget->updatesEnabled();
    widget->setUpdatesEnabled(true);  // see ShowTopLevel
    detail::ShowDeferredTexts(widget);
    const QPixmap shot = widget->grab();
    widget->setUpdatesEnabled(painted);
    return shot.save(QString::fromStdString(path), "PNG");
}

void PaintOffscreenWindows(bool on) { detail::SetOffscreenWindowsPainted(on); }

}  // namespace afx::automation

namespace afx::detail {

void RunNextWindowAction(QWidget* window) {
    auto& actions = afx::automation::Actions();
    if (actions.empty()) return;
    // The action leaves the queue at once, so the next modal window gets the next action even if
    // this timer never fires.
    auto action = std::move(actions.front());
    actions.pop_front();
    QPointer<QWidget> target(window);
    // A zero-time single shot runs once the calling modal loop turns. With window as its context
    // the shot is dropped if the window is deleted first, and the QPointer check covers the same
    // case inside the lambda.
    QTimer::singleShot(0, window, [target, action = std::move(action)] {
        if (target) afx::RunGuarded([&] { action(ToHandle(target)); });
    });
}

}  // namespace afx::detail
