// The e-mail windows (settings, confirmation list, sending status) and the e-mail phase of a
// run: controls and data exchange, Cancel and Stop, the list's columns and rows, the counts the
// phase shows and its closing message; screenshots of the three windows in the build tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "afx/automation.h"
#include "dialogs/main_dlg.h"
#include "engine/run_state.h"
#include "file_bytes.h"
#include "host_fixture.h"
#include "mail/email_list_dlg.h"
#include "mail/email_phase.h"
#include "mail/email_settings_dlg.h"
#include "mail/email_status_dlg.h"
#include "mail_fixture.h"
#include "win/shell_execute.h"
#include "win/ui_automation.h"
#include "window_picture.h"

namespace {

namespace ui = afx::automation;

// Grabs the window into the build tree and expects it drawn at its size with its texts
// (qbtest::ExpectDrawnWindow).
void Screenshot(HWND window, const std::string& name, int minWidth, int minHeight,
                int minDarkPixels) {
    // Writes the PNG under tests/mail/ in the build tree. A failed grab ends only this helper, so
    // the drawn-window check is skipped while the calling test goes on.
    const std::string png = qbtest::BuildTreePath("tests/mail/" + name);
    ASSERT_TRUE(ui::GrabWindowToPng(window, png));
    qbtest::ExpectDrawnWindow(png, minWidth, minHeight, minDarkPixels);
}

// Collects the text of every prompt win::automation recorded, in the order shown; tests compare
// the whole list, so an extra prompt fails them.
std::vector<std::string> Prompts() {
    std::vector<std::string> texts;
    for (const auto& prompt : win::automation::RecordedPrompts())
        texts.push_back(prompt.request.text);
    return texts;
}

class EmailSettingsWindowTest : public mailtest::MailTest {};

TEST_F(EmailSettingsWindowTest, SaveTakesTheFieldsAndCancelDiscardsThem) {
    g_emailSettings.EMAILFROM = "old@example.com";
    // DoModal blocks, so the actions inside the dialog are queued beforehand and run once the
    // window is up; the address typed before Cancel does not reach g_emailSettings.
    ui::QueueWindowAction([](HWND window) {
        EXPECT_EQ(ui::WindowCaption(window), "Email Settings");
        EXPECT_EQ(ui::GetControlText(window, IDC_EMAILLOGFILE), g_emailSettings.EMAILLOGFILE.str());
        EXPECT_EQ(ui::GetControlText(window, IDC_EMAILMATCHHORIZTO), "9999");
        ui::SetControlText(window, IDC_EMAILFROM, "new@example.com");
        ui::PressButton(window, IDCANCEL);
    });
    EXPECT_EQ(g_emailSettings.DoModal(), IDCANCEL);
    EXPECT_EQ(g_emailSettings.EMAILFROM, "old@example.com");

    ui::QueueWindowAction([](HWND window) {
        ui::SetControlText(window, IDC_EMAILFROM, "new@example.com");
        ui::SetCheck(window, IDC_EMAILENABLE, true);
        // "x" in an integer field makes OK refuse: one kIntegerPrompt, focus moved to that field
        // and the dialog left open. "-1" is then accepted, so negative values pass.
        ui::SetControlText(window, IDC_EMAILMATCHHORIZ, "x");
        ui::PressButton(window, IDOK);  // refused: one prompt, the dialog stays
        EXPECT_EQ(ui::FocusedControl(window), IDC_EMAILMATCHHORIZ);
        ui::SetControlText(window, IDC_EMAILMATCHHORIZ, "-1");
        Screenshot(window, "email_settings_window.png", 728, 367, 2000);
        ui::PressButton(window, IDOK);
    });
    EXPECT_EQ(g_emailSettings.DoModal(), IDOK);
    EXPECT_EQ(g_emailSettings.EMAILFROM, "new@example.com");
    EXPECT_EQ(g_emailSettings.EMAILENABLE, 1);
    EXPECT_EQ(g_emailSettings.EMAILMATCHHORIZ, -1);
    // There is one prompt across both dialogs: the one from the refused OK.
    EXPECT_EQ(Prompts(), (std::vector<std::string>{kIntegerPrompt}));
}

TEST_F(EmailSettingsWindowTest, SendTestKeepsWhatItTookAndReportsTheOutcome) {
    mailtest::SmtpTestServer& server = StartServer("starttls", true, "tls:");
    // EMAILCC is set, yet message 1 of the test send goes only to the from address.
    g_emailSettings.EMAILCC = "audit@example.com";
    ui::QueueWindowAction([](HWND window) {
        ui::SetControlText(window, IDC_EMAILFROM, "me@example.com");
        // The first Send Test reaches the server. The second, with the wrong password, is refused
        // and only writes the error report, so ReceivedCount stays 1.
        ui::PressButton(window, IDC_SEND_TEST);
        ui::SetControlText(window, IDC_EMAILPASSWORD, "wrong-Pa55word");
        ui::PressButton(window, IDC_SEND_TEST);
        ui::PressButton(window, IDCANCEL);
    });
    // Send Test stores the fields it read into g_emailSettings, so the Cancel that follows does
    // not undo them.
    EXPECT_EQ(g_emailSettings.DoModal(), IDCANCEL);
    EXPECT_EQ(g_emailSettings.EMAILFROM, "me@example.com");  // kept after Cancel
    const QJsonObject message = server.Message(1);
    EXPECT_EQ(message["rcpt_tos"].toArray(), (QJsonArray{"me@example.com"}));  // no CC
    EXPECT_TRUE(message["attachments"].toArray().isEmpty());
    EXPECT_EQ(server.ReceivedCount(), 1);

    const std::string errorFile = scratch_ / "quirebreak_mail_error.txt";
    const auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0],
              "Message(s) Sent Successfully.\n\nNOTE: mailto and cc message sent to from address.");
    EXPECT_EQ(prompts[1],
              "Error in configuration, message not sent to: me@example.com\n\n\nError "
              "report output to file: " +
                  errorFile);
    // The error file holds the server's 535 reply and ends with CRLF, but not the typed password;
    // the shell is asked to open that file, once.
    const std::string error = qbtest::ReadFileBytes(errorFile);
    EXPECT_NE(error.find("535"), std::string::npos) << error;
    EXPECT_EQ(error.substr(error.size() - 2), "\r\n");
    EXPECT_EQ(error.find("wrong-Pa55word"), std::string::npos);
    ASSERT_EQ(win::shell::RecordedRequests().size(), 1u);
    EXPECT_EQ(win::shell::RecordedRequests()[0].file, errorFile);
}

