// The message pump that never waits, tool tips, and grabbing a window to a PNG file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "afx/automation.h"
#include "afx/message_pump.h"
#include "afx/window_host.h"
#include "scratch_dir.h"
#include "test_dialog.h"

namespace {

void DoMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

TEST(MessagePump, DispatchesWhatIsPendingAndReturnsWithoutWaiting) {
    int ran = 0;
    QTimer::singleShot(0, [&] { ++ran; });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++ran; }, Qt::QueuedConnection);
    bool late = false;
    QTimer::singleShot(60'000, [&] { late = true; });  // not due: the pump must not wait for it
    DoMessages();
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(late);
    DoMessages();  // an empty queue returns at once
    EXPECT_EQ(ran, 2);
    // Right after a pass, what is posted still goes at once; a due timer goes with the next
    // full pass, which a pump a millisecond or more later runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++ran; }, Qt::QueuedConnection);
    DoMessages();
    EXPECT_EQ(ran, 3);
    QTimer due;
    QObject::connect(&due, &QTimer::timeout, [&] { ++ran; });
    due.start(0);
    Sleep(2);
    DoMessages();
    EXPECT_EQ(ran, 4);
}

TEST(ToolTips, ToolsShowTheirTextOnceActivated) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&dlg));
    EXPECT_NE(tips.GetSafeHwnd(), nullptr);
    tips.SetMaxTipWidth(0x7FFF);
    tips.SetDelayTime(TTDT_AUTOPOP, 20000);
    CWnd* name = dlg.GetDlgItem(kName);
    ASSERT_TRUE(tips.AddTool(name, "Enter text to match on e.g. Account:\r\nsecond line"));
    QWidget* edit = afx::detail::FromHandle(name->GetSafeHwnd());
    EXPECT_TRUE(edit->toolTip().isEmpty()) << "not active yet";
    tips.Activate(TRUE);
    EXPECT_EQ(edit->toolTip().toStdString(), "Enter text to match on e.g. Account:\nsecond line");
    EXPECT_EQ(edit->toolTipDuration(), 20000);
    EXPECT_EQ(tips.GetMaxTipWidth(), 0x7FFF);
    EXPECT_EQ(tips.GetToolText(name), "Enter text to match on e.g. Account:\r\nsecond line");
    CToolTipCtrl orphan;
    EXPECT_FALSE(orphan.Create(nullptr));
}

// Without TTS_NOPREFIX a tip loses its '&' marks ("&&" shows one '&') and ends at a tab.
TEST(ToolTips, PrefixProcessingOfTheShownText) {
    struct Case {
        DWORD style;
        const char* text;
        const char* shown;
    } cases[] = {
        {0, "Browse &&& set output directory", "Browse & set output directory"},
        {0, "&Save && Exit", "Save & Exit"},
        {0, "before\tafter", "before"},
        {0, "trailing &", "trailing "},
        {TTS_NOPREFIX, "Browse &&& set\tdirectory", "Browse &&& set\tdirectory"},
    };
    for (const Case& c : cases) {
        CTestDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_TEST));
        CToolTipCtrl tips;
        ASSERT_TRUE(tips.Create(&dlg, c.style));
        CWnd* name = dlg.GetDlgItem(kName);
        tips.AddTool(name, c.text);
        tips.Activate(TRUE);
        EXPECT_EQ(afx::detail::FromHandle(name->GetSafeHwnd())->toolTip().toStdString(), c.shown);
        EXPECT_EQ(tips.GetToolText(name), c.text) << "the tool keeps its text";
    }
}

TEST(Grab, WindowGoesToAPngFileOfItsSize) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    dlg.ShowWindow(SW_SHOW);
    qbtest::ScratchDir scratch;
    const std::string png = scratch / "dialog.png";
    ASSERT_TRUE(afx::automation::GrabWindowToPng(dlg.GetSafeHwnd(), png));
    const QImage image(QString::fromStdString(png));
    const QWidget* window = afx::detail::FromHandle(dlg.GetSafeHwnd());
    EXPECT_EQ(image.size(), window->size() * window->devicePixelRatio());
    EXPECT_FALSE(afx::automation::GrabWindowToPng(dlg.GetSafeHwnd(), scratch / "no/dir/x.png"));
    EXPECT_FALSE(afx::automation::GrabWindowToPng(nullptr, png));
}

}  // namespace
