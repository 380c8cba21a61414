// One SMTP transaction on libcurl: connect (plain, STARTTLS required, or TLS from the start),
// verify the server's certificate, authenticate when a login is given, send the envelope and
// the message text, and say precisely what failed. CkMailMan calls it once per message. The
// transaction runs in the SMTP transport module (smtp_transfer_module.h), which the first call
// loads; a module that cannot be loaded fails the send with an SmtpError that names it.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace qb::mail {

struct SmtpServer {
    std::string host;
    int port = 0;  // 0: 465 with implicitTls, else 25
    bool implicitTls = false;
    bool requireStartTls = false;
    std::string login;     // empty: no AUTH
    std::string password;  // never part of an error text
};

class SmtpError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Sends the message from the envelope sender to every recipient (plain addresses). The server's
// certificate is checked against the system's CA bundle plus, when the environment variable
// QB_SMTP_CA_FILE names one, that PEM file. Throws SmtpError with curl's text and the server's
// last reply when the server does not take the message for every recipient.
void SendOverSmtp(const SmtpServer& server, const std::string& sender,
                  const std::vector<std::string>& recipients, const std::string& message);

}  // namespace qb::mail
