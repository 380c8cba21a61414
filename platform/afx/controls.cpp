/*
 * Implements the control classes' operations on the Qt widget behind m_hWnd. Each method first
 * resolves the handle with As. When there is no widget, or it is not of the expected Qt class, the
 * method answers a failure value (FALSE, CB_ERR, -1, 0 or empty text) and changes nothing. Combo
 * box methods keep the selection and the edit field in step. The list control keeps its extended
 * styles in the widget property "afxExtendedStyle", and the combo box reads "afxSorted" to choose
 * where AddString inserts.
 */
#include "afx/controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "afx/window_host.h"
#include "afx/window_styles.h"

namespace {

// qobject_cast answers null both for a handle with no widget and for a widget of another class.
template <typename Widget>
Widget* As(HWND hWnd) {
    return qobject_cast<Widget*>(afx::detail::FromHandle(hWnd));
}

}  // namespace

BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
    if (auto* line = As<QLineEdit>(m_hWnd)) {
        line->setReadOnly(bReadOnly != FALSE);
        return TRUE;
    }
    if (auto* text = As<QPlainTextEdit>(m_hWnd)) {
        text->setReadOnly(bReadOnly != FALSE);
        return TRUE;
    }
    return FALSE;
}

int CButton::GetCheck() const {
    auto* button = As<QAbstractButton>(m_hWnd);
    // A non-checkable or missing button reads as BST_UNCHECKED.
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck) {
    // Any value other than BST_UNCHECKED checks the button; buttons that cannot be checked are
    // left alone.
    if (auto* button = As<QAbstractButton>(m_hWnd); button && button->isCheckable()) {
        button->setChecked(nCheck != BST_UNCHECKED);
    }
}

int CComboBox::GetCount() const {
    auto* combo = As<QComboBox>(m_hWnd);
    return combo ? combo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
    auto* combo = As<QComboBox>(m_hWnd);
    return combo ? combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect) {
    auto* combo = As<QComboBox>(m_hWnd);
    if (!combo) return CB_ERR;
    // Any out-of-range index, including -1, clears the selection and the edit text and answers
    // CB_ERR.
    if (nSelect < 0 || nSelect >= combo->count()) {
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
        return CB_ERR;
    }
    combo->setCurrentIndex(nSelect);
    // The edit field is set explicitly so it shows the chosen item's text.
    combo->setEditText(combo->itemText(nSelect));
    return nSelect;
}

void CComboBox::GetLBText(int nIndex, CString& text) const {
    auto* combo = As<QComboBox>(m_hWnd);
    // An out-of-range index gives empty text, so GetLBTextLen answers 0 for it; lengths are UTF-8
    // byte counts from toStdString.
    text = combo && nIndex >= 0 && nIndex < combo->count()
               ? CString(combo->itemText(nIndex).toStdString())
               : CString();
}

int CComboBox::GetLBTextLen(int nIndex) const {
    CString text;
    GetLBText(nIndex, text);
    return text.GetLength();
}

int CComboBox::AddString(LPCSTR text) {
    auto* combo = As<QComboBox>(m_hWnd);
    if (!combo) return CB_ERR;
    const QString item = QString::fromUtf8(text ? text : "");
    int at = combo->count();
    // A sorted box scans for the first item that compares greater (case-insensitive), so equal
    // texts go after the existing ones: adding "banana" to "apple", "Banana", "cherry" stops at 2.
    if (combo->property("afxSorted").toBool()) {
        at = 0;
        while (at < combo->count() &&
               QString::compare(combo->itemText(at), item, Qt::CaseInsensitive) <= 0) {
            ++at;
        }
    }
    return InsertString(at, text);
}

int CComboBox::InsertString(int nIndex, LPCSTR text) {
    auto* combo = As<QComboBox>(m_hWnd);
    if (!combo) return CB_ERR;
    // The edit text and whether anything was selected are saved, because Qt can select an inserted
    // item when none was selected; both are restored after the insert.
    const QString edit = combo->currentText();
    // A negative or too-large index appends: with 3 items, nIndex -1 gives 3.
    const int at = nIndex < 0 || nIndex > combo->count() ? combo->count() : nIndex;
    const bool noSelection = combo->currentIndex() < 0;
    combo->insertItem(at, QString::fromUtf8(text ? text : ""));
    if (noSelection) {
        combo->setCurrentIndex(-1);
        combo->setEditText(edit);
    }
    return at;
}

int CComboBox::DeleteString(UINT nIndex) {
    auto* combo = As<QComboBox>(m_hWnd);
    if (!combo || static_cast<int>(nIndex) >= combo->count()) return CB_ERR;
    combo->removeItem(static_cast<int>(nIndex));
    // Answers the number of items left.
    return combo->count();
}

