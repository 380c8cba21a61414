// CkMailMan / CkEmail against a real SMTP server on 127.0.0.1: what arrives (envelope, display
// names, RFC 2047 subject, body, attachment bytes, TLS, AUTH mechanism) and how failures read.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <cstdlib>
#include <memory>

#include "file_bytes.h"
#include "mailkit/ck_email.h"
#include "mailkit/ck_mail_man.h"
#include "scratch_dir.h"
#include "smtp_test_server.h"

namespace {

using mailtest::SmtpServerOptions;
using mailtest::SmtpTestServer;

// The server is set up with these credentials; FailuresSayWhatFailed also checks that the password
// never shows up in an error.
constexpr const char* kUser = "mailer";
constexpr const char* kPassword = "s3cret-Pa55";

// Certificates shared by the suite: one for 127.0.0.1 that the client trusts through
// QB_SMTP_CA_FILE, one for 127.0.0.1 that it does not know, one for another name.
class SmtpClientTest : public ::testing::Test {
  protected:
    // Runs once for the whole suite; the static members outlive each test's fixture, so every test
    // shares the same certificates.
    static void SetUpTestSuite() {
        certs_ = std::make_unique<qbtest::ScratchDir>();
        trusted_ = mailtest::MakeSelfSignedCertificate(certs_->path(), "trusted", "IP:127.0.0.1");
        unknown_ = mailtest::MakeSelfSignedCertificate(certs_->path(), "unknown", "IP:127.0.0.1");
        otherName_ = mailtest::MakeSelfSignedCertificate(certs_->path(), "othername",
                                                         "DNS:mail.other.example");
        // Both the trusted and the other-name certificate are known CAs; only the name differs.
        qbtest::WriteFileBytes(
            certs_->path() + "/ca.pem",
            qbtest::ReadFileBytes(trusted_.cert) + qbtest::ReadFileBytes(otherName_.cert));
    }
    // Removes the certificate directory with everything in it.
    static void TearDownTestSuite() { certs_.reset(); }

    // Leaves user, password and mechanism unset, so the server asks for no login unless a test
    // sets them.
    SmtpServerOptions Options(const std::string& mode, const mailtest::Certificate& cert) {
        SmtpServerOptions options;
        options.mode = mode;
        options.cert = cert.cert;
        options.key = cert.key;
        return options;
    }

    qbtest::ScratchDir scratch_;
    // Each test starts with QB_SMTP_CA_FILE pointing at ca.pem, which SetUpTestSuite has already
    // written; UnreadableCaFileIsNamed overrides it with its own ScopedEnv.
    qbtest::ScopedEnv caFile_{"QB_SMTP_CA_FILE", certs_->path() + "/ca.pem"};

