/*
 * Main window that mirrors the host's views: the active AVDoc's current page is rendered through
 * PageRenderer into a PageView inside a scroll area, and the selection's quads are mapped onto the
 * image as highlights. Menus and the tool bar are rebuilt from the host's menu and button records;
 * each item or button forwards to the host's Execute and then schedules a refresh. View events
 * from the host observer update paths_, forget renderer files of closed views and flag a scroll to
 * the selection. All of these funnel into ScheduleRefresh, which coalesces them into one Refresh
 * on the next event-loop turn. Refresh renders again only when the view, page or scale differ from
 * shown_.
 */
#include "ui/viewer_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "ui/page_geometry.h"
#include "ui/page_view.h"

namespace qbviewer {
namespace {

// Subtracted on both sides of each viewport dimension in ScaleFor.
constexpr int kFitMargin = 8;  // pixels kept free around a fitted page

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A tool button's icon as plug-ins hand it over: the address of a BMP file image in memory
// ("BM", then the image's length as a 32-bit little-endian value). Anything else shows no icon.
QIcon ToolIcon(AVIcon icon) {
    // Declared lengths above 1 << 20 (1048576) bytes or below 54 are refused before anything is
    // parsed.
    constexpr std::uint32_t kLargestImage = 1 << 20;
    if (icon == nullptr) return {};
    const auto* bytes = static_cast<const unsigned char*>(icon);
    if (bytes[0] != 'B' || bytes[1] != 'M') return {};
    // Little-endian read: bytes 02 01 00 00 at offsets 2 to 5 give 0x102 = 258. bytes[5] is
    // widened to 32 bits before the shift by 24 so its top bit does not land in int's sign bit.
    std::uint32_t length =
        bytes[2] | bytes[3] << 8 | bytes[4] << 16 | std::uint32_t(bytes[5]) << 24;
    if (length < 54 || length > kLargestImage) return {};
    QImage image = QImage::fromData(bytes, static_cast<int>(length), "BMP");
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

}  // namespace

ViewerWindow::ViewerWindow(qbhost::Host& host, QWidget* parent) : QMainWindow(parent), host_(host) {
    setWindowTitle("qbviewer");
    page_ = new PageView;
    scroll_ = new QScrollArea;
    // page_'s fixed size, set from each image, is what the scroll area scrolls over.
    scroll_->setWidget(page_);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    setCentralWidget(scroll_);

    QToolBar* navigation = addToolBar("Navigation");
    navigation->setObjectName("Navigation");
    navigation->addAction("Open...", this, &ViewerWindow::ChooseAndOpen);
    navigation->addAction("Previous", this, &ViewerWindow::PreviousPage);
    navigation->addAction("Next", this, &ViewerWindow::NextPage);
    navigation->addAction("Fit", this, [this] { SetFitToWindow(true); });
    tools_ = addToolBar("Tools");
    tools_->setObjectName("Tools");
    tools_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    status_ = new QLabel;
    statusBar()->addWidget(status_);

    host_.views().SetObserver(
        [this](AVDoc view, qbhost::ViewEvent event) { OnViewEvent(view, event); });
    // Views already open when the window is made are recorded here, so their renderer files can be
    // forgotten when they close.
    for (AVDoc view : host_.views().open()) paths_[view] = PathOf(view);
    RebuildMenus();
    RebuildToolBar();
    resize(900, 1000);
    Refresh();
}

// Clears the observer so the host no longer holds the lambda that captures this window.
ViewerWindow::~ViewerWindow() { host_.views().SetObserver({}); }

std::string ViewerWindow::PathOf(AVDoc view) const {
    // Any missing link in view, doc or document gives an empty path.
    if (view == nullptr || view->doc == nullptr || !view->doc->document) return {};
    return view->doc->document->path();
}

bool ViewerWindow::OpenFile(const std::string& path, bool tellUser) {
    if (host_.views().Open(path, nullptr) != nullptr) return true;
    if (tellUser) {
        // The file is opened directly only to learn why the host failed; if this open succeeds,
        // the refusal came from the host itself.
        auto opened = qbhost::pd::Document::open(path);
        std::string why = opened ? std::string("the host refused it") : opened.error().message;
        QMessageBox::warning(this, "qbviewer", Text("Cannot open " + path + "\n\n" + why));
    }
    return false;
}

void ViewerWindow::CloseActive() {
    if (AVDoc view = host_.views().Active()) host_.views().Close(view);
}

int ViewerWindow::PageCount() const {
    AVDoc view = host_.views().Active();
    if (view == nullptr || view->doc == nullptr || !view->doc->document) return 0;
    return view->doc->document->pageCount();
}

int ViewerWindow::CurrentPage() const {
    AVDoc view = host_.views().Active();
    return view == nullptr ? 0 : view->pageView.page;
}

void ViewerWindow::ShowPage(int page) {
    AVDoc view = host_.views().Active();
    if (view == nullptr) return;
    // Clamps into [0, count - 1], and the max keeps the upper bound at 0 for a document with no
    // pages: in a 5-page file, 7 becomes 4 and -1 becomes 0.
    view->pageView.page = std::clamp(page, 0, std::max(PageCount() - 1, 0));
    Refresh();
    // Scrolled after Refresh so a new page starts at its top.
    scroll_->verticalScrollBar()->setValue(0);
}

// Past the last or before the first page, ShowPage's clamp keeps the page where it is.
void ViewerWindow::NextPage() { ShowPage(CurrentPage() + 1); }
void ViewerWindow::PreviousPage() { ShowPage(CurrentPage() - 1); }

void ViewerWindow::SetFitToWindow(bool fit) {
    fit_ = fit;
    Refresh();
}

void ViewerWindow::ChooseAndOpen() {
    QString path = QFileDialog::getOpenFileName(this, "Open PDF File", QString(),
                                                "PDF files (*.pdf *.PDF);;All files (*)");
    // A cancelled dialog returns an empty path, and nothing is opened.
    if (!path.isEmpty()) OpenFile(path.toStdString());
}

// ---- menus ----

void ViewerWindow::RebuildMenus() {
    menuBar()->clear();
    for (const AVMenuRec& hostMenu : host_.menubar().menus()) {
        // Only top-level bar menus get a bar entry; submenus, which have a non-empty parentName,
        // are added inside their parent by PopulateMenu.
        if (!hostMenu.onBar || !hostMenu.parentName.empty()) continue;
        QMenu* menu = menuBar()->addMenu(Text(hostMenu.title));
        menu->setObjectName(Text(hostMenu.name));
        // name is copied so the lambda below keeps its own string after the host's record changes.
        std::string name = hostMenu.name;
        PopulateMenu(menu, name);
        // Items and their enabled states are read again each time the menu opens.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, name] { PopulateMenu(menu, name); });
        // The View and Window menus are inserted right after the host's File menu so they sit next
        // to it on the bar.
        if (name == "File") {
            QMenu* view = menuBar()->addMenu("&View");
            view->setObjectName("View");
            view->addAction("&Next Page", QKeySequence(Qt::Key_PageDown), this,
                            &ViewerWindow::NextPage);
            view->addAction("&Previous Page", QKeySequence(Qt::Key_PageUp), this,
                            &ViewerWindow::PreviousPage);
            view->addAction("&First Page", QKeySequence(Qt::Key_Home), this,
                            [this] { ShowPage(0); });
            view->addAction("&Last Page", QKeySequence(Qt::Key_End), this,
                            [this] { ShowPage(PageCount() - 1); });
            view->addSeparator();
            view->addAction("Zoom to &Fit", QKeySequence("Ctrl+0"), this,
                            [this] { SetFitToWindow(true); });
            view->addAction("&Actual Size", QKeySequence("Ctrl+1"), this,
                            [this] { SetFitToWindow(false); });
            QMenu* windows = menuBar()->addMenu("&Window");
            windows->setObjectName("Window");
            // Window lists the open views and is rebuilt each time it opens.
            connect(windows, &QMenu::aboutToShow, this,
                    [this, windows] { PopulateWindowMenu(windows); });
        }
    }
}

void ViewerWindow::PopulateMenu(QMenu* menu, const std::string& name) {
    // clear deletes the actions and submenus of the previous fill before fresh ones are added.
    menu->clear();
    const AVMenuRec* hostMenu = nullptr;
    for (const AVMenuRec& m : host_.menubar().menus()) {
        if (m.onBar && m.name == name) hostMenu = &m;
    }
    // A menu that has vanished from the host stays empty; if names repeat, the last matching bar
    // menu is used.
    if (hostMenu == nullptr) return;
    // For File, the built-in Open and Close come before the host's items and Quit after them.
    if (name == "File") {
        menu->addAction("&Open...", QKeySequence::Open, this, &ViewerWindow::ChooseAndOpen);
        menu->addAction("&Close", QKeySequence::Close, this, &ViewerWindow::CloseActive);
        menu->addSeparator();
    }
    AddHostItems(menu, *hostMenu);
    for (const AVMenuRec& sub : host_.menubar().menus()) {
        if (!sub.onBar || sub.parentName != name) continue;
        QMenu* submenu = menu->addMenu(Text(sub.title));
        submenu->setObjectName(Text(sub.name));
        AddHostItems(submenu, sub);
    }
    if (name == "File") {
        menu->addSeparator();
        // Quit closes the window, and closeEvent then ends the application.
        menu->addAction("&Quit", QKeySequence::Quit, this, &QWidget::close);
    }
}

void ViewerWindow::AddHostItems(QMenu* menu, const AVMenuRec& hostMenu) {
    for (AVMenuItem item : hostMenu.items) {
        QAction* action = menu->addAction(Text(item->title));
        action->setObjectName(Text(item->name));
        // The enabled state is read once per fill, which is why menus refill on aboutToShow.
        action->setEnabled(host_.menubar().IsEnabled(item));
        connect(action, &QAction::triggered, this, [this, item] {
            host_.menubar().Execute(item);
            // After a plug-in command the page is redrawn on the next event-loop turn rather than
            // now.
            ScheduleRefresh();
        });
    }
}

void ViewerWindow::PopulateWindowMenu(QMenu* menu) {
    menu->clear();
    for (AVDoc view : host_.views().open()) {
        // Only the file-name part of the view's title is shown: /docs/a.pdf appears as a.pdf.
        QAction* action = menu->addAction(QFileInfo(Text(view->title)).fileName());
        action->setCheckable(true);
        action->setChecked(view == host_.views().Active());
        connect(action, &QAction::triggered, this, [this, view] {
            // The view may have been closed since the menu was filled; the open check keeps a
            // stale action from activating it.
            if (view->open) host_.views().Activate(view);
        });
    }
}

// ---- tool bar ----

void ViewerWindow::RebuildToolBar() {
    tools_->clear();
    for (AVToolButton button : host_.toolbar().row()) {
        const char* name = host_.atoms().Text(button->name);
        // Separators get an action too so their object name is set; they stop below with no icon,
        // data or command.
        QAction* action = button->separator ? tools_->addSeparator() : tools_->addAction(QString());
        action->setObjectName(name != nullptr ? name : "");
        if (button->separator) continue;
        action->setIcon(ToolIcon(button->icon));
        // The label falls back to the button's atom name when no help text was set.
        QString label =
            Text(button->helpText.empty() ? action->objectName().toStdString() : button->helpText);
        action->setText(label);
        action->setToolTip(label);
        // The stored button handle is how UpdateToolStates finds the button again; separators
        // store none.
        action->setData(QVariant::fromValue(static_cast<void*>(button)));
        connect(action, &QAction::triggered, this, [this, button] {
            host_.toolbar().Execute(button);
            ScheduleRefresh();
        });
    }
    UpdateToolStates();
}

void ViewerWindow::UpdateToolStates() {
    for (QAction* action : tools_->actions()) {
        // A null pointer in data, as on separators, gives a null button and skips the update.
        if (auto* button = static_cast<AVToolButton>(action->data().value<void*>())) {
            action->setEnabled(host_.toolbar().IsEnabled(button));
        }
    }
}

// ---- following the host's views ----

void ViewerWindow::OnViewEvent(AVDoc view, qbhost::ViewEvent event) {
    switch (event) {
        case qbhost::ViewEvent::Opened:
            // The path is recorded at open so that Closed can find the renderer entry to forget.
            paths_[view] = PathOf(view);
            break;
        case qbhost::ViewEvent::Closed:
            if (auto found = paths_.find(view); found != paths_.end()) {
                // Forgets by the path recorded at open rather than reading it from the closing
                // view.
                renderer_.Forget(found->second);
                paths_.erase(found);
            }
            break;
        case qbhost::ViewEvent::SelectionShown:
            // Scrolling waits for the next Refresh, which must first build the highlight
            // rectangles.
            scrollPending_ = true;
            break;
        default:
            break;
    }
    // Every event, including those not handled above, leads to one coalesced refresh.
    ScheduleRefresh();
}

void ViewerWindow::ScheduleRefresh() {
    // Many events in one turn collapse into a single timer; a direct Refresh in the meantime
    // clears the flag, so the timer then does nothing.
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (refreshPending_) Refresh();
    });
}

