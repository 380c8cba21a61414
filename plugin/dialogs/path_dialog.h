// CPathDialog: the folder picker. The shell's folder browser with an edit field above its tree,
// in which the chosen folder is shown and can be typed; OK accepts only a well-formed local
// path and creates a missing folder once the user agrees. The output-folder button of the main
// dialog and the report options' "&Browse" use it, then shape the result for storage with
// FolderPathForStorage.
//
// Relies on the dialog framework's folder browser (afx/folder_browser.h: SHBrowseForFolderA,
// its callback and requests, subclassing its window) and on the platform's path form
// (win/path_style.h): in the Windows form a path starts with a drive letter, a colon and a
// backslash; in the POSIX form it starts with "/", which takes the place of all three.
#pragma once

#include "afx/cstring.h"
#include "afx/folder_browser.h"
#include "afx/wnd.h"

// The edit field that the picker adds above the browser's tree.
inline constexpr int IDC_PATH_DIALOG_FOLDER_EDIT = 14148;

class CPathDialog;

// Subclasses the browser window: sees its OK button and the edit field's changes first.
class CPathDialogSub : public CWnd {
  public:
    ~CPathDialogSub() override = default;

    CPathDialog* m_pDialog = nullptr;

  protected:
    void OnBrowseOK();
    void OnChangeFolderEdit();

    DECLARE_MESSAGE_MAP()
};

class CPathDialog {
  public:
    // The texts are not copied: the caller keeps them alive until DoModal returns. Any may be
    // null; a null initial folder selects the process's current directory.
    CPathDialog(LPCSTR caption, LPCSTR title, LPCSTR initialFolder, CWnd* pParent = nullptr);
    virtual ~CPathDialog() = default;
    CPathDialog(const CPathDialog&) = delete;
    CPathDialog& operator=(const CPathDialog&) = delete;

    // 1 when the user accepted a folder, -1 when cancelled or the shell's allocator is missing.
    virtual int DoModal();
    // The accepted folder, as the edit field last held it.
    CString GetFolderPath() const { return CString(m_path); }

    // The OK button's check: 0 the folder exists or was created, -1 the user declined to create
    // it, 1 invalid, 2 cannot be created. Tells the user about 1 and 2 in a message box.
    static int EnsureFolderExists(LPCSTR path);
    // 0 valid (and, when creating, present), 1 invalid, 2 a folder could not be created.
    // In the POSIX form a name may begin with "." where its folder exists already.
    // With checkOnly FALSE every missing folder of the path is created, outermost first.
    static int ValidateFolderPath(LPCSTR path, BOOL checkOnly);

  private:
    friend class CPathDialogSub;

    static int BrowseCallback(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);
    void OnBrowserInitialized(HWND hwnd);
    void OnSelectionChanged(LPCITEMIDLIST item);
    // Copies the edit field's text into m_path, cut to fit.
    void TakeFolderEditText();

    LPCSTR m_caption;
    LPCSTR m_initialFolder;
    char m_path[MAX_PATH] = {};
    BROWSEINFOA m_browseInfo;
    HWND m_hBrowser = nullptr;
    CWnd* m_pOwner;
    int m_accepted = 0;
    CPathDialogSub m_sub;
    // The edit field's window object: the field belongs to the browser window and goes with it.
    CEdit m_folderEdit;
};

// The picker's result as the callers store it: every separator at the end removed; a drive
// root keeps its form ("C:" becomes "C:\" in the Windows form, and a lone "/" stays "/").
CString FolderPathForStorage(const CString& path);
