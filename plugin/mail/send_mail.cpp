// The sending members of CEmailSettingsDlg: SendMail (one message of a run, logged) and the
// "&Send Test" button (one test message to the From address, its outcome in a message box).
#include <ctime>

#include "afx/afx_message_box.h"
#include "mail/email_log.h"
#include "mail/email_settings_dlg.h"
#include "mail/outlook_mail.h"
#include "mail/smtp_send.h"
#include "mailkit/mail_address.h"
#include "win/shell_execute.h"

namespace {

CString RefusedAddressText(const CString& address) {
    return CString("invalid recipient address \"" + qb::mail::EscapeForMessage(address.str()) +
                   "\": only a plain address can be sent to");
}

}  // namespace

int CEmailSettingsDlg::SendMail(CString to, CString attachment, bool testMode) {
    CString errorText;
    const CString cc = testMode && !EMAILCC.IsEmpty() ? to : EMAILCC;
    // The address comes from page text: anything but a plain address could add recipients,
    // headers or options, so it is refused before either transport sees it.
    const bool plainAddress = qb::mail::IsPlainAddress(to.str());
    int result;
    if (USEOUTLOOK) {
        if (!plainAddress) {
            result = kOutlookFailed;
            errorText = RefusedAddressText(to);
        } else {
            COutlookMail outlook;
            result = outlook.Send(to, cc, EMAILSUBJECT, EMAILMSG, attachment);
            if (result == kOutlookFailed) errorText = outlook.m_errorText;
        }
    } else {
        bool sent = false;
        if (plainAddress)
            sent = SendOverSmtp(*this, to, cc, attachment, errorText);
        else
            errorText = RefusedAddressText(to);
        result = sent ? kSmtpSent : kSmtpFailed;
        if (!sent && !EMAILLOGFILE.IsEmpty()) AppendEmailLogError(EMAILLOGFILE, errorText);
    }
    if (!EMAILLOGFILE.IsEmpty()) {
        const CString status =
            CountsAsSent(USEOUTLOOK, result) ? CString("OK") : "Error - " + errorText;
        AppendEmailLogMessage(EMAILLOGFILE, std::time(nullptr), to, status, attachment);
    }
    return result;
}

void CEmailSettingsDlg::OnSendTest() {
    // A position field that holds no integer stops the exchange there; the test goes on.
    UpdateData(TRUE);
    const CString to = EMAILFROM;
    const CString cc = EMAILCC.IsEmpty() ? CString() : EMAILFROM;
    if (USEOUTLOOK) {
        COutlookMail outlook;
        if (outlook.Send(to, cc, EMAILSUBJECT, EMAILMSG, "") == kOutlookFailed) {
            AfxMessageBox(
                "Error in configuration: " + outlook.m_errorText + ", message not sent to: " + to,
                MB_OK | MB_ICONWARNING);
            return;
        }
    } else {
        CString errorText;
        if (!SendOverSmtp(*this, to, nullptr, nullptr, errorText)) {
            const CString errorFile = MailErrorFilePath();
            WriteMailErrorFile(errorFile, errorText);
            AfxMessageBox("Error in configuration, message not sent to: " + to + "\n\n" +
                              "\nError report output to file: " + errorFile,
                          MB_OK | MB_ICONWARNING);
            ShellExecuteA(m_hWnd, "open", errorFile, nullptr, nullptr, SW_SHOW);
            return;
        }
    }
    MessageBoxA(
        m_hWnd,
        "Message(s) Sent Successfully.\n\nNOTE: mailto and cc message sent to from address.",
        kAfxMessageBoxCaption, MB_OK);
}
