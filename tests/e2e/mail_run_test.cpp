// A split with e-mail through the command line: every output file is mailed, with the file
// attached, to the address on its own pages, at a local SMTP server over STARTTLS with AUTH, and
// the e-mail log holds one OK line per message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <filesystem>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

#include "costly_pdf.h"

#include "file_bytes.h"
#include "fixture_pdf.h"
#include "scratch_dir.h"
#include "smtp_test_server.h"
#include "viewer_command.h"

namespace {

// qbviewer --headless --process mail.qbrk --source statements.pdf in `home` as the user's
// HOME, with one more variable ("NAME='value'").
e2e::ViewerRun RunMailRun(const qbtest::ScratchDir& home, const std::string& variable) {
    return e2e::RunViewer(home, "--headless --process mail.qbrk --source statements.pdf", variable);
}

TEST(MailRun, EveryStatementGoesToTheAddressOnItsOwnPages) {
    qbtest::ScratchDir home;
    const mailtest::Certificate certificate =
        mailtest::MakeSelfSignedCertificate(home.path(), "server", "IP:127.0.0.1");
    mailtest::SmtpServerOptions options;
    options.mode = "starttls";
    options.cert = certificate.cert;
    options.key = certificate.key;
    options.user = "billing";
    options.password = "s3cret";
    const mailtest::SmtpTestServer server(home.path(), options);

    qbfixtures::writePdf(qbfixtures::batch(6), home / "statements.pdf");
    qbtest::WriteFileBytes(
        home / "mail.qbrk",
        "FINDSTRING;STATEMENT \r\nPREFIXFILENAME;st_ \r\nOUTPUTDIR;" + home / "out" +
            " \r\nREPORTOPTIONSCURRENT;1 \r\nEMAILENABLE;1 \r\nEMAILSMTP;tls:127.0.0.1:" +
            std::to_string(server.port()) +
            " \r\nEMAILLOGIN;billing \r\nEMAILPASSWORD;s3cret \r\nEMAILFROM;billing@example.com "
            "\r\n"
            "EMAILMATCHHORIZ;40 \r\nEMAILMATCHHORIZTO;60 \r\n"  // the address alone, not the words
                                                                // after it
            "EMAILSUBJECT;Your statement \r\nEMAILLOGFILE;" +
            home / "emails_log.txt" + " \r\n");
    const auto [status, output] = RunMailRun(home, "QB_SMTP_CA_FILE='" + certificate.cert + "'");
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("alert: (3) Emails sent ok: 3, errors: 0"), std::string::npos) << output;

    ASSERT_EQ(server.ReceivedCount(), 3) << output;
    for (int n = 1; n <= 3; ++n) {
        const QJsonObject message = server.Message(n);
        const std::string customer = "customer" + std::to_string(n) + "@example.com";
        const QJsonArray recipients = message["rcpt_tos"].toArray();
        ASSERT_EQ(recipients.size(), 1);
        EXPECT_EQ(recipients[0].toString().toStdString(), customer);
        EXPECT_TRUE(message["tls"].toBool());
        const QJsonObject file = message["attachments"].toArray()[0].toObject();
        EXPECT_EQ(mailtest::DecodeBase64(file["bytes_b64"]),
                  qbtest::ReadFileBytes(home / ("out/st_" + std::to_string(n) + ".pdf")));
    }
    const std::string log = qbtest::ReadFileBytes(home / "emails_log.txt");
    int ok = 0;
    for (std::size_t at = 0; (at = log.find("OK", at)) != std::string::npos; ++at) ++ok;
    EXPECT_EQ(ok, 3) << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
}