void CComboBox::ResetContent() {
    if (auto* combo = As<QComboBox>(m_hWnd)) {
        combo->clear();
        // Clearing the items does not clear an editable field's text, so it is emptied as well.
        combo->setEditText(QString());
    }
}

int CComboBox::FindString(int nStartAfter, LPCSTR text) const {
    auto* combo = As<QComboBox>(m_hWnd);
    // A null text searches as the empty text.
    return combo ? afx::detail::ComboFindPrefix(combo, nStartAfter, text ? text : "") : CB_ERR;
}

int CComboBox::SelectString(int nStartAfter, LPCSTR text) {
    const int found = FindString(nStartAfter, text);
    // Selection goes through SetCurSel, so the edit field follows the found item.
    return found == CB_ERR ? CB_ERR : SetCurSel(found);
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    // The old styles are read before the new ones are stored, so the caller gets the previous set.
    const DWORD old = GetExtendedStyle();
    if (auto* table = As<QTableWidget>(m_hWnd)) {
        // Every bit is stored, including bits with no Qt effect, so GetExtendedStyle answers
        // exactly what was set.
        table->setProperty("afxExtendedStyle", static_cast<uint>(dwNewStyle));
        table->setShowGrid((dwNewStyle & LVS_EX_GRIDLINES) != 0);
        table->horizontalHeader()->setSectionsMovable((dwNewStyle & LVS_EX_HEADERDRAGDROP) != 0);
        table->setSelectionBehavior((dwNewStyle & LVS_EX_FULLROWSELECT)
                                        ? QAbstractItemView::SelectRows
                                        : QAbstractItemView::SelectItems);
    }
    return old;
}

DWORD CListCtrl::GetExtendedStyle() const {
    auto* table = As<QTableWidget>(m_hWnd);
    return table ? table->property("afxExtendedStyle").toUInt() : 0;
}

// The format argument is ignored; headers are always left-aligned, and a negative width keeps Qt's
// default width.
int CListCtrl::InsertColumn(int nCol, LPCSTR heading, int, int nWidth) {
    auto* table = As<QTableWidget>(m_hWnd);
    if (!table) return -1;
    const int at = nCol < 0 || nCol > table->columnCount() ? table->columnCount() : nCol;
    table->insertColumn(at);
    auto* header = new QTableWidgetItem(QString::fromUtf8(heading ? heading : ""));
    header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setHorizontalHeaderItem(at, header);
    if (nWidth >= 0) table->setColumnWidth(at, nWidth);
    return at;
}

int CListCtrl::GetColumnCount() const {
    auto* table = As<QTableWidget>(m_hWnd);
    return table ? table->columnCount() : 0;
}

CString CListCtrl::GetColumnHeading(int nCol) const {
    auto* table = As<QTableWidget>(m_hWnd);
    QTableWidgetItem* header = table ? table->horizontalHeaderItem(nCol) : nullptr;
    return header ? CString(header->text().toStdString()) : CString();
}

int CListCtrl::GetColumnWidth(int nCol) const {
    auto* table = As<QTableWidget>(m_hWnd);
    return table ? table->columnWidth(nCol) : 0;
}

int CListCtrl::InsertItem(int nItem, LPCSTR text) {
    auto* table = As<QTableWidget>(m_hWnd);
    if (!table) return -1;
    // A table with no columns gets one, so the row's text has a cell to go in.
    if (table->columnCount() == 0) table->insertColumn(0);
    // An out-of-range row index appends the row at the end.
    const int at = nItem < 0 || nItem > table->rowCount() ? table->rowCount() : nItem;
    table->insertRow(at);
    table->setItem(at, 0, new QTableWidgetItem(QString::fromUtf8(text ? text : "")));
    return at;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR text) {
    auto* table = As<QTableWidget>(m_hWnd);
    // Row and column must already exist; this never grows the table.
    if (!table || nItem < 0 || nItem >= table->rowCount() || nSubItem < 0 ||
        nSubItem >= table->columnCount()) {
        return FALSE;
    }
    table->setItem(nItem, nSubItem, new QTableWidgetItem(QString::fromUtf8(text ? text : "")));
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    auto* table = As<QTableWidget>(m_hWnd);
    // Empty cells and out-of-range positions have no item and read as empty text.
    QTableWidgetItem* item = table ? table->item(nItem, nSubItem) : nullptr;
    return item ? CString(item->text().toStdString()) : CString();
}

int CListCtrl::GetItemCount() const {
    auto* table = As<QTableWidget>(m_hWnd);
    return table ? table->rowCount() : 0;
}

BOOL CListCtrl::DeleteAllItems() {
    auto* table = As<QTableWidget>(m_hWnd);
    if (!table) return FALSE;
    // Only the rows go; columns and their headers stay.
    table->setRowCount(0);
    return TRUE;
}