double ViewerWindow::ScaleFor(const qbhost::pd::PageInfo& info) const {
    QSizeF size = DisplaySize(info);
    // Actual size maps 72 points per inch to the screen's logical DPI, so 96 dpi gives 1.333
    // pixels per point; an empty page size also falls back to this.
    if (!fit_ || size.width() <= 0 || size.height() <= 0) return logicalDpiX() / 72.0;
    QSize room = scroll_->viewport()->size() - QSize(2 * kFitMargin, 2 * kFitMargin);
    // The smaller ratio makes the whole page fit: room 884x984 for a 612x792 page gives min(1.444,
    // 1.242) = 1.242.
    double scale = std::min(room.width() / size.width(), room.height() / size.height());
    // The floor of 0.05 keeps a tiny or negative room from giving a zero or negative scale.
    return std::max(scale, 0.05);
}

void ViewerWindow::Refresh() {
    // Cleared first so that a pending timer skips its refresh once this one has run.
    refreshPending_ = false;
    UpdateToolStates();
    AVDoc view = host_.views().Active();
    if (view == nullptr || view->doc == nullptr || !view->doc->document) {
        // Reset so that whatever is shown next compares unequal and is rendered.
        shown_ = {};
        page_->Clear();
        status_->setText("No document");
        setWindowTitle("qbviewer");
        return;
    }
    const auto& document = view->doc->document;
    int count = document->pageCount();
    // The clamped page is written back into the view so CurrentPage agrees with what is shown.
    view->pageView.page = std::clamp(view->pageView.page, 0, std::max(count - 1, 0));
    int page = view->pageView.page;
    auto info = document->page(page);
    if (!info) {
        page_->Clear();
        // The status bar shows the document's message instead of a page count.
        status_->setText(Text(info.error().message));
        return;
    }
    double scale = ScaleFor(*info);
    Shown now{view, page, scale};
    // Scale is part of the comparison, so a resize in fit mode renders again.
    if (!(now == shown_)) {
        std::string error;
        auto bytes = document->bytesToDraw();
        // The bytes are passed on every render, but PageRenderer uses them only on the first load
        // of this path.
        QImage image = bytes ? renderer_.Render(document->path(), page, scale, error, *bytes)
                             : QImage();
        if (!bytes) error = bytes.error().message;
        // Failures go to stderr, and the page view then shows nothing.
        if (image.isNull()) std::fprintf(stderr, "qbviewer: %s\n", error.c_str());
        page_->SetImage(std::move(image));
        shown_ = now;
    }
    std::vector<QRectF> highlights;
    const ViewSelection& selection = view->selection;
    // Highlights are drawn only when the selection asks for them and lies on the page in view.
    if (view->hasSelection && selection.highlight && selection.page == page) {
        for (const qbhost::pd::Quad& quad : selection.quads) {
            // Each quad is mapped into image pixels at the same scale the image was rendered at.
            highlights.push_back(QuadOnImage(quad, *info, scale));
        }
    }
    page_->SetHighlights(std::move(highlights));
    // Scrolls only when a SelectionShown arrived and there is a highlight; the flag is cleared
    // either way so a later refresh does not jump.
    if (scrollPending_ && !page_->highlights().empty()) {
        QRect bounds = page_->HighlightBounds();
        // Margins of half the box plus 40 pixels keep the whole highlight and some of its
        // surroundings in view.
        scroll_->ensureVisible(bounds.center().x(), bounds.center().y(), bounds.width() / 2 + 40,
                               bounds.height() / 2 + 40);
    }
    scrollPending_ = false;
    setWindowTitle(QFileInfo(Text(view->title)).fileName() + " - qbviewer");
    status_->setText(QString("Page %1 of %2").arg(page + 1).arg(count));
}

void ViewerWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Only fit mode depends on the viewport size.
    if (fit_) ScheduleRefresh();
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // The plug-in's windows have no owner: leaving the viewer ends the program.
    if (event->isAccepted()) QApplication::quit();
}

}  // namespace qbviewer
