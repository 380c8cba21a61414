/*
 * Implements the folder browser as a dialog-template window holding a folder tree over a
 * QFileSystemModel, plus the shell's item, path and allocator functions. SHBrowseForFolderA builds
 * the window, sends BFFM_INITIALIZED to the caller's callback, then asks the automation queue;
 * while that prompt runs, CurrentBrowser points at this browser so PresentFolderBrowser can run it
 * modally, and if no presenter ran it AnswerAutomatically plays the queued answer into it. The
 * result is a heap ITEMIDLIST holding the selected path, read with SHGetPathFromIDListA and freed
 * through the static IMalloc that SHGetMalloc hands out. Without widgets the queue's answer alone
 * becomes the result.
 */
#include "afx/folder_browser.h"

#include <sys/stat.h>

#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <string>

#include "afx/exception.h"
#include "afx/folder_browser_window.h"
#include "afx/safety_net.h"
#include "afx/window_host.h"
#include "afx/window_styles.h"
#include "win/message_box.h"
#include "win/path_parts.h"

// The item is only a folder path; SHBrowseForFolderA allocates it with new and IMalloc::Free
// deletes it.
struct ITEMIDLIST {
    std::string path;
};

namespace {

using afx::detail::WindowHost;

constexpr UINT kBrowserTemplateId = 0;

// Sizes are in dialog units; the tree is added in code between the status line (ending at y 38)
// and the buttons at y 228.
DialogTemplate BrowserTemplate(bool statusLine) {
    DialogTemplate browser;
    browser.id = kBrowserTemplateId;
    browser.caption = "Browse For Folder";
    browser.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    browser.cx = 240;
    browser.cy = 250;
    browser.controls.push_back(
        {.id = kBrowserTitleId, .kind = ControlKind::Static, .x = 8, .y = 6, .cx = 224, .cy = 20});
    // The status line is always created and only hidden without BIF_STATUSTEXT, so
    // BFFM_SETSTATUSTEXTA always finds its control.
    browser.controls.push_back({.id = kBrowserStatusId,
                                .kind = ControlKind::Static,
                                .x = 8,
                                .y = 28,
                                .cx = 224,
                                .cy = 10,
                                .style = SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                                .hidden = !statusLine});
    browser.controls.push_back({.id = IDOK,
                                .kind = ControlKind::PushButton,
                                .text = "OK",
                                .x = 124,
                                .y = 228,
                                .cx = 52,
                                .cy = 14,
                                .style = BS_DEFPUSHBUTTON});
    browser.controls.push_back({.id = IDCANCEL,
                                .kind = ControlKind::PushButton,
                                .text = "Cancel",
                                .x = 182,
                                .y = 228,
                                .cx = 52,
                                .cy = 14});
    return browser;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Drops trailing parts through win::paths::FolderOf until an existing folder remains; a name with
// no '/' that is not a folder, or an empty path, yields empty.
std::string NearestExistingFolder(std::string path) {
    while (!path.empty() && !IsFolder(path)) {
        if (path.find('/') == std::string::npos) return {};
        path = win::paths::FolderOf(path);
    }
    return path;
}

// One browser window with its tree and the caller's callback.
struct Browser {
    // The model and tree are created as children of window, so deleting the window frees them too.
    WindowHost* window = nullptr;
    QTreeView* tree = nullptr;
    QFileSystemModel* model = nullptr;
    // The caller's BROWSEINFOA, borrowed for the browser's life; lpfn and lParam are read on every
    // callback.
    const BROWSEINFOA* info = nullptr;
    // Set by PresentFolderBrowser; tells SHBrowseForFolderA that the real window already ran, so
    // no queued answer is played into it.
    bool presented = false;

    // The callback runs under RunGuarded, so an exception it throws is shown and never unwinds
    // through Qt's signal dispatch.
    void Callback(UINT event, LPARAM lParam) {
        if (!info->lpfn) return;
        const HWND hwnd = afx::detail::ToHandle(window);
        afx::RunGuarded([&] { info->lpfn(hwnd, event, lParam, info->lParam); });
    }

    std::string SelectedPath() const {
        const QModelIndex current = tree->currentIndex();
        // Empty when nothing is selected.
        return current.isValid() ? model->filePath(current).toStdString() : std::string();
    }

    bool Select(const std::string& path) {
        // A path the model cannot find gives an invalid index; the selection is then left
        // unchanged.
        const QModelIndex index = model->index(QString::fromStdString(path));
        if (!index.isValid()) return false;
        tree->setCurrentIndex(index);
        tree->scrollTo(index);
        return true;
    }
};

// The browser now being presented; saved and restored around each prompt so a nested browser does
// not replace its caller's.
Browser*& CurrentBrowser() {
    static Browser* current = nullptr;
    return current;
}

void BuildBrowser(Browser& browser, const BROWSEINFOA& info) {
    const DialogTemplate layout = BrowserTemplate((info.ulFlags & BIF_STATUSTEXT) != 0);
    WindowHost* window =
        afx::detail::CreateWindowFromTemplate(layout, afx::detail::FromHandle(info.hwndOwner));
    browser.window = window;
    browser.info = &info;
    afx::detail::SetControlText(afx::detail::FindControl(window, kBrowserTitleId),
                                info.lpszTitle ? info.lpszTitle : "");

    // Folders and drives only, without . and ..; rooted at "/" so the whole file system can be
    // reached.
    browser.model = new QFileSystemModel(window);
    browser.model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    browser.model->setRootPath(QStringLiteral("/"));
    browser.tree = new QTreeView(window);
    afx::detail::SetControlId(browser.tree, kBrowserTreeId);
    browser.tree->setModel(browser.model);
    // Only column 0, the name, stays visible.
    for (int column = 1; column < browser.model->columnCount(); ++column) {
        browser.tree->hideColumn(column);
    }
    browser.tree->setHeaderHidden(true);
    const int unitX = window->baseUnitX, unitY = window->baseUnitY;
    // Dialog units to pixels: x by a quarter of baseUnitX, y by an eighth of baseUnitY. Example:
    // with units 8 and 16, x 8 becomes 16 px and y 44 becomes 88 px.
    browser.tree->setGeometry(8 * unitX / 4, 44 * unitY / 8, 224 * unitX / 4, 178 * unitY / 8);
    // The tree comes after the title and status in tab order, before the buttons.
    QWidget::setTabOrder(browser.tree, afx::detail::FindControl(window, IDOK));

    // The lambdas capture the Browser by pointer; it lives on SHBrowseForFolderA's stack, and the
    // window that owns the connections is deleted before that function returns.
    Browser* self = &browser;
    QObject::connect(browser.tree->selectionModel(), &QItemSelectionModel::currentChanged, window,
                     [self](const QModelIndex& current) {
                         // The item lives only for the duration of the callback, which receives
                         // its address.
                         ITEMIDLIST item{self->model->filePath(current).toStdString()};
                         self->Callback(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(&item));
                     });
    window->ownCommand = [window](int id, UINT code) {
        if (code != BN_CLICKED) return;
        // Only OK and Cancel end the modal loop; other ids do nothing here.
        if (id == IDOK || id == IDCANCEL) window->EndModal(id);
    };
    // Handles the three browser requests and marks every other message unhandled.
    window->ownMessage = [self](UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
        handled = true;
        switch (message) {
            case BFFM_SETSELECTIONA: {
                if (!lParam) return LRESULT{FALSE};
                // wParam selects the form: non-zero means lParam is a text path, zero means an
                // ITEMIDLIST.
                const std::string path = wParam ? reinterpret_cast<const char*>(lParam)
                                                : reinterpret_cast<LPCITEMIDLIST>(lParam)->path;
                return LRESULT{self->Select(path) ? TRUE : FALSE};
            }
            case BFFM_ENABLEOK:
                afx::detail::FindControl(self->window, IDOK)->setEnabled(lParam != 0);
                return LRESULT{TRUE};
            case BFFM_SETSTATUSTEXTA:
                afx::detail::SetControlText(
                    afx::detail::FindControl(self->window, kBrowserStatusId),
                    lParam ? reinterpret_cast<const char*>(lParam) : "");
                return LRESULT{TRUE};
            default:
                handled = false;
                return LRESULT{0};
        }
    };
    afx::detail::InstallMessageFilter(window);
}

// A queued answer: choose the path as a person would, then press OK.
void AnswerAutomatically(Browser& browser, const win::automation::PromptAnswer& answer) {
    // Selects the nearest existing folder, types the full path into the first QLineEdit found,
    // then clicks OK only if it is enabled, so a callback that disabled OK refuses the answer.
    if (answer.answer == IDOK && !answer.text.empty()) {
        const std::string folder = NearestExistingFolder(answer.text);
        if (!folder.empty()) browser.Select(folder);
        if (QLineEdit* typed = browser.window->findChild<QLineEdit*>()) {
            afx::detail::SetControlText(typed, answer.text);
        }
        // Clicking OK can run the caller's code, which may destroy the window; the QPointer tells
        // whether it still exists.
        QPointer<WindowHost> alive(browser.window);
        if (auto* ok = qobject_cast<QPushButton*>(afx::detail::FindControl(browser.window, IDOK));
            ok && ok->isEnabled()) {
            ok->click();
        }
        if (!alive) return;
    }
    // Whatever did not end the dialog (a refused path, a non-IDOK or empty answer) ends it as
    // cancelled.
    if (!browser.window->ended) browser.window->EndModal(IDCANCEL);
}

}  // namespace

namespace afx::detail {

// Works only while SHBrowseForFolderA has set CurrentBrowser; otherwise the answer is cancel.
win::automation::PromptAnswer PresentFolderBrowser(const win::automation::PromptRequest&) {
    win::automation::PromptAnswer answer{IDCANCEL, {}};
    Browser* browser = CurrentBrowser();
    if (!browser) return answer;
    browser->presented = true;
    answer.answer = browser->window->RunModal();
    // The path is read straight after the modal loop, while the window and its tree still exist.
    if (answer.answer == IDOK) answer.text = browser->SelectedPath();
    return answer;
}

}  // namespace afx::detail

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* bi) {
    if (!bi) return nullptr;
    win::automation::PromptRequest request;
    request.kind = win::automation::PromptKind::FolderBrowser;
    request.owner = bi->hwndOwner;
    request.text = bi->lpszTitle ? bi->lpszTitle : "";
    request.caption = "Browse For Folder";
    request.style = bi->ulFlags;
    request.defaultAnswer = IDCANCEL;

    // Without widgets no window is built and no callback runs: the queue's answer text becomes the
    // item directly.
    if (!afx::detail::HaveWidgets()) {
        const win::automation::PromptAnswer answer = win::automation::Prompt(request);
        return answer.answer == IDOK && !answer.text.empty() ? new ITEMIDLIST{answer.text}
                                                             : nullptr;
    }

    Browser browser;
    BuildBrowser(browser, *bi);
    // Tracks whether the callback, from BFFM_INITIALIZED onward, destroyed the window.
    QPointer<WindowHost> window(browser.window);
    browser.Callback(BFFM_INITIALIZED, 0);
    LPITEMIDLIST result = nullptr;
    if (window) {
        // The queue sees the window's current caption, which the callback may have changed.
        request.caption = afx::detail::ControlText(window);
        Browser* outer = CurrentBrowser();
        CurrentBrowser() = &browser;
        const win::automation::PromptAnswer answer = win::automation::Prompt(request);
        CurrentBrowser() = outer;
        // presented stays false when no presenter ran the window, so the queued answer is played
        // into it here.
        if (window && !browser.presented) AnswerAutomatically(browser, answer);
        if (window && window->ended && window->modalResult == IDOK) {
            const std::string path = browser.SelectedPath();
            if (!path.empty()) {
                result = new ITEMIDLIST{path};
                if (bi->pszDisplayName) {
                    // The display name is the last path part, except for the root, which keeps
                    // "/".
                    const std::string name = path == "/" ? path : win::paths::NameOf(path);
                    CopyTextToBuffer(name, bi->pszDisplayName, MAX_PATH);
                }
            }
        }
    }
    // When the window is already gone the QPointer is null and the delete does nothing.
    delete window.data();
    return result;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path) {
    if (!path) return FALSE;
    // The buffer is emptied first, so a FALSE result leaves an empty string.
    path[0] = '\0';
    if (!pidl || pidl->path.empty()) return FALSE;
    CopyTextToBuffer(pidl->path, path, MAX_PATH);
    return TRUE;
}

void IMalloc::Free(void* pv) { delete static_cast<ITEMIDLIST*>(pv); }

// The allocator is a static object, so Release never frees it.
unsigned long IMalloc::Release() { return 1; }

HRESULT SHGetMalloc(IMalloc** ppMalloc) {
    if (!ppMalloc) return E_FAIL;
    // One allocator for the process; every caller receives the same pointer.
    static IMalloc shellAllocator;
    *ppMalloc = &shellAllocator;
    return S_OK;
}
