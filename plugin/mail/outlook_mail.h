// COutlookMail: sends one message through the user's Outlook by late-bound automation of
// "Outlook.Application" (the mail kit's dispatch layer): a mail item with To, Body, CC and
// Subject, the file attached when a path is given, then Send. Made on the stack by SendMail and
// the settings dialog's test message, one per message.
//
// Once Outlook runs, a call it refuses throws the framework's COleDispatchException; it is not
// caught here (the objects are released as it passes) and reaches the framework's safety net.
#pragma once

#include "afx/cstring.h"

class COutlookMail {
  public:
    COutlookMail() = default;
    virtual ~COutlookMail() = default;

    // 0 when Outlook took the message; 1 when Outlook cannot be started (m_errorText says so).
    // An empty attachment path sends no attachment.
    int Send(const char* to, const char* cc, const char* subject, const char* body,
             const char* attachment);

    CString m_errorText;
};
