// CkEmail: one e-mail message as the plug-in's sender fills it in: subject, a plain or HTML
// body, the sender with an optional display name, To and CC recipients with display names and
// attached files. CkMailMan sends it. Text is UTF-8. Nothing here talks to the network.
#pragma once

#include <string>

#include "mailkit/mime_message.h"

class CkEmail {
  public:
    CkEmail() { content_.from.emplace(); }

    void put_Subject(const char* subject);
    // The body as HTML (SetHtmlBody) or as plain text (Body); the last call decides.
    void SetHtmlBody(const char* html);
    void Body(const char* text);
    void put_From(const char* address);
    void put_FromName(const char* displayName);

    void ClearToRecipients();
    void ClearCcRecipients();
    // Adds a recipient. Answers whether the address is a plain address; a refused one stays in
    // the message, so that sending it fails with an error naming it rather than going out to the
    // remaining recipients only.
    bool AddTo(const char* displayName, const char* address);
    bool AddCC(const char* displayName, const char* address);

    // Reads the file now and attaches it under its file name. Answers false when it cannot be
    // read; the message then keeps the failure, and sending it fails with that text, so that it
    // never goes out without its file.
    bool AddFileAttachment(const char* path);

    // For the mail client: the message's parts, and the first attachment failure (empty if none).
    const qb::mail::MessageContent& Content() const { return content_; }
    const std::string& AttachmentError() const { return attachmentError_; }

  private:
    qb::mail::MessageContent content_;
    std::string attachmentError_;
};
