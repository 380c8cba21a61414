/*
 * Keeps the server settings and password between calls and turns each SendEmail into a checked
 * MIME build plus one SMTP transfer. Any failure is reported as LastErrorMessage text instead of
 * an exception. The password is zeroed before it is replaced, in the server copy after each send,
 * and at destruction.
 */
#include "mailkit/ck_mail_man.h"

#include <string.h>

#include <ctime>
#include <vector>

#include "mailkit/ck_email.h"
#include "mailkit/mime_message.h"
#include "mailkit/smtp_transfer.h"

namespace {

// Replaces every occurrence of the secret by "***".
void Redact(std::string& text, const std::string& secret) {
    if (secret.empty()) return;
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), "***");
    }
}

void Wipe(std::string& secret) {
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace

CkMailMan::~CkMailMan() { Wipe(password_); }

void CkMailMan::SmtpHost(const char* host) { host_ = host ? host : ""; }
void CkMailMan::SmtpSsl(bool on) { ssl_ = on; }
void CkMailMan::StartTLS(bool on) { startTls_ = on; }
void CkMailMan::SmtpPort(int port) {
    // A 0 never overwrites an earlier port, so port_ stays 0 only when no other port was ever set.
    if (port != 0) port_ = port;
}
void CkMailMan::SmtpUsername(const char* login) { login_ = login ? login : ""; }
void CkMailMan::SmtpAuthPassword(const char* password) {
    Wipe(password_);
    password_ = password ? password : "";
}

bool CkMailMan::SendEmail(const CkEmail& email) {
    lastError_.clear();
    qb::mail::SmtpServer server{host_, port_, ssl_, startTls_, login_, password_};
    bool sent = false;
    try {
        // A failed attachment read fails the send through the same catch, so its text lands in
        // lastError_.
        if (!email.AttachmentError().empty()) throw qb::mail::MessageError(email.AttachmentError());
        const qb::mail::MessageContent& content = email.Content();
        const std::string message = qb::mail::BuildMimeMessage(content, std::time(nullptr));
        std::vector<std::string> recipients;
        // The envelope gets To before CC, addresses only; display names appear only in the
        // headers.
        for (const auto* list : {&content.to, &content.cc}) {
            for (const qb::mail::Mailbox& mailbox : *list) recipients.push_back(mailbox.address);
        }
        qb::mail::SendOverSmtp(server, content.from->address, recipients, message);
        sent = true;
    } catch (const std::exception& failure) {
        lastError_ = failure.what();
        Redact(lastError_, password_);
    }
    Wipe(server.password);
    return sent;
}
