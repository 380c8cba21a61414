#include "mailkit/mime_message.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>
#include <vector>

#include "mailkit/mail_address.h"
#include "win/hex_digits.h"

namespace qb::mail {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kBase64LineLength = 76;
// Bytes of text per encoded-word: 39 bytes give 52 base64 characters, so that an encoded-word
// has 64 characters (75 are allowed) and a "Subject: " line with one stays within 78.
constexpr std::size_t kEncodedWordBytes = 39;
// Longest subject written as it stands; longer ones are encoded and folded.
constexpr std::size_t kMaxVerbatimHeaderText = 200;
// Longest display name written as a quoted string (decoders join the encoded-words of a long
// name less reliably than those of a subject).
constexpr std::size_t kMaxQuotedName = 900;

std::string Base64(std::string_view bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Base64 in lines of 76 characters, each ended by CR LF.
std::string Base64Lines(std::string_view bytes) {
    std::string encoded = Base64(bytes);
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); i += kBase64LineLength) {
        out.append(encoded, i, kBase64LineLength);
        out += kCrLf;
    }
    return out;
}

bool IsPrintableAscii(std::string_view text) {
    for (char c : text) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

// Text that can stand in a header as it is: printable ASCII, short, and not mistakable for an
// encoded-word.
bool IsVerbatimHeaderText(std::string_view text) {
    return text.size() <= kMaxVerbatimHeaderText && IsPrintableAscii(text) &&
           text.find("=?") == std::string_view::npos;
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// RFC 2047 encoded-words in UTF-8 / base64, one per folded line; a cut never splits a UTF-8
// sequence.
std::string EncodedWords(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t length = std::min(kEncodedWordBytes, text.size() - start);
        while (length > 1 && start + length < text.size() &&
               IsUtf8Continuation(text[start + length])) {
            --length;
        }
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?";
        out += Base64(text.substr(start, length));
        out += "?=";
        start += length;
    }
    return out;
}

std::string QuotedString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A header text is one line: each run of CR and LF becomes one space, and so does every other
// control character.
std::string SingleLine(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
            out += ' ';
        } else {
            out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
        }
    }
    return out;
}

std::string HeaderText(std::string_view text) {
    std::string line = SingleLine(text);
    return IsVerbatimHeaderText(line) ? line : EncodedWords(line);
}

std::string MailboxText(const Mailbox& mailbox) {
    std::string name = SingleLine(mailbox.displayName);
    if (name.empty()) return mailbox.address;
    const bool quoted = IsPrintableAscii(name) && name.size() <= kMaxQuotedName;
    std::string phrase = quoted ? QuotedString(name) : EncodedWords(name);
    // A long name puts the address on a line of its own.
    const char* gap = phrase.size() + mailbox.address.size() > 70 ? "\r\n " : " ";
    return phrase + gap + "<" + mailbox.address + ">";
}

void CheckAddress(const Mailbox& mailbox, const char* role) {
    if (!IsPlainAddress(mailbox.address)) {
        throw MessageError(std::string("invalid ") + role + " address \"" +
                           EscapeForMessage(mailbox.address) + "\"");
    }
}

std::string AddressHeader(const char* name, const std::vector<Mailbox>& mailboxes) {
    std::string out = std::string(name) + ": ";
    for (std::size_t i = 0; i < mailboxes.size(); ++i) {
        if (i > 0) out += ",\r\n ";
        out += MailboxText(mailboxes[i]);
    }
    return out + "\r\n";
}

// RFC 5322 date in English whatever the locale, with the local zone's offset.
std::string DateText(std::time_t date) {
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                         "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&date, &local);
    long offsetMinutes = local.tm_gmtoff / 60;
    char sign = offsetMinutes < 0 ? '-' : '+';
    if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, sign, offsetMinutes / 60,
                  offsetMinutes % 60);
    return text;
}

// Lower-case digits of `count` random bytes.
std::string RandomHex(std::size_t count) {
    std::random_device device;
    std::vector<unsigned char> bytes(count);
    for (auto& byte : bytes) byte = static_cast<unsigned char>(device() & 0xFF);
    return win::hex::Digits(bytes.data(), bytes.size(), win::hex::LetterCase::Lower);
}

