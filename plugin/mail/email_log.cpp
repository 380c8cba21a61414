/*
 * Writes the e-mail log's lines and the test message's error file through stdio. Each file is held
 * in a unique_ptr with fclose as its deleter, so it is closed when the function returns.
 * EmailLogTimeStamp builds the time column that AppendEmailLogMessage writes first.
 */
#include "mail/email_log.h"

#include <cstdio>
#include <memory>

#include "engine/folders.h"
#include "mailkit/mail_address.h"

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File OpenForAppending(const char* path) {
    // A null or empty path yields an empty pointer, which callers treat as nothing to write. The
    // deleter is not called on it.
    return File(path && *path ? std::fopen(path, "a+") : nullptr, &std::fclose);
}

}  // namespace

void AppendEmailLogError(const char* logFile, const char* errorText) {
    if (File log = OpenForAppending(logFile)) std::fprintf(log.get(), "error: %s\r\n", errorText);
}

void AppendEmailLogMessage(const char* logFile, std::time_t sentAt, const char* to,
                           const char* status, const char* attachment) {
    File log = OpenForAppending(logFile);
    if (!log) return;
    const std::string address = qb::mail::EscapeForMessage(to ? to : "");
    std::fprintf(log.get(), "%-20s%-100s %-80s %s\r\n", EmailLogTimeStamp(sentAt).c_str(),
                 address.c_str(), status, attachment);
}

std::string EmailLogTimeStamp(std::time_t when) {
    std::tm local{};
    // Hour, minute and second start at -1, so a failed conversion shows in the stamp instead of a
    // plausible time.
    int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
    if (localtime_r(&when, &local)) {
        year = local.tm_year + 1900;
        month = local.tm_mon + 1;
        day = local.tm_mday;
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
    }
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d", year, month, day,
                  hour, minute, second);
    return stamp;
}

CString MailErrorFilePath() { return GetTempFolder() + "quirebreak_mail_error.txt"; }

bool WriteMailErrorFile(const char* path, const char* errorText) {
    // Mode "w+" empties an existing file, so the file holds only the latest error.
    File file(std::fopen(path, "w+"), &std::fclose);
    if (!file) return false;
    std::fprintf(file.get(), "%s\r\n", errorText);
    return true;
}
