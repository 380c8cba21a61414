// The processing status window: empty fields when it opens, the fields its writers set, a Stop
// button that changes nothing, and a screenshot of the window in the build tree.
#include "dialogs/status_dlg.h"

#include <gtest/gtest.h>

#include "afx/automation.h"
#include "file_bytes.h"
#include "window_picture.h"

namespace {

using afx::automation::GetControlText;

// TearDown deletes the global dialog and clears the pointer, so each test starts without a status
// window. Deleting a null pointer is harmless if a test failed before creating one.
class StatusDlgTest : public testing::Test {
  protected:
    void TearDown() override {
        delete g_pStatusDlg;
        g_pStatusDlg = nullptr;
    }
};

TEST_F(StatusDlgTest, OpensVisibleWithEveryFieldEmpty) {
    // The constructor alone makes the window: no Create call is needed for it to be found by its
    // template ID and to be visible.
    g_pStatusDlg = new CStatusDlg(nullptr);
    HWND window = g_pStatusDlg->GetSafeHwnd();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(g_pStatusDlg->IsWindowVisible());
    EXPECT_EQ(afx::automation::FindWindowByTemplate(IDD_STATUS_DIALOG), window);
    EXPECT_EQ(afx::automation::WindowCaption(window), "");
    for (int id :
         {IDC_STATUS_FILE_NAME, IDC_STATUS_PAGE_START, IDC_STATUS_PAGE_END, IDC_STATUS_NOTE}) {
        EXPECT_EQ(GetControlText(window, id), "") << "control " << id;
    }
    // The button's text keeps its '&' mnemonic mark as stored.
    EXPECT_EQ(GetControlText(window, IDC_STATUS_STOP), "&Stop");
}

TEST_F(StatusDlgTest, ShowsWhatItsWritersPutIntoTheMembers) {
    g_pStatusDlg = new CStatusDlg(nullptr);
    g_pStatusDlg->m_fileName = "/home/user/invoices/march.pdf";
    // Writers fill the page fields with Format("%ld"), so 12L shows as "12".
    g_pStatusDlg->m_pageStart.Format("%ld", 12L);
    g_pStatusDlg->m_pageEnd.Format("%ld", 15L);
    g_pStatusDlg->m_note = "Waiting for file system to write to file: out.pdf, file in use! 11";
    // FALSE moves the values from the members into the controls. Until this call, the controls
    // still show the empty values they opened with.
    EXPECT_TRUE(g_pStatusDlg->UpdateData(FALSE));
    HWND window = g_pStatusDlg->GetSafeHwnd();
    EXPECT_EQ(GetControlText(window, IDC_STATUS_FILE_NAME), "/home/user/invoices/march.pdf");
    EXPECT_EQ(GetControlText(window, IDC_STATUS_PAGE_START), "12");
    EXPECT_EQ(GetControlText(window, IDC_STATUS_PAGE_END), "15");
    EXPECT_EQ(GetControlText(window, IDC_STATUS_NOTE),
              "Waiting for file system to write to file: out.pdf, file in use! 11");
}

TEST_F(StatusDlgTest, StopChangesNothing) {
    g_pStatusDlg = new CStatusDlg(nullptr);
    g_pStatusDlg->m_fileName = "a.pdf";
    g_pStatusDlg->UpdateData(FALSE);
    HWND window = g_pStatusDlg->GetSafeHwnd();
    // Pressing Stop leaves the window open, keeps the same handle, and changes neither the control
    // nor the member.
    EXPECT_TRUE(afx::automation::PressButton(window, IDC_STATUS_STOP));
    EXPECT_TRUE(g_pStatusDlg->IsWindowVisible());
    EXPECT_EQ(g_pStatusDlg->GetSafeHwnd(), window);
    EXPECT_EQ(GetControlText(window, IDC_STATUS_FILE_NAME), "a.pdf");
    EXPECT_EQ(g_pStatusDlg->m_fileName, "a.pdf");
}

TEST_F(StatusDlgTest, EndDialogHidesAndDeleteDestroysTheWindow) {
    g_pStatusDlg = new CStatusDlg(nullptr);
    HWND window = g_pStatusDlg->GetSafeHwnd();
    // EndDialog only hides this window. The window goes away when the object is deleted, and after
    // that the old handle no longer yields any control text.
    g_pStatusDlg->EndDialog(0);
    EXPECT_FALSE(g_pStatusDlg->IsWindowVisible());
    delete g_pStatusDlg;
    g_pStatusDlg = nullptr;
    EXPECT_EQ(afx::automation::FindWindowByTemplate(IDD_STATUS_DIALOG), nullptr);
    EXPECT_FALSE(afx::automation::GetControlText(window, IDC_STATUS_NOTE).has_value());
}

TEST_F(StatusDlgTest, ScreenshotShowsLabelsFileNameAndPageRange) {
    g_pStatusDlg = new CStatusDlg(nullptr);
    g_pStatusDlg->m_fileName =
        "/home/user/documents/customer-statements/2026/march/all-customers-region-north.pdf";
    g_pStatusDlg->m_pageStart = "3";
    g_pStatusDlg->m_pageEnd = "7";
    g_pStatusDlg->m_note =
        "Please note that large source pdf's greater than 10,000 pages will take longer to split "
        "than smaller batches of pdf's. e.g. 2 x 5000";
    g_pStatusDlg->UpdateData(FALSE);
    // Repaints at once, so that the text just exchanged is drawn before the grab.
    g_pStatusDlg->UpdateWindow();
    // The picture is written into the build tree so that it stays there for inspection after the
    // test run.
    const std::string png = qbtest::BuildTreePath("tests/afx/status_window.png");
    ASSERT_TRUE(afx::automation::GrabWindowToPng(g_pStatusDlg->GetSafeHwnd(), png));
    // The labels, the file name, the pages and the button are drawn: many dark text pixels.
    qbtest::ExpectDrawnWindow(png, 301, 121, 1001);
}

}  // namespace
