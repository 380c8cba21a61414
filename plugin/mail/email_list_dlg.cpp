/*
 * Keeps the run's e-mail records and shows them in a modal confirmation list. AddEmailRecord
 * appends a record and raises the global count g_nEmailRecords, and FindEmailRecord looks a record
 * up by output file. FindEmailRecord and OnInitDialog read only the first g_nEmailRecords entries
 * of m_records, cut to the vector's size, so the vector and the counter must stay in step.
 * AllocateRecords and FreeRecords reserve and release the storage and set the flag that HasRecords
 * reports.
 */
#include "mail/email_list_dlg.h"

#include <algorithm>

#include "engine/run_state.h"

namespace {

DialogTemplate EmailListTemplate() {
    DialogTemplate t;
    t.id = IDD_EMAIL_LIST;
    t.caption = "Email List to Send";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 462;
    t.cy = 259;
    using K = ControlKind;
    t.controls = {
        MakeControl(IDC_EMAIL_LIST, K::ListView, "", 7, 7, 448, 217,
                    LVS_REPORT | WS_BORDER | WS_TABSTOP),
        MakeControl(IDOK, K::PushButton, "OK - Send", 174, 238, 112, 14,
                    BS_DEFPUSHBUTTON | WS_TABSTOP),
        MakeControl(IDCANCEL, K::PushButton, "Cancel", 405, 238, 50, 14, WS_TABSTOP),
    };
    return t;
}

const DialogTemplateRegistration kEmailListTemplate(EmailListTemplate());

}  // namespace

BEGIN_MESSAGE_MAP(CEmailListDlg, CDialog)
END_MESSAGE_MAP()

void CEmailListDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EMAIL_LIST, m_list);
}

BOOL CEmailListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, "Email", LVCFMT_LEFT, 230);
    m_list.InsertColumn(1, "File", LVCFMT_LEFT, 230);
    m_list.InsertColumn(2, "Extract Page Start", LVCFMT_LEFT, 106);
    m_list.InsertColumn(3, "Extract Page End", LVCFMT_LEFT, 99);
    m_list.DeleteAllItems();
    // A negative count is taken as 0, and a count past the vector's size is cut to it. For
    // example, 5 records with g_nEmailRecords at 3 give 3 rows.
    const std::size_t count =
        std::min(m_records.size(), static_cast<std::size_t>(std::max(g_nEmailRecords, 0)));
    for (std::size_t i = 0; i < count; ++i) {
        const EmailListRecord& record = m_records[i];
        // The recipient fills column 0, and the row index that comes back places the other three
        // columns.
        const int row = m_list.InsertItem(static_cast<int>(i), record.recipient.c_str());
        m_list.SetItemText(row, 1, record.outFile.c_str());
        m_list.SetItemText(row, 2, std::to_string(record.startPage).c_str());
        m_list.SetItemText(row, 3, std::to_string(record.endPage).c_str());
    }
    return TRUE;
}

void CEmailListDlg::AllocateRecords() {
    m_records.clear();
    m_records.reserve(kRecordCapacity);
    m_allocated = true;
}

void CEmailListDlg::FreeRecords() {
    // Swapping with an empty vector also releases the capacity, which clear() would keep.
    std::vector<EmailListRecord>().swap(m_records);
    m_allocated = false;
}

EmailListRecord* FindEmailRecord(CEmailListDlg& list, const char* outFile) {
    const std::size_t count = std::min(list.m_records.size(), static_cast<std::size_t>(std::max(g_nEmailRecords, 0)));
    for (std::size_t i = 0; i < count; ++i)
        if (list.m_records[i].outFile == outFile) return &list.m_records[i];
    return nullptr;
}

void AddEmailRecord(CEmailListDlg& list, int startPage, int endPage, const char* matchText, const char* outFile) {
    // Fits the vector to the counted records first, padding or dropping entries, so the new record
    // lands at index g_nEmailRecords.
    list.m_records.resize(static_cast<std::size_t>(std::max(g_nEmailRecords, 0)));
    list.m_records.push_back({startPage, endPage, matchText, outFile, {}});
    ++g_nEmailRecords;
}
