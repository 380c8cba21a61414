// The server rule of the e-mail settings: how the "SMTP Server:" value (EMAILSMTP) names the
// host, the TLS mode and the port. "ssl:" in front (exactly, in lower case) means TLS from the
// connection's start, "tls:" the STARTTLS upgrade; a ':' in what remains splits off the port.
// Used by SendMail and the settings dialog's test message; relies on the mail kit's CkMailMan.
#pragma once

#include <string>

class CkMailMan;

struct SmtpServerSettings {
    std::string host;
    bool implicitTls = false;  // "ssl:"
    bool startTls = false;     // "tls:"
    int port = 0;              // 0: the client's default port
};

// The settings an EMAILSMTP value gives. The port is read as atol reads it (blanks, a sign,
// digits; 0 when there are none), limited to the range of int.
SmtpServerSettings ReadSmtpServer(const std::string& value);

// Gives the client the host, TLS mode and port of the value.
void ConfigureSmtpServer(CkMailMan& client, const char* value);
