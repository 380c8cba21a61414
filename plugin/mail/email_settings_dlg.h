// CEmailSettingsDlg: the e-mail settings dialog (template 132) and, in its one global object
// g_emailSettings, the store of every e-mail setting.
#pragma once

#include "afx/cstring.h"
#include "afx/wnd.h"

inline constexpr UINT IDD_EMAIL_SETTINGS = 132;

class CEmailSettingsDlg : public CDialog {
public:
    explicit CEmailSettingsDlg(CWnd* pParent = nullptr) : CDialog(IDD_EMAIL_SETTINGS, pParent) {}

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
};

extern CEmailSettingsDlg g_emailSettings;
