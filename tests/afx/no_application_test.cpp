// Without a Qt application (the plug-in's objects built at load, a host without a screen): no
// window is ever made, data exchange does nothing, prompts take queued or default answers and
// the message pump has nothing to take.
#include <gtest/gtest.h>

#include "afx/afx_message_box.h"
#include "afx/automation.h"
#include "afx/folder_browser.h"
#include "afx/message_pump.h"
#include "afx/window_presenters.h"
#include "test_dialog.h"
#include "win/ui_automation.h"

namespace {

TEST(NoApplication, DialogsMakeNoWindowAndExchangeNothing) {
    CTestDlg dlg;
    dlg.m_count = 7;
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.Create(IDD_TEST), FALSE);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg.UpdateData(TRUE), TRUE);
    EXPECT_EQ(dlg.m_count, 7);
    EXPECT_EQ(dlg.GetDlgItem(kName), nullptr);
    EXPECT_TRUE(afx::automation::TopLevelWindows().empty());
    EXPECT_FALSE(afx::InstallWindowPresenters());
}

TEST(NoApplication, PromptsAndThePumpStillWork) {
    win::automation::SetQuiet(true);
    win::automation::QueueAnswer(IDCANCEL);
    EXPECT_EQ(AfxMessageBox("Really?", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox("Really?", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    MSG msg;
    EXPECT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), FALSE);

    afx::automation::QueueFolderBrowserAnswer("/tmp");
    BROWSEINFOA info;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(chosen, path));
    EXPECT_STREQ(path, "/tmp");
    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    allocator->Free(chosen);
    EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
}

}  // namespace
