// SendMail over SMTP against the tests' server on 127.0.0.1 (plain, STARTTLS with AUTH,
// implicit TLS) and through the Outlook stand-in against a recording sendmail: what arrives,
// the result conventions of both transports, the e-mail log's lines, and the failures.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <cstring>
#include <filesystem>

#include "file_bytes.h"
#include "mail/email_settings_dlg.h"
#include "mail/smtp_server_rule.h"
#include "mail_fixture.h"
#include "mailkit/ole_dispatch.h"

namespace {

using mailtest::kPassword;

// The recipient that most tests send to.
constexpr const char* kCustomer = "customer@example.org";
// Logged after "Error - " when SendMail cannot start its USEOUTLOOK transport.
constexpr const char* kOutlookMissing =
    "Couldn't get Outlook Application, please make sure Microsoft Outlook 2000+ installed";

// Adds a sender, subject, body and a binary attachment on top of MailTest's setup; the attachment
// path also fills the log line's last column.
class SendMailTest : public mailtest::MailTest {
  protected:
    // Runs MailTest::SetUp first, which resets the stores, so these settings are not lost to the
    // defaults.
    void SetUp() override {
        MailTest::SetUp();
        g_emailSettings.EMAILFROM = "sender@example.com";
        g_emailSettings.EMAILFROMNAME = "Billing Dept";
        g_emailSettings.EMAILSUBJECT = "Your statement";
        g_emailSettings.EMAILMSG = "Hello,\r\nyour statement is attached.";
        // The explicit length 20 keeps the embedded NUL and everything after it: 19 written bytes
        // plus the literal's closing NUL. The base64 comparison therefore checks binary bytes, not
        // a text prefix.
        attachment_ = WriteFile("extract_ACC-17.pdf", std::string("%PDF-1.4\r\n\0\xff binary", 20));
    }

    // The message line SendMail writes for this To, status and attachment, after the stamp.
    static std::string LineAfterStamp(const std::string& to, const std::string& status,
                                      const std::string& attachment) {
        // To is padded to 100 columns and the status to 80; the trailing CR is what LogLines
        // leaves of the log's CR LF.
        char line[1024];
        std::snprintf(line, sizeof line, "%-100s %-80s %s\r", to.c_str(), status.c_str(),
                      attachment.c_str());
        return line;
    }
    // "YYYY-MM-DD hh:mm:ss " at the start of a message line.
    static void ExpectStamp(const std::string& line) {
        // A fatal assertion here returns from this helper only, and the calling test goes on. The
        // 20 characters checked here are why the other tests compare from substr(20).
        ASSERT_GE(line.size(), 20u) << line;
        const std::string shape = "dddd-dd-dd dd:dd:dd ";
        for (std::size_t n = 0; n < shape.size(); ++n) {
            const bool digit = line[n] >= '0' && line[n] <= '9';
            EXPECT_TRUE(shape[n] == 'd' ? digit : line[n] == shape[n]) << line;
        }
    }

