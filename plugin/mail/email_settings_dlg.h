// CEmailSettingsDlg: the e-mail settings dialog (template 132) and, in its one global object
// g_emailSettings, the store of every e-mail setting: the parameter files load and save the
// members by their keys, the main dialog's "&Email Options" shows the dialog modally on the
// global object, and the sender (SendMail, send_mail.cpp), the e-mail phase and the recipient
// finder read them. The window exists only while the dialog is shown.
#pragma once

#include "afx/cstring.h"
#include "afx/wnd.h"

inline constexpr UINT IDD_EMAIL_SETTINGS = 132;

// Control ids of template 132.
inline constexpr int IDC_EMAILCONFIRM = 1009;
inline constexpr int IDC_EMAILENABLE = 1010;
inline constexpr int IDC_EMAILTEST = 1011;
inline constexpr int IDC_EMAILMATCHVERT = 1013;
inline constexpr int IDC_USEOUTLOOK = 1014;
inline constexpr int IDC_EMAILLOGFILE = 1015;
inline constexpr int IDC_VIEW_LOG_FILE = 1016;
inline constexpr int IDC_EMAILMATCHHORIZ = 1017;
inline constexpr int IDC_EMAILMATCHHORIZTO = 1018;
inline constexpr int IDC_SET_LOG_FILE = 1019;
inline constexpr int IDC_EMAILHORIZAFTERTEXT = 1020;
inline constexpr int IDC_EMAILHORIZBEFORETEXT = 1021;
inline constexpr int IDC_EMAILMATCHVERTTO = 1022;
inline constexpr int IDC_EMAILHTML = 1049;
inline constexpr int IDC_EMAILSMTP = 1091;
inline constexpr int IDC_EMAILFROM = 1092;
inline constexpr int IDC_EMAILCC = 1093;
inline constexpr int IDC_EMAILSUBJECT = 1094;
inline constexpr int IDC_EMAILMSG = 1095;
inline constexpr int IDC_EMAILFROMNAME = 1096;
inline constexpr int IDC_EMAILLOGIN = 1097;
inline constexpr int IDC_EMAILPASSWORD = 1098;
inline constexpr int IDC_SEND_TEST = 1102;

// SendMail's results, which differ by transport.
inline constexpr int kSmtpSent = 1;
inline constexpr int kSmtpFailed = -2;
inline constexpr int kOutlookSent = 0;
inline constexpr int kOutlookFailed = 1;

// Whether a result of SendMail counts as a sent message (the e-mail log and the e-mail phase
// count by this rule).
inline bool CountsAsSent(int useOutlook, int result) {
    return useOutlook ? result == kOutlookSent : result > 0;
}

class CEmailSettingsDlg : public CDialog {
  public:
    explicit CEmailSettingsDlg(CWnd* pParent = nullptr) : CDialog(IDD_EMAIL_SETTINGS, pParent) {}

    // Sends one message to `to` with the file attached, through Outlook when USEOUTLOOK is set,
    // else over SMTP, and appends its line to the e-mail log. In test mode (the caller passes
    // EMAILFROM as `to`) a set CC is replaced by the To address. Answers kSmtpSent or kSmtpFailed
    // over SMTP, kOutlookSent or kOutlookFailed through Outlook. Only a plain address is sent
    // to; any other is a failed message. A dispatch error of Outlook passes through.
    int SendMail(CString to, CString attachment, bool testMode);

    int EMAILCONFIRM = 0;
    CString EMAILCC;
    CString EMAILFROM;
    CString EMAILSMTP;
    int EMAILENABLE = 0;
    CString EMAILSUBJECT;
    CString EMAILMSG;
    int EMAILTEST = 0;
    int EMAILMATCHVERT = 0;
    int USEOUTLOOK = 0;
    CString EMAILLOGFILE = "emails_log.txt";
    int EMAILMATCHHORIZ = 0;
    int EMAILMATCHHORIZTO = 9999;
    CString EMAILHORIZAFTERTEXT;
    CString EMAILHORIZBEFORETEXT;
    CString EMAILFROMNAME;
    int EMAILMATCHVERTTO = 9999;
    int EMAILHTML = 0;
    CString EMAILLOGIN;
    CString EMAILPASSWORD;  // in clear only in memory; parameter files hold it protected

    // A protected password read from a parameter file that does not decrypt for this user (made
    // by another user or on another machine), as its hexadecimal text. It is written back
    // unchanged by later saves until a new password is entered, so it is never lost.
    CString m_unreadablePasswordBlob;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // "Save/Exit": takes the controls into the members and closes; a refused position field
    // keeps the dialog open.
    void OnOK() override;

    // "&Send Test": takes the controls into the members (a refused position field stops the
    // exchange there, the test goes on) and sends a test message to the From address.
    void OnSendTest();
    // "Set": chooses the log file with the save-file dialog.
    void OnSetLogFile();
    // "View": opens the log file named by EMAILLOGFILE, as last taken from the controls.
    void OnViewLogFile();

    DECLARE_MESSAGE_MAP()
};

extern CEmailSettingsDlg g_emailSettings;
