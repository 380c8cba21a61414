#include "mail/email_list_dlg.h"

#include <algorithm>

#include "engine/run_state.h"

void CEmailListDlg::AllocateRecords() {
    m_records.clear();
    m_records.reserve(kRecordCapacity);
    m_allocated = true;
}

void CEmailListDlg::FreeRecords() {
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
    list.m_records.resize(static_cast<std::size_t>(std::max(g_nEmailRecords, 0)));
    list.m_records.push_back({startPage, endPage, matchText, outFile, {}});
    ++g_nEmailRecords;
}
