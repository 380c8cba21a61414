// The dispatch layer and the "Outlook.Application" stand-in, driven the way the plug-in's
// Outlook sender drives it, against fake sendmail programs written by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <filesystem>
#include <thread>

#include "file_bytes.h"
#include "mailkit/ole_dispatch.h"
#include "mailkit/outlook_application.h"
#include "scratch_dir.h"
#include "smtp_test_server.h"

namespace {

namespace ol = qb::outlook;

// Each test gets its own scratch directory, where the fake sendmail leaves its argument list and
// the message it read.
class OutlookTest : public ::testing::Test {
  protected:
    // COM must be initialised on the test thread before CreateDispatch;
    // CreationNeedsCoInitializeOnTheThreadAndAKnownProgId shows the failure without it.
    void SetUp() override { CoInitialize(nullptr); }

    // A sendmail that records its arguments and its input, then exits with the status.
    std::string WriteFakeSendmail(const std::string& name, int status) {
        // The script prints each argument on its own line to argv, copies its standard input to
        // stdin.eml, on a non-zero status writes a refusal line to standard error, and exits with
        // that status; the paths sit inside single quotes in the script.
        std::string path = scratch_ / name;
        qbtest::WriteFileBytes(path,
                               "#!/bin/sh\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                   scratch_ / "argv" +
                                   "'\n"
                                   "cat > '" +
                                   scratch_ / "stdin.eml" + "'\n" +
                                   (status ? "echo 'recipient refused by policy' >&2\n" : "") +
                                   "exit " + std::to_string(status) + "\n");
        // Without the execute bit the program is refused, as CreationFailsWithoutSendmail shows
        // with a file that lacks it.
        chmod(path.c_str(), 0755);
        return path;
    }

    // Summarises what the fake sendmail received; it throws instead of using ASSERT because ASSERT
    // cannot be used in a function that returns a value.
    QJsonObject SentMessage() {
        int status = mailtest::RunProgram({"/usr/bin/python3",
                                           qbtest::SourcePath("tests/mailkit/mail_summary.py"),
                                           scratch_ / "stdin.eml", scratch_ / "summary.json"});
        if (status != 0) throw std::runtime_error("mail_summary.py failed");
        return mailtest::ReadJsonFile(scratch_ / "summary.json");
    }

