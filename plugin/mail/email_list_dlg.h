// CEmailListDlg: the confirmation list of the e-mail phase ("Email List to Send", template 133:
// the records with their recipient, file and pages; "OK - Send" answers IDOK) and the holder
// of the run's e-mail record list: one record per output file to be mailed. Its window exists
// only while DoModal runs.
#pragma once

#include <string>
#include <vector>

#include "afx/wnd.h"

inline constexpr UINT IDD_EMAIL_LIST = 133;
inline constexpr int IDC_EMAIL_LIST = 1012;

struct EmailListRecord {
    int startPage = 0;      // first page as the reports print it (OFFSETFIRST included)
    int endPage = 0;        // last page as the reports print it
    std::string matchText;  // the range's name text
    std::string outFile;    // the output file's path, whole
    std::string recipient;  // the address found on the file's pages
};

class CEmailListDlg : public CDialog {
public:
    static constexpr std::size_t kRecordCapacity = 100000;

    explicit CEmailListDlg(CWnd* pParent = nullptr) : CDialog(IDD_EMAIL_LIST, pParent) {}

    // Makes room for kRecordCapacity records in one allocation. Records past that many are
    // still kept: the list grows rather than drop an output file.
    void AllocateRecords();
    // Releases the list; afterwards there is none. Releasing twice does nothing the second time.
    void FreeRecords();
    bool HasRecords() const { return m_allocated; }

    // Records 0 to g_nEmailRecords - 1 are the run's.
    std::vector<EmailListRecord> m_records;
    CListCtrl m_list;  // 1012

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Fills the list afresh: one row per record with its recipient, file and page range.
    BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()

private:
    bool m_allocated = false;
};

// The record of `outFile` among the run's first g_nEmailRecords records, or null.
EmailListRecord* FindEmailRecord(CEmailListDlg& list, const char* outFile);
// Appends a record for a new output file and counts it in g_nEmailRecords.
void AddEmailRecord(CEmailListDlg& list, int startPage, int endPage, const char* matchText, const char* outFile);
