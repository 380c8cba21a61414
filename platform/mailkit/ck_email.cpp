/*
 * Fills a MessageContent from the sender's calls, turning each null text pointer into an empty
 * string. Only AddTo, AddCC and AddFileAttachment report a problem, and none of them refuses the
 * call: addresses are checked again when the message is built.
 */
#include "mailkit/ck_email.h"

#include "mailkit/mail_address.h"

namespace {
std::string Text(const char* text) { return text ? text : ""; }
}  // namespace

void CkEmail::put_Subject(const char* subject) { content_.subject = Text(subject); }

void CkEmail::SetHtmlBody(const char* html) {
    content_.body = Text(html);
    content_.htmlBody = true;
}

void CkEmail::Body(const char* text) {
    content_.body = Text(text);
    content_.htmlBody = false;
}

// content_.from is always engaged here, because the constructor emplaces it and no method resets
// it.
void CkEmail::put_From(const char* address) { content_.from->address = Text(address); }
void CkEmail::put_FromName(const char* displayName) {
    content_.from->displayName = Text(displayName);
}

void CkEmail::ClearToRecipients() { content_.to.clear(); }
void CkEmail::ClearCcRecipients() { content_.cc.clear(); }

bool CkEmail::AddTo(const char* displayName, const char* address) {
    content_.to.push_back({Text(displayName), Text(address)});
    return qb::mail::IsPlainAddress(content_.to.back().address);
}

bool CkEmail::AddCC(const char* displayName, const char* address) {
    content_.cc.push_back({Text(displayName), Text(address)});
    return qb::mail::IsPlainAddress(content_.cc.back().address);
}

bool CkEmail::AddFileAttachment(const char* path) {
    try {
        content_.attachments.push_back(qb::mail::ReadAttachmentFile(Text(path)));
        return true;
    } catch (const qb::mail::MessageError& error) {
        // Only the first failure is kept; later ones still answer false.
        if (attachmentError_.empty()) attachmentError_ = error.what();
        return false;
    }
}
