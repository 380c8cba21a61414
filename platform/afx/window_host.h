// Inside the dialog framework: the Qt widgets behind CWnd handles. Not for the plug-in.
//
// Every top-level framework window is a WindowHost: it routes the notifications of its
// controls to the CWnd attached to it (its message map, under the safety net) and then to its
// own behaviour, turns Enter (the focused push button presses itself; elsewhere Enter runs the
// default button, else IDOK), Escape and the close box into the dialog commands, and shows every
// keyboard and mouse message to the attached CWnd's PreTranslateMessage first.
// A HWND is the address of its QWidget; controls are known by the framework's table
// (afx/control_table.h).
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "afx/dialog_template.h"
#include "afx/win_messages.h"

class CWnd;
class QComboBox;
class QEventLoop;

namespace afx::detail {

class WindowHost : public QDialog {
  public:
    explicit WindowHost(QWidget* owner, bool hasCloseBox);
    ~WindowHost() override;

    // The attached CWnd (the dialog object, or a CWnd that subclassed the window).
    CWnd* handler = nullptr;
    // What the window does with a command that the handler's message map did not take.
    std::function<void(int id, UINT code)> ownCommand;
    // Requests of the window's own kind (SendMessageA); sets handled when it knew the message.
    std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)> ownMessage;
    UINT templateId = 0;
    int defaultButtonId = 0;  // 0: Enter sends IDOK
    int dispatching = 0;      // handlers of this window running now

    // Modal loop: runs until EndModal; answers its result.
    int RunModal();
    void EndModal(int result);
    bool InModalLoop() const { return modalLoop_ != nullptr; }
    int modalResult = 0;
    bool ended = false;

    // The pixel font metrics of the template font.
    int baseUnitX = 0;
    int baseUnitY = 0;

    // Taken from one counter for all windows (LatestTextRevision) each time the framework
    // changes a text of the window or of one of its controls, so an unchanged value means texts
    // as they were.
    unsigned long long textRevision = 0;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CommandIfEnabled(int id);

    bool hasCloseBox_;
    QEventLoop* modalLoop_ = nullptr;
    bool filterInstalled_ = false;

    friend void InstallMessageFilter(WindowHost* host);
};

// The counter's value at the last text change of any window; 0 before the first.
unsigned long long LatestTextRevision();

// Whether Qt runs on a platform without a screen: "offscreen" (the tests) or "minimal" (the
// headless command line). Nobody sees its windows.
bool OnScreenlessPlatform();
// Shows a top-level window (on a platform without a screen without painting it, unless
// automation asks for painting).
void ShowTopLevel(QWidget* window);
// Whether ShowTopLevel leaves windows of a platform without a screen unpainted (the default).
void SetOffscreenWindowsPainted(bool painted);
// Paints a visible widget and its children before returning. A top-level window that the
// window system has not exposed yet (one just shown) is not drawn by Qt, so the window
// system's pending events are delivered first, user input and timers left waiting, for at most
// a second. Nothing for a window whose painting is off.
void PaintNow(QWidget* widget);

HWND ToHandle(const QWidget* widget);
QWidget* FromHandle(HWND hWnd);
// The framework window that a widget belongs to, or null.
WindowHost* HostOf(QWidget* widget);

int ControlId(const QWidget* widget);
void SetControlId(QWidget* widget, int id);
QWidget* FindControl(QWidget* window, int id);

// The control's text as the framework reads and writes it (statics keep their raw text with
// its '&' marks; multi-line edits speak "\r\n").
std::string ControlText(const QWidget* widget);
// A static of a window that is not painted (see ShowTopLevel) keeps the text for its label
// until ShowDeferredTexts puts it there, before the window is painted.
void SetControlText(QWidget* widget, const std::string& text);
void ShowDeferredTexts(QWidget* window);
// Text with the mnemonic marks of a label taken out: "&&" is one '&', a single '&' disappears.
QString WithoutMnemonics(const std::string& text);

// The first item after startAfter (-1: from the top, wrapping round) whose text begins with
// prefix, case-insensitive; -1 when none does or prefix is empty.
int ComboFindPrefix(const QComboBox* combo, int startAfter, const std::string& prefix);

// Sends WM_COMMAND(id, code) from a control (or a window-level command) to its window.
void Notify(QWidget* control, UINT code);
void Command(WindowHost* host, int id, UINT code);
// True while a handler of a command or message of this widget's window is running: the widget
// is then deleted later, once the event loop gets back to it, never under its own signal.
bool IsDispatching(QWidget* widget);

// Builds a control from its template into window, laid out by the window's base units, or at
// a rectangle in pixels.
QWidget* CreateControl(WindowHost* window, const ControlTemplate& control);
QWidget* CreateControlInPixels(WindowHost* window, const ControlTemplate& control, QRect pixels);
// Builds a framework window from a template; owner may be null. The window is centred on its
// owner (else on the screen) when the template has DS_CENTER or centred is set; otherwise it
// stands at the template's position from the owner's (else the screen's) top-left corner.
WindowHost* CreateWindowFromTemplate(const DialogTemplate& dialogTemplate, QWidget* owner,
                                     bool centred = false);

// Shows every keyboard and mouse message of the window to its handler's PreTranslateMessage.
void InstallMessageFilter(WindowHost* host);

// Runs a Qt dialog (a message box, a file dialog) modally in a loop of its own, handing it to the
// next queued window action first; answers its result.
int RunModalWidget(QDialog* dialog);

// Marks a top-level widget as a framework window that automation lists.
void MarkAutomationWindow(QWidget* window, UINT templateId);
// True while widget is a marked window that exists (it may be a dangling handle: it is only
// compared, never used).
bool IsMarkedWindow(const QWidget* widget);
// The marked windows that exist, oldest first.
const std::vector<QWidget*>& MarkedWindows();

// True when widgets can be made (a QApplication exists).
bool HaveWidgets();

}  // namespace afx::detail
