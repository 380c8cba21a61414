// The "Outlook.Application" automation object of this machine: the object model the plug-in's
// Outlook sender drives (Application, NameSpace, MailItem, Attachments), where a mail item's
// Send hands the message, built by the mail kit's MIME builder, to the user's sendmail
// (sendmail_transport.h). Creating the application fails with REGDB_E_CLASSNOTREG when there is
// no such program, as on a machine without Outlook.
//
// Members, by DISPID:
//   Application  GetNamespace 0x110 (method, "MAPI")     CreateItem 0x10A (method, 0: mail item)
//   NameSpace    Logoff 0x2106 (method)
//   MailItem     To 0xE04, CC 0xE03, Subject 0x37, Body 0x9100 (text properties, get and put;
//                To and CC take addresses separated by ";"), Attachments 0xF815 (get),
//                Send 0xF075 (method; raises an automation exception when the message is
//                refused: a bad address, no recipient, or sendmail failing)
//   Attachments  Add 0x65 (method: path, then up to three optional arguments, which are not
//                used; raises an automation exception when the file cannot be read)
#pragma once

#include "mailkit/com_dispatch.h"

namespace qb::outlook {

// How the automation error of a refused Send begins; the mail kit's reason follows.
inline constexpr const char* kNotSentPrefix = "The message was not sent: ";

inline constexpr DISPID kGetNamespace = 0x110;
inline constexpr DISPID kCreateItem = 0x10A;
inline constexpr DISPID kLogoff = 0x2106;
inline constexpr DISPID kTo = 0xE04;
inline constexpr DISPID kCC = 0xE03;
inline constexpr DISPID kSubject = 0x37;
inline constexpr DISPID kBody = 0x9100;
inline constexpr DISPID kAttachments = 0xF815;
inline constexpr DISPID kSend = 0xF075;
inline constexpr DISPID kAdd = 0x65;

// The class factory registered under "Outlook.Application".
HRESULT CreateApplication(IDispatch** object);

}  // namespace qb::outlook
