// The viewer window with the host's test plug-in: the host's named menus with the plug-in's
// items (enabled tests honoured, items executed), the plug-in's tool button before
// "endToolsGroup", page navigation and zoom to fit, the selection drawn as a highlight over the
// selected word and scrolled into view (screenshot in the build tree), and host alerts as
// real message boxes.
#include "ui/viewer_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

#include "av/alerts.h"
#include "host_fixture.h"
#include "ui/alert_boxes.h"
#include "ui/page_view.h"
#include "win/ui_automation.h"

namespace {

using qbviewer::ViewerWindow;

// Each test gets a host with the test plug-in loaded and, after that, a shown ViewerWindow built
// on that host, so the window is built once the plug-in's items exist; a failed load stops SetUp
// with the loader's last error.
class ViewerWindowTest : public qbtest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NE(host().plugins().Load(QB_TEST_PLUGIN), nullptr) << host().plugins().lastError();
        window_ = std::make_unique<ViewerWindow>(host());
        window_->show();
    }
    // The window, built with host(), is destroyed before the host fixture is torn down, the
    // reverse of SetUp's order.
    void TearDown() override {
        window_.reset();
        HostTest::TearDown();
    }

    // Matches a top-level menu by object name, not by title: the title "E&xtensions" carries a
    // mnemonic marker while the name is "Extensions". Returns nullptr when no menu of the bar has
    // the name.
    QMenu* Menu(const QString& name) {
        for (QAction* action : window_->menuBar()->actions()) {
            if (action->menu() != nullptr && action->menu()->objectName() == name)
                return action->menu();
        }
        return nullptr;
    }
    // Searches depth-first, descending into each submenu before moving to the next action, and
    // returns the first action with that object name; this is how "TEST:About" is found inside a
    // submenu of Help. Returns nullptr when nothing matches.
    static QAction* Find(QWidget* container, const QString& name) {
        for (QAction* action : container->actions()) {
            if (action->objectName() == name) return action;
            if (action->menu() != nullptr) {
                if (QAction* inner = Find(action->menu(), name)) return inner;
            }
        }
        return nullptr;
    }
    // Runs a fixed five rounds of event processing rather than waiting on a condition, so events
    // queued by the calls before it are handled before the checks that follow.
    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    // Two pages; the only word of the second is near its bottom edge.
    std::string WriteTwoPages() {
        qbfixtures::FixtureDocument fixture;
        fixture.pages.push_back(qbtest::PageWithLines({"first page words"}));
        qbfixtures::Page second;
        // Placed at x 300, y 40 with size 18; the selection test expects its highlight below 85%
        // of the image height and right of 40% of its width, so moving it breaks that test.
        second.texts.push_back({"Bottomword", 300, 40, 18});
        fixture.pages.push_back(second);
        return WritePdf("two.pdf", fixture);
    }

    std::unique_ptr<ViewerWindow> window_;
};

TEST_F(ViewerWindowTest, MenusHoldThePluginsItemsInTheHostsNamedMenus) {
    QStringList titles;
    // Titles keep their '&' mnemonic markers and must match in exactly this order and count.
    for (QAction* action : window_->menuBar()->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Window", "E&xtensions", "&Help"}));

    QAction* imports = Find(Menu("Extensions"), "TEST:Imports");
    ASSERT_NE(imports, nullptr);
    EXPECT_EQ(imports->text(), "&Imports");
    EXPECT_TRUE(imports->isEnabled());
    QAction* about = Find(Menu("Help"), "TEST:About");
    ASSERT_NE(about, nullptr) << "the About Extensions submenu";
    EXPECT_FALSE(about->isEnabled()) << "its enabled test answers 0";

    // The plug-in's item is seen to run only through the prompt text it records.
    Find(Menu("Help"), "TEST:Help")->trigger();
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"help"});
}

TEST_F(ViewerWindowTest, ToolButtonStandsBeforeEndToolsGroupAndRuns) {
    QList<QAction*> actions = window_->toolsBar()->actions();
    // Exactly two actions, the plug-in's button and then the "endToolsGroup" separator, show the
    // button was placed before the group's end.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->objectName(), "TEST:Button");
    EXPECT_EQ(actions[0]->text(), "Test button");
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->objectName(), "endToolsGroup");
    EXPECT_TRUE(actions[1]->isSeparator());
    actions[0]->trigger();
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"button"});

    // An icon handed over as a BMP file image in memory is drawn on the button.
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    ASSERT_TRUE(red.save(&buffer, "BMP"));
    AVToolButtonRec record;
    record.name = host().Atom("TEST:Icon");
    // The icon points into bmp's buffer, which lives to the end of the test; it holds a whole BMP
    // file image encoded from the red image, not raw pixels.
    record.icon = bmp.data();
    AVToolButton iconButton = host().toolbar().NewButton(record);
    // Adding relative to the "endToolsGroup" entry puts the new button between the plug-in's
    // button and the separator, which is why it is found at index 1 of three.
    host().toolbar().Add(iconButton, true, host().toolbar().Find(host().Atom("endToolsGroup")));
    // The tool bar is rebuilt explicitly before its actions are read again.
    window_->RebuildToolBar();
    actions = window_->toolsBar()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[1]->objectName(), "TEST:Icon");
    QImage shown = actions[1]->icon().pixmap(20, 20).toImage();
    ASSERT_FALSE(shown.isNull());
    // The centre pixel (10, 10) of the icon as drawn must be pure red, while the plug-in's own
    // button, whose record gave no icon, stays without one.
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_TRUE(actions[0]->icon().isNull());
}

