#include "mailkit/ck_mail_man.h"

#include <curl/curl.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "mailkit/ck_email.h"
#include "mailkit/mail_address.h"
#include "mailkit/mime_message.h"

namespace {

constexpr long kConnectTimeoutSeconds = 30;
// A transfer that moves no byte for this long is given up.
constexpr long kStallSeconds = 60;

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The message text handed to curl for the DATA phase.
struct UploadSource {
    std::string_view text;
    std::size_t offset = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* userdata) {
    auto* source = static_cast<UploadSource*>(userdata);
    std::size_t length = std::min(size * count, source->text.size() - source->offset);
    std::memcpy(buffer, source->text.data() + source->offset, length);
    source->offset += length;
    return length;
}

// Keeps the server's most recent reply (all lines of a multi-line reply), never what the client
// sent, so that the login and password stay out of it.
struct ServerReply {
    std::string lines;
    bool complete = true;
};

int RecordServerReply(CURL*, curl_infotype type, char* data, size_t size, void* userdata) {
    if (type != CURLINFO_HEADER_IN) return 0;
    auto* reply = static_cast<ServerReply*>(userdata);
    std::string_view line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (reply->complete) reply->lines.clear();
    if (!reply->lines.empty()) reply->lines += " / ";
    reply->lines += line;
    // "250-..." continues a reply, "250 ..." ends it.
    reply->complete = !(line.size() > 3 && line[3] == '-');
    return 0;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool ReadWholeFile(const char* path, std::string& out) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file) return false;
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        out.append(buffer, count);
    return !std::ferror(file.get());
}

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

class SmtpFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace

CkMailMan::~CkMailMan() { Wipe(password_); }

void CkMailMan::SmtpHost(const char* host) { host_ = host ? host : ""; }
void CkMailMan::SmtpSsl(bool on) { ssl_ = on; }
void CkMailMan::StartTLS(bool on) { startTls_ = on; }
void CkMailMan::SmtpPort(int port) {
    if (port != 0) port_ = port;
}
void CkMailMan::SmtpUsername(const char* login) { login_ = login ? login : ""; }
void CkMailMan::SmtpAuthPassword(const char* password) {
    Wipe(password_);
    password_ = password ? password : "";
}

bool CkMailMan::SendEmail(const CkEmail& email) {
    lastError_.clear();
    GlobalInit();
    const char* scheme = ssl_ ? "smtps" : "smtp";
    const std::string server = std::string(scheme) + "://" + qb::mail::EscapeForMessage(host_) +
                               (port_ ? ":" + std::to_string(port_) : "");
    try {
        if (!email.AttachmentError().empty()) throw SmtpFailure(email.AttachmentError());
        const qb::mail::MessageContent& content = email.Content();
        const std::string message = qb::mail::BuildMimeMessage(content, std::time(nullptr));

        if (host_.empty()) throw SmtpFailure("no SMTP server given");
        if (port_ < 0 || port_ > 65535)
            throw SmtpFailure("invalid SMTP port " + std::to_string(port_));
        std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
        std::unique_ptr<CURL, CurlEasyDeleter> curl(curl_easy_init());
        if (!url || !curl) throw SmtpFailure("out of memory");
        if (curl_url_set(url.get(), CURLUPART_SCHEME, scheme, 0) != CURLUE_OK ||
            curl_url_set(url.get(), CURLUPART_HOST, host_.c_str(), 0) != CURLUE_OK ||
            (port_ && curl_url_set(url.get(), CURLUPART_PORT, std::to_string(port_).c_str(), 0) !=
                          CURLUE_OK)) {
            throw SmtpFailure("invalid SMTP server name \"" + qb::mail::EscapeForMessage(host_) +
                              "\"");
        }

        CURL* handle = curl.get();
        char errorBuffer[CURL_ERROR_SIZE] = {};
        ServerReply reply;
        UploadSource upload{message};
        std::unique_ptr<curl_slist, CurlListDeleter> recipients;
        for (const auto* list : {&content.to, &content.cc}) {
            for (const qb::mail::Mailbox& mailbox : *list) {
                curl_slist* grown =
                    curl_slist_append(recipients.get(), ("<" + mailbox.address + ">").c_str());
                if (!grown) throw SmtpFailure("out of memory");
                recipients.release();
                recipients.reset(grown);
            }
        }
        const std::string mailFrom = "<" + content.from->address + ">";
        std::string caBlob;

        curl_easy_setopt(handle, CURLOPT_CURLU, url.get());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);  // feeds the reply recorder only
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &RecordServerReply);
        curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &reply);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        if (startTls_ && !ssl_)
            curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        if (const char* caFile = std::getenv("QB_SMTP_CA_FILE"); caFile && *caFile) {
            // The system bundle plus the extra file, as one blob: a CA file alone would replace
            // the system's trust instead of adding to it.
            char* systemBundle = nullptr;
            curl_easy_getinfo(handle, CURLINFO_CAINFO, &systemBundle);
            if (systemBundle) ReadWholeFile(systemBundle, caBlob);
            caBlob += "\n";
            if (!ReadWholeFile(caFile, caBlob)) {
                throw SmtpFailure(std::string("cannot read the CA file \"") + caFile +
                                  "\" named by QB_SMTP_CA_FILE: " + std::strerror(errno));
            }
            curl_blob blob{caBlob.data(), caBlob.size(), CURL_BLOB_NOCOPY};
            curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
        }
        if (!login_.empty()) {
            curl_easy_setopt(handle, CURLOPT_USERNAME, login_.c_str());
            curl_easy_setopt(handle, CURLOPT_PASSWORD, password_.c_str());
        }
        curl_easy_setopt(handle, CURLOPT_MAIL_FROM, mailFrom.c_str());
        curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, &ReadUpload);
        curl_easy_setopt(handle, CURLOPT_READDATA, &upload);

        CURLcode result = curl_easy_perform(handle);
        if (result != CURLE_OK) {
            std::string text = "sending through " + server + " failed: " +
                               (errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
            if (!reply.lines.empty()) text += " (server reply: " + reply.lines + ")";
            throw SmtpFailure(text);
        }
        return true;
    } catch (const std::exception& failure) {
        lastError_ = failure.what();
        Redact(lastError_, password_);
        return false;
    }
}
