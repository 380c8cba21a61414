/*
 * Sends one mail item through Outlook with late-bound dispatch calls. It starts
 * Outlook.Application, gets the MAPI namespace and creates a mail item. It then sets To, Body, CC
 * and Subject, adds the attachment when a path is given, sends, and logs off the namespace.
 * Failing to start Outlook is the only error returned as a value.
 */
#include "mail/outlook_mail.h"

#include "mailkit/ole_dispatch.h"

namespace {

// The members of Outlook's object model that the sender calls.
constexpr DISPID kApplicationGetNamespace = 0x110;
constexpr DISPID kApplicationCreateItem = 0x10A;
constexpr DISPID kMailItemTo = 0xE04;
constexpr DISPID kMailItemBody = 0x9100;
constexpr DISPID kMailItemCC = 0xE03;
constexpr DISPID kMailItemSubject = 0x37;
constexpr DISPID kMailItemAttachments = 0xF815;
constexpr DISPID kMailItemSend = 0xF075;
constexpr DISPID kAttachmentsAdd = 0x65;
constexpr DISPID kNameSpaceLogoff = 0x2106;

// The item kind passed to CreateItem.
constexpr LONG kMailItem = 0;

// Null text is sent as an empty string, so an unset field clears the property instead of passing a
// null pointer.
const char* Text(const char* text) { return text ? text : ""; }

}  // namespace

int COutlookMail::Send(const char* to, const char* cc, const char* subject, const char* body,
                       const char* attachment) {
    // COM must be initialised on this thread before CreateDispatch, and this call runs on every
    // Send.
    CoInitialize(nullptr);
    COleDispatchDriver application;
    if (!application.CreateDispatch("Outlook.Application")) {
        m_errorText =
            "Couldn't get Outlook Application, please make sure Microsoft Outlook 2000+ installed";
        return 1;
    }
    COleDispatchDriver nameSpace(
        application.InvokeHelper(kApplicationGetNamespace, DISPATCH_METHOD, {"MAPI"})
            .DetachDispatch());
    COleDispatchDriver mailItem(
        application.InvokeHelper(kApplicationCreateItem, DISPATCH_METHOD, {VARIANT(kMailItem)})
            .DetachDispatch());
    mailItem.SetProperty(kMailItemTo, Text(to));
    mailItem.SetProperty(kMailItemBody, Text(body));
    mailItem.SetProperty(kMailItemCC, Text(cc));
    mailItem.SetProperty(kMailItemSubject, Text(subject));
    COleDispatchDriver attachments;
    // The Attachments collection is fetched only when there is a file. Add gets the path and three
    // omitted optional arguments.
    if (attachment && *attachment) {
        attachments.AttachDispatch(mailItem.GetProperty(kMailItemAttachments).DetachDispatch());
        attachments.InvokeHelper(
            kAttachmentsAdd, DISPATCH_METHOD,
            {attachment, VARIANT::Missing(), VARIANT::Missing(), VARIANT::Missing()});
    }
    mailItem.InvokeHelper(kMailItemSend, DISPATCH_METHOD);
    // Logoff runs only after Send returns; an exception from an earlier call skips it.
    nameSpace.InvokeHelper(kNameSpaceLogoff, DISPATCH_METHOD);
    return 0;
}