TEST_F(ViewerWindowTest, PagesAreNavigatedAndFitTheWindow) {
    ASSERT_TRUE(window_->OpenFile(WriteTwoPages(), false));
    Settle();
    EXPECT_EQ(window_->PageCount(), 2);
    EXPECT_EQ(window_->CurrentPage(), 0);
    // PreviousPage at page 0 stays at 0, and two NextPage calls on a two-page document stop at
    // page 1: navigation clamps at both ends.
    window_->PreviousPage();
    EXPECT_EQ(window_->CurrentPage(), 0);
    window_->NextPage();
    window_->NextPage();
    EXPECT_EQ(window_->CurrentPage(), 1);
    EXPECT_EQ(host().views().Active()->pageView.page, 1) << "the host's page view follows";

    // Fitting means the page image fits inside the viewport on both sides and fills it to within
    // 20 px on at least one.
    QSize room = window_->scrollArea()->viewport()->size();
    QSize page = window_->pageView()->image().size();
    EXPECT_TRUE(page.width() <= room.width() && page.height() <= room.height());
    EXPECT_TRUE(page.width() >= room.width() - 20 || page.height() >= room.height() - 20);

    // Without fitting, the page image is taller than the viewport; the failed open of a missing
    // file then leaves the two-page document loaded.
    window_->SetFitToWindow(false);
    EXPECT_GT(window_->pageView()->image().height(), room.height());
    EXPECT_FALSE(window_->OpenFile(scratch_ / "missing.pdf", false));
    EXPECT_EQ(window_->PageCount(), 2);
}

TEST_F(ViewerWindowTest, SelectionIsHighlightedOverTheWordAndScrolledIntoView) {
    ASSERT_TRUE(window_->OpenFile(WriteTwoPages(), false));
    // Fit is off so the page is taller than the viewport and the scroll bar starts at 0; only then
    // does the check that the bottom word is scrolled into view mean anything.
    window_->SetFitToWindow(false);
    Settle();
    ASSERT_EQ(window_->scrollArea()->verticalScrollBar()->value(), 0);

    // The queued answer is taken by the plug-in's confirm prompt, which records its text followed
    // by "answer 1".
    win::automation::QueueAnswer(1);  // "Show next highlight"
    Find(Menu("Extensions"), "TEST:Highlight")->trigger();
    Settle();
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Show next highlight", "answer 1"}));

    // The highlighted word is on the second page, so the window has moved to page 1 by itself.
    EXPECT_EQ(window_->CurrentPage(), 1);
    ASSERT_EQ(window_->pageView()->highlights().size(), 1u);
    QRect word = window_->pageView()->HighlightBounds();
    const QImage& image = window_->pageView()->image();
    EXPECT_GT(word.top(), image.height() * 0.85) << "near the page's bottom";
    EXPECT_GT(word.left(), image.width() * 0.4);

    // When scrolled, the page view sits at a negative position inside the scroll area, so negating
    // it gives the visible part's top-left in image coordinates: scrolled down 300 px, pos().y()
    // is -300 and the visible rectangle starts at y 300.
    QRect visible(-window_->pageView()->pos(), window_->scrollArea()->viewport()->size());
    EXPECT_TRUE(visible.contains(word)) << "scrolled into view";

    // The directory is created first, since saving into a missing directory fails.
    QDir().mkpath(QB_SCREENSHOT_DIR);
    QImage shot = window_->grab().toImage();
    ASSERT_TRUE(shot.save(QString(QB_SCREENSHOT_DIR) + "/viewer_highlight.png"));
    QImage page = window_->pageView()->grab().toImage();
    // The sampled point lies just below the bounds: for bounds 20 high from y 100, bottom() is
    // 119, center().y() is 109, and 109 + 10 + 1 gives 120. It must show a bluish tint, not white
    // paper.
    QColor marked = page.pixelColor(word.center() + QPoint(0, word.height() / 2 + 1));
    EXPECT_LT(marked.red(), 230) << "the highlight tints the page";
    EXPECT_GT(marked.blue(), marked.red());
}

TEST_F(ViewerWindowTest, AlertsAreRealMessageBoxes) {
    qbviewer::InstallAlertBoxes(window_.get());
    std::vector<QString> seen;
    // Before each blocking alert call, a zero-delay timer is queued; it fires once the message
    // box's modal loop runs, records the box's text and clicks the given button, which lets the
    // call return.
    auto press = [&](QMessageBox::StandardButton which) {
        QTimer::singleShot(0, [&seen, which] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no modal box is active when the timer fires, nothing is recorded and seen comes
            // up short at the final check.
            if (box == nullptr) return;
            seen.push_back(box->text());
            box->button(which)->click();
        });
    };
    press(QMessageBox::No);
    // No on the confirm box gives 0 and Yes gives 1; the note's box is closed with Ok.
    EXPECT_EQ(qbhost::AlertConfirm("Show next highlight", 1), 0);
    press(QMessageBox::Yes);
    EXPECT_EQ(qbhost::AlertConfirm("Show next highlight", 0), 1);
    press(QMessageBox::Ok);
    qbhost::AlertNote("Done!");
    // Undoes InstallAlertBoxes while window_ still exists.
    qbviewer::RemoveAlertBoxes();
    EXPECT_EQ(seen, (std::vector<QString>{"Show next highlight", "Show next highlight", "Done!"}));
}

}  // namespace
