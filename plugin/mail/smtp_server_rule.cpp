/*
 * Turns an EMAILSMTP value into a host, a TLS mode and a port, and applies them to a mail client.
 * ReadSmtpServer first strips a leading "ssl:" and then a leading "tls:", setting a flag for each.
 * It then splits off a port at the last colon.
 */
#include "mail/smtp_server_rule.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "mailkit/ck_mail_man.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void EraseAll(std::string& text, const std::string& part) {
    // Every occurrence is erased, not only the prefix, and the search resumes where the erased
    // text began. For example, "ssl:ssl:h" becomes "h".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

int PortNumber(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

SmtpServerSettings ReadSmtpServer(const std::string& value) {
    SmtpServerSettings settings;
    settings.host = value;
    if (StartsWith(settings.host, "ssl:")) {
        settings.implicitTls = true;
        EraseAll(settings.host, "ssl:");
    }
    // This check runs after "ssl:" is removed, so "ssl:tls:h" sets both flags.
    if (StartsWith(settings.host, "tls:")) {
        settings.startTls = true;
        EraseAll(settings.host, "tls:");
    }
    // The last colon is used, so "tls:h:587" gives host "h" and port 587. A colon with no digits
    // after it gives port 0.
    const auto colon = settings.host.rfind(':');
    if (colon != std::string::npos) {
        settings.port = PortNumber(settings.host.substr(colon + 1));
        settings.host.erase(colon);
    }
    return settings;
}

void ConfigureSmtpServer(CkMailMan& client, const char* value) {
    const SmtpServerSettings settings = ReadSmtpServer(value ? value : "");
    client.SmtpHost(settings.host.c_str());
    client.SmtpSsl(settings.implicitTls);
    if (settings.startTls) client.StartTLS(true);
    client.SmtpPort(settings.port);
}
