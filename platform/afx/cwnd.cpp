/*
 * Implements CWnd on top of Qt widgets reached through handles. Attach binds a CWnd to a widget in
 * three places: the control table entry, the WindowHost handler, and a watch on the widget's
 * destroyed signal. The watch clears the handle and calls OnWindowGone; Detach undoes all three.
 * FromHandle answers the bound CWnd, or else a cached temporary wrapper of the matching control
 * class that ends with its widget. Window operations map onto QWidget and afx::detail calls and do
 * nothing or answer a failure value when the handle finds no widget. Commands are dispatched
 * through the message map chain.
 */
#include "afx/cwnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QWidget>
#include <unordered_map>

#include "afx/control_table.h"
#include "afx/controls.h"
#include "afx/data_exchange.h"
#include "afx/exception.h"
#include "afx/window_host.h"
#include "afx/window_styles.h"

using afx::detail::ToHandle;
using afx::detail::WindowHost;

namespace {

// Watches for the end of each window that has a CWnd bound to it. Never destroyed, so that
// CWnd objects that outlive static destruction (the plug-in's globals) can still let go.
std::unordered_map<const CWnd*, QMetaObject::Connection>& Watches() {
    static auto* watches = new std::unordered_map<const CWnd*, QMetaObject::Connection>;
    return *watches;
}

// CWnd objects made by FromHandle for windows that have none; each ends with its window.
std::unordered_map<QWidget*, std::unique_ptr<CWnd>>& TemporaryWrappers() {
    static auto* wrappers = new std::unordered_map<QWidget*, std::unique_ptr<CWnd>>;
    return *wrappers;
}

// A wrapper of the control's own class, so that GetDlgItem's answer may be used as one.
std::unique_ptr<CWnd> MakeTemporaryWrapper(const QWidget* widget) {
    // Widgets of none of these classes get a plain CWnd.
    if (qobject_cast<const QComboBox*>(widget)) return std::make_unique<CComboBox>();
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)) {
        return std::make_unique<CEdit>();
    }
    if (qobject_cast<const QAbstractButton*>(widget)) return std::make_unique<CButton>();
    if (qobject_cast<const QTableWidget*>(widget)) return std::make_unique<CListCtrl>();
    if (qobject_cast<const QLabel*>(widget)) return std::make_unique<CStatic>();
    return std::make_unique<CWnd>();
}

CWnd* BoundCWnd(const QWidget* widget) {
    const afx::detail::ControlEntry* entry = afx::detail::FindEntry(widget);
    return entry ? entry->attached : nullptr;
}

QFont ToQFont(const CFont& font) {
    QFont qfont(QString::fromStdString(font.m_family));
    qfont.setPointSizeF(font.m_pointSize);
    qfont.setWeight(static_cast<QFont::Weight>(font.m_weight));
    qfont.setItalic(font.m_italic);
    return qfont;
}

}  // namespace

// An owning CWnd destroys its widget; a borrowing one only lets go. The call is qualified so no
// override runs from the destructor.
CWnd::~CWnd() {
    if (m_hWnd) {
        if (m_ownsWindow) {
            CWnd::DestroyWindow();
        } else {
            Detach();
        }
    }
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    QWidget* widget = afx::detail::FromHandle(hWnd);
    if (!widget) return nullptr;
    // A CWnd bound with Attach takes precedence over any temporary wrapper.
    if (CWnd* bound = BoundCWnd(widget)) return bound;
    auto& wrappers = TemporaryWrappers();
    auto found = wrappers.find(widget);
    if (found != wrappers.end()) return found->second.get();
    auto wrapper = MakeTemporaryWrapper(widget);
    wrapper->m_hWnd = hWnd;
    CWnd* result = wrapper.get();
    wrappers.emplace(widget, std::move(wrapper));
    // The wrapper's handle is cleared and the wrapper deleted when the widget ends, so pointers
    // answered for temporary wrappers must not be kept past the widget's life.
    QObject::connect(widget, &QObject::destroyed, [widget] {
        auto& all = TemporaryWrappers();
        auto it = all.find(widget);
        if (it == all.end()) return;
        it->second->m_hWnd = nullptr;
        all.erase(it);
    });
    return result;
}

