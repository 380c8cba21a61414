// The boundary between the mail kit and its SMTP transport module (qb_smtp_transport.so, beside
// libqb_platform.so, which holds the mail kit). The module holds the transaction on libcurl, so
// that curl and the libraries it brings (TLS, Kerberos, LDAP, SSH) are loaded by the first
// message sent, not by every program that links the mail kit. The mail kit loads it with dlopen
// and finds this one entry by name; the entry never throws: it answers false with the failure's
// text.
#pragma once

#include <string>
#include <vector>

#include "mailkit/smtp_transfer.h"

namespace qb::mail {

inline constexpr const char* kSmtpTransportModule = "qb_smtp_transport.so";
inline constexpr const char* kSmtpTransferEntry = "QbSmtpTransfer";

// Sends as SendOverSmtp does; false with the text of its SmtpError in `error`.
using SmtpTransferEntry = bool (*)(const SmtpServer& server, const std::string& sender,
                                   const std::vector<std::string>& recipients,
                                   const std::string& message, std::string& error);

}  // namespace qb::mail
