// Plain e-mail addresses: the one rule by which the mail kit accepts an address for the SMTP
// envelope, the message headers and the sendmail input, and a printable form of any text for
// error messages. Used by the MIME builder, the SMTP client and the Outlook stand-in; callers
// that check addresses before sending may use the same rule.
#pragma once

#include <string>
#include <string_view>

namespace qb::mail {

// True for a plain address "local@domain": exactly one "@", a local part of letters, digits and
// the characters ! # $ % & ' * + / = ? ^ _ ` { | } ~ - . (dots not first, last or doubled), a
// domain of dot-separated labels of letters, digits and "-" (a label neither starts nor ends
// with "-"), at most 254 characters, and no leading "-". Anything else (spaces, commas,
// semicolons, quotes, angle brackets, control or non-ASCII characters) is refused, so an address
// can never add a recipient, a header or a command-line option.
bool IsPlainAddress(std::string_view address);

// The text with control characters and backslashes written as C-style escapes (\r, \n, \t,
// \\, \xHH), so it can be shown on one line; UTF-8 text is kept as it is.
std::string EscapeForMessage(std::string_view text);

}  // namespace qb::mail