CWnd* CWnd::GetSafeOwner(CWnd* pParent) {
    if (pParent && pParent->m_hWnd) return pParent;
    // Qt is asked for the active window only when HaveWidgets is true; otherwise, or with no
    // active window, the answer is null.
    QWidget* active = afx::detail::HaveWidgets() ? QApplication::activeWindow() : nullptr;
    return active ? FromHandle(afx::detail::ToHandle(active)) : nullptr;
}

void CWnd::Attach(HWND hWnd, bool owned) {
    QWidget* widget = afx::detail::FromHandle(hWnd);
    if (!widget) return;
    m_hWnd = hWnd;
    m_ownsWindow = owned;
    // The entry holds one attached CWnd, so the last Attach on a widget is what FromHandle finds.
    afx::detail::EntryOf(widget).attached = this;
    if (auto* host = dynamic_cast<WindowHost*>(widget)) host->handler = this;
    Watches()[this] = QObject::connect(widget, &QObject::destroyed, [this, hWnd] {
        // The check ignores the signal if this CWnd has since been attached to another handle.
        if (m_hWnd != hWnd) return;
        m_hWnd = nullptr;
        m_ownsWindow = false;
        m_subclassed = false;
        Watches().erase(this);
        OnWindowGone();
    });
}

void CWnd::Detach() {
    if (QWidget* widget = afx::detail::FromHandle(m_hWnd)) {
        // The entry and handler are cleared only if they still name this CWnd, so detaching one
        // CWnd never unbinds another.
        if (BoundCWnd(widget) == this) afx::detail::EntryOf(widget).attached = nullptr;
        if (auto* host = dynamic_cast<WindowHost*>(widget); host && host->handler == this) {
            host->handler = nullptr;
        }
    }
    auto watch = Watches().find(this);
    if (watch != Watches().end()) {
        // The watch lambda captures this, so it is disconnected before the CWnd can go away.
        QObject::disconnect(watch->second);
        Watches().erase(watch);
    }
    m_hWnd = nullptr;
    m_ownsWindow = false;
    m_subclassed = false;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    if (!m_hWnd) return TRUE;  // no controls yet: nothing to exchange
    CDataExchange dx(this, bSaveAndValidate);
    try {
        // A stopped exchange arrives as a thrown CUserException pointer, which Delete frees; any
        // other exception passes through.
        DoDataExchange(&dx);
    } catch (CUserException* stopped) {
        stopped->Delete();  // the exchange has told the user and put the focus on the field
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

CWnd* CWnd::GetDlgItem(int nID) const {
    // The answer is the bound CWnd or a temporary wrapper; a wrapper lasts only as long as the
    // control.
    return FromHandle(ToHandle(afx::detail::FindControl(afx::detail::FromHandle(m_hWnd), nID)));
}

int CWnd::GetDlgCtrlID() const {
    QWidget* widget = afx::detail::FromHandle(m_hWnd);
    return widget ? afx::detail::ControlId(widget) : 0;
}

void CWnd::SetWindowText(LPCSTR text) {
    afx::detail::SetControlText(afx::detail::FromHandle(m_hWnd), text ? text : "");
}

void CWnd::GetWindowText(CString& text) const {
    text = CString(afx::detail::ControlText(afx::detail::FromHandle(m_hWnd)));
}

int CWnd::GetWindowTextLength() const {
    return static_cast<int>(afx::detail::ControlText(afx::detail::FromHandle(m_hWnd)).size());
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    QWidget* widget = afx::detail::FromHandle(m_hWnd);
    if (!widget) return FALSE;
    // Answers nonzero when the window was disabled before the call.
    const BOOL wasDisabled = widget->isEnabled() ? FALSE : TRUE;
    widget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* widget = afx::detail::FromHandle(m_hWnd);
    return widget && widget->isEnabled() ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    QWidget* widget = afx::detail::FromHandle(m_hWnd);
    if (!widget) return FALSE;
    // Answers whether the window was visible before the call, whatever nCmdShow asks.
    const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
    if (nCmdShow == SW_HIDE) {
        widget->hide();
    } else if (widget->isWindow()) {
        // A top-level window gets its message filter before it is shown, is raised unless the
        // platform has no screen, and is then activated.
        if (auto* host = dynamic_cast<WindowHost*>(widget)) afx::detail::InstallMessageFilter(host);
        afx::detail::ShowTopLevel(widget);
        if (!afx::detail::OnScreenlessPlatform()) widget->raise();
        widget->activateWindow();
    } else {
        widget->show();
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* widget = afx::detail::FromHandle(m_hWnd);
    return widget && widget->isVisible() ? TRUE : FALSE;
}

void CWnd::UpdateWindow() {
    if (QWidget* widget = afx::detail::FromHandle(m_hWnd)) afx::detail::PaintNow(widget);
}

CWnd* CWnd::SetFocus() {
    QWidget* widget = afx::detail::FromHandle(m_hWnd);
    if (!widget) return nullptr;
    // The previous focus is looked up within this widget's own window, not across the application.
    QWidget* previous = widget->window()->focusWidget();
    widget->setFocus(Qt::OtherFocusReason);
    return previous ? FromHandle(ToHandle(previous)) : nullptr;
}

void CWnd::GetWindowRect(RECT* rect) const {
    QWidget* widget = afx::detail::FromHandle(m_hWnd);
    if (!widget || !rect) return;
    // Screen rectangle: at origin (100, 50) a 200x80 widget gives {100, 50, 300, 130}.
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    *rect = {origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height()};
}

void CWnd::GetClientRect(RECT* rect) const {
    QWidget* widget = afx::detail::FromHandle(m_hWnd);
    if (!widget || !rect) return;
    *rect = {0, 0, widget->width(), widget->height()};
}

void CWnd::ScreenToClient(RECT* rect) const {
    QWidget* widget = afx::detail::FromHandle(m_hWnd);
    if (!widget || !rect) return;
    // Each corner is mapped on its own, so the size is kept only when the widget is not
    // transformed.
    const QPoint topLeft = widget->mapFromGlobal(QPoint(rect->left, rect->top));
    const QPoint bottomRight = widget->mapFromGlobal(QPoint(rect->right, rect->bottom));
    *rect = {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
    // The repaint flag is ignored.
    if (QWidget* widget = afx::detail::FromHandle(m_hWnd)) widget->setGeometry(x, y, width, height);
}

CFont* CWnd::GetFont() const {
    QWidget* widget = afx::detail::FromHandle(m_hWnd);
    if (!widget) return nullptr;
    // m_font is made once per CWnd and refreshed from the widget on each call, so the returned
    // pointer stays owned by this CWnd.
    if (!m_font) m_font = std::make_unique<CFont>();
    const QFont font = widget->font();
    m_font->m_family = font.family().toStdString();
    m_font->m_pointSize = font.pointSizeF();
    m_font->m_weight = font.weight();
    m_font->m_italic = font.italic();
    return m_font.get();
}

void CWnd::SetFont(CFont* font, BOOL) {
    // A null font is ignored, and so is the redraw flag.
    if (QWidget* widget = afx::detail::FromHandle(m_hWnd); widget && font) {
        widget->setFont(ToQFont(*font));
    }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::CreateEx(DWORD, LPCSTR className, LPCSTR windowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID) {
    // Fails if this CWnd already has a window or the parent is missing or not a WindowHost.
    if (m_hWnd || !pParentWnd) return FALSE;
    auto* window = dynamic_cast<WindowHost*>(afx::detail::FromHandle(pParentWnd->m_hWnd));
    if (!window || !className) return FALSE;
    ControlTemplate control;
    // Class names are matched without case, so "Edit" and "EDIT" both make an edit control.
    const std::string kind = CString(className).MakeUpper().str();
    if (kind == "EDIT") {
        control.kind = ControlKind::Edit;
    } else if (kind == "STATIC") {
        control.kind = ControlKind::Static;
    } else if (kind == "BUTTON") {
        // The low four style bits choose the button type; only BS_AUTOCHECKBOX gives a check box,
        // and every other value gives a push button.
        control.kind =
            (dwStyle & 0x0F) == BS_AUTOCHECKBOX ? ControlKind::CheckBox : ControlKind::PushButton;
    } else {
        return FALSE;
    }
    control.id = static_cast<int>(nID);
    control.text = windowName ? windowName : "";
    control.style = dwStyle;
    // The control starts hidden unless WS_VISIBLE is set.
    control.hidden = (dwStyle & WS_VISIBLE) == 0;
    QWidget* widget = afx::detail::CreateControlInPixels(
        window, control,
        QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    // Attached as owned, so this CWnd destroys the control when it is destroyed.
    Attach(ToHandle(widget), true);
    return TRUE;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    QWidget* widget = afx::detail::FromHandle(hWnd);
    // Refuses when this CWnd is already attached or another CWnd is already bound to the widget.
    if (m_hWnd || !widget || BoundCWnd(widget)) return FALSE;
    Attach(hWnd, false);
    // Set after Attach; Detach clears it again.
    m_subclassed = true;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    QWidget* control =
        afx::detail::FindControl(afx::detail::FromHandle(pParent->m_hWnd), static_cast<int>(nID));
    return control ? SubclassWindow(ToHandle(control)) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    HWND hWnd = m_hWnd;
    Detach();
    return hWnd;
}

BOOL CWnd::DestroyWindow() {
    QWidget* widget = afx::detail::FromHandle(m_hWnd);
    if (!widget) return FALSE;
    // Ownership is read before Detach clears it.
    const bool owned = m_ownsWindow;
    Detach();
    // Once the Qt application is gone its widgets cannot be deleted any more.
    if (owned && afx::detail::HaveWidgets()) {
        widget->hide();
        // A window whose own signal is being handled further up the stack is deleted once the
        // event loop gets back to it.
        if (afx::detail::IsDispatching(widget)) {
            widget->deleteLater();
        } else {
            delete widget;
        }
    }
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::WinHelp(DWORD, UINT) {}

BOOL CWnd::OnCmdMsg(UINT nID, UINT nCode) {
    // Maps are walked from this class's map down through pfnGetBaseMap, and the first matching
    // entry wins, so a derived class's entry shadows a base one.
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        // Each entry list ends at the first entry with a null pfn.
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry && entry->pfn; ++entry) {
            if (entry->nMessage == WM_COMMAND && entry->nCode == nCode && entry->nID == nID) {
                entry->pfn(this);
                return TRUE;
            }
        }
    }
    return FALSE;
}

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    // Holds only the terminating entry, so a plain CWnd handles no commands.
    static const AFX_MSGMAP_ENTRY noEntries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, noEntries};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

LRESULT SendMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = afx::detail::FromHandle(hWnd);
    if (!widget) return 0;
    switch (message) {
        // Text and font messages are handled here for any widget; other messages go to a
        // WindowHost's ownMessage, and unhandled ones answer 0.
        case WM_SETTEXT:
            afx::detail::SetControlText(widget,
                                        lParam ? reinterpret_cast<const char*>(lParam) : "");
            return TRUE;
        case WM_SETFONT:
            if (wParam) widget->setFont(ToQFont(*reinterpret_cast<const CFont*>(wParam)));
            return 0;
        case WM_GETFONT:
            // The font pointer belongs to the CWnd FromHandle answers, which may be a temporary
            // wrapper that ends with the widget.
            return reinterpret_cast<LRESULT>(CWnd::FromHandle(hWnd)->GetFont());
        default:
            break;
    }
    if (auto* host = dynamic_cast<WindowHost*>(widget); host && host->ownMessage) {
        bool handled = false;
        const LRESULT result = host->ownMessage(message, wParam, lParam, handled);
        // The handler's result counts only when it sets handled.
        if (handled) return result;
    }
    return 0;
}

BOOL EndDialog(HWND hWnd, int nResult) {
    auto* host = dynamic_cast<WindowHost*>(afx::detail::FromHandle(hWnd));
    if (!host) return FALSE;
    // Only a WindowHost can end a modal loop; any other handle answers FALSE.
    host->EndModal(nResult);
    return TRUE;
}
