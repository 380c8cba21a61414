// The SMTP transaction on libcurl, built as the module qb_smtp_transport (smtp_transfer_module.h)
// that the mail kit loads when it sends its first message.
#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>

#include "mailkit/mail_address.h"
#include "mailkit/smtp_transfer_module.h"

namespace qb::mail {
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
// sent, so that the login and password stay out of it. The reply to QUIT, which the client sends
// after a refusal as well, is not kept: the reply before it is the one that says what failed.
struct ServerReply {
    std::string lines;
    bool complete = true;
    bool quitSent = false;
};

int RecordServerReply(CURL*, curl_infotype type, char* data, size_t size, void* userdata) {
    auto* reply = static_cast<ServerReply*>(userdata);
    std::string_view line(data, size);
    if (type == CURLINFO_HEADER_OUT && line.starts_with("QUIT")) reply->quitSent = true;
    if (type != CURLINFO_HEADER_IN || reply->quitSent) return 0;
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

std::unique_ptr<CURLU, CurlUrlDeleter> ServerUrl(const SmtpServer& server) {
    if (server.host.empty()) throw SmtpError("no SMTP server given");
    if (server.port < 0 || server.port > 65535) {
        throw SmtpError("invalid SMTP port " + std::to_string(server.port));
    }
    std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
    if (!url) throw SmtpError("out of memory");
    if (curl_url_set(url.get(), CURLUPART_SCHEME, server.implicitTls ? "smtps" : "smtp", 0) !=
            CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, server.host.c_str(), 0) != CURLUE_OK ||
        (server.port && curl_url_set(url.get(), CURLUPART_PORT, std::to_string(server.port).c_str(),
                                     0) != CURLUE_OK)) {
        throw SmtpError("invalid SMTP server name \"" + EscapeForMessage(server.host) + "\"");
    }
    return url;
}

// The system bundle plus the extra file, as one blob: a CA file alone would replace the
// system's trust instead of adding to it. Empty when QB_SMTP_CA_FILE is not set.
std::string CaBundle(CURL* handle) {
    const char* caFile = std::getenv("QB_SMTP_CA_FILE");
    if (!caFile || !*caFile) return "";
    std::string bundle;
    char* systemBundle = nullptr;
    curl_easy_getinfo(handle, CURLINFO_CAINFO, &systemBundle);
    if (systemBundle) ReadWholeFile(systemBundle, bundle);
    bundle += "\n";
    if (!ReadWholeFile(caFile, bundle)) {
        throw SmtpError(std::string("cannot read the CA file \"") + caFile +
                        "\" named by QB_SMTP_CA_FILE: " + std::strerror(errno));
    }
    return bundle;
}

void Transfer(const SmtpServer& server, const std::string& sender,
              const std::vector<std::string>& recipients, const std::string& message) {
    GlobalInit();
    std::unique_ptr<CURLU, CurlUrlDeleter> url = ServerUrl(server);
    std::unique_ptr<CURL, CurlEasyDeleter> curl(curl_easy_init());
    if (!curl) throw SmtpError("out of memory");
    CURL* handle = curl.get();

    std::unique_ptr<curl_slist, CurlListDeleter> recipientList;
    for (const std::string& address : recipients) {
        curl_slist* grown = curl_slist_append(recipientList.get(), ("<" + address + ">").c_str());
        if (!grown) throw SmtpError("out of memory");
        recipientList.release();  // the list grew in place; its head is `grown`
        recipientList.reset(grown);
    }
    const std::string mailFrom = "<" + sender + ">";
    const std::string caBundle = CaBundle(handle);
    curl_blob caBlob{const_cast<char*>(caBundle.data()), caBundle.size(), CURL_BLOB_NOCOPY};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    ServerReply reply;
    UploadSource upload{message};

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
    if (!caBundle.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &caBlob);
    if (server.requireStartTls && !server.implicitTls) {
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    if (!server.login.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, server.login.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, server.password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipientList.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);

    CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        std::string text =
            std::string("sending through ") + (server.implicitTls ? "smtps://" : "smtp://") +
            EscapeForMessage(server.host) + (server.port ? ":" + std::to_string(server.port) : "") +
            " failed: " + (errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
        if (!reply.lines.empty()) text += " (server reply: " + reply.lines + ")";
        throw SmtpError(text);
    }
}

}  // namespace
}  // namespace qb::mail

extern "C" __attribute__((visibility("default"))) bool QbSmtpTransfer(
    const qb::mail::SmtpServer& server, const std::string& sender,
    const std::vector<std::string>& recipients, const std::string& message, std::string& error) {
    static_assert(std::is_same_v<decltype(&QbSmtpTransfer), qb::mail::SmtpTransferEntry>);
    try {
        qb::mail::Transfer(server, sender, recipients, message);
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    return false;
}
