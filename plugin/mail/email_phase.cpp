/*
 * Drives the mail-out. It finds each record's recipient on its file's pages and can ask for
 * confirmation. It then sends one message per record while UpdateEmailStatus refreshes the status
 * window before and after each send, and it ends with a summary box. Only the first
 * g_nEmailRecords records, cut to the vector's size, are handled.
 */
#include "mail/email_phase.h"

#include <algorithm>
#include <cstdio>

#include "afx/afx_message_box.h"
#include "dialogs/main_dlg.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "engine/viewer_helpers.h"
#include "mail/email_settings_dlg.h"
#include "mail/email_status_dlg.h"
#include "mail/recipient_finder.h"

void CMainDlg::UpdateEmailStatus(CString address, int index, int sentOk, int sentError) {
    // There is nothing to update when no window was made, as in automation.
    if (!m_pEmailStatus) return;
    m_pEmailStatus->m_address = address;
    m_pEmailStatus->m_count = index;
    m_pEmailStatus->m_sentOk = sentOk;
    m_pEmailStatus->m_sentError = sentError;
    m_pEmailStatus->UpdateData(FALSE);
    m_pEmailStatus->UpdateWindow();
    m_pEmailStatus->ShowWindow(SW_SHOW);
}

void RunEmailPhase(CMainDlg* dlg) {
    std::vector<EmailListRecord>& records = dlg->m_emailList.m_records;
    const int count = std::min(g_nEmailRecords, static_cast<int>(records.size()));
    for (int i = 0; i < count; ++i) {
        const CString address =
            FindRecipientAddress(records[static_cast<std::size_t>(i)].outFile.c_str());
        // The found address, fitted by FitUtf8 to 254, becomes the recipient that the list shows
        // and that sending uses. An empty or "-1" result is stored as it is.
        records[static_cast<std::size_t>(i)].recipient = std::string(FitUtf8(address.str(), 254));
    }
    // Cancel on the confirmation list ends the phase before anything is sent or any status window
    // is made.
    if (g_emailSettings.EMAILCONFIRM && dlg->m_emailList.DoModal() != IDOK) return;
    if (!g_automation) dlg->m_pEmailStatus = new CEmailStatusDlg();

    int sent = 0;
    int failed = 0;
    for (int j = 0; j < count; ++j) {
        const EmailListRecord& record = records[static_cast<std::size_t>(j)];
        // In test mode every message goes to the From address instead of the record's recipient.
        const CString to =
            g_emailSettings.EMAILTEST ? g_emailSettings.EMAILFROM : CString(record.recipient);
        dlg->UpdateEmailStatus(to, j, sent, failed);
        const int result =
            g_emailSettings.SendMail(to, record.outFile.c_str(), g_emailSettings.EMAILTEST != 0);
        DoMsgs();
        // This follows the same rule as CountsAsSent: Outlook reports 0 for a sent message, SMTP a
        // positive value.
        const bool ok = g_emailSettings.USEOUTLOOK ? result == kOutlookSent : result > 0;
        (ok ? sent : failed) += 1;
        dlg->UpdateEmailStatus(to, j, sent, failed);
    }
    delete dlg->m_pEmailStatus;
    dlg->m_pEmailStatus = nullptr;
    if (!g_automation) {
        char message[128];
        std::snprintf(message, sizeof message, "(%d) Emails sent ok: %d, errors: %d",
                      g_nEmailRecords, sent, failed);
        AfxMessageBox(message, MB_OK);
    }
}
