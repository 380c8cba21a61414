// The address rule and the MIME builder's headers, checked by parsing what the builder writes
// with Python's e-mail parser (mail_summary.py), without any transport.
#include "mailkit/mime_message.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include "file_bytes.h"
#include "mailkit/mail_address.h"
#include "scratch_dir.h"
#include "smtp_test_server.h"

namespace {

using qb::mail::IsPlainAddress;

// Each accepted address mixes characters the rule must allow in the local part (plus, apostrophe,
// braces, equals, upper case) with hyphenated or numbered domain labels; streaming the address
// into the failure shows which one failed.
TEST(MailAddressTest, OnlyPlainAddressesPass) {
    for (const char* good : {"a@b.c", "first.last+tag@sub.example.com", "o'neil@example.ie",
                             "x_y-z@example-host.org", "UPPER@EXAMPLE.COM", "a{b}=c@d9.example"}) {
        EXPECT_TRUE(IsPlainAddress(good)) << good;
    }
    // 243 letters plus the 12 characters of "@example.com" make 255, so an address of this length
    // must be refused.
    const std::string tooLong = std::string(243, 'a') + "@example.com";  // 255 characters
    // The refused cases cover an empty string, a missing or doubled @, a leading hyphen that could
    // be read as a program option, dots and hyphens at the edge of a part, empty labels, spaces,
    // list separators, quotes, angle brackets, control characters, non-ASCII bytes, an underscore
    // in the domain and an embedded NUL; the explicit length 7 keeps that NUL, which the char*
    // constructor alone would stop at.
    for (const std::string& bad : {std::string(),
                                   std::string("plain"),
                                   std::string("a@@b.c"),
                                   std::string("a@b@c.d"),
                                   std::string("-oQ@example.com"),
                                   std::string(".a@b.c"),
                                   std::string("a.@b.c"),
                                   std::string("a..b@c.d"),
                                   std::string("a@-b.c"),
                                   std::string("a@b-.c"),
                                   std::string("a@b..c"),
                                   std::string("a@.b"),
                                   std::string("a@"),
                                   std::string("@b.c"),
                                   std::string("a b@c.d"),
                                   std::string("a,b@c.d"),
                                   std::string("a;b@c.d"),
                                   std::string("\"a\"@b.c"),
                                   std::string("<a@b.c>"),
                                   std::string("a@b.c\r\n"),
                                   std::string("a\tb@c.d"),
                                   std::string("\xC3\xBC@b.c"),
                                   std::string("a@b_c.d"),
                                   std::string("a\0b@c.d", 7),
                                   tooLong}) {
        // The address goes through EscapeForMessage so control characters in it show as visible
        // escapes and do not break the test output.
        EXPECT_FALSE(IsPlainAddress(bad)) << qb::mail::EscapeForMessage(bad);
    }
}

TEST(MailAddressTest, EscapeShowsControlCharactersAndKeepsUtf8) {
    // CR, LF and tab become backslash letters, a backslash is doubled, bytes 0x01 and 0x7F become
    // \x with two upper-case hex digits, and the UTF-8 é and the spaces pass through unchanged.
    EXPECT_EQ(R"(a\r\nb\t\\\x01\x7F é ok)", qb::mail::EscapeForMessage("a\r\nb\t\\\x01\x7F é ok"));
}

// Texts that need encoding or folding come back unchanged through a standard parser.
TEST(MimeMessageTest, EncodedTextsComeBackUnchanged) {
    // The three texts go into the subject, the From display name and the attachment file name.
    struct Case {
        std::string subject, fromName, fileName;
    };
    // The first case needs quoting of quotes and backslashes, the second a split of a long
    // subject, and the third a subject that only looks like an encoded word and must come back
    // literally, a 230-character name and a long non-ASCII file name that needs several sections.
    const std::vector<Case> cases = {
        {"Plain ASCII subject", "Name with \"quotes\" and \\", "report \"final\".pdf"},
        // The encoded-words hold 39 bytes each: the emoji at bytes 154 to 157 straddles a cut.
        {std::string(154, 'x') + "😀 tail", "", "a.pdf"},
        {"=?UTF-8?B?notreally?=", std::string(230, 'n'),
         "Ein sehr langer Dateiname mit Umlauten ÄÖÜäöüß und noch mehr Text, der "
         "mehrere Abschnitte braucht.pdf"},
    };
    // One scratch directory serves every case; each case overwrites m.eml and m.json.
    qbtest::ScratchDir scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        qb::mail::MessageContent message;
        message.from = qb::mail::Mailbox{c.fromName, "from@example.com"};
        message.to = {{"", "to@example.com"}};
        message.subject = c.subject;
        message.body = "b";
        message.attachments = {{c.fileName, "bytes"}};
        // The message is written to a file because the Python parser reads it from disk and writes
        // its summary as JSON.
        qbtest::WriteFileBytes(scratch / "m.eml", qb::mail::BuildMimeMessage(message, 0));
        // ASSERT stops this case at once, since without a summary file the checks below would only
        // read an empty object.
        ASSERT_EQ(0, mailtest::RunProgram({"/usr/bin/python3",
                                           qbtest::SourcePath("tests/mailkit/mail_summary.py"),
                                           scratch / "m.eml", scratch / "m.json"}));
        QJsonObject m = mailtest::ReadJsonFile(scratch / "m.json");
        EXPECT_EQ(QString::fromUtf8(c.subject).toStdString(),
                  m["subject"].toString().toStdString());
        EXPECT_EQ(QString::fromUtf8(c.fromName).toStdString(),
                  m["from"].toArray().at(0).toObject()["name"].toString().toStdString());
        QJsonObject attachment = m["attachments"].toArray().at(0).toObject();
        // The file name must come back the same from both places the summary reports it.
        EXPECT_EQ(c.fileName, attachment["filename"].toString().toStdString());
        EXPECT_EQ(c.fileName, attachment["type_name"].toString().toStdString());
        // 998 is the RFC 5322 limit on a line's length without its CRLF.
        EXPECT_LE(m["longest_line"].toInt(), 998);
        // Set when no encoded word ends inside a UTF-8 character, which the emoji case is built to
        // test.
        EXPECT_TRUE(m["encoded_words_whole"].toBool());
        EXPECT_TRUE(m["crlf_only"].toBool());
    }
}

// The disposition's extended file name escapes every byte outside RFC 2231's attribute-char set
// with two upper-case digits and keeps the rest.
TEST(MimeMessageTest, ExtendedFileNameEscapesInUpperCase) {
    // Only a recipient and an attachment are set; that is enough for the builder to write the
    // disposition header.
    qb::mail::MessageContent message;
    message.to = {{"", "to@example.com"}};
    // The name mixes non-ASCII bytes, a space, attribute-chars that must stay as they are and the
    // bytes *, ', % and 0x7F, which must be escaped.
    message.attachments = {{"\xC3\x84 a!#$&+-.^_`|~*'%\x7F.pdf", "bytes"}};
    // The exact text is searched, including the fold before filename*0*, so a single section
    // numbered 0 with the UTF-8 charset and an empty language is required.
    EXPECT_NE(std::string::npos,
              qb::mail::BuildMimeMessage(message, 0)
                  .find("Content-Disposition: attachment;\r\n"
                        " filename*0*=UTF-8''%C3%84%20a!#$&+-.^_`|~%2A%27%25%7F.pdf\r\n"));
}

}  // namespace