    static inline std::unique_ptr<qbtest::ScratchDir> certs_;
    static inline mailtest::Certificate trusted_, unknown_, otherName_;
};

// Sets every transport field; an empty user and password mean no login, as the Plain case shows.
void Configure(CkMailMan& mailman, int port, bool ssl, bool startTls, const char* user,
               const char* password) {
    mailman.SmtpHost("127.0.0.1");
    mailman.SmtpSsl(ssl);
    mailman.StartTLS(startTls);
    mailman.SmtpPort(port);
    mailman.SmtpUsername(user);
    mailman.SmtpAuthPassword(password);
}

// A minimal message with one To recipient; the To list is cleared first so earlier calls leave no
// other recipient.
void FillSimpleMessage(CkEmail& email) {
    email.put_Subject("Simple");
    email.Body("Hello");
    email.put_From("from@example.com");
    email.ClearToRecipients();
    email.AddTo("bob@example.com", "bob@example.com");
}

struct DeliveryCase {
    const char* label;
    const char* mode;
    bool ssl, startTls;
    // The fields choose the server mode, implicit TLS or STARTTLS on the client, the AUTH
    // mechanism, an HTML body and the subject.
    const char* mechanism;  // nullptr: no login
    bool html;
    const char* subject;
};

// Makes gtest print a case by its label instead of dumping its raw bytes.
void PrintTo(const DeliveryCase& c, std::ostream* out) { *out << c.label; }

class SmtpDeliveryTest : public SmtpClientTest,
                         public ::testing::WithParamInterface<DeliveryCase> {};

// Bytes that a careless transfer would damage: NUL, CR LF, a lone dot line, high bytes.
const std::string kAttachmentBytes =
    std::string("%PDF-1.4\r\n.\r\n\0\x01\xff\xfe", 18) + std::string(5000, 'x') + "\n.\nend";

TEST_P(SmtpDeliveryTest, MessageArrivesWhole) {
    const DeliveryCase& c = GetParam();
    SmtpServerOptions options = Options(c.mode, trusted_);
    if (c.mechanism) {
        options.user = kUser;
        options.password = kPassword;
        options.mechanism = c.mechanism;
    }
    SmtpTestServer server(scratch_.path(), options);
    // The umlaut and the en dash in the file name must survive encoding and come back exactly.
    const std::string attachmentPath = scratch_ / "Bericht März – 7.pdf";
    qbtest::WriteFileBytes(attachmentPath, kAttachmentBytes);

    CkMailMan mailman;
    Configure(mailman, server.port(), c.ssl, c.startTls, c.mechanism ? kUser : "",
              c.mechanism ? kPassword : "");
    CkEmail email;
    email.put_Subject(c.subject);
    // The body holds a lone dot line and a line starting with a dot, which must survive the SMTP
    // transfer, and it mixes LF with CRLF.
    const char* body = "Dear customer,\n.\n.leading dot\r\nbye";
    if (c.html) {
        email.SetHtmlBody(body);
    } else {
        email.Body(body);
    }
    email.put_From("billing@example.com");
    email.put_FromName("Zoë Billing, Dept. \"A\"");
    email.ClearToRecipients();
    EXPECT_TRUE(email.AddTo("bob@example.com", "bob@example.com"));
    email.ClearCcRecipients();
    // AddCC takes the display name first and the address second, as the expected Cc header shows.
    EXPECT_TRUE(email.AddCC("Ünïcode Copy", "copy@example.org"));
    EXPECT_TRUE(email.AddFileAttachment(attachmentPath.c_str()));

    ASSERT_TRUE(mailman.SendEmail(email)) << mailman.LastErrorMessage();
    // A successful send leaves the error text empty.
    EXPECT_STREQ("", mailman.LastErrorMessage());

    QJsonObject m = server.Message(1);
    EXPECT_EQ("billing@example.com", m["mail_from"].toString());
    // The envelope gets the To and the CC address, in that order.
    EXPECT_EQ(QJsonArray({"bob@example.com", "copy@example.org"}), m["rcpt_tos"].toArray());
    // Both "starttls" and "tls" must have run the session over TLS.
    EXPECT_EQ(std::string(c.mode) != "plain", m["tls"].toBool());
    // The server logs one line per mechanism used; without a login the log is empty.
    EXPECT_EQ(c.mechanism ? std::string(c.mechanism) + "\n" : "", server.AuthLog());

    // The comma and the quotes in the display name must not split the mailbox or lose characters.
    EXPECT_EQ(
        QJsonObject({{"name", "Zoë Billing, Dept. \"A\""}, {"address", "billing@example.com"}}),
        m["from"].toArray().at(0).toObject());
    EXPECT_EQ(
        QJsonArray({QJsonObject({{"name", "bob@example.com"}, {"address", "bob@example.com"}})}),
        m["to"].toArray());
    EXPECT_EQ(
        QJsonArray({QJsonObject({{"name", "Ünïcode Copy"}, {"address", "copy@example.org"}})}),
        m["cc"].toArray());
    EXPECT_EQ(QString::fromUtf8(c.subject), m["subject"].toString());
    EXPECT_EQ("multipart/mixed", m["content_type"].toString());
    EXPECT_EQ(c.html ? "text/html" : "text/plain", m["body_type"].toString());
    // CRLF and LF are unified before comparing; the dot lines must arrive without added dots.
    EXPECT_EQ("Dear customer,\n.\n.leading dot\nbye",
              m["body"].toString().replace("\r\n", "\n").toStdString());

    QJsonArray attachments = m["attachments"].toArray();
    ASSERT_EQ(1, attachments.size());
    QJsonObject attachment = attachments[0].toObject();
    EXPECT_EQ(QString::fromUtf8("Bericht März – 7.pdf"), attachment["filename"].toString());
    EXPECT_EQ("application/pdf", attachment["content_type"].toString());
    EXPECT_EQ(kAttachmentBytes, mailtest::DecodeBase64(attachment["bytes_b64"]));

    EXPECT_TRUE(m["crlf_only"].toBool());
    // 78 is the line length RFC 5322 recommends, stricter than its 998-character limit.
    EXPECT_LE(m["longest_line"].toInt(), 78);
    EXPECT_TRUE(m["encoded_words_whole"].toBool());
    EXPECT_TRUE(m["date_ok"].toBool());
    // The Message-ID must end with the From address's domain, example.com here.
    EXPECT_TRUE(m["message_id"].toString().endsWith("@example.com>"));
}

// Four cases: plain without login, plain with LOGIN, STARTTLS with LOGIN and an HTML body, and
// implicit TLS with PLAIN and a subject long enough to need several encoded words; the lambda
// names each case by its label.
INSTANTIATE_TEST_SUITE_P(
    Modes, SmtpDeliveryTest,
    ::testing::Values(
        DeliveryCase{"Plain", "plain", false, false, nullptr, false, "Invoice 7 of March"},
        DeliveryCase{"PlainLogin", "plain", false, false, "LOGIN", false, "Rechnung März ✓"},
        DeliveryCase{"StartTlsLogin", "starttls", false, true, "LOGIN", true,
                     "Größe: 日本語の件名"},
        DeliveryCase{"ImplicitTlsPlainAuth", "tls", true, false, "PLAIN", false,
                     "Ein sehr langer Betreff mit Umlauten äöü, der weit über eine Zeile "
                     "hinausgeht und deshalb in mehrere kodierte Wörter gefaltet werden muss — "
                     "ganz ohne ein UTF-8-Zeichen zu zerschneiden: ✓✓✓✓✓✓✓✓✓✓✓✓✓✓✓✓✓✓✓✓"}),
    [](const auto& info) { return std::string(info.param.label); });

// CR or LF in a subject or display name stays inside that header; no page text can add one.
TEST_F(SmtpClientTest, LineBreaksInTextsAddNoHeaderOrRecipient) {
    // Default options give a server that asks for no login.
    SmtpTestServer server(scratch_.path(), SmtpServerOptions{});
    CkMailMan mailman;
    Configure(mailman, server.port(), false, false, "", "");
    CkEmail email;
    email.put_Subject("Hi\r\nBcc: evil@example.net");
    email.Body("x");
    email.put_From("from@example.com");
    email.put_FromName("Name\nX-Injected: 1");
    // The To display name also holds a line break, which must not become a Cc header.
    email.AddTo("To\r\nCc: evil@example.net", "bob@example.com");
    ASSERT_TRUE(mailman.SendEmail(email)) << mailman.LastErrorMessage();

    QJsonObject m = server.Message(1);
    // Only the real address reaches the envelope; no text added with a line break becomes a
    // recipient.
    EXPECT_EQ(QJsonArray({"bob@example.com"}), m["rcpt_tos"].toArray());
    QJsonArray headers = m["header_names"].toArray();
    for (const char* name : {"bcc", "cc", "x-injected"}) {
        EXPECT_FALSE(headers.contains(QString(name))) << name;
    }
    EXPECT_EQ(1, m["to"].toArray().size());
    EXPECT_TRUE(m["crlf_only"].toBool());
}

// A refused address or attachment fails the message before anything is sent, with its text.
TEST_F(SmtpClientTest, RefusedPartsFailBeforeSending) {
    SmtpTestServer server(scratch_.path(), SmtpServerOptions{});
    struct Case {
        const char* to;
        const char* cc;
        const char* attachment;
        const char* expected;
    };
    // Kept as a std::string that outlives the loop, because the case stores only its c_str().
    const std::string missing = scratch_ / "missing.pdf";
    // The cases are a line break in To, a comma list in CC, an empty To and a missing attachment;
    // for the attachment only the start of the text is matched, since the path follows it.
    for (const Case& c : {
             Case{"bob@example.com\r\nRCPT TO:<evil@example.net>", "", "",
                  "invalid To address \"bob@example.com\\r\\nRCPT TO:<evil@example.net>\""},
             Case{"bob@example.com", "a@b.example, c@d.example", "",
                  "invalid CC address \"a@b.example, c@d.example\""},
             Case{"", "", "", "invalid To address \"\""},
             Case{"bob@example.com", "", missing.c_str(),
                  "cannot read attachment \"" /* path follows */},
         }) {
        CkMailMan mailman;
        Configure(mailman, server.port(), false, false, "", "");
        CkEmail email;
        FillSimpleMessage(email);
        email.ClearToRecipients();
        email.AddTo(c.to, c.to);
        // An empty CC adds no CC recipient at all.
        if (*c.cc) email.AddCC(c.cc, c.cc);
        if (*c.attachment) {
            // Adding the file fails at once, and sending must still fail with a text that names
            // the attachment.
            EXPECT_FALSE(email.AddFileAttachment(c.attachment));
        }
        EXPECT_FALSE(mailman.SendEmail(email)) << c.to;
        EXPECT_NE(nullptr, std::strstr(mailman.LastErrorMessage(), c.expected))
            << mailman.LastErrorMessage();
    }
    // One server serves every case, and none of them may deliver a message.
    EXPECT_EQ(0, server.ReceivedCount());
}

// Each failure says what failed, holds the server's reply where there is one, never the
// password, and delivers nothing.
TEST_F(SmtpClientTest, FailuresSayWhatFailed) {
    struct Case {
        const char* label;
        const char* mode;  // nullptr: no server
        const mailtest::Certificate* cert;
        bool ssl, startTls;
        const char* password;
        std::vector<const char*> expected;
    };
    // The cases cover no listener, a certificate nobody trusts, a trusted certificate for another
    // name, an untrusted certificate after STARTTLS, STARTTLS asked for but not offered, and a
    // wrong password, which must show the server's 535 reply.
    const std::vector<Case> cases = {
        {"connection refused",
         nullptr,
         nullptr,
         false,
         false,
         kPassword,
         {"smtp://127.0.0.1:", "onnect"}},
        {"unknown certificate",
         "tls",
         &unknown_,
         true,
         false,
         kPassword,
         {"smtps://127.0.0.1:", "certificate"}},
        {"certificate for another name",
         "tls",
         &otherName_,
         true,
         false,
         kPassword,
         {"smtps://127.0.0.1:", "127.0.0.1"}},
        {"unknown certificate after STARTTLS",
         "starttls",
         &unknown_,
         false,
         true,
         kPassword,
         {"certificate"}},
        {"STARTTLS not offered", "plain", &trusted_, false, true, kPassword, {"STARTTLS"}},
        {"wrong password",
         "starttls",
         &trusted_,
         false,
         true,
         "wrong-Pa55word",
         {"smtp://127.0.0.1:", "server reply: 535"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qbtest::ScratchDir folder;
        std::unique_ptr<SmtpTestServer> server;
        // ClosedPort gives a port nobody listens on; it is used only when the case starts no
        // server.
        const mailtest::ClosedPort closed;
        int port = closed.port();
        if (c.mode) {
            SmtpServerOptions options = Options(c.mode, *c.cert);
            options.user = kUser;
            options.password = kPassword;
            server = std::make_unique<SmtpTestServer>(folder.path(), options);
            port = server->port();
        }
        CkMailMan mailman;
        Configure(mailman, port, c.ssl, c.startTls, kUser, c.password);
        CkEmail email;
        FillSimpleMessage(email);
        EXPECT_FALSE(mailman.SendEmail(email));
        std::string error = mailman.LastErrorMessage();
        for (const char* part : c.expected) EXPECT_NE(std::string::npos, error.find(part)) << error;
        // No error text may contain the password given, whether right or wrong.
        EXPECT_EQ(std::string::npos, error.find(c.password)) << error;
        if (server) {
            EXPECT_EQ(0, server->ReceivedCount());
        }
    }
}

// A server that cannot start (here: TLS without its certificate files) fails the test as soon as
// it exits, with how it ended, instead of being waited for.
TEST_F(SmtpClientTest, AServerThatExitsFailsAtOnce) {
    // The certificate and key files do not exist, so the TLS server cannot start.
    SmtpServerOptions options;
    options.mode = "tls";
    options.cert = scratch_ / "none.crt";
    options.key = scratch_ / "none.key";
    try {
        SmtpTestServer server(scratch_.path(), options);
        ADD_FAILURE() << "the server started without its certificate";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("did not start: it exited with status"),
                  std::string::npos)
            << error.what();
    }
}

// A refusal is told by the reply that refused, not by the reply to the QUIT that follows it.
TEST_F(SmtpClientTest, ARefusedRecipientIsToldByTheRefusingReply) {
    SmtpTestServer server(scratch_.path(), SmtpServerOptions{});
    CkMailMan mailman;
    Configure(mailman, server.port(), false, false, "", "");
    CkEmail email;
    FillSimpleMessage(email);
    // FillSimpleMessage already added bob, so this is the second recipient, which the server
    // refuses with 550.
    email.AddTo("refused@example.com", "refused@example.com");
    EXPECT_FALSE(mailman.SendEmail(email));
    const std::string error = mailman.LastErrorMessage();
    // The text must show the RCPT reply, not the reply to the QUIT sent after the refusal.
    EXPECT_NE(error.find("(server reply: 550 no such user)"), std::string::npos) << error;
    EXPECT_EQ(server.ReceivedCount(), 0);
}

// Port 0 keeps the port set before (the default port when none was).
TEST_F(SmtpClientTest, PortZeroKeepsThePort) {
    SmtpTestServer server(scratch_.path(), SmtpServerOptions{});
    CkMailMan mailman;
    Configure(mailman, server.port(), false, false, "", "");
    // 0 after a real port must keep that port, so the message still reaches this server.
    mailman.SmtpPort(0);
    CkEmail email;
    FillSimpleMessage(email);
    EXPECT_TRUE(mailman.SendEmail(email)) << mailman.LastErrorMessage();
    EXPECT_EQ(1, server.ReceivedCount());
}

bool CurlLoaded() {
    // RTLD_NOLOAD returns a handle only when the library is already loaded; dlclose drops the
    // extra reference that this takes.
    void* curl = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD);
    if (curl) dlclose(curl);
    return curl != nullptr;
}

// libcurl and what it brings come into the process with the first message sent, when the client
// loads its transport module; a program that sends nothing never loads them. Checked in a fresh
// process, whatever ran before in this one.
TEST_F(SmtpClientTest, CurlIsLoadedByTheFirstMessageOnly) {
    // The threadsafe style runs the block in a freshly started copy of the test program, so
    // earlier tests in this process cannot have loaded libcurl.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool loadedBefore = CurlLoaded();
            SmtpTestServer server(scratch_.path(), SmtpServerOptions{});
            CkMailMan mailman;
            Configure(mailman, server.port(), false, false, "", "");
            CkEmail email;
            FillSimpleMessage(email);
            const bool sent = mailman.SendEmail(email);
            std::exit(!loadedBefore && sent && CurlLoaded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SmtpClientTest, UnreadableCaFileIsNamed) {
    qbtest::ScopedEnv caFile("QB_SMTP_CA_FILE", scratch_ / "no-such-ca.pem");
    CkMailMan mailman;
    // No server is started; the test only needs the error text to name the missing CA file.
    Configure(mailman, 25, true, false, kUser, kPassword);
    CkEmail email;
    FillSimpleMessage(email);
    EXPECT_FALSE(mailman.SendEmail(email));
    EXPECT_NE(nullptr, std::strstr(mailman.LastErrorMessage(), "no-such-ca.pem"))
        << mailman.LastErrorMessage();
}

}  // namespace
