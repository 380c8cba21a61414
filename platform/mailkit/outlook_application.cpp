/*
 * Implements the Outlook automation object model on DispatchObject, which pairs names with DISPIDs
 * and hands each call to the class's InvokeMember. Control runs from Application through
 * CreateItem to a MailItem. The item's text properties and attachments fill one
 * mail::MessageContent, and Send splits To and CC, builds the MIME text and passes it to sendmail.
 * An Attachments collection holds a reference to its MailItem, so Add can still append files after
 * the caller has released the item. Mail-kit errors are rethrown as AutomationError, so callers
 * receive automation exceptions.
 */
#include "mailkit/outlook_application.h"

#include <strings.h>

#include <ctime>

#include "mailkit/dispatch_object.h"
#include "mailkit/mime_message.h"
#include "mailkit/sendmail_transport.h"

namespace qb::outlook {
namespace {

using com::AutomationError;
using com::DispatchObject;

constexpr const char* kSource = "Outlook";

bool IsMethod(WORD flags) { return (flags & DISPATCH_METHOD) != 0; }
bool IsGet(WORD flags) { return (flags & DISPATCH_PROPERTYGET) != 0; }
bool IsPut(WORD flags) { return (flags & DISPATCH_PROPERTYPUT) != 0; }

// A returned object: the variant takes over the creator's reference.
VARIANT Owned(IDispatch* object) {
    VARIANT result = VARIANT::Dispatch(object);
    object->Release();
    return result;
}

// Addresses separated by ";", blanks around each trimmed, empty entries skipped.
std::vector<mail::Mailbox> Recipients(const std::string& list) {
    std::vector<mail::Mailbox> recipients;
    std::size_t start = 0;
    // The <= lets the segment after the last ';' (or the whole string) be examined; start then
    // passes the end and the loop stops. Example: " a@x ; ;b@y" yields a@x and b@y. The middle
    // entry's first non-blank is the ';' itself, which is not before end, so that entry is
    // skipped.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::size_t first = list.find_first_not_of(" \t", start);
        // The end == 0 guard stops end - 1 from wrapping when ';' comes first; the first < end
        // test then rejects that empty entry.
        std::size_t last = list.find_last_not_of(" \t", end == 0 ? 0 : end - 1);
        if (first != std::string::npos && first < end && last >= first) {
            recipients.push_back({"", list.substr(first, last - first + 1)});
        }
        start = end + 1;
    }
    return recipients;
}

// The object that Attachments.Add returns; it has no members, so every call answers
// DISP_E_MEMBERNOTFOUND.
class Attachment final : public DispatchObject {
  public:
    Attachment() : DispatchObject(kSource, {}) {}

  protected:
    HRESULT InvokeMember(DISPID, WORD, const std::vector<VARIANT>&, VARIANT&) override {
        return DISP_E_MEMBERNOTFOUND;
    }
};

class MailItem;

class Attachments final : public DispatchObject {
  public:
    explicit Attachments(MailItem* item);
    ~Attachments() override;

  protected:
    HRESULT InvokeMember(DISPID member, WORD flags, const std::vector<VARIANT>& args,
                         VARIANT& result) override;

  private:
    MailItem* item_;  // one reference held
};

class MailItem final : public DispatchObject {
  public:
    explicit MailItem(std::string sendmail)
        : DispatchObject(kSource, {{"To", kTo},
                                   {"CC", kCC},
                                   {"Subject", kSubject},
                                   {"Body", kBody},
                                   {"Attachments", kAttachments},
                                   {"Send", kSend}}),
          sendmail_(std::move(sendmail)) {}

    void Attach(mail::Attachment attachment) {
        message_.attachments.push_back(std::move(attachment));
    }

