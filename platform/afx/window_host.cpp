/*
 * Backs the framework's windows with Qt widgets. WindowHost turns Enter, Escape and the close box
 * into commands and runs its own modal loop. An event filter on its native window turns Qt key and
 * mouse events into MSG records for the attached CWnd's PreTranslateMessage. Every command goes
 * through Command, which counts the running handler in the host's dispatching field and offers the
 * id to the handler's message map first, then to ownCommand. Control ids and raw label texts live
 * in the control table; ControlText and SetControlText translate between the framework's text ('&'
 * marks, "\r\n") and what the widgets show.
 */
#include "afx/window_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <atomic>

#include "afx/automation_hooks.h"
#include "afx/control_table.h"
#include "afx/cwnd.h"
#include "afx/safety_net.h"
#include "win/message_box.h"

namespace afx::detail {
namespace {

constexpr const char* kAutomationProperty = "afxWindow";
constexpr const char* kTemplateProperty = "afxTemplate";

// Windows' virtual-key code of a Qt key (letters, digits, function keys and the dialog keys).
WPARAM VirtualKey(int key) {
    // Qt numbers F1 to F24 consecutively, so the offset from F1 carries over; F24 becomes VK_F1 +
    // 23 = 0x87.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<WPARAM>(key - Qt::Key_F1);
    // Qt's codes for A-Z and 0-9 are their ASCII values, which are also the Windows virtual keys,
    // so they pass through unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<WPARAM>(key);
    }
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Tab:
            return VK_TAB;
        case Qt::Key_Space:
            return VK_SPACE;
        default:
            // Any other key reaches PreTranslateMessage with wParam 0.
            return 0;
    }
}

// Each '\n' gets a '\r' put before it, so "a\nb" reads back as "a\r\nb".
std::string ToCrLf(const QString& text) {
    std::string in = text.toStdString(), out;
    for (char c : in) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Counts a running handler of a window for as long as it runs.
class Dispatching {
  public:
    // The QPointer lets the destructor skip the decrement when a handler deleted the host while it
    // ran.
    explicit Dispatching(WindowHost* host) : host_(host) { ++host->dispatching; }
    ~Dispatching() {
        if (host_) --host_->dispatching;
    }
    Dispatching(const Dispatching&) = delete;
    Dispatching& operator=(const Dispatching&) = delete;

  private:
    QPointer<WindowHost> host_;
};

QString FromCrLf(const std::string& text) {
    QString s = QString::fromStdString(text);
    // Every '\r' is dropped, so "a\r\nb" is set as "a\nb"; a lone '\r' disappears too.
    s.remove(QLatin1Char('\r'));
    return s;
}

}  // namespace

QString WithoutMnemonics(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // A doubled mark keeps one '&' and skips the second; a single '&' (even a trailing
            // one) is dropped, so "Save && &Quit" shows "Save & Quit".
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    return QString::fromStdString(out);
}

WindowHost::WindowHost(QWidget* owner, bool hasCloseBox)
    : QDialog(owner, Qt::Dialog), hasCloseBox_(hasCloseBox) {
    // The host must outlive a close: closeEvent ignores it anyway, and the CWnd still holds the
    // handle.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (!hasCloseBox) {
        // Without the close-button hint the title bar has no close box.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    } else {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    }
}

WindowHost::~WindowHost() {
    // A host destroyed while RunModal waits ends the loop with the result it has so far.
    if (modalLoop_) modalLoop_->exit(modalResult);
}

int WindowHost::RunModal() {
    // RunNextWindowAction may answer the window at once through EndModal, which sets ended; the
    // loop is then skipped, since an exit before exec would be lost and exec would block.
    ended = false;
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    // Set before any queued action runs, so that EndModal can exit this loop.
    modalLoop_ = &loop;
    RunNextWindowAction(this);
    if (!ended) loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    return modalResult;
}

void WindowHost::EndModal(int result) {
    modalResult = result;
    ended = true;
    // Hiding alone does not end the loop; the exit hands the result to exec, and RunModal returns
    // modalResult.
    hide();
    if (modalLoop_) modalLoop_->exit(result);
}