std::string MessageIdDomain(const MessageContent& message) {
    if (message.from) return message.from->address.substr(message.from->address.find('@') + 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && IsPlainAddress(std::string("x@") + host)) {
        return host;
    }
    return "localhost";
}

// Normalises every line end of the text to CR LF, as text/* parts require.
std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += kCrLf;
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            out += kCrLf;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = text[text.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// attribute-char of RFC 2231: what may stand unencoded in an extended parameter value.
bool IsAsciiAttributeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsParameterSafe(std::string_view name) {
    return IsVerbatimHeaderText(name) && name.find_first_of("\"\\") == std::string_view::npos;
}

// RFC 2231 extended parameter value: UTF-8 percent-encoded, split into numbered sections of at
// most 60 characters (a %XX triplet is never split), one folded line each.
std::string ExtendedParameter(std::string_view parameter, std::string_view value) {
    std::vector<std::string> sections(1, "UTF-8''");
    for (char c : value) {
        std::string piece;
        if (IsAsciiAttributeChar(c)) {
            piece = c;
        } else {
            piece = "%" + win::hex::Digits(&c, 1, win::hex::LetterCase::Upper);
        }
        if (sections.back().size() + piece.size() > 60) sections.emplace_back();
        sections.back() += piece;
    }
    std::string out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        out += ";\r\n ";
        out += std::string(parameter) + "*" + std::to_string(i) + "*=" + sections[i];
    }
    return out;
}

std::string AttachmentPart(const Attachment& attachment, std::string_view boundary) {
    const char* type = EndsWithNoCase(attachment.fileName, ".pdf") ? "application/pdf"
                                                                   : "application/octet-stream";
    std::string out = "--" + std::string(boundary) + "\r\n";
    if (IsParameterSafe(attachment.fileName)) {
        std::string quoted = QuotedString(attachment.fileName);
        out += std::string("Content-Type: ") + type + ";\r\n name=" + quoted + "\r\n";
        out += "Content-Disposition: attachment;\r\n filename=" + quoted + "\r\n";
    } else {
        // RFC 2047 in the type's name for older readers, RFC 2231 in the disposition.
        out += std::string("Content-Type: ") + type + ";\r\n name=\"" +
               EncodedWords(attachment.fileName) + "\"\r\n";
        out += "Content-Disposition: attachment" +
               ExtendedParameter("filename", attachment.fileName) + "\r\n";
    }
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += Base64Lines(attachment.bytes);
    return out;
}

}  // namespace

std::string BuildMimeMessage(const MessageContent& message, std::time_t date) {
    if (message.from) CheckAddress(*message.from, "From");
    for (const Mailbox& mailbox : message.to) CheckAddress(mailbox, "To");
    for (const Mailbox& mailbox : message.cc) CheckAddress(mailbox, "CC");
    if (message.to.empty() && message.cc.empty())
        throw MessageError("the message has no recipient");

    const std::string boundary = "=_qb_" + RandomHex(12);
    std::string out;
    out += "Date: " + DateText(date) + "\r\n";
    if (message.from) out += "From: " + MailboxText(*message.from) + "\r\n";
    if (!message.to.empty()) out += AddressHeader("To", message.to);
    if (!message.cc.empty()) out += AddressHeader("Cc", message.cc);
    out += "Subject: " + HeaderText(message.subject) + "\r\n";
    out += "Message-ID: <" + RandomHex(16) + "." + std::to_string(date) + "@" +
           MessageIdDomain(message) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";

    out += "--" + boundary + "\r\n";
    out += std::string("Content-Type: ") + (message.htmlBody ? "text/html" : "text/plain") +
           "; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += Base64Lines(WithCrLf(message.body));
    for (const Attachment& attachment : message.attachments)
        out += AttachmentPart(attachment, boundary);
    out += "--" + boundary + "--\r\n";
    return out;
}

Attachment ReadAttachmentFile(const std::string& path) {
    auto failure = [&path](const char* reason) {
        return MessageError("cannot read attachment \"" + EscapeForMessage(path) + "\": " + reason);
    };
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw failure(std::strerror(errno));
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        throw failure("not a regular file");
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            int error = errno;
            close(fd);
            throw failure(std::strerror(error));
        }
        if (count == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
    return Attachment{std::filesystem::path(path).filename(), std::move(bytes)};
}

}  // namespace qb::mail