TEST_F(EmailSettingsWindowTest, ViewOpensTheLogFileLastTaken) {
    ui::QueueWindowAction([](HWND window) {
        // The typed name is not taken before View, so View opens logPath_, the path already in the
        // settings, not "typed.txt".
        ui::SetControlText(window, IDC_EMAILLOGFILE, "typed.txt");
        ui::PressButton(window, IDC_VIEW_LOG_FILE);
        ui::PressButton(window, IDCANCEL);
    });
    g_emailSettings.DoModal();
    ASSERT_EQ(win::shell::RecordedRequests().size(), 1u);
    EXPECT_EQ(win::shell::RecordedRequests()[0].verb, "open");
    EXPECT_EQ(win::shell::RecordedRequests()[0].file, logPath_);
}

TEST_F(EmailSettingsWindowTest, SetPutsTheChosenPathIntoTheField) {
    const std::string chosen = WriteFile("chosen_log.txt", "");
    ui::QueueWindowAction([chosen](HWND window) {
        // The file dialog's answer must be queued before the press that opens the dialog.
        ui::QueueFileDialogAnswer(chosen);
        ui::PressButton(window, IDC_SET_LOG_FILE);
        EXPECT_EQ(ui::GetControlText(window, IDC_EMAILLOGFILE), chosen);
        ui::PressButton(window, IDCANCEL);
    });
    g_emailSettings.DoModal();
    // The chosen path stays in EMAILLOGFILE after Cancel: Set takes it into the settings, not only
    // into the field.
    EXPECT_EQ(g_emailSettings.EMAILLOGFILE, chosen.c_str());
}

TEST(EmailStatusWindowTest, StopHidesAndTheNextUpdateShowsAgain) {
    // The status window is made by hand and given to dlg. UpdateEmailStatus puts the address in
    // control 1018 and its three numbers in 1017, 1023 and 1024 in that order, so (2, 2, 0) shows
    // "2", "2" and "0".
    CMainDlg dlg;
    dlg.m_pEmailStatus = new CEmailStatusDlg(nullptr);
    HWND window = dlg.m_pEmailStatus->GetSafeHwnd();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ui::WindowCaption(window), "Email Status");
    dlg.UpdateEmailStatus("customer7@example.com", 2, 2, 0);
    EXPECT_EQ(ui::GetControlText(window, 1018), "customer7@example.com");
    EXPECT_EQ(ui::GetControlText(window, 1017), "2");
    EXPECT_EQ(ui::GetControlText(window, 1023), "2");
    EXPECT_EQ(ui::GetControlText(window, 1024), "0");
    Screenshot(window, "email_status_window.png", 290, 145, 500);
    // Control 1037 hides the window, and the next update shows it again.
    ui::PressButton(window, 1037);
    EXPECT_FALSE(dlg.m_pEmailStatus->IsWindowVisible());
    dlg.UpdateEmailStatus("next@example.com", 3, 2, 1);
    EXPECT_TRUE(dlg.m_pEmailStatus->IsWindowVisible());
    // The test deletes the window itself and clears the pointer; an update then finds no window
    // and does nothing.
    delete dlg.m_pEmailStatus;
    dlg.m_pEmailStatus = nullptr;
    dlg.UpdateEmailStatus("nobody", 0, 0, 0);  // no window: nothing
}