    std::string attachment_;
};

// Worked case "tls:ssl:host": "tls:" is removed and "ssl:" is no longer first, so the split at the
// last ':' leaves host "ssl" and port text "host", which is not a number and gives 0. In
// "mail.example.com: 25x" the leading space and the trailing letter still yield 25.
TEST(SmtpServerRuleTest, PrefixHostAndPort) {
    const struct {
        const char* value;
        const char* host;
        bool ssl, startTls;
        int port;
    } cases[] = {
        {"smtp.example.com", "smtp.example.com", false, false, 0},
        {"ssl:smtp.example.com:465", "smtp.example.com", true, false, 465},
        {"tls:smtp.example.com", "smtp.example.com", false, true, 0},
        {"tls:smtp.example.com:587", "smtp.example.com", false, true, 587},
        {"SSL:smtp.example.com:465", "SSL:smtp.example.com", false, false, 465},  // no prefix
        {"mail.example.com:smtp", "mail.example.com", false, false, 0},           // not a number: 0
        {"mail.example.com: 25x", "mail.example.com", false, false, 25},
        {"host:1:2", "host:1", false, false, 2},      // split at the last ':'
        {"ssl:tls:host:99", "host", true, true, 99},  // both prefixes, in turn
        {"tls:ssl:host", "ssl", false, true, 0},      // "ssl:" counts only first; then the split
        {" ssl:host", " ssl", false, false, 0},       // prefix must stand first
        {"ssl:ssl:host", "host", true, false, 0},     // every occurrence goes
        {"host:99999999999", "host", false, false, 2147483647},  // held within int
        {"", "", false, false, 0},
    };
    for (const auto& c : cases) {
        const SmtpServerSettings settings = ReadSmtpServer(c.value);
        EXPECT_EQ(settings.host, c.host) << c.value;
        EXPECT_EQ(settings.implicitTls, c.ssl) << c.value;
        EXPECT_EQ(settings.startTls, c.startTls) << c.value;
        EXPECT_EQ(settings.port, c.port) << c.value;
    }
}

TEST_F(SendMailTest, DeliversOverEachConnectionKind) {
    const struct {
        const char* mode;
        const char* prefix;
        bool login;
        bool html;
    } cases[] = {
        {"plain", "", false, false},
        {"starttls", "tls:", true, true},
        {"tls", "ssl:", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Removing the log makes each case see only its own line.
        std::filesystem::remove(logPath_);
        // StartServer replaces the previous case's server, so Message(1) is the first message on
        // this one.
        mailtest::SmtpTestServer& server = StartServer(c.mode, c.login, c.prefix);
        g_emailSettings.EMAILHTML = c.html;
        g_emailSettings.EMAILCC = "audit@example.com";
        // With the last argument false, test mode is off; kSmtpSent is the SMTP success answer.
        EXPECT_EQ(g_emailSettings.SendMail(kCustomer, attachment_.c_str(), false), kSmtpSent);

        const QJsonObject message = server.Message(1);
        EXPECT_EQ(message["mail_from"].toString(), "sender@example.com");
        // The Cc address joins the envelope recipients after the To address.
        EXPECT_EQ(message["rcpt_tos"].toArray(), (QJsonArray{kCustomer, "audit@example.com"}));
        // The server reports TLS for the starttls and tls cases, and not for plain.
        EXPECT_EQ(message["tls"].toBool(), std::string(c.mode) != "plain");
        EXPECT_EQ(message["from"].toArray()[0].toObject()["name"].toString(), "Billing Dept");
        // Each address doubles as its own display name.
        EXPECT_EQ(message["to"].toArray()[0].toObject()["name"].toString(), kCustomer);
        EXPECT_EQ(message["to"].toArray()[0].toObject()["address"].toString(), kCustomer);
        EXPECT_EQ(message["cc"].toArray()[0].toObject()["address"].toString(), "audit@example.com");
        EXPECT_EQ(message["subject"].toString(), "Your statement");
        EXPECT_EQ(message["body_type"].toString(), c.html ? "text/html" : "text/plain");
        EXPECT_TRUE(message["body"].toString().contains("your statement is attached."));
        const QJsonObject file = message["attachments"].toArray()[0].toObject();
        EXPECT_EQ(file["filename"].toString(), "extract_ACC-17.pdf");
        EXPECT_EQ(mailtest::DecodeBase64(file["bytes_b64"]), qbtest::ReadFileBytes(attachment_));
        // An AUTH exchange appears in the server's log exactly when the case requires a login.
        EXPECT_EQ(server.AuthLog().empty(), !c.login);

        const auto lines = LogLines();
        ASSERT_EQ(lines.size(), 1u);
        ExpectStamp(lines[0]);
        EXPECT_EQ(lines[0].substr(20), LineAfterStamp(kCustomer, "OK", attachment_));
    }
}

// Passing true turns on test mode: the given To address also replaces the Cc, so it is listed
// twice among the envelope recipients, while EMAILCC itself keeps its value. With no Cc the
// address is listed once and no Cc header is sent.
TEST_F(SendMailTest, TestModeMakesTheToAddressTheCc) {
    mailtest::SmtpTestServer& server = StartServer("plain", false, "");
    g_emailSettings.EMAILCC = "audit@example.com";
    EXPECT_EQ(g_emailSettings.SendMail("sender@example.com", attachment_.c_str(), true), 1);
    QJsonObject message = server.Message(1);
    EXPECT_EQ(message["rcpt_tos"].toArray(),
              (QJsonArray{"sender@example.com", "sender@example.com"}));
    EXPECT_EQ(message["cc"].toArray()[0].toObject()["address"].toString(), "sender@example.com");
    EXPECT_EQ(g_emailSettings.EMAILCC, "audit@example.com");

    g_emailSettings.EMAILCC = "";
    EXPECT_EQ(g_emailSettings.SendMail("sender@example.com", attachment_.c_str(), true), 1);
    message = server.Message(2);
    EXPECT_EQ(message["rcpt_tos"].toArray(), (QJsonArray{"sender@example.com"}));
    EXPECT_TRUE(message["cc"].toArray().isEmpty());
}

TEST_F(SendMailTest, FailuresAreLoggedWithTheClientsText) {
    const struct {
        const char* label;
        const char* mode;  // nullptr: no server listens
        const char* prefix;
        const mailtest::Certificate* cert;
        const char* password;
        const char* to;
        const char* expected;
    } cases[] = {
        {"wrong password", "starttls", "tls:", nullptr, "wrong-Pa55word", kCustomer, "535"},
        {"server down", nullptr, "", nullptr, kPassword, kCustomer, "onnect"},
        {"certificate that does not verify", "tls", "ssl:", &mailtest::UnknownCertificate(),
         kPassword, kCustomer, "certificate"},
        // The reply that refused the message, not the one to the QUIT that follows it.
        {"recipient refused", "plain", "", nullptr, kPassword, "refused@example.org",
         "server reply: 550 no such user)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(logPath_);
        mailtest::SmtpTestServer* server = nullptr;
        // A closed port is prepared on every pass but used only by the case without a server.
        const mailtest::ClosedPort closed;
        if (c.mode) {
            server = &StartServer(c.mode, true, c.prefix, c.cert);
        } else {
            // Nothing listens on this port, so the connection itself fails.
            g_emailSettings.EMAILSMTP = ("127.0.0.1:" + std::to_string(closed.port())).c_str();
            g_emailSettings.EMAILLOGIN = mailtest::kUser;
        }
        g_emailSettings.EMAILPASSWORD = c.password;
        // Every case answers kSmtpFailed, whether it fails on connecting, on TLS, on AUTH or on
        // the recipient.
        EXPECT_EQ(g_emailSettings.SendMail(c.to, attachment_.c_str(), false), kSmtpFailed);

        const auto lines = LogLines();
        // Each failure writes two lines: the client's error, then the message line with that same
        // text as its status.
        ASSERT_EQ(lines.size(), 2u) << LogBytes();
        ASSERT_EQ(lines[0].rfind("error: ", 0), 0u) << lines[0];
        ASSERT_EQ(lines[0].back(), '\r') << "the error line ends CR LF";
        // Drops the 7 characters of "error: " and the final CR, hence the size minus 8.
        const std::string error = lines[0].substr(7, lines[0].size() - 8);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        ExpectStamp(lines[1]);
        EXPECT_EQ(lines[1].substr(20), LineAfterStamp(c.to, "Error - " + error, attachment_));
        // The log never holds the password, whichever way the send failed.
        EXPECT_EQ(LogBytes().find(c.password), std::string::npos);
        if (server) {
            // The server, when there is one, received no message.
            EXPECT_EQ(server->ReceivedCount(), 0);
        }
    }
}

// Every case is tried both over SMTP and through USEOUTLOOK, and each is refused before delivery;
// the log's To column holds the escaped form.
TEST_F(SendMailTest, OnlyAPlainAddressIsSentToByEitherTransport) {
    const struct {
        const char* address;
        const char* escaped;
    } cases[] = {
        {"a@example.com,b@example.com", "a@example.com,b@example.com"},
        {"a@example.com;b@example.com", "a@example.com;b@example.com"},
        {"a@example.com\r\nBcc: b@example.com", "a@example.com\\r\\nBcc: b@example.com"},
        {"-oQ/tmp/x@example.com", "-oQ/tmp/x@example.com"},
        {"Name <a@example.com>", "Name <a@example.com>"},
        {"\"a\"@example.com", "\"a\"@example.com"},
        {"", ""},
        {"-1", "-1"},
    };
    mailtest::SmtpTestServer& server = StartServer("plain", false, "");
    // A working sendmail is in place, so the missing sendmail.eml at the end shows that the
    // refusal came before sendmail ran.
    UseFakeSendmail(0);
    for (const auto& c : cases) {
        for (int outlook : {0, 1}) {
            SCOPED_TRACE(std::string(c.escaped) + (outlook ? " through Outlook" : " over SMTP"));
            std::filesystem::remove(logPath_);
            g_emailSettings.USEOUTLOOK = outlook;
            EXPECT_EQ(g_emailSettings.SendMail(c.address, attachment_.c_str(), false),
                      outlook ? kOutlookFailed : kSmtpFailed);
            const std::string refusal =
                std::string("invalid recipient address \"") + c.escaped + "\"";
            const auto lines = LogLines();
            // SMTP logs an error line before the message line; the USEOUTLOOK path writes only the
            // message line.
            ASSERT_EQ(lines.size(), outlook ? 1u : 2u) << LogBytes();
            if (!outlook) {
                EXPECT_EQ(lines[0].rfind("error: " + refusal, 0), 0u) << lines[0];
            }
            EXPECT_NE(lines.back().find("Error - " + refusal), std::string::npos);
            // One message, one line: the address's line breaks are written escaped.
            EXPECT_EQ(lines.back().substr(20, std::strlen(c.escaped)), c.escaped);
        }
    }
    EXPECT_EQ(server.ReceivedCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "sendmail.eml"));
}

// The missing attachment fails the send before anything reaches the server, and the error line
// names the path.
TEST_F(SendMailTest, AnAttachmentThatCannotBeReadFailsTheMessage) {
    mailtest::SmtpTestServer& server = StartServer("plain", false, "");
    const std::string missing = scratch_ / "gone.pdf";
    EXPECT_EQ(g_emailSettings.SendMail(kCustomer, missing.c_str(), false), kSmtpFailed);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("cannot read attachment"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(missing), std::string::npos) << lines[0];
    EXPECT_EQ(server.ReceivedCount(), 0);
}

// With an empty log file name, neither a delivered nor a refused send creates the file; only the
// good message reaches the server.
TEST_F(SendMailTest, AnEmptyLogFileNameWritesNoLog) {
    mailtest::SmtpTestServer& server = StartServer("plain", false, "");
    g_emailSettings.EMAILLOGFILE = "";
    EXPECT_EQ(g_emailSettings.SendMail(kCustomer, attachment_.c_str(), false), kSmtpSent);
    EXPECT_EQ(g_emailSettings.SendMail("bad address", attachment_.c_str(), false), kSmtpFailed);
    EXPECT_EQ(server.ReceivedCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(logPath_));
}

TEST_F(SendMailTest, OutlookSendsThroughSendmailAndAnswersZero) {
    UseFakeSendmail(0);
    g_emailSettings.USEOUTLOOK = 1;
    g_emailSettings.EMAILCC = "audit@example.com";
    g_emailSettings.EMAILHTML = 1;  // plays no part for Outlook
    EXPECT_EQ(g_emailSettings.SendMail(kCustomer, attachment_.c_str(), false), kOutlookSent);
    EXPECT_EQ(SendmailArguments(), "-i\n-t\n");
    const std::string message = SendmailInput();
    EXPECT_NE(message.find("To: " + std::string(kCustomer)), std::string::npos) << message;
    EXPECT_NE(message.find("Cc: audit@example.com"), std::string::npos) << message;
    EXPECT_NE(message.find("Subject: Your statement"), std::string::npos) << message;
    EXPECT_NE(message.find("text/plain"), std::string::npos) << message;
    EXPECT_NE(message.find("extract_ACC-17.pdf"), std::string::npos) << message;
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(20), LineAfterStamp(kCustomer, "OK", attachment_));
}

// No fake sendmail is installed, so QB_SENDMAIL still names the file that SetUp never creates; the
// failure is logged as one message line carrying kOutlookMissing.
TEST_F(SendMailTest, OutlookThatCannotStartIsLoggedAndAnswersOne) {
    g_emailSettings.USEOUTLOOK = 1;
    EXPECT_EQ(g_emailSettings.SendMail(kCustomer, attachment_.c_str(), false), kOutlookFailed);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(20),
              LineAfterStamp(kCustomer, std::string("Error - ") + kOutlookMissing, attachment_));
}

// The script exits with 75 and writes its refusal to standard error; SendMail then throws
// COleDispatchException carrying that text instead of answering, and writes no log line.
TEST_F(SendMailTest, OutlookRefusingTheMessageRaisesTheDispatchErrorAndLogsNothing) {
    UseFakeSendmail(75);
    g_emailSettings.USEOUTLOOK = 1;
    try {
        g_emailSettings.SendMail(kCustomer, attachment_.c_str(), false);
        // Reached only if SendMail returned without throwing.
        ADD_FAILURE() << "no dispatch exception";
    } catch (const COleDispatchException& error) {
        EXPECT_NE(std::string(error.what()).find("recipient refused by policy"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(LogBytes().empty());
}

}  // namespace
