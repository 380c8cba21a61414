/*
 * Sends one message over SMTP. It sets up a new client from the server rule and the login, then
 * builds the message from the settings and sends it. Any failure comes back as text in errorText.
 */
#include "mail/smtp_send.h"

#include "mail/email_settings_dlg.h"
#include "mail/smtp_server_rule.h"
#include "mailkit/ck_email.h"
#include "mailkit/ck_mail_man.h"

bool SendOverSmtp(const CEmailSettingsDlg& settings, const char* to, const char* cc,
                  const char* attachment, CString& errorText) {
    CkMailMan client;
    ConfigureSmtpServer(client, settings.EMAILSMTP);
    client.SmtpUsername(settings.EMAILLOGIN);
    client.SmtpAuthPassword(settings.EMAILPASSWORD);

    CkEmail email;
    email.put_Subject(settings.EMAILSUBJECT);
    if (settings.EMAILHTML)
        email.SetHtmlBody(settings.EMAILMSG);
    else
        email.Body(settings.EMAILMSG);
    email.put_From(settings.EMAILFROM);
    if (!settings.EMAILFROMNAME.IsEmpty()) email.put_FromName(settings.EMAILFROMNAME);
    email.ClearToRecipients();
    // The address is given both as the address and as its display name.
    email.AddTo(to, to);
    email.ClearCcRecipients();
    // OnSendTest passes no cc here; in test mode SendMail passes the To address when a CC is
    // configured.
    if (cc && *cc) email.AddCC(cc, cc);
    // A message never goes out without the file it is meant to carry.
    if (attachment && !email.AddFileAttachment(attachment)) {
        errorText = email.AttachmentError().c_str();
        return false;
    }
    if (client.SendEmail(email)) return true;
    // A failed send reports the client's last error message.
    errorText = client.LastErrorMessage();
    return false;
}
