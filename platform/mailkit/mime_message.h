// The MIME builder: turns one message (sender, recipients, subject, a plain or HTML body and
// attached files) into the standard Internet message text that the SMTP client hands to the
// server and the Outlook stand-in hands to sendmail. One builder for both transports.
//
// What it guarantees: CR LF line ends and no line longer than 998 characters; a multipart/mixed
// body whose text part and attachments are base64; RFC 2047 encoded-words for a subject or
// display name that is not plain printable ASCII;
// RFC 2231 file names for attachments; a Date and a Message-ID. A subject or display name is one
// line: line breaks and other control characters in it become spaces. Every address must pass
// IsPlainAddress, else the build fails with a MessageError naming the address.
#pragma once

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qb::mail {

struct Mailbox {
    std::string displayName;  // UTF-8; empty for a bare address
    std::string address;
};

struct Attachment {
    std::string fileName;  // the name the recipient sees (UTF-8)
    std::string bytes;
};

struct MessageContent {
    std::optional<Mailbox> from;  // none: the transport fills it in (sendmail does)
    std::vector<Mailbox> to;
    std::vector<Mailbox> cc;
    std::string subject;
    std::string body;
    bool htmlBody = false;
    std::vector<Attachment> attachments;
};

// A message that cannot be built or sent as given; what() says why.
class MessageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The message text, dated `date`. Throws MessageError for a refused address or a message without
// any To or CC recipient.
std::string BuildMimeMessage(const MessageContent& message, std::time_t date);

// Reads the file as an attachment named by its last path component. Throws MessageError naming
// the file and the reason when it cannot be read.
Attachment ReadAttachmentFile(const std::string& path);

}  // namespace qb::mail
