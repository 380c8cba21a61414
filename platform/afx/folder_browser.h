// The shell's folder browser: SHBrowseForFolderA shows a window with a title line, an optional
// status line, the folder tree and OK / Cancel, and tells its caller's callback when it is
// initialised and whenever the selection changes. The callback may change the window: send it
// BFFM_SETSELECTIONA, BFFM_ENABLEOK and BFFM_SETSTATUSTEXTA (SendMessageA), reach its
// controls (CWnd::FromHandle(hwnd)->GetDlgItem: the tree 14145, the title 14146, the status
// line 14147, OK 1, Cancel 2), add controls of its own (CWnd::CreateEx) and subclass the window
// (CWnd::SubclassWindow), whose message map then sees OK and its own controls first; ending the
// browser is EndDialog(hwnd, IDOK or IDCANCEL).
//
// The browser's question goes through the automation queue (kind FolderBrowser): the real
// window when the presenters are installed (afx/window_presenters.h); a queued answer IDOK with
// a path selects the path's nearest existing folder in the tree, types the path into the first
// edit control that the caller added, and presses OK (if the caller refuses the path, the
// browser ends as cancelled); any other queued answer, or none, cancels.
#pragma once

#include "afx/win_messages.h"

struct ITEMIDLIST;  // an item of the shell's name space: here always a file-system folder
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BIF_STATUSTEXT = 0x0004;

// Events of the callback: lParam of BFFM_SELCHANGED is the selected item (LPITEMIDLIST).
inline constexpr UINT BFFM_INITIALIZED = 1;
inline constexpr UINT BFFM_SELCHANGED = 2;
// Requests to the browser window: status text (lParam: text), enable OK (lParam: TRUE/FALSE),
// select a folder (wParam TRUE: lParam is a path; FALSE: an LPCITEMIDLIST).
inline constexpr UINT BFFM_SETSTATUSTEXTA = WM_USER + 100;
inline constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
inline constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;

// The browser's control ids.
inline constexpr int kBrowserTreeId = 14145;
inline constexpr int kBrowserTitleId = 14146;
inline constexpr int kBrowserStatusId = 14147;

struct BROWSEINFOA {
    HWND hwndOwner = nullptr;
    LPCITEMIDLIST pidlRoot = nullptr;  // null: the whole name space
    LPSTR pszDisplayName = nullptr;    // out: the chosen folder's display name (MAX_PATH bytes)
    LPCSTR lpszTitle = nullptr;        // the title line above the tree
    UINT ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    LPARAM lParam = 0;  // passed to the callback as lpData
    int iImage = 0;
};

// The chosen folder (free it with the shell's allocator), or null when cancelled.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* bi);
// Copies an item's file-system path into path (MAX_PATH bytes); FALSE when it has none.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path);

// The shell's allocator, through which browser results are freed.
struct IMalloc {
    virtual void Free(void* pv);
    virtual unsigned long Release();
    virtual ~IMalloc() = default;
};
HRESULT SHGetMalloc(IMalloc** ppMalloc);