void WindowHost::CommandIfEnabled(int id) {
    if (QWidget* control = FindControl(this, id)) {
        // A disabled or hidden control takes no command; an id with no control at all (IDOK
        // without an OK button) still goes to the handler.
        if (!control->isEnabled() || !control->isVisible()) return;
    }
    Command(this, id, BN_CLICKED);
}

void WindowHost::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter with any modifier besides the keypad one gets QDialog's own handling.
        if (event->modifiers() & ~Qt::KeypadModifier) return QDialog::keyPressEvent(event);
        CommandIfEnabled(defaultButtonId ? defaultButtonId : IDOK);
        return;
    }
    // QDialog turns Escape into reject(), which this class sends as IDCANCEL only when that button
    // is enabled and visible.
    QDialog::keyPressEvent(event);  // Escape ends in reject()
}

void WindowHost::reject() { CommandIfEnabled(IDCANCEL); }

void WindowHost::closeEvent(QCloseEvent* event) {
    // Qt never closes the window itself; only a handler's EndModal or destruction ends it, and
    // without a close box the request is dropped.
    event->ignore();
    if (hasCloseBox_) Command(this, IDCANCEL, BN_CLICKED);
}

bool WindowHost::eventFilter(QObject* watched, QEvent* event) {
    // A multi-line edit without ES_WANTRETURN leaves Enter to the dialog.
    if (qobject_cast<QPlainTextEdit*>(watched) && event->type() == QEvent::KeyPress) {
        // Applies to multi-line edits that this host filters; Enter is consumed so the edit gets
        // no new line.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommandIfEnabled(defaultButtonId ? defaultButtonId : IDOK);
            return true;
        }
    }
    // Only events of the host's own native window are translated, and only when a CWnd is
    // attached.
    if (watched != windowHandle() || !handler) return QDialog::eventFilter(watched, event);
    MSG msg;
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Keys go to the focused control, else to the dialog itself.
            QWidget* target = focusWidget() ? focusWidget() : this;
            msg.hwnd = ToHandle(target);
            msg.message = event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
            msg.wParam = VirtualKey(key->key());
            break;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            QWidget* target = childAt(at);
            msg.hwnd = ToHandle(target ? target : this);
            const bool right = mouse->button() == Qt::RightButton;
            if (event->type() == QEvent::MouseMove)
                msg.message = WM_MOUSEMOVE;
            else if (event->type() == QEvent::MouseButtonPress)
                msg.message = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
            else
                msg.message = right ? WM_RBUTTONUP : WM_LBUTTONUP;
            // Client coordinates packed as in Windows, y high and x low: a point (10, 20) gives 20
            // << 16 | 10 = 0x0014000A.
            msg.lParam = static_cast<LPARAM>((at.y() & 0xFFFF) << 16 | (at.x() & 0xFFFF));
            const QPoint global = mouse->globalPosition().toPoint();
            msg.pt = {global.x(), global.y()};
            break;
        }
        default:
            return QDialog::eventFilter(watched, event);
    }
    BOOL swallowed = FALSE;
    QPointer<WindowHost> alive(this);
    Dispatching running(this);
    RunGuarded([&] { swallowed = handler->PreTranslateMessage(&msg); });
    // When the handler deleted the window, the event is consumed so Qt delivers nothing to it.
    if (!alive) return true;
    return swallowed != FALSE;
}

namespace {
// False by default: windows of a platform without a screen stay unpainted.
bool offscreenWindowsPainted = false;
}  // namespace

void SetOffscreenWindowsPainted(bool painted) { offscreenWindowsPainted = painted; }

bool OnScreenlessPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void ShowTopLevel(QWidget* window) {
    // Nobody sees a window of a platform without a screen, so it is not painted; a screenshot
    // paints it when it is taken (see GrabWindowToPng).
    if (!offscreenWindowsPainted && OnScreenlessPlatform()) {
        // Turned off before show so no first paint happens; SetControlText then defers label texts
        // for such windows.
        window->setUpdatesEnabled(false);
    }
    window->show();
}

