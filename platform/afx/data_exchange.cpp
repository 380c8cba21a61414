/*
 * Carries out the bindings that a window's DoDataExchange lists, one DDX_ call per control, in the
 * direction set by m_bSaveAndValidate. Each DDX_ function first asks Covers whether this exchange
 * takes the control, then resolves the id through PrepareCtrl, which throws std::logic_error for
 * an id the window lacks and remembers the control for Fail. A value that cannot be read is
 * reported by the DDX_ function, and then Fail moves the focus and throws a CUserException by
 * pointer, which ends the exchange at that control.
 */
#include "afx/data_exchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "afx/afx_message_box.h"
#include "afx/dialog.h"
#include "afx/exception.h"
#include "afx/window_host.h"

using afx::detail::FromHandle;

namespace {

// Names the window in logic_error texts, for example "dialog 101" for a CDialog built from
// template 101, else just "window".
std::string DescribeWindow(const CWnd* window) {
    if (const auto* dialog = dynamic_cast<const CDialog*>(window)) {
        return "dialog " + std::to_string(dialog->GetTemplateId());
    }
    return "window";
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int nIDC) {
    CWnd* control = m_pDlgWnd->GetDlgItem(nIDC);
    if (!control) {
        throw std::logic_error("data exchange of " + DescribeWindow(m_pDlgWnd) +
                               ": there is no control " + std::to_string(nIDC));
    }
    // Remembered so that Fail focuses this control, the last one prepared before a value was
    // refused.
    m_lastControl = control->m_hWnd;
    return m_lastControl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }

// Besides the focus, the text of an editable combo box is selected so the user can type over it;
// the exception is thrown by pointer and its catcher must Delete it.
void CDataExchange::Fail() {
    if (QWidget* control = FromHandle(m_lastControl)) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) {
            combo->lineEdit()->selectAll();
        }
    }
    throw new CUserException();
}

bool ParseIntegerField(const std::string& text, int& value) {
    std::size_t begin = 0, end = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    // Only spaces and tabs are trimmed: " -42\t" becomes "-42", digits starts at 1 after the sign,
    // and strtoll gives -42.
    const std::string number = text.substr(begin, end - begin);
    std::size_t digits = (!number.empty() && (number[0] == '-' || number[0] == '+')) ? 1 : 0;
    // A lone sign or a blank text fails here: for "+", digits is 1 and the size is 1.
    if (digits >= number.size()) return false;
    for (std::size_t i = digits; i < number.size(); ++i) {
        if (number[i] < '0' || number[i] > '9') return false;
    }
    // Cleared so that an errno left by earlier code is not taken for an overflow.
    errno = 0;
    const long long parsed = std::strtoll(number.c_str(), nullptr, 10);
    // strtoll works in long long, so "3000000000" parses but is refused as above INT_MAX; a text
    // past the long long range sets ERANGE.
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    if (!pDX->Covers(nIDC)) return;
    QWidget* control = FromHandle(pDX->PrepareEditCtrl(nIDC));
    if (pDX->m_bSaveAndValidate) {
        value = CString(afx::detail::ControlText(control));
    } else {
        afx::detail::SetControlText(control, value.str());
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    if (!pDX->Covers(nIDC)) return;
    QWidget* control = FromHandle(pDX->PrepareEditCtrl(nIDC));
    if (pDX->m_bSaveAndValidate) {
        int parsed = 0;
        if (!ParseIntegerField(afx::detail::ControlText(control), parsed)) {
            AfxMessageBox(kIntegerPrompt, MB_OK | MB_ICONWARNING);
            // Fail throws, so on a refused text the member keeps its old value and the assignment
            // below is skipped.
            pDX->Fail();
        }
        value = parsed;
    } else {
        afx::detail::SetControlText(control, std::to_string(value));
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    if (!pDX->Covers(nIDC)) return;
    auto* box = qobject_cast<QAbstractButton*>(FromHandle(pDX->PrepareCtrl(nIDC)));
    // A control that is not a button is left alone in both directions.
    if (!box) return;
    if (pDX->m_bSaveAndValidate) {
        value = box->isChecked() ? 1 : 0;
    } else {
        // Writing 2 shows a check, but reading gives back 1, so 2 becomes 1 after a round trip.
        box->setChecked(value == 1 || value == 2);
    }
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
    if (!pDX->Covers(nIDC)) return;
    QWidget* control = FromHandle(pDX->PrepareCtrl(nIDC));
    auto* combo = qobject_cast<QComboBox*>(control);
    // Reading, or a control that is not a combo box, goes through the plain text exchange.
    if (pDX->m_bSaveAndValidate || !combo) {
        DDX_Text(pDX, nIDC, value);
        return;
    }
    const int item = afx::detail::ComboFindPrefix(combo, -1, value.str());
    if (item >= 0) {
        combo->setCurrentIndex(item);
        // The edit field takes the item's full text, so writing "ab" when "Abcd" matches shows
        // "Abcd".
        combo->setEditText(combo->itemText(item));
    } else {
        combo->setCurrentIndex(-1);
        combo->setEditText(QString::fromStdString(value.str()));
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (!pDX->Covers(nIDC)) return;
    // A member that already has a window is skipped, so repeated UpdateData calls do not bind it
    // again.
    if (rControl.m_hWnd) return;
    // Called for its throw on a missing id, before SubclassDlgItem is tried.
    pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd)) {
        throw std::logic_error("data exchange of " + DescribeWindow(pDX->m_pDlgWnd) + ": control " +
                               std::to_string(nIDC) + " is already bound");
    }
}