    qbtest::ScratchDir scratch_;
};

// The whole road of one message, as COutlookMail::Send makes it.
struct OutlookSend {
    // An empty attachment means the Attachments collection is not touched at all.
    std::string to, cc, subject, body, attachment;
    // The calls run in a fixed order: create the application, GetNamespace("MAPI"), CreateItem(0),
    // set the four properties, optionally Attachments.Add, Send and finally Logoff; DetachDispatch
    // hands each returned interface to a new driver.
    void Run() {
        COleDispatchDriver app;
        if (!app.CreateDispatch("Outlook.Application")) throw std::runtime_error("no Outlook");
        COleDispatchDriver nameSpace(
            app.InvokeHelper(ol::kGetNamespace, DISPATCH_METHOD, {"MAPI"}).DetachDispatch());
        COleDispatchDriver item(
            app.InvokeHelper(ol::kCreateItem, DISPATCH_METHOD, {VARIANT(0)}).DetachDispatch());
        item.SetProperty(ol::kTo, to);
        item.SetProperty(ol::kBody, body);
        item.SetProperty(ol::kCC, cc);
        item.SetProperty(ol::kSubject, subject);
        if (!attachment.empty()) {
            COleDispatchDriver attachments(item.GetProperty(ol::kAttachments).DetachDispatch());
            // Add gets the path followed by three Missing arguments, four arguments in all.
            attachments.InvokeHelper(
                ol::kAdd, DISPATCH_METHOD,
                {attachment, VARIANT::Missing(), VARIANT::Missing(), VARIANT::Missing()});
        }
        item.InvokeHelper(ol::kSend, DISPATCH_METHOD);
        nameSpace.InvokeHelper(ol::kLogoff, DISPATCH_METHOD);
    }
};

TEST_F(OutlookTest, SendHandsTheWholeMessageToSendmail) {
    // QB_SENDMAIL points at the fake program for the scope of this test.
    qbtest::ScopedEnv sendmail("QB_SENDMAIL", WriteFakeSendmail("sendmail", 0));
    const std::string attachment = scratch_ / "Résumé 2.pdf";
    // The explicit length 17 keeps the NUL; CR LF, a lone dot line and the 0xFF byte must also
    // arrive unchanged.
    const std::string bytes = std::string("%PDF\0\r\n.\r\nbinary\xff", 17);
    qbtest::WriteFileBytes(attachment, bytes);

    OutlookSend{"bob@example.com", "copy@example.org; second@example.org", "Grüße ✓",
                "Line one\nLine two", attachment}
        .Run();

    // -i keeps a lone dot line from ending the input and -t makes sendmail take the recipients
    // from the headers.
    EXPECT_EQ("-i\n-t\n", qbtest::ReadFileBytes(scratch_ / "argv"));
    QJsonObject m = SentMessage();
    EXPECT_EQ(QJsonArray({QJsonObject({{"name", ""}, {"address", "bob@example.com"}})}),
              m["to"].toArray());
    // The "; "-separated CC text becomes two addresses.
    EXPECT_EQ(2, m["cc"].toArray().size());
    EXPECT_EQ(QJsonArray(), m["from"].toArray());  // sendmail puts in the user's address
    EXPECT_EQ(QString::fromUtf8("Grüße ✓"), m["subject"].toString());
    EXPECT_EQ("text/plain", m["body_type"].toString());
    // Line endings are unified before comparing, since the message text uses CRLF.
    EXPECT_EQ("Line one\nLine two", m["body"].toString().replace("\r\n", "\n").toStdString());
    QJsonArray attachments = m["attachments"].toArray();
    ASSERT_EQ(1, attachments.size());
    EXPECT_EQ(QString::fromUtf8("Résumé 2.pdf"), attachments[0].toObject()["filename"].toString());
    EXPECT_EQ(bytes, mailtest::DecodeBase64(attachments[0].toObject()["bytes_b64"]));
    EXPECT_TRUE(m["crlf_only"].toBool());
}

TEST_F(OutlookTest, NoAttachmentPathSendsNoAttachment) {
    qbtest::ScopedEnv sendmail("QB_SENDMAIL", WriteFakeSendmail("sendmail", 0));
    OutlookSend{"bob@example.com", "", "Test", "Body", ""}.Run();
    QJsonObject m = SentMessage();
    EXPECT_EQ(0, m["attachments"].toArray().size());
    // An empty CC must produce no Cc header at all, not an empty one.
    EXPECT_FALSE(m["header_names"].toArray().contains(QString("cc")));
}

// Without the program there is no Outlook: creating the application fails.
TEST_F(OutlookTest, CreationFailsWithoutSendmail) {
    // The file has a shebang but no execute bit.
    const std::string notExecutable = scratch_ / "plain-file";
    qbtest::WriteFileBytes(notExecutable, "#!/bin/sh\n");
    // A missing path, a file that cannot be run and a directory must all be refused.
    for (const std::string& program : {scratch_ / "missing", notExecutable, scratch_.path()}) {
        qbtest::ScopedEnv sendmail("QB_SENDMAIL", program);
        COleDispatchDriver app;
        EXPECT_FALSE(app.CreateDispatch("Outlook.Application")) << program;
        // A failed creation leaves no interface pointer in the driver.
        EXPECT_EQ(nullptr, app.m_lpDispatch);
    }
}

// Every refusal raises the dispatch exception with a text that says what failed; a refused
// address never reaches sendmail.
TEST_F(OutlookTest, RefusalsRaiseTheDispatchException) {
    // Both fake programs write to the same argv and stdin.eml files in the scratch directory.
    const std::string refusing = WriteFakeSendmail("refusing-sendmail", 1);
    const std::string accepting = WriteFakeSendmail("sendmail", 0);
    struct Case {
        const char* label;
        std::string program;
        OutlookSend send;
        std::vector<std::string> expected;
        // Tells whether stdin.eml must exist afterwards; only the exit-status case reaches
        // sendmail.
        bool sendmailRuns;
    };
    // The refusal texts must carry the exit status, sendmail's error output and its path, an
    // escaped CR LF in the address, or the missing file's name.
    const std::vector<Case> cases = {
        {"sendmail exits 1",
         refusing,
         {"bob@example.com", "", "s", "b", ""},
         {"refused the message (exit status 1)", "recipient refused by policy", refusing},
         true},
        {"line break in To",
         accepting,
         {"bob@example.com\r\nBcc: evil@example.net", "", "s", "b", ""},
         {"invalid To address \"bob@example.com\\r\\nBcc: evil@example.net\""},
         false},
        {"option as address",
         accepting,
         {"-oQ/tmp/x@example.com", "", "s", "b", ""},
         {"invalid To address"},
         false},
        {"no recipient", accepting, {" ; ", "", "s", "b", ""}, {"no recipient"}, false},
        {"missing attachment",
         accepting,
         {"bob@example.com", "", "s", "b", scratch_ / "gone.pdf"},
         {"cannot read attachment", "gone.pdf"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removing stdin.eml first makes the check at the end depend on this case alone.
        std::filesystem::remove(scratch_ / "stdin.eml");
        qbtest::ScopedEnv sendmail("QB_SENDMAIL", c.program);
        // A copy is needed because Run is not const and the cases are.
        OutlookSend send = c.send;
        try {
            send.Run();
            ADD_FAILURE() << "no exception";
        } catch (const COleDispatchException& error) {
            for (const std::string& part : c.expected) {
                EXPECT_NE(std::string::npos, error.m_strDescription.find(part))
                    << error.m_strDescription;
            }
            EXPECT_EQ(error.m_strDescription, error.what());
            EXPECT_EQ("Outlook", error.m_strSource);
        }
        EXPECT_EQ(c.sendmailRuns, std::filesystem::exists(scratch_ / "stdin.eml"));
    }
}

TEST_F(OutlookTest, DispatchFindsMembersByNameAndRefusesUnknownOnes) {
    qbtest::ScopedEnv sendmail("QB_SENDMAIL", WriteFakeSendmail("sendmail", 0));
    COleDispatchDriver app;
    ASSERT_TRUE(app.CreateDispatch("outlook.application"));  // ProgIDs ignore case
    COleDispatchDriver item(
        app.InvokeHelper(ol::kCreateItem, DISPATCH_METHOD, {VARIANT(0)}).DetachDispatch());

    const char* names[] = {"subject", "ATTACHMENTS", "Nonsense"};
    DISPID ids[3] = {};
    // One unknown name fails the whole call, yet the known names, matched without regard to case,
    // still receive their ids and the unknown one gets DISPID_UNKNOWN.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, item.m_lpDispatch->GetIDsOfNames(names, 3, ids));
    EXPECT_EQ(ol::kSubject, ids[0]);
    EXPECT_EQ(ol::kAttachments, ids[1]);
    EXPECT_EQ(DISPID_UNKNOWN, ids[2]);

    item.SetProperty(ol::kSubject, "Hello");
    EXPECT_EQ("Hello", item.GetProperty(ol::kSubject).bstrVal);

    struct Call {
        COleDispatchDriver* object;
        DISPID member;
        WORD flags;
        std::vector<VARIANT> args;
        HRESULT expected;
    };
    // The calls use an unknown member id, an integer put into the string Subject, CreateItem
    // without an argument, GetNamespace with an integer, and an item type other than 0.
    const std::vector<Call> calls = {
        {&item, 0x1234, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
        {&item, ol::kSubject, DISPATCH_PROPERTYPUT, {VARIANT(5)}, DISP_E_TYPEMISMATCH},
        {&app, ol::kCreateItem, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT},
        {&app, ol::kGetNamespace, DISPATCH_METHOD, {VARIANT(1)}, DISP_E_TYPEMISMATCH},
        {&app, ol::kCreateItem, DISPATCH_METHOD, {VARIANT(2)}, DISP_E_EXCEPTION},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.member);
        try {
            if (call.args.empty()) {
                call.object->InvokeHelper(call.member, call.flags);
            } else {
                // Each case holds at most one argument, so only the first is passed.
                call.object->InvokeHelper(call.member, call.flags, {call.args[0]});
            }
            ADD_FAILURE() << "no exception";
        } catch (const COleDispatchException& error) {
            // For DISP_E_EXCEPTION only the description is checked, not the error code.
            if (call.expected != DISP_E_EXCEPTION) {
                EXPECT_EQ(call.expected, error.m_scError);
            }
            EXPECT_FALSE(error.m_strDescription.empty());
        }
    }
}

TEST_F(OutlookTest, CreationNeedsCoInitializeOnTheThreadAndAKnownProgId) {
    qbtest::ScopedEnv sendmail("QB_SENDMAIL", WriteFakeSendmail("sendmail", 0));
    IDispatch* object = nullptr;
    // An unknown ProgID fails even on an initialised thread.
    EXPECT_EQ(CO_E_CLASSSTRING, CoCreateDispatch("Word.Application", &object));
    // A new thread has not called CoInitialize, so creation fails there until it does; the second
    // CoInitialize returns S_FALSE because COM is already initialised on that thread.
    std::thread([] {
        IDispatch* other = nullptr;
        EXPECT_EQ(CO_E_NOTINITIALIZED, CoCreateDispatch("Outlook.Application", &other));
        EXPECT_EQ(S_OK, CoInitialize(nullptr));
        EXPECT_EQ(S_FALSE, CoInitialize(nullptr));
        ASSERT_EQ(S_OK, CoCreateDispatch("Outlook.Application", &other));
        // A count of 0 after Release shows that the thread held the only reference.
        EXPECT_EQ(0u, other->Release());
    }).join();
}

}  // namespace