void PaintNow(QWidget* widget) {
    if (!widget->isVisible() || !widget->updatesEnabled()) return;
    if (QWindow* window = widget->window()->windowHandle(); window && !window->isExposed()) {
        constexpr auto kWindowSystemEvents =
            QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
        // Waits at most 1000 ms for the window system to expose the window, polling every
        // millisecond; user input and timers stay queued so no handler runs meanwhile.
        const QDeadlineTimer limit(1000);
        QCoreApplication::processEvents(kWindowSystemEvents);
        while (!window->isExposed() && !limit.hasExpired()) {
            QThread::msleep(1);
            QCoreApplication::processEvents(kWindowSystemEvents);
        }
    }
    // repaint draws synchronously, unlike update.
    widget->repaint();
}

int RunModalWidget(QDialog* dialog) {
    QEventLoop loop;
    // The result of done() ends this loop and becomes its return value.
    QObject::connect(dialog, &QDialog::finished, &loop, [&loop](int result) { loop.exit(result); });
    ShowTopLevel(dialog);
    RunNextWindowAction(dialog);
    // A queued action may already have closed the dialog; finished then fired before exec, and
    // exec would never return.
    if (!dialog->isVisible()) return dialog->result();
    return loop.exec(QEventLoop::DialogExec);
}

void InstallMessageFilter(WindowHost* host) {
    if (host->filterInstalled_) return;
    // create() makes the native QWindow exist, since the filter sits on it and not on the widget.
    host->create();
    if (QWindow* window = host->windowHandle()) {
        window->installEventFilter(host);
        // Only marked once installed, so a window without a native handle is tried again next
        // time.
        host->filterInstalled_ = true;
    }
}

HWND ToHandle(const QWidget* widget) {
    return reinterpret_cast<HWND>(const_cast<QWidget*>(widget));
}

QWidget* FromHandle(HWND hWnd) { return reinterpret_cast<QWidget*>(hWnd); }

WindowHost* HostOf(QWidget* widget) {
    // Any top-level window that is not a WindowHost (a Qt file dialog, for one) gives null.
    return widget ? dynamic_cast<WindowHost*>(widget->window()) : nullptr;
}

int ControlId(const QWidget* widget) {
    const ControlEntry* entry = FindEntry(widget);
    // 0 for a widget outside the table and for table entries that are not controls.
    return entry && entry->isControl ? entry->id : 0;
}

void SetControlId(QWidget* widget, int id) { RegisterControl(widget, id); }

QWidget* FindControl(QWidget* window, int id) {
    if (!window) return nullptr;
    // The control found for the id counts only while it still belongs to this window.
    if (QWidget* control = ControlOfWindow(window, id); control && control->window() == window)
        return control;
    // Another control of the same id, once the first of them is gone.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        const ControlEntry* entry = FindEntry(child);
        if (entry && entry->isControl && entry->id == id && child->window() == window) return child;
    }
    return nullptr;
}

std::string ControlText(const QWidget* widget) {
    if (!widget) return {};
    if (widget->isWindow()) return widget->windowTitle().toStdString();
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        const ControlEntry* entry = FindEntry(label);
        // A label answers its raw text with '&' marks once the framework has set one, else what it
        // shows.
        return entry && entry->hasRawText ? entry->rawText : label->text().toStdString();
    }
    if (auto* line = qobject_cast<const QLineEdit*>(widget)) return line->text().toStdString();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return ToCrLf(text->toPlainText());
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText().toStdString();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().toStdString();
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title().toStdString();
    return {};
}

namespace {

// Puts the framework's text of a static into its label as it is shown: without its mnemonic
// marks unless SS_NOPREFIX, a long path breakable at its separators.
void ShowLabelText(QLabel* label, ControlEntry& entry) {
    entry.shownStale = false;
    // SS_NOPREFIX shows the raw text; otherwise mnemonic marks are taken out.
    QString shown =
        entry.noPrefix ? QString::fromStdString(entry.rawText) : WithoutMnemonics(entry.rawText);
    if (label->wordWrap()) {
        // A zero-width space after each separator lets word wrap break a long path such as
        // "C:\dir\file" after each backslash.
        shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
        shown.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
    }
    label->setText(shown);
}

}  // namespace

void ShowDeferredTexts(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (ControlEntry* entry = FindEntry(label); entry && entry->shownStale)
            ShowLabelText(label, *entry);
    }
}

namespace {
// One counter for all windows, so a window's revision also orders its changes against other
// windows'.
std::atomic<unsigned long long> g_textRevisions{0};
}  // namespace