// Runs the whole e-mail phase on dlg_. SetUp goes MailTest, then the host, then the list's
// records, with e-mail enabled and a sender set; TearDown undoes the host before MailTest.
class EmailPhaseTest : public mailtest::MailTest {
  protected:
    void SetUp() override {
        MailTest::SetUp();
        host_.SetUpForPhase();
        dlg_.m_emailList.AllocateRecords();
        g_emailSettings.EMAILENABLE = 1;
        g_emailSettings.EMAILFROM = "sender@example.com";
    }
    void TearDown() override {
        host_.TearDownForPhase();
        MailTest::TearDown();
    }
    // Writes one PDF per record holding "Email: <address>" on its only page at (72, 600). The
    // record spans pages first to first + 1, so first 1 shows as "1" and "2" in the confirmation
    // list.
    void AddOutputFile(const std::string& name, const std::string& address, int first) {
        qbfixtures::FixtureDocument fixture;
        qbfixtures::Page page;
        page.texts = {{"Email: " + address, 72, 600}};
        fixture.pages = {page};
        const std::string path = scratch_ / name;
        qbfixtures::writePdf(fixture, path);
        AddEmailRecord(dlg_.m_emailList, first, first + 1, "x", path.c_str());
    }

    // Holds the host fixture as a member, since EmailPhaseTest derives from MailTest; its SetUp
    // and TearDown are called by hand from the outer fixture, and TestBody is defined empty
    // because testing::Test leaves it pure virtual.
    struct Host : qbtest::HostTest {
        void TestBody() override {}
        void SetUpForPhase() { HostTest::SetUp(); }
        void TearDownForPhase() { HostTest::TearDown(); }
    } host_;
    CMainDlg dlg_;
};

TEST_F(EmailPhaseTest, MailsEveryRecordAndCountsThem) {
    mailtest::SmtpTestServer& server = StartServer("plain", false, "");
    g_emailSettings.EMAILHORIZAFTERTEXT = "Email:";
    AddOutputFile("a.pdf", "one@example.com", 1);
    AddOutputFile("b.pdf", "two@example.com", 3);
    AddOutputFile("c.pdf", "three@example.com", 5);
    // What the status window shows while each message is sent.
    std::vector<std::string> seen;
    // A zero-interval timer fires each time the event loop turns during RunEmailPhase. It appends
    // the four status fields only when they change, so each distinct state appears once.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!dlg_.m_pEmailStatus) return;
        HWND window = dlg_.m_pEmailStatus->GetSafeHwnd();
        std::string state =
            *ui::GetControlText(window, 1018) + " " + *ui::GetControlText(window, 1017) + " " +
            *ui::GetControlText(window, 1023) + " " + *ui::GetControlText(window, 1024);
        if (seen.empty() || seen.back() != state) seen.push_back(state);
    });
    probe.start(0);
    RunEmailPhase(&dlg_);
    probe.stop();
    // The counts lag the address by one message: while the third address shows, two messages have
    // gone, both ok and none failed.
    EXPECT_EQ(seen, (std::vector<std::string>{"one@example.com 0 0 0", "two@example.com 1 1 0",
                                              "three@example.com 2 2 0"}));
    EXPECT_EQ(server.ReceivedCount(), 3);
    EXPECT_EQ(server.Message(2)["rcpt_tos"].toArray(), (QJsonArray{"two@example.com"}));
    EXPECT_EQ(dlg_.m_emailList.m_records[2].recipient, "three@example.com");
    // After the phase the status window is gone and the pointer is cleared; there is one summary
    // prompt and one log line per message.
    EXPECT_EQ(dlg_.m_pEmailStatus, nullptr);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"(3) Emails sent ok: 3, errors: 0"}));
    EXPECT_EQ(LogLines().size(), 3u);
}

