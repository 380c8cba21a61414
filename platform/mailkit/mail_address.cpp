/*
 * Checks addresses with explicit ASCII character classes, with no locale. The local part and the
 * domain are each checked as dot-separated runs, and the domain is then checked label by label.
 * Error text is escaped byte by byte, so multi-byte UTF-8 passes through unchanged.
 */
#include "mailkit/mail_address.h"

#include "win/hex_digits.h"

namespace qb::mail {
namespace {

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsLocalPartChar(char c) {
    return IsAsciiAlnum(c) ||
           std::string_view("!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
}

// Dot-separated non-empty runs, each of characters accepted by isPartChar.
template <typename Pred>
bool IsDotSeparated(std::string_view text, Pred isPartChar) {
    // Together with the doubled-dot check, this makes every run non-empty: "a..b", ".a" and "a."
    // all fail.
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    char previous = '\0';
    for (char c : text) {
        if (c == '.') {
            if (previous == '.') return false;
        } else if (!isPartChar(c)) {
            return false;
        }
        previous = c;
    }
    return true;
}

bool IsDomain(std::string_view domain) {
    if (!IsDotSeparated(domain, [](char c) { return IsAsciiAlnum(c) || c == '-'; })) return false;
    std::size_t start = 0;
    // start passes size() only after the last label. IsDotSeparated has already ruled out empty
    // labels, so front() and back() always find a character.
    while (start <= domain.size()) {
        std::size_t end = domain.find('.', start);
        if (end == std::string_view::npos) end = domain.size();
        std::string_view label = domain.substr(start, end - start);
        // "mx-1.example" passes; "-mx.example" and "mx-.example" fail.
        if (label.front() == '-' || label.back() == '-') return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool IsPlainAddress(std::string_view address) {
    if (address.empty() || address.size() > 254 || address.front() == '-') return false;
    std::size_t at = address.find('@');
    // A second "@" anywhere after the first refuses the address, so "a@b@c" fails.
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    return IsDotSeparated(address.substr(0, at), IsLocalPartChar) &&
           IsDomain(address.substr(at + 1));
}

std::string EscapeForMessage(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                // DEL and the remaining C0 controls become a backslash-x escape with upper-case
                // hex digits; bytes from 0x80 up are kept as they are.
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\x" + win::hex::Digits(&byte, 1, win::hex::LetterCase::Upper);
                } else {
                    out += c;
                }
        }
    }
    return out;
}

}  // namespace qb::mail