unsigned long long LatestTextRevision() { return g_textRevisions.load(); }

void SetControlText(QWidget* widget, const std::string& text) {
    if (!widget) return;
    auto* label = widget->isWindow() ? nullptr : qobject_cast<QLabel*>(widget);
    ControlEntry* labelEntry = label ? &EntryOf(label) : nullptr;
    // A status window sets its labels after every range, most of them to what they show.
    if (labelEntry && labelEntry->hasRawText && labelEntry->rawText == text) return;
    // Taken for every widget of a framework window, even for kinds the chain below ignores.
    if (WindowHost* host = HostOf(widget)) host->textRevision = ++g_textRevisions;
    if (label) {
        labelEntry->hasRawText = true;
        labelEntry->rawText = text;
        // A window that is not painted (offscreen) shows the text once it is (ShowDeferredTexts):
        // until then the label's own text, its layout and its accessibility notice serve no one.
        if (label->window()->updatesEnabled()) {
            ShowLabelText(label, *labelEntry);
        } else {
            // ShowDeferredTexts puts the text in place later and clears the flag.
            labelEntry->shownStale = true;
        }
        return;
    }
    const QString qtext = QString::fromStdString(text);
    if (widget->isWindow()) {
        widget->setWindowTitle(qtext);
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setText(qtext);
        // Shows the start of a long text instead of its end.
        line->setCursorPosition(0);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        edit->setPlainText(FromCrLf(text));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A combo box that cannot be edited keeps its selection; the text is ignored.
        if (combo->isEditable()) combo->setEditText(qtext);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(qtext);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(qtext);
    }
}

bool IsDispatching(QWidget* widget) {
    WindowHost* host = HostOf(widget);
    return host && host->dispatching > 0;
}

void Command(WindowHost* host, int id, UINT code) {
    if (!host) return;
    QPointer<WindowHost> alive(host);
    Dispatching running(host);
    RunGuarded([&] {
        // Runs with the window counted as dispatching, so IsDispatching tells delete-later code to
        // wait.
        const bool handled = host->handler && host->handler->OnCmdMsg(static_cast<UINT>(id), code);
        // The handler may have deleted the host, so ownCommand runs only while it still exists.
        if (!handled && alive && host->ownCommand) host->ownCommand(id, code);
    });
}

// An unregistered control sends id 0.
void Notify(QWidget* control, UINT code) { Command(HostOf(control), ControlId(control), code); }

int ComboFindPrefix(const QComboBox* combo, int startAfter, const std::string& prefix) {
    if (prefix.empty()) return -1;
    const QString text = QString::fromStdString(prefix);
    const int count = combo->count();
    for (int step = 1; step <= count; ++step) {
        // Starting after the given item and wrapping: with 5 items and startAfter 3 the order is
        // 4, 0, 1, 2, 3; startAfter -1 starts at 0.
        const int at = (startAfter + step + count) % count;
        if (combo->itemText(at).startsWith(text, Qt::CaseInsensitive)) return at;
    }
    return -1;
}

namespace {
// The marked windows that exist, oldest first: asked on every poll of the automation interface,
// so that it need not walk every top-level widget of the application (menus and the popups of
// combo boxes among them) to find a window or check a handle.
std::vector<QWidget*>& Marked() {
    // A function-local static, made on first use.
    static std::vector<QWidget*> windows;
    return windows;
}
}  // namespace

void MarkAutomationWindow(QWidget* window, UINT templateId) {
    window->setProperty(kAutomationProperty, true);
    window->setProperty(kTemplateProperty, templateId);
    // The check keeps one entry and one destroyed connection per window, however often it is
    // marked.
    if (!IsMarkedWindow(window)) {
        Marked().push_back(window);
        // The destroyed signal drops the window from the list, so the list holds only windows that
        // exist.
        QObject::connect(window, &QObject::destroyed, [window] { std::erase(Marked(), window); });
    }
}

bool IsMarkedWindow(const QWidget* widget) {
    // Compares addresses only, so a dangling handle can be checked without being used.
    return std::find(Marked().begin(), Marked().end(), widget) != Marked().end();
}

const std::vector<QWidget*>& MarkedWindows() { return Marked(); }

// A QCoreApplication alone cannot make widgets.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace afx::detail