// The status window paints at once (UpdateWindow), so what it shows first is drawn before the
// first message is handed to the server, not after it was sent.
TEST_F(EmailPhaseTest, StatusWindowIsDrawnBeforeTheFirstMessageGoes) {
    mailtest::SmtpTestServer& server = StartServer("plain", false, "");
    g_emailSettings.EMAILHORIZAFTERTEXT = "Email:";
    AddOutputFile("a.pdf", "one@example.com", 1);
    AddOutputFile("b.pdf", "two@example.com", 3);
    // Only the first Paint of a widget inside the status window counts, since receivedBefore
    // leaves -1 there and later paints are ignored. The cast treats the status window's HWND as
    // its QWidget.
    struct FirstPaint : QObject {
        CMainDlg* dlg = nullptr;
        mailtest::SmtpTestServer* server = nullptr;
        int receivedBefore = -1;
        std::string shown;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::Paint || receivedBefore >= 0 || !dlg->m_pEmailStatus)
                return false;
            HWND status = dlg->m_pEmailStatus->GetSafeHwnd();
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != reinterpret_cast<QWidget*>(status)) return false;
            receivedBefore = server->ReceivedCount();
            shown = *ui::GetControlText(status, 1018) + " " + *ui::GetControlText(status, 1017) +
                    " " + *ui::GetControlText(status, 1023) + " " +
                    *ui::GetControlText(status, 1024);
            return false;
        }
    } firstPaint;
    firstPaint.dlg = &dlg_;
    firstPaint.server = &server;
    // Offscreen painting and the filter are on only around the phase, and both are undone right
    // after it.
    ui::PaintOffscreenWindows(true);
    qApp->installEventFilter(&firstPaint);
    RunEmailPhase(&dlg_);
    qApp->removeEventFilter(&firstPaint);
    ui::PaintOffscreenWindows(false);
    // A count of 0 received at first paint, with the first address and zero counts shown, means
    // the window was drawn before any message reached the server.
    EXPECT_EQ(firstPaint.receivedBefore, 0);
    EXPECT_EQ(firstPaint.shown, "one@example.com 0 0 0");
    EXPECT_EQ(server.ReceivedCount(), 2);
}

TEST_F(EmailPhaseTest, ConfirmationListShowsTheRecordsAndCancelSendsNothing) {
    UseFakeSendmail(0);
    // With USEOUTLOOK set, messages go through the fake sendmail; Cancel leaves its sendmail.eml
    // absent in scratch_.
    g_emailSettings.USEOUTLOOK = 1;
    g_emailSettings.EMAILCONFIRM = 1;
    g_emailSettings.EMAILMATCHVERT = 700;  // nothing qualifies: empty recipient
    AddOutputFile("a.pdf", "one@example.com", 1);
    // The list has four columns, with "Extract Page Start" third and the last 99 wide. The single
    // row shows an empty recipient and pages 1 and 2, from AddOutputFile's first of 1.
    ui::QueueWindowAction([](HWND window) {
        EXPECT_EQ(ui::WindowCaption(window), "Email List to Send");
        auto* list = static_cast<CListCtrl*>(CWnd::FromHandle(window)->GetDlgItem(IDC_EMAIL_LIST));
        EXPECT_EQ(list->GetColumnCount(), 4);
        EXPECT_EQ(list->GetColumnHeading(2), "Extract Page Start");
        EXPECT_EQ(list->GetColumnWidth(3), 99);
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(list->GetItemText(0, 0), "");
        EXPECT_EQ(list->GetItemText(0, 2), "1");
        EXPECT_EQ(list->GetItemText(0, 3), "2");
        Screenshot(window, "email_list_window.png", 577, 323, 500);
        ui::PressButton(window, IDCANCEL);
    });
    RunEmailPhase(&dlg_);
    // Cancel sends nothing and shows no summary prompt.
    EXPECT_TRUE(Prompts().empty());
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "sendmail.eml"));
}

TEST_F(EmailPhaseTest, TestModeThroughOutlookSendsToTheFromAddress) {
    UseFakeSendmail(0);
    g_emailSettings.USEOUTLOOK = 1;
    g_emailSettings.EMAILTEST = 1;
    AddOutputFile("a.pdf", "one@example.com", 1);
    RunEmailPhase(&dlg_);
    EXPECT_NE(SendmailInput().find("To: sender@example.com"), std::string::npos);
    EXPECT_EQ(dlg_.m_emailList.m_records[0].recipient, "Email:one@example.com");
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"(1) Emails sent ok: 1, errors: 0"}));
}

TEST_F(EmailPhaseTest, AutomationRunWithoutRecordsShowsNothing) {
    // With automation on and no records, nothing is shown. g_automation is reset before the second
    // run, which without automation shows the summary with zero counts.
    g_automation = 1;
    RunEmailPhase(&dlg_);
    g_automation = 0;
    EXPECT_TRUE(Prompts().empty());
    RunEmailPhase(&dlg_);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"(0) Emails sent ok: 0, errors: 0"}));
}

}  // namespace