  protected:
    HRESULT InvokeMember(DISPID member, WORD flags, const std::vector<VARIANT>& args,
                         VARIANT& result) override {
        // Each get returns a new collection object, and every one of them adds to this same item's
        // message_.
        if (member == kAttachments) {
            if (!IsGet(flags) || !args.empty()) return DISP_E_MEMBERNOTFOUND;
            result = Owned(new Attachments(this));
            return S_OK;
        }
        if (member == kSend) {
            if (!IsMethod(flags)) return DISP_E_MEMBERNOTFOUND;
            if (!args.empty()) return DISP_E_BADPARAMCOUNT;
            Send();
            return S_OK;
        }
        // Members other than Attachments and Send land here; TextProperty's default branch maps
        // any unlisted DISPID to the body.
        std::string& text = TextProperty(member);
        if (IsPut(flags)) {
            // Only a string is accepted for a put; a number or any other variant type is not
            // converted.
            if (args[0].vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
            // To and CC are stored as raw text and split only at Send, so each put simply replaces
            // the previous list.
            text = args[0].bstrVal;
            return S_OK;
        }
        if (!IsGet(flags) || !args.empty()) return DISP_E_MEMBERNOTFOUND;
        result = VARIANT(text);
        return S_OK;
    }

  private:
    std::string& TextProperty(DISPID member) {
        switch (member) {
            case kTo:
                return to_;
            case kCC:
                return cc_;
            case kSubject:
                return message_.subject;
            default:
                return message_.body;
        }
    }

    void Send() {
        // The recipient lists are re-split on every Send, so later edits to To or CC take effect.
        // An empty list is passed through, and BuildMimeMessage refuses a message that has no To
        // or CC.
        message_.to = Recipients(to_);
        message_.cc = Recipients(cc_);
        try {
            // The Date is taken at send time. Both a build failure and a sendmail failure become
            // an AutomationError that begins with kNotSentPrefix.
            mail::SendThroughSendmail(sendmail_,
                                      mail::BuildMimeMessage(message_, std::time(nullptr)));
        } catch (const mail::MessageError& error) {
            throw AutomationError(std::string(kNotSentPrefix) + error.what());
        } catch (const mail::TransportError& error) {
            throw AutomationError(std::string(kNotSentPrefix) + error.what());
        }
    }

    std::string sendmail_;
    std::string to_;
    std::string cc_;
    mail::MessageContent message_;
};

Attachments::Attachments(MailItem* item) : DispatchObject(kSource, {{"Add", kAdd}}), item_(item) {
    // Keeps the MailItem alive for as long as this collection exists; the destructor's Release
    // balances it.
    item_->AddRef();
}

Attachments::~Attachments() { item_->Release(); }

HRESULT Attachments::InvokeMember(DISPID, WORD flags, const std::vector<VARIANT>& args,
                                  VARIANT& result) {
    if (!IsMethod(flags)) return DISP_E_MEMBERNOTFOUND;
    // The path may be followed by up to three arguments, which are ignored; zero arguments or more
    // than four is a count error.
    if (args.empty() || args.size() > 4) return DISP_E_BADPARAMCOUNT;
    if (args[0].vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    try {
        // The file is read now, so its contents at Add time are what gets sent. A read failure
        // surfaces as an AutomationError carrying the mail kit's text.
        item_->Attach(mail::ReadAttachmentFile(args[0].bstrVal));
    } catch (const mail::MessageError& error) {
        throw AutomationError(error.what());
    }
    result = Owned(new Attachment());
    return S_OK;
}

class NameSpace final : public DispatchObject {
  public:
    NameSpace() : DispatchObject(kSource, {{"Logoff", kLogoff}}) {}

  protected:
    // Logoff has nothing to do; it succeeds when called as a method with no arguments.
    HRESULT InvokeMember(DISPID, WORD flags, const std::vector<VARIANT>& args, VARIANT&) override {
        if (!IsMethod(flags)) return DISP_E_MEMBERNOTFOUND;
        return args.empty() ? S_OK : DISP_E_BADPARAMCOUNT;
    }
};

class Application final : public DispatchObject {
  public:
    explicit Application(std::string sendmail)
        : DispatchObject(kSource, {{"GetNamespace", kGetNamespace}, {"CreateItem", kCreateItem}}),
          sendmail_(std::move(sendmail)) {}

  protected:
    HRESULT InvokeMember(DISPID member, WORD flags, const std::vector<VARIANT>& args,
                         VARIANT& result) override {
        // Both members are one-argument methods, so these checks come first. Any member other than
        // GetNamespace is handled as CreateItem.
        if (!IsMethod(flags)) return DISP_E_MEMBERNOTFOUND;
        if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
        if (member == kGetNamespace) {
            if (args[0].vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
            // The comparison ignores case: "mapi" and "MAPI" both succeed.
            if (strcasecmp(args[0].bstrVal.c_str(), "MAPI") != 0) {
                throw AutomationError("GetNamespace: unknown name space type \"" + args[0].bstrVal +
                                      "\"");
            }
            result = Owned(new NameSpace());
            return S_OK;
        }
        if (args[0].vt != VT_I4) return DISP_E_TYPEMISMATCH;
        // Any item type except 0 raises an automation error instead of returning an error code.
        if (args[0].lVal != 0) {
            throw AutomationError("CreateItem: only mail items (item type 0) can be created");
        }
        result = Owned(new MailItem(sendmail_));
        return S_OK;
    }

  private:
    std::string sendmail_;
};

}  // namespace

HRESULT CreateApplication(IDispatch** object) {
    // The program is resolved once, here, and every MailItem gets a copy, so a later change to
    // QB_SENDMAIL does not affect this application.
    std::string sendmail = mail::SendmailProgram();
    if (!mail::IsExecutableProgram(sendmail)) return REGDB_E_CLASSNOTREG;
    *object = new Application(std::move(sendmail));
    return S_OK;
}

}  // namespace qb::outlook