// A message that the mail program refuses ends the e-mail phase at once, with the later
// messages not sent: the run ends with the e-mail status, not as a success.
TEST(MailRun, AMessageTheMailProgramRefusesEndsThePhaseWithTheMailStatus) {
    qbtest::ScratchDir home;
    qbfixtures::writePdf(qbfixtures::batch(4), home / "statements.pdf");
    qbtest::WriteFileBytes(home / "sendmail",
                           "#!/bin/sh\ncat >/dev/null\necho 'mailbox full' >&2\nexit 75\n");
    chmod((home / "sendmail").c_str(), 0755);
    qbtest::WriteFileBytes(home / "mail.qbrk",
                           "FINDSTRING;STATEMENT \r\nOUTPUTDIR;" + home / "out" +
                               " \r\nREPORTOPTIONSCURRENT;1 \r\nEMAILENABLE;1 \r\nUSEOUTLOOK;1 \r\n"
                               "EMAILFROM;billing@example.com \r\n");
    const auto [status, output] = RunMailRun(home, "QB_SENDMAIL='" + home / "sendmail" + "'");
    EXPECT_EQ(status, 4) << output;
    EXPECT_NE(output.find("alert: The message was not sent: "), std::string::npos) << output;
    EXPECT_EQ(output.find("Emails sent ok"), std::string::npos) << output;
}

// Page 4 of a batch of three two-page statements is one the reader leaves unread (more words
// than a page's budget), while statement 2's range is open: the scan ends there with the word
// finder's error, so statement 2 gets no file and no mail (nor does statement 3, which the scan
// never reaches); statement 1, saved before it, is mailed as ever, and the run fails.
TEST(MailRun, AnUnreadPageEndsTheScanBeforeTheOpenRangeIsSavedOrMailed) {
    qbtest::ScratchDir home;
    const mailtest::SmtpServerOptions options;
    const mailtest::SmtpTestServer server(home.path(), options);

    qbfixtures::writePdf(qbfixtures::batch(6), home / "batch.pdf");
    qbfixtures::writeWordyPage(home / "wordy.pdf", 100000);
    {
        QPDF batch, wordy, statements;
        batch.processFile((home / "batch.pdf").c_str());
        wordy.processFile((home / "wordy.pdf").c_str());
        statements.emptyPDF();
        const auto& pages = batch.getAllPages();
        for (int page = 0; page < 6; ++page) {
            statements.addPage(pages[page], false);
            if (page == 2) statements.addPage(wordy.getAllPages()[0], false);
        }
        const std::string path = home / "statements.pdf";  // the writer keeps the pointer
        QPDFWriter writer(statements, path.c_str());
        writer.write();
    }
    qbtest::WriteFileBytes(
        home / "mail.qbrk",
        "FINDSTRING;STATEMENT \r\nPREFIXFILENAME;st_ \r\nOUTPUTDIR;" + home / "out" +
            " \r\nREPORTOPTIONSCURRENT;1 \r\nEMAILENABLE;1 \r\nEMAILSMTP;127.0.0.1:" +
            std::to_string(server.port()) +
            " \r\nEMAILFROM;billing@example.com \r\nEMAILMATCHHORIZ;40 \r\n"
            "EMAILMATCHHORIZTO;60 \r\nEMAILLOGFILE;" +
            home / "emails_log.txt" + " \r\n");
    const auto [status, output] = RunMailRun(home, "");
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find("Abort!! Find Word Error message: PDWordFinderEnumWords: " +
                          home / "statements.pdf" + ": the text of page 4 is not read"),
              std::string::npos)
        << output;
    EXPECT_TRUE(std::filesystem::exists(home / "out/st_1.pdf"));
    EXPECT_FALSE(std::filesystem::exists(home / "out/st_2.pdf"));
    EXPECT_FALSE(std::filesystem::exists(home / "out/st_3.pdf"));
    EXPECT_LE(server.ReceivedCount(), 1);
    for (int n = 1; n <= server.ReceivedCount(); ++n) {
        for (const auto& recipient : server.Message(n)["rcpt_tos"].toArray())
            EXPECT_EQ(recipient.toString().toStdString(), "customer1@example.com");
    }
}

}  // namespace
