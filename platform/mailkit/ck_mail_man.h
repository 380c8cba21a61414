// CkMailMan: the SMTP mail client. The plug-in's sender makes one per message, sets the server,
// the TLS mode and the login, and calls SendEmail with a CkEmail: the message is built by the
// MIME builder (mime_message.h) and sent by one SMTP transaction on libcurl (smtp_transfer.h).
//
// - SmtpSsl(true): TLS from the connection's start (smtps, port 465 by default).
// - StartTLS(true): the STARTTLS upgrade after connecting, required: a server that does not
//   offer it fails the send (port 25 by default, like a plain connection).
// - A non-empty SmtpUsername makes the client authenticate (AUTH) with it and the password.
// - The server's certificate and name are always verified against the system's CA bundle and,
//   when the environment variable QB_SMTP_CA_FILE names a PEM file, that file's certificates too.
// - LastErrorMessage: what failed, with curl's text and the server's last reply. The password
//   never appears in it and nothing is logged.
#pragma once

#include <string>

class CkEmail;

class CkMailMan {
  public:
    CkMailMan() = default;
    ~CkMailMan();
    CkMailMan(const CkMailMan&) = delete;
    CkMailMan& operator=(const CkMailMan&) = delete;

    void SmtpHost(const char* host);
    void SmtpSsl(bool on);
    void StartTLS(bool on);
    // 0 keeps the default port of the connection kind.
    void SmtpPort(int port);
    void SmtpUsername(const char* login);
    void SmtpAuthPassword(const char* password);

    // Sends the message; true when the server took it for every recipient.
    bool SendEmail(const CkEmail& email);
    // The text of the last failure, empty after a successful send.
    const char* LastErrorMessage() const { return lastError_.c_str(); }

  private:
    std::string host_;
    bool ssl_ = false;
    bool startTls_ = false;
    int port_ = 0;
    std::string login_;
    std::string password_;
    std::string lastError_;
};
