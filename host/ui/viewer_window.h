// The viewer's main window on Qt 6 Widgets: the page in view of the active document rendered
// by poppler, page navigation and zoom to fit, the menu bar made from the host's named menus
// with the items plug-ins put in them, the host's tool bar with the plug-ins' buttons, and the
// selection a plug-in sets drawn as a highlight over the selected words and scrolled into view.
//
// It follows the host's views (host/av/views.h) through their observer: whatever a plug-in
// opens, activates, selects or shows is drawn once the event loop runs (so a run that
// dispatches its messages keeps the window current). Made by the qbviewer program (host/cli)
// and by tests; the Host must outlive it.
#pragma once

#include <QMainWindow>
#include <map>
#include <string>

#include "core/host.h"
#include "ui/page_renderer.h"

class QLabel;
class QMenu;
class QScrollArea;
class QToolBar;

namespace qbviewer {

class PageView;

class ViewerWindow : public QMainWindow {
  public:
    explicit ViewerWindow(qbhost::Host& host, QWidget* parent = nullptr);
    ~ViewerWindow() override;

    // Opens a PDF file in a new view of the host (it becomes the document in view). On failure
    // says why in a message box when `tellUser`, on stderr always, and answers false.
    bool OpenFile(const std::string& path, bool tellUser = true);
    // Closes the document in view.
    void CloseActive();

    // Page navigation in the document in view (0-based, kept within the document).
    void ShowPage(int page);
    void NextPage();
    void PreviousPage();
    int CurrentPage() const;
    int PageCount() const;

    // Zoom to fit the whole page in the window (the default), or actual size.
    void SetFitToWindow(bool fit);
    bool fitToWindow() const { return fit_; }

    // Rebuilds the menus and the tool bar from the host's (plug-ins add to them when they load).
    void RebuildMenus();
    void RebuildToolBar();
    // Brings the page, highlight and states up to date now instead of at the next event loop.
    void Refresh();

    PageView* pageView() const { return page_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QToolBar* toolsBar() const { return tools_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void OnViewEvent(AVDoc view, qbhost::ViewEvent event);
    void ScheduleRefresh();
    void PopulateMenu(QMenu* menu, const std::string& name);
    void AddHostItems(QMenu* menu, const AVMenuRec& hostMenu);
    void PopulateWindowMenu(QMenu* menu);
    void UpdateToolStates();
    void ChooseAndOpen();
    double ScaleFor(const qbhost::pd::PageInfo& info) const;
    std::string PathOf(AVDoc view) const;

    qbhost::Host& host_;
    PageRenderer renderer_;
    PageView* page_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QToolBar* tools_ = nullptr;
    QLabel* status_ = nullptr;
    std::map<AVDoc, std::string> paths_;  // of the views seen open, for forgetting them
    bool fit_ = true;
    bool refreshPending_ = false;
    bool scrollPending_ = false;
    // What the page image shows now, to render only when it changes.
    struct Shown {
        AVDoc view = nullptr;
        int page = -1;
        double scale = 0;
        bool operator==(const Shown&) const = default;
    } shown_;
};

}  // namespace qbviewer
