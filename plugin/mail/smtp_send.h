// One message over SMTP with the e-mail settings: a new mail client configured by the server
// rule with the login, a new message with the subject, the plain or HTML body, the sender and
// its display name, one To recipient and optionally one CC and one attached file. Used by
// SendMail and the settings dialog's test message; relies on the mail kit's CkMailMan and
// CkEmail. Addresses double as their own display names.
#pragma once

#include "afx/cstring.h"

class CEmailSettingsDlg;

// True when the server took the message. False when it did not, or when the attachment could
// not be read (nothing is sent then); errorText then says what failed, without the password.
// An empty cc adds no CC; a null attachment attaches nothing.
bool SendOverSmtp(const CEmailSettingsDlg& settings, const char* to, const char* cc,
                  const char* attachment, CString& errorText);
